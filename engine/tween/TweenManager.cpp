#include "engine/tween/TweenManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/SequenceCore.h"
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <vector>

// One table of records for the whole run, not one per world: handles stay meaningful across
// a world being replaced (they simply read as inactive), and the frame step only has to skip
// the records of other worlds, of which there is normally none.
//
// Nothing is freed while tween code runs. Killing marks the record dead and moves its slot's
// generation on (so handles read inactive at once); the record itself, with the callbacks it
// may be running, is freed when the outermost tween call returns. Slots are recycled and the
// lists are reserved up front, so a frame with no new tweens allocates nothing.

namespace engine {

namespace {

// Records reserved up front; a busy screen runs a few dozen tweens at once.
constexpr std::size_t InitialCapacity = 256;
// Frame steps are summed in double; a tween this close to its end counts as there, so a run
// of equal steps that add up to the duration ends on the last of them.
constexpr double CompletionTolerance = 1e-5;

struct Slot {
    std::unique_ptr<TweenCore> core;
    std::uint32_t generation = 1;  // 0 never names a record
};

struct Binding {
    World* world;
    std::uint64_t tag;
};

struct ManagerState {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> active;  // top-level records, in the order they were made
    std::vector<TweenCore*> graveyard;  // dead top-level records waiting to be freed
    std::vector<Binding> worlds;
    std::uint64_t nextTag = 1;
    int busy = 0;
    bool activeDirty = false;

    ManagerState() {
        slots.reserve(InitialCapacity);
        freeSlots.reserve(InitialCapacity);
        active.reserve(InitialCapacity);
        graveyard.reserve(InitialCapacity);
    }
};

ManagerState& State() {
    static ManagerState state;
    return state;
}

bool IsLiveTopLevel(const TweenCore* core) { return core && !core->IsDead() && !core->IsNested(); }

}  // namespace

struct TweenManager::BusyScope {
    BusyScope() { ++State().busy; }
    ~BusyScope() {
        if (--State().busy == 0) Collect();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

std::uint64_t TweenManager::BindWorld(World& world) {
    ManagerState& s = State();
    for (const Binding& b : s.worlds) {
        if (b.world == &world) return b.tag;
    }
    const std::uint64_t tag = s.nextTag++;
    s.worlds.push_back(Binding{&world, tag});
    world.AddFrameHook(FramePhase::Tweens, [tag] { Update(tag); });
    world.AddDestroyedCallback([tag] { WorldDestroyed(tag); });
    return tag;
}

TweenId TweenManager::Add(std::unique_ptr<TweenCore> core) {
    World* world = World::TryCurrent();
    if (!world || !core) {
        Log::Warning("A tween was made while no world exists; it will not run");
        return {};
    }
    ManagerState& s = State();
    core->_worldTag = BindWorld(*world);
    std::uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.emplace_back();
    }
    core->_slot = index;
    s.slots[index].core = std::move(core);
    s.active.push_back(index);
    return TweenId{index, s.slots[index].generation};
}

TweenCore* TweenManager::Find(TweenId id) {
    ManagerState& s = State();
    if (id.generation == 0 || id.slot >= s.slots.size()) return nullptr;
    const Slot& slot = s.slots[id.slot];
    if (slot.generation != id.generation || !slot.core || slot.core->IsDead()) return nullptr;
    return slot.core.get();
}

void TweenManager::BumpGenerations(TweenCore& core) {
    Slot& slot = State().slots[core._slot];
    if (++slot.generation == 0) slot.generation = 1;
    for (std::size_t i = 0; i < core.ChildCount(); ++i) {
        if (TweenCore* child = core.Child(i)) BumpGenerations(*child);
    }
}

void TweenManager::MarkDead(TweenCore& root) {
    ManagerState& s = State();
    root._dead = true;
    root._playing = false;
    BumpGenerations(root);
    s.graveyard.push_back(&root);
    s.activeDirty = true;
}

void TweenManager::Finish(TweenCore& root, Ending ending) {
    if (root._dead) return;
    BusyScope busy;
    MarkDead(root);
    if (ending == Ending::Completed) root.Call(root._onComplete);
    if (ending != Ending::Silent) root.Call(root._onKill);
}

void TweenManager::KillQuietly(TweenCore& root) { Finish(root, Ending::Quiet); }

void TweenManager::Kill(TweenCore& core, KillMode mode) {
    if (core._dead || core.IsNested()) return;
    if (mode == KillMode::Complete) {
        Complete(core, InnerCallbacks::Skip);
    } else {
        Finish(core, Ending::Killed);
    }
}

void TweenManager::Complete(TweenCore& core, InnerCallbacks inner) {
    if (core._dead || core.IsNested()) return;
    BusyScope busy;
    if (!core.CheckTarget()) return;
    double end = core.Span();
    if (core.PlayedLoops() < 0) {
        // The end of the cycle being played (the first when still in the delay).
        const double played = std::max(core._elapsed - core._delay, 0.0);
        const double cycles = std::max(std::ceil(played / core._duration), 1.0);
        end = core._delay + cycles * core._duration;
    }
    core._elapsed = end;
    if (!core.Goto(static_cast<float>(end), inner)) return;
    core.Call(core._onUpdate);
    if (core._dead) return;
    Finish(core, Ending::Completed);
}

bool TweenManager::CanBuild(SequenceCore& sequence) {
    const TweenCore& core = sequence;
    if (core.IsDead()) return false;
    if (core.IsNested() || core._started || core._elapsed > 0) {
        Log::Warning("A sequence can only be built before it plays and before it is put in another sequence");
        return false;
    }
    return true;
}

bool TweenManager::Adopt(SequenceCore& parent, TweenCore& child) {
    if (!CanBuild(parent)) return false;
    if (&child == static_cast<TweenCore*>(&parent)) {
        Log::Warning("A sequence cannot contain itself");
        return false;
    }
    if (child.IsDead() || child.IsNested()) {
        Log::Warning("A tween can only be added to one sequence, while it is alive");
        return false;
    }
    if (child._started || child._elapsed > 0) {
        Log::Warning("A tween that already played cannot be added to a sequence");
        return false;
    }
    if (child._worldTag != parent._worldTag) {
        Log::Warning("A tween of another world cannot be added to a sequence");
        return false;
    }
    if (child.PlayedLoops() < 0) {
        Log::Warning("A tween with endless loops plays once inside a sequence");
        child._loops = 1;
    }
    child._parent = &parent;
    State().activeDirty = true;
    return true;
}

int TweenManager::KillAll(const Object& target, KillMode mode) {
    ManagerState& s = State();
    BusyScope busy;
    int killed = 0;
    const std::size_t count = s.active.size();  // tweens made by OnKill callbacks are spared
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* core = s.slots[s.active[i]].core.get();
        if (!IsLiveTopLevel(core) || core->_target.GetObject() != &target) continue;
        Kill(*core, mode);
        ++killed;
    }
    return killed;
}

int TweenManager::KillAll(KillMode mode) {
    ManagerState& s = State();
    BusyScope busy;
    int killed = 0;
    const std::size_t count = s.active.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* core = s.slots[s.active[i]].core.get();
        if (!IsLiveTopLevel(core)) continue;
        Kill(*core, mode);
        ++killed;
    }
    return killed;
}

std::size_t TweenManager::ActiveCount() {
    ManagerState& s = State();
    std::size_t n = 0;
    for (std::uint32_t index : s.active) n += IsLiveTopLevel(s.slots[index].core.get()) ? 1 : 0;
    return n;
}

std::size_t TweenManager::RecordCount() {
    const ManagerState& s = State();
    return s.slots.size() - s.freeSlots.size();
}

void TweenManager::Update(std::uint64_t worldTag) {
    ManagerState& s = State();
    BusyScope busy;
    const float scaled = Time::DeltaTime();
    const float unscaled = Time::UnscaledDeltaTime();
    // Tweens made during the step start with the next frame.
    const std::size_t count = s.active.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* core = s.slots[s.active[i]].core.get();
        if (!IsLiveTopLevel(core) || core->_worldTag != worldTag) continue;
        if (!core->CheckTarget()) continue;
        if (!core->_playing) continue;

        core->_elapsed += core->_time == TweenTime::Unscaled ? unscaled : scaled;
        const double span = core->Span();
        if (core->PlayedLoops() >= 0 && span - core->_elapsed <= CompletionTolerance) core->_elapsed = span;
        if (!core->Goto(static_cast<float>(core->_elapsed), InnerCallbacks::Fire)) continue;
        if (core->_position >= core->_delay) {
            core->Call(core->_onUpdate);
            if (core->_dead) continue;
        }
        if (core->_atEnd) Finish(*core, Ending::Completed);
    }
}

void TweenManager::WorldDestroyed(std::uint64_t worldTag) {
    ManagerState& s = State();
    {
        BusyScope busy;
        for (std::uint32_t index : s.active) {
            TweenCore* core = s.slots[index].core.get();
            if (IsLiveTopLevel(core) && core->_worldTag == worldTag) Finish(*core, Ending::Silent);
        }
    }
    std::erase_if(s.worlds, [&](const Binding& b) { return b.tag == worldTag; });
}

void TweenManager::Free(TweenCore& core) {
    for (std::size_t i = 0; i < core.ChildCount(); ++i) {
        if (TweenCore* child = core.Child(i)) Free(*child);
    }
    ManagerState& s = State();
    const std::uint32_t index = core._slot;
    s.freeSlots.push_back(index);
    s.slots[index].core.reset();  // `core` is gone from here on
}

void TweenManager::Collect() {
    ManagerState& s = State();
    if (s.busy > 0) return;
    ++s.busy;  // a callback's captures may run code as they are destroyed
    for (std::size_t i = 0; i < s.graveyard.size(); ++i) Free(*s.graveyard[i]);
    s.graveyard.clear();
    if (s.activeDirty) {
        std::erase_if(s.active, [&](std::uint32_t index) {
            const TweenCore* core = s.slots[index].core.get();
            return !core || core->IsNested();
        });
        s.activeDirty = false;
    }
    --s.busy;
}

}  // namespace engine
