#pragma once

// Routines: work spread over frames, written as C++20 coroutines.
//
//     engine::Routine AudioEffect::ReturnToPoolAfterPlay() {
//         co_await engine::WaitForSeconds{clipLength};
//         ...
//     }
//     StartRoutine(ReturnToPoolAfterPlay());
//
// A routine runs at once up to its first wait, then is resumed by the world once per frame,
// after the per-frame steps, when its wait is over. It belongs to the component that started
// it and stops (its frame destroyed, no further code run) when that component is destroyed or
// its object becomes inactive, or when stopped by handle.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double waitUntil = 0;                  // time the wait ends (game or real clock)
        std::function<bool()> condition;       // for WaitUntil
        std::exception_ptr failure;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    // Hands the coroutine frame over to whoever runs it.
    Handle Release() { return std::exchange(_handle, {}); }
    bool Valid() const { return static_cast<bool>(_handle); }

private:
    Handle _handle;
};

// Names one started routine so it can be stopped; a handle of a finished routine does nothing.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// ---- waits ------------------------------------------------------------------------------

// Resumes in the next frame.
struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of game time have passed (it stands still while the time scale is
// 0); at least one frame later.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of real time have passed, whatever the time scale; at least one frame
// later.
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the first later frame in which `condition` holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = WaitKind::Until;
        h.promise().condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

// Runs every started routine. Owned by the world.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    // Resumes every routine whose wait is over. Called once per frame by the world.
    void Step();
    // Destroys every routine frame (world teardown).
    void Clear();
    std::size_t Count() const;

private:
    struct Entry {
        std::uint64_t id;
        Routine::Handle handle;
        Component* owner;
        std::uint64_t resumeFrame;  // not resumed before this frame
        bool running = false;
        bool stopped = false;
    };
    void Resume(Entry& entry);
    void Finish(Entry& entry);
    void Compact();

    std::vector<std::unique_ptr<Entry>> _entries;
    std::uint64_t _nextId = 1;
    int _stepping = 0;
};

}  // namespace engine
