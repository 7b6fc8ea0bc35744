#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

// A small map that keeps its entries in the order they were first added (saved records list
// their map entries in creation order). Lookups are linear: meant for a handful of entries.
template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    V* Find(const K& key) {
        for (auto& e : _entries) {
            if (e.first == key) return &e.second;
        }
        return nullptr;
    }
    const V* Find(const K& key) const { return const_cast<OrderedMap*>(this)->Find(key); }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    // The entry for `key`, added at the end with a default value when missing.
    V& operator[](const K& key) {
        if (V* v = Find(key)) return *v;
        _entries.emplace_back(key, V{});
        return _entries.back().second;
    }
    // Sets the value; a new key goes to the end, an existing one keeps its place.
    void Set(const K& key, V value) { (*this)[key] = std::move(value); }
    // Adds a new key; false (and nothing changed) when it is already there.
    bool TryAdd(const K& key, V value) {
        if (Find(key)) return false;
        _entries.emplace_back(key, std::move(value));
        return true;
    }
    bool Remove(const K& key) {
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
        if (it == _entries.end()) return false;
        _entries.erase(it);
        return true;
    }
    void Clear() { _entries.clear(); }
    std::size_t Size() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }

    auto begin() { return _entries.begin(); }
    auto end() { return _entries.end(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    std::vector<Entry>& Entries() { return _entries; }
    const std::vector<Entry>& Entries() const { return _entries; }

    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<Entry> _entries;
};

}  // namespace engine
