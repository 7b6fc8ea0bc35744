#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {
std::string OwnerName(const Component* owner) {
    return owner ? std::string(owner->TypeName()) : "a stopped component";
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::GameSeconds;
    h.promise().waitUntil = Time::GameTime() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().waitUntil = Time::UnscaledTime() + seconds;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = _nextId++;
    entry->handle = routine.Release();
    entry->owner = &owner;
    entry->resumeFrame = 0;
    Entry& e = *entry;
    _entries.push_back(std::move(entry));
    ++owner._routineCount;
    const RoutineHandle handle{e.id};
    Resume(e);  // runs up to its first wait right away
    if (e.stopped || e.handle.done()) {
        Finish(e);
        if (_stepping == 0) Compact();
        return {};
    }
    return handle;
}

void RoutineScheduler::Resume(Entry& entry) {
    entry.running = true;
    entry.handle.promise().wait = WaitKind::None;
    entry.handle.resume();
    entry.running = false;
    auto& promise = entry.handle.promise();
    if (promise.failure) {
        const std::string owner = OwnerName(entry.owner);
        try {
            std::rethrow_exception(promise.failure);
        } catch (const std::exception& ex) {
            Log::Error("Routine of " + owner + " failed: " + ex.what());
        } catch (...) {
            Log::Error("Routine of " + owner + " failed");
        }
        promise.failure = nullptr;
        entry.stopped = true;
    }
    // Whatever it waits for, it is resumed in a later frame at the earliest.
    entry.resumeFrame = Time::FrameCount() + 1;
}

void RoutineScheduler::Finish(Entry& entry) {
    if (!entry.handle) return;
    // Let go of the owner at once: a routine that unloads its own scene is still running
    // when its owner is freed.
    if (entry.owner) --entry.owner->_routineCount;
    entry.owner = nullptr;
    entry.stopped = true;
    if (entry.running) return;  // stopped from inside itself: destroyed once it suspends
    entry.handle.destroy();
    entry.handle = {};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : _entries) {
        if (e->id == handle.id && !e->stopped) {
            e->stopped = true;
            Finish(*e);
        }
    }
    if (_stepping == 0) Compact();
}

void RoutineScheduler::StopAllOf(Component& owner) {
    if (owner._routineCount == 0) return;
    for (auto& e : _entries) {
        if (e->owner == &owner && !e->stopped) {
            e->stopped = true;
            Finish(*e);
        }
    }
    if (_stepping == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const auto& e) { return e->id == handle.id && !e->stopped && e->handle; });
}

void RoutineScheduler::Step() {
    ++_stepping;
    const std::uint64_t frame = Time::FrameCount();
    // Routines started during this pass are not visited until the next frame.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *_entries[i];
        if (e.stopped || !e.handle || e.resumeFrame > frame) continue;
        // An owner on its way out (destroyed this frame) runs no more of its routines.
        if (e.owner && e.owner->IsDestroyRequested()) continue;
        auto& promise = e.handle.promise();
        bool ready = false;
        switch (promise.wait) {
            case WaitKind::None:
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::GameSeconds: ready = Time::GameTime() >= promise.waitUntil; break;
            case WaitKind::RealSeconds: ready = Time::UnscaledTime() >= promise.waitUntil; break;
            case WaitKind::Until:
                // The condition is routine code too: a throw ends this routine, not the frame.
                try {
                    ready = !promise.condition || promise.condition();
                } catch (const std::exception& ex) {
                    Log::Error("Routine of " + OwnerName(e.owner) + " failed: " + ex.what());
                    Finish(e);
                } catch (...) {
                    Log::Error("Routine of " + OwnerName(e.owner) + " failed");
                    Finish(e);
                }
                break;
        }
        if (e.stopped || !ready) continue;
        if (promise.wait == WaitKind::Until) promise.condition = nullptr;
        Resume(e);
        if (e.stopped || e.handle.done()) {
            e.stopped = true;
            Finish(e);
        }
    }
    --_stepping;
    // Frames stopped while they were running are destroyed now that they are suspended.
    for (auto& e : _entries) {
        if (e->stopped && e->handle && !e->running) Finish(*e);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(_entries, [](const auto& e) { return e->stopped && !e->handle; });
}

void RoutineScheduler::Clear() {
    for (auto& e : _entries) {
        e->running = false;
        Finish(*e);
    }
    _entries.clear();
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return !e->stopped && e->handle; }));
}

}  // namespace engine
