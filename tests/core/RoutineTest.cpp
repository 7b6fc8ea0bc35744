/*
 * Pins down when coroutine routines run, pause and end as the world steps its frames. The tests
 * start small coroutines on an owner component, run frames, and compare a log of tags with frame
 * numbers, so both the order and the exact frame of the steps are checked. StartRoutine runs a
 * body up to its first wait and later frames resume it. A routine ends by finishing, throwing,
 * being stopped, or losing its owner or the active state of the owner's object. Routines().Count()
 * shows whether the scheduler has let go of it.
 */
#include "tests/core/CoreTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace engine;
using coretest::CallLog;

namespace {

// Owns the routines of a test; has no hooks of its own.
class RoutineOwner : public Component {
    ENGINE_COMPONENT(RoutineOwner)
};

// Routines write "<tag>@<frame>" at each point they reach.
void Mark(CallLog& log, const std::string& tag) { log.push_back(tag + "@" + std::to_string(Time::FrameCount())); }

// The coroutine keeps only a reference to the log, so the log must outlive the last step that
// writes to it.
Routine NextFrameTwice(CallLog& log) {
    Mark(log, "begin");
    co_await WaitForNextFrame{};
    Mark(log, "second");
    co_await WaitForNextFrame{};
    Mark(log, "third");
}

Routine GameSeconds(CallLog& log, double seconds) {
    co_await WaitForSeconds{seconds};
    Mark(log, "waited");
}

Routine RealSeconds(CallLog& log, double seconds) {
    co_await WaitForSecondsRealtime{seconds};
    Mark(log, "waited");
}

Routine Until(CallLog& log, const bool& flag) {
    // The lambda holds a reference to the caller's flag, not a copy, so it sees a change the test
    // makes after the start.
    co_await WaitUntil{[&flag] { return flag; }};
    Mark(log, "condition");
}

// Has no end of its own. One tick is written per resumed frame, so a test reads the moment of
// stopping from where the ticks break off.
Routine Forever(CallLog& log) {
    for (;;) {
        co_await WaitForNextFrame{};
        Mark(log, "tick");
    }
}

Routine ThrowsAfterAWait(CallLog& log) {
    co_await WaitForNextFrame{};
    Mark(log, "before");
    throw std::runtime_error("leaf blower jammed");
}

Routine ThrowsAtOnce() {
    throw std::runtime_error("jammed at start");
    // Control does not get here, but a co_ keyword in the body is what makes this function a
    // coroutine. Without it the exception would leave through a plain call, before StartRoutine
    // was entered.
    co_return;
}

Routine UntilThrows(CallLog& log) {
    // The return type has to be written out: a lambda whose body only throws would be deduced to
    // return void, which is no condition.
    co_await WaitUntil{[]() -> bool { throw std::runtime_error("bag sensor broke"); }};
    Mark(log, "after");
}

Routine DeactivatesItsObject(CallLog& log, GameObject& object) {
    co_await WaitForNextFrame{};
    object.SetActive(false);
    Mark(log, "same step");  // the step in progress runs to its wait
    co_await WaitForNextFrame{};
    Mark(log, "after");
}

Routine UnloadsItsScene(CallLog& log, SceneId scene) {
    co_await WaitForNextFrame{};
    World::Current().UnloadScene(scene);
    // This still runs within the step that removed the owner, so the coroutine's own frame has to
    // outlast the unload call.
    Mark(log, "unloaded");
    co_await WaitForNextFrame{};
    Mark(log, "after");
}

Routine StartsAnother(CallLog& log, RoutineOwner& owner) {
    co_await WaitForNextFrame{};
    // The nested start runs the new body to its first wait before it returns, so "begin" is logged
    // ahead of "started".
    owner.StartRoutine(NextFrameTwice(log));
    Mark(log, "started");
}

class RoutineTest : public coretest::WorldTest {
protected:
    // The name serves tests that tell owners apart or look for it in a warning.
    RoutineOwner* MakeOwner(const std::string& name = "Owner") {
        return world.CreateGameObject(name)->AddComponent<RoutineOwner>();
    }
    CallLog marks;
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOnceAFrame) {
    RoutineOwner* owner = MakeOwner();
    owner->StartRoutine(NextFrameTwice(marks));
    // No frame has run yet, so this mark was written inside StartRoutine itself and carries frame
    // 0.
    EXPECT_EQ(marks, CallLog{"begin@0"});
    RunFrames(3);
    EXPECT_EQ(marks, (CallLog{"begin@0", "second@1", "third@2"}));
    // The body returned after its third mark, so the scheduler holds nothing any more.
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineStartedDuringAnUpdateResumesInTheNextFrame) {
    RoutineOwner* owner = MakeOwner();
    coretest::HookRecorder* starter = world.CreateGameObject("Starter")->AddComponent<coretest::HookRecorder>();
    // With one frame already run, the hook installed below first fires in frame 2.
    RunFrames(1);
    starter->onUpdate = [&](coretest::HookRecorder& self) {
        owner->StartRoutine(NextFrameTwice(marks));
        // Clears the hook so that only one routine is started over the three frames.
        self.onUpdate = nullptr;
    };
    RunFrames(3);
    // Routines step after the updates, yet one started in frame 2 waits for frame 3.
    EXPECT_EQ(marks, (CallLog{"begin@2", "second@3", "third@4"}));
}

TEST_F(RoutineTest, GameTimeWaitStandsStillWhileTheTimeScaleIsZero) {
    RoutineOwner* owner = MakeOwner();
    // At scale zero frames still count but game time does not move, so a hundred of them leave the
    // one-second wait where it was.
    Time::SetTimeScale(0);
    owner->StartRoutine(GameSeconds(marks, 1.0));
    RunFrames(100);
    EXPECT_TRUE(marks.empty());

    Time::SetTimeScale(1);
    // 29 frames of 1/30 s are 0.967 s of game time; the 30th reaches 1 s.
    RunFrames(29);
    EXPECT_TRUE(marks.empty());
    RunFrames(1);
    // 100 paused frames and 30 running ones make frame 130.
    EXPECT_EQ(marks, CallLog{"waited@130"});
}

TEST_F(RoutineTest, RealTimeWaitIgnoresTheTimeScale) {
    RoutineOwner* owner = MakeOwner();
    // The scale stays at zero for the whole test, so progress can come only from the unscaled
    // clock.
    Time::SetTimeScale(0);
    owner->StartRoutine(RealSeconds(marks, 0.5));
    // 14 frames of 1/30 s are 0.467 s; the 15th reaches 0.5 s.
    RunFrames(14);
    EXPECT_TRUE(marks.empty());
    RunFrames(1);
    EXPECT_EQ(marks, CallLog{"waited@15"});
}

TEST_F(RoutineTest, ZeroSecondWaitStillLastsUntilTheNextFrame) {
    RoutineOwner* owner = MakeOwner();
    // A wait of zero seconds is over at once in game time, yet it still gives up control: nothing
    // is logged inside the start call.
    owner->StartRoutine(GameSeconds(marks, 0.0));
    EXPECT_TRUE(marks.empty());
    RunFrames(1);
    EXPECT_EQ(marks, CallLog{"waited@1"});
}

TEST_F(RoutineTest, WaitUntilResumesInTheFirstFrameTheConditionHolds) {
    RoutineOwner* owner = MakeOwner();
    bool bagFull = false;
    owner->StartRoutine(Until(marks, bagFull));
    RunFrames(5);
    EXPECT_TRUE(marks.empty());
    // The flag changes between frames 5 and 6, so frame 6 is the first to find it true.
    bagFull = true;
    RunFrames(1);
    EXPECT_EQ(marks, CallLog{"condition@6"});
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsTheRoutineForGood) {
    RoutineOwner* owner = MakeOwner();
    owner->StartRoutine(Forever(marks));
    RunFrames(2);
    owner->GetGameObject().SetActive(false);
    RunFrames(2);
    // Activating the object again must not revive the routine: the two frames that follow add no
    // ticks.
    owner->GetGameObject().SetActive(true);
    RunFrames(2);
    EXPECT_EQ(marks, (CallLog{"tick@1", "tick@2"}));
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivatingAParentStopsTheRoutinesBelowIt) {
    GameObject* parent = world.CreateGameObject("Parent");
    RoutineOwner* owner = world.CreateGameObject("Child", &parent->GetTransform())->AddComponent<RoutineOwner>();
    owner->StartRoutine(Forever(marks));
    RunFrames(1);
    parent->SetActive(false);
    // Off and on again with no frame between. The stop has to take hold in the SetActive(false)
    // call, because by the next frame the parent is active again and shows no trace of it.
    parent->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(marks, CallLog{"tick@1"});
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutinesRunning) {
    RoutineOwner* owner = MakeOwner();
    owner->StartRoutine(Forever(marks));
    // This switches off only the component; the routine goes on because its object is still
    // active.
    owner->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(marks, (CallLog{"tick@1", "tick@2"}));
}

TEST_F(RoutineTest, RoutineOfADisabledComponentStillStopsWithItsObject) {
    RoutineOwner* owner = MakeOwner();
    owner->StartRoutine(Forever(marks));
    owner->SetEnabled(false);
    RunFrames(1);
    // The owner is already disabled here, so the stop must come from the object's deactivation and
    // not from a change in the component's enabled state.
    owner->GetGameObject().SetActive(false);
    owner->GetGameObject().SetActive(true);
    owner->SetEnabled(true);
    RunFrames(2);
    EXPECT_EQ(marks, CallLog{"tick@1"});
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, DestroyingTheObjectOrTheComponentStopsItsRoutines) {
    RoutineOwner* doomedObject = MakeOwner("A");
    RoutineOwner* doomedComponent = MakeOwner("B");
    // Both owners tick in the same frame, so each has a log of its own to show that both stopped.
    CallLog other;
    doomedObject->StartRoutine(Forever(marks));
    doomedComponent->StartRoutine(Forever(other));
    RunFrames(1);
    world.Destroy(doomedObject->GetGameObject());
    world.Destroy(*doomedComponent);
    RunFrames(3);
    // A destroyed owner runs no more routine code, though it is freed only at the end of
    // frame 2.
    EXPECT_EQ(marks, (CallLog{"tick@1"}));
    EXPECT_EQ(other, (CallLog{"tick@1"}));
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    RoutineOwner* owner = MakeOwner();
    owner->StartRoutine(DeactivatesItsObject(marks, owner->GetGameObject()));
    RunFrames(3);
    // The deactivation comes from within the step of frame 1. That step still logs, but its second
    // wait is not resumed, so "after" is missing.
    EXPECT_EQ(marks, CallLog{"same step@1"});
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineMayUnloadTheSceneItsOwnerLivesIn) {
    const SceneId level = world.CreateScene("Level", SceneState::Live);
    RoutineOwner* owner = world.CreateGameObjectInScene("Owner", level)->AddComponent<RoutineOwner>();
    owner->StartRoutine(UnloadsItsScene(marks, level));
    RunFrames(3);
    EXPECT_EQ(marks, CallLog{"unloaded@1"});
    EXPECT_EQ(world.Routines().Count(), 0u);
    EXPECT_EQ(world.FindScene("Level"), nullptr);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefusedWithAWarning) {
    RoutineOwner* owner = MakeOwner("Sleeping");
    owner->GetGameObject().SetActive(false);
    const RoutineHandle handle = owner->StartRoutine(NextFrameTwice(marks));
    // A refused start gives an empty handle, and activating the object later does not make up for
    // it.
    EXPECT_FALSE(handle);
    EXPECT_TRUE(marks.empty()) << "not even the part before the first wait runs";
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Sleeping"));
    owner->GetGameObject().SetActive(true);
    RunFrames(2);
    EXPECT_TRUE(marks.empty());
}

TEST_F(RoutineTest, ExceptionInsideARoutineIsLoggedAndEndsOnlyThatRoutine) {
    RoutineOwner* owner = MakeOwner();
    CallLog ticks;
    owner->StartRoutine(ThrowsAfterAWait(marks));
    owner->StartRoutine(Forever(ticks));
    // The exception must not leave the frame, and the other routine on the same owner has to tick
    // in both frames.
    EXPECT_NO_THROW(RunFrames(2));
    EXPECT_EQ(marks, CallLog{"before@1"});
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "leaf blower jammed"));
    EXPECT_EQ(ticks, (CallLog{"tick@1", "tick@2"}));

    RoutineHandle handle;
    // The throw comes before the first wait, so it falls within the start call, which logs it and
    // hands back an empty handle.
    EXPECT_NO_THROW(handle = owner->StartRoutine(ThrowsAtOnce()));
    EXPECT_FALSE(handle);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "jammed at start"));
}

TEST_F(RoutineTest, ConditionThatThrowsIsLoggedAndEndsOnlyThatRoutine) {
    RoutineOwner* owner = MakeOwner();
    CallLog ticks;
    owner->StartRoutine(UntilThrows(marks));
    owner->StartRoutine(Forever(ticks));
    EXPECT_NO_THROW(RunFrames(3));
    EXPECT_TRUE(marks.empty());
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "bag sensor broke"));
    EXPECT_EQ(ticks, (CallLog{"tick@1", "tick@2", "tick@3"}));
    // Of the two routines started, only the ticking one is left.
    EXPECT_EQ(world.Routines().Count(), 1u);
}

TEST_F(RoutineTest, StoppedByHandleOrAllAtOnce) {
    RoutineOwner* owner = MakeOwner();
    CallLog second;
    const RoutineHandle first = owner->StartRoutine(Forever(marks));
    owner->StartRoutine(Forever(second));
    ASSERT_TRUE(world.Routines().IsRunning(first));
    RunFrames(1);
    owner->StopRoutine(first);
    // The handle stops counting as running at the call itself, without waiting for a frame.
    EXPECT_FALSE(world.Routines().IsRunning(first));
    RunFrames(1);
    owner->StopAllRoutines();
    RunFrames(1);
    EXPECT_EQ(marks, CallLog{"tick@1"});
    // Stopping the first leaves its neighbour running in frame 2; StopAllRoutines then ends that
    // one before frame 3.
    EXPECT_EQ(second, (CallLog{"tick@1", "tick@2"}));
    owner->StopRoutine(first);  // a finished handle does nothing
}

TEST_F(RoutineTest, RoutineStartedByARoutineWaitsForTheNextFrame) {
    RoutineOwner* owner = MakeOwner();
    owner->StartRoutine(StartsAnother(marks, *owner));
    RunFrames(3);
    // The inner routine is added while the scheduler is stepping others. It must not be stepped
    // again in the same pass, so "second" carries frame 2.
    EXPECT_EQ(marks, (CallLog{"begin@1", "started@1", "second@2", "third@3"}));
}

}  // namespace
