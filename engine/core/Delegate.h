#pragma once

// Typed multicast callback lists: the event hub's channels, button click lists and the like.
//
//     MulticastDelegate<void(float)> onCoinCountChanged;
//     onCoinCountChanged.Add(this, &CoinCountUI::UpdateCoinCount);    // on enable
//     onCoinCountChanged.Remove(this, &CoinCountUI::UpdateCoinCount); // on disable
//     onCoinCountChanged.Invoke(12.5f);
//
// Semantics, the same as the multicast delegates the game's design was written against:
// - a raise calls every subscriber present when the raise begins, in subscription order;
//   subscriptions added or removed by a handler during a raise take effect from the next
//   raise (a handler removed mid-raise still gets the raise in progress);
// - a handler subscribed twice is called twice; Remove takes away one subscription of it, the
//   most recent; removing a handler that is not subscribed changes nothing;
// - handlers are identified by target and member function (or by the token of a lambda).
// No allocation happens during a raise.

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

// Identifies a subscription made with a plain callable, for removing it later.
struct DelegateToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <class Signature>
class MulticastDelegate;

template <class R, class... Args>
class MulticastDelegate<R(Args...)> {
public:
    MulticastDelegate() = default;
    MulticastDelegate(const MulticastDelegate&) = delete;
    MulticastDelegate& operator=(const MulticastDelegate&) = delete;

    // Subscribes a member function of `target`.
    template <class T, class Method>
    void Add(T* target, Method method) {
        static_assert(std::is_member_function_pointer_v<Method>);
        Entry e;
        e.fn = [target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); };
        e.key = MakeKey(target, method);
        Push(std::move(e));
    }
    // Removes the most recent subscription of this member function of `target`.
    template <class T, class Method>
    bool Remove(T* target, Method method) {
        return RemoveKey(MakeKey(target, method));
    }

    // Subscribes any callable; the token removes it again.
    DelegateToken Add(std::function<R(Args...)> fn) {
        Entry e;
        e.fn = std::move(fn);
        const std::uint64_t token = ++_tokenCounter;
        e.key.token = token;
        Push(std::move(e));
        return DelegateToken{token};
    }
    bool Remove(DelegateToken token) {
        Key k;
        k.token = token.id;
        return token && RemoveKey(k);
    }

    // Number of live subscriptions.
    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& e : _entries) n += e.removedAt == 0 ? 1 : 0;
        return n;
    }
    bool HasSubscribers() const { return Count() > 0; }
    explicit operator bool() const { return HasSubscribers(); }
    void Clear() {
        for (auto& e : _entries) {
            if (e.removedAt == 0) e.removedAt = ++_sequence;
        }
        Compact();
    }

    // Calls every subscriber. For a result type, returns the last subscriber's result, or none
    // without subscribers.
    auto Invoke(Args... args) {
        const std::uint64_t raise = ++_sequence;
        ++_raising;
        struct Guard {
            MulticastDelegate* self;
            ~Guard() {
                if (--self->_raising == 0) self->Compact();
            }
        } guard{this};
        if constexpr (std::is_void_v<R>) {
            for (std::size_t i = 0; i < _entries.size(); ++i) {
                Entry& e = _entries[i];  // deque: stays put when handlers subscribe more
                if (e.addedAt < raise && (e.removedAt == 0 || e.removedAt > raise)) e.fn(args...);
            }
        } else {
            std::optional<R> result;
            for (std::size_t i = 0; i < _entries.size(); ++i) {
                Entry& e = _entries[i];
                if (e.addedAt < raise && (e.removedAt == 0 || e.removedAt > raise)) result = e.fn(args...);
            }
            return result;
        }
    }
    auto operator()(Args... args) { return Invoke(std::forward<Args>(args)...); }

private:
    struct Key {
        const void* target = nullptr;
        unsigned char method[16] = {};
        std::uint64_t token = 0;
        bool operator==(const Key& o) const {
            return target == o.target && token == o.token && std::memcmp(method, o.method, sizeof method) == 0;
        }
    };
    struct Entry {
        std::function<R(Args...)> fn;
        Key key;
        std::uint64_t addedAt = 0;
        std::uint64_t removedAt = 0;  // 0 while subscribed
    };

    template <class T, class Method>
    static Key MakeKey(T* target, Method method) {
        static_assert(sizeof(Method) <= sizeof(Key::method));
        Key k;
        k.target = static_cast<const void*>(target);
        std::memcpy(k.method, &method, sizeof(Method));
        return k;
    }
    void Push(Entry e) {
        e.addedAt = ++_sequence;
        _entries.push_back(std::move(e));
    }
    bool RemoveKey(const Key& key) {
        for (std::size_t i = _entries.size(); i-- > 0;) {
            Entry& e = _entries[i];
            if (e.removedAt == 0 && e.key == key) {
                e.removedAt = ++_sequence;
                if (_raising == 0) Compact();
                return true;
            }
        }
        return false;
    }
    void Compact() {
        if (_raising != 0) return;
        std::erase_if(_entries, [](const Entry& e) { return e.removedAt != 0; });
    }

    std::deque<Entry> _entries;
    std::uint64_t _sequence = 0;
    std::uint64_t _tokenCounter = 0;
    int _raising = 0;
};

}  // namespace engine
