/*
 * Exercises the edges of a tween's life: handles that are empty or outdated, targets destroyed
 * between and within frames, callbacks that kill, complete or start tweens during the step, and
 * worlds that end or are absent. Tests advance in quarter-second frames and compare values,
 * callback counts and the order of recorded calls. A recurring rule is that a tween whose target
 * is gone reports a kill but no completion, while one that ends with its world reports nothing.
 */
#include "tests/tween/TweenTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

// Handles, targets, callbacks that change the tween list, and worlds coming and going.

namespace {

class TweenLifetimeTest : public tweentest::WorldFixture {
protected:
    // A linear tween of `value` from where it is to `to`.
    static Tween TweenValue(float& value, float to, float duration) {
        // The closures hold a copy of this pointer, so the variable must stay alive for as long as
        // the tween runs.
        float* v = &value;
        return Tweens::To<float>([v] { return *v; }, [v](float x) { *v = x; }, to, duration).SetEase(Ease::Linear);
    }
};

// ---- handles

TEST_F(TweenLifetimeTest, DefaultHandleIsInactiveAndEveryCallIsHarmless) {
    Tween tween;
    Sequence sequence;
    int called = 0;
    tween.SetEase(Ease::InBack).SetDelay(1).SetLoops(3).OnComplete([&] { ++called; }).Pause().Play();
    tween.Kill(KillMode::Complete);
    tween.Complete();
    // Appending an inactive tween to an inactive sequence is accepted too, and the callback given
    // here is dropped along with the one above.
    sequence.Append(tween).AppendCallback([&] { ++called; }).SetLoops(-1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    EXPECT_EQ(tween.Duration(), 0.0f);
    RunFrames(2);
    EXPECT_EQ(called, 0);
}

TEST_F(TweenLifetimeTest, HandleOfAnEndedTweenIsInactiveAndHarmless) {
    float value = 0;
    int completed = 0;
    Tween tween = TweenValue(value, 1, 0.5f).OnComplete([&] { ++completed; });
    // Two quarter-second frames cover the whole half second, so the handle is stale from here on.
    RunFrames(2);
    ASSERT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());

    // Adding 10 instead of 1 would make a late call stand out from the genuine completion.
    tween.OnComplete([&] { completed += 10; }).SetLoops(5).Play();
    tween.Complete();
    tween.Kill(KillMode::Complete);
    // A value no tween here would write, so any further step or jump to the end would overwrite it
    // visibly.
    value = 7;
    RunFrames(4);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(value, 7.0f);
}

TEST_F(TweenLifetimeTest, OldHandleNeverReachesTheTweenThatReusedItsSlot) {
    float a = 0;
    float b = 0;
    Tween first = TweenValue(a, 1, 0.25f);
    RunFrames(1);  // first ends; its record is freed for reuse
    ASSERT_FALSE(first.IsActive());
    Tween second = TweenValue(b, 1, 1.0f);
    // Both commands go through the outdated handle while a newer tween is running. If handles were
    // matched by slot alone, they would stop or pause the second one.
    first.Kill();
    first.Pause();
    EXPECT_TRUE(second.IsActive());
    RunFrames(1);
    // A quarter of the way after one frame: the second tween was not paused either.
    EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST_F(TweenLifetimeTest, ComponentsKeepOneTweenInAFieldAndReplaceIt) {
    // The usual widget pattern: kill the running tween without completing, start the next.
    tweentest::FakeWidget& w = MakeWidget();
    Tween field;
    int completed = 0;
    field = Tweens::DoFade(w, 0, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    RunFrames(2);
    // Assigning over a handle does not end its tween, so without this call two fades would write
    // the same alpha. Killing without a mode also keeps the first completion from being counted.
    field.Kill();
    field = Tweens::DoFade(w, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    RunFrames(1);
    // The new fade reads its start when it begins, not the original alpha: 0.5 plus half of the
    // remaining 0.5.
    EXPECT_FLOAT_EQ(w.alpha, 0.75f);  // from 0.5 halfway back to 1
    RunFrames(1);
    EXPECT_EQ(w.alpha, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// ---- destroyed targets

TEST_F(TweenLifetimeTest, TweenOfADestroyedWidgetStopsSilently) {
    tweentest::FakeWidget& w = MakeWidget();
    std::vector<std::string> calls;
    Tween tween = Tweens::DoAnchorPos(w, {10, 10}, 1.0f)
                      .OnComplete([&] { calls.push_back("complete"); })
                      .OnKill([&] { calls.push_back("kill"); });
    RunFrames(2);
    // Copied before the destruction, because the widget no longer exists after the next frame and
    // must not be read then.
    const int writes = w.writes;
    ASSERT_EQ(writes, 2);
    world->Destroy(w.GetGameObject());
    // The widget lives until the end of the frame, but the tween leaves it alone from now on.
    RunFrames(5);
    EXPECT_FALSE(tween.IsActive());
    // The target's end counts as a kill and never as a completion.
    EXPECT_EQ(calls, std::vector<std::string>{"kill"});
}

TEST_F(TweenLifetimeTest, SetTargetTiesAnyTweenToAnObject) {
    tweentest::FakeWidget& owner = MakeWidget("Owner");
    float value = 0;
    int sets = 0;
    int completed = 0;
    // The getter and setter work on locals and know nothing of the owner, so SetTarget is the only
    // link being tested.
    Tween tween = Tweens::To<float>([&] { return value; },
                                    [&](float v) {
                                        value = v;
                                        ++sets;
                                    },
                                    1.0f, 1.0f)
                      .SetTarget(owner)
                      .OnComplete([&] { ++completed; });
    RunFrames(1);
    ASSERT_EQ(sets, 1);
    // Its game object lives on, so losing the component by itself must be enough to stop the
    // tween.
    world->Destroy(owner);  // the component alone
    RunFrames(4);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenLifetimeTest, TargetDestroyedEarlierInTheFrameIsNotWrittenThatFrame) {
    tweentest::FakeWidget& w = MakeWidget();
    int kills = 0;
    Tween tween = Tweens::DoFade(w, 0, 1.0f).OnKill([&] { ++kills; });
    RunFrames(1);
    ASSERT_EQ(w.writes, 1);
    // Destroyed by something that runs before the tween step of the same frame; the widget
    // still exists until the frame ends, so its write count can be read in the hook below.
    tweentest::FakeWidget* widget = &w;
    // Starts at a count that cannot occur, so the check below also fails if the reading hook never
    // ran.
    int writesAtFrameEnd = -1;
    const FrameHookId destroyer = world->AddFrameHook(FramePhase::Physics, [&, widget] {
        // The guard keeps the hook from asking for the same destruction twice should the phase
        // come round again.
        if (!widget->IsDestroyRequested()) world->Destroy(widget->GetGameObject());
    });
    // The Ui phase comes after the tween step and before the widget is removed, the one span in
    // which a wrong write could be seen.
    const FrameHookId reader = world->AddFrameHook(FramePhase::Ui, [&, widget] { writesAtFrameEnd = widget->writes; });
    world->RunFrame(Step);
    // Both hooks refer to locals of this test and to a widget that is now gone, so they must not
    // survive into another frame.
    world->RemoveFrameHook(destroyer);
    world->RemoveFrameHook(reader);
    // Still the single write of the first frame.
    EXPECT_EQ(writesAtFrameEnd, 1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenLifetimeTest, KillAllOfATargetLeavesOtherTargetsRunning) {
    tweentest::FakeWidget& a = MakeWidget("A");
    tweentest::FakeWidget& b = MakeWidget("B");
    int completedA = 0;
    Tweens::DoFade(a, 0, 1.0f).OnComplete([&] { ++completedA; });
    Tweens::DoAnchorPos(a, {5, 5}, 1.0f).OnComplete([&] { ++completedA; });
    Tween onB = Tweens::DoFade(b, 0, 1.0f);
    RunFrames(1);

    // The result is the number of tweens ended: the fade and the move of a, each brought to its
    // end value with its completion reported.
    EXPECT_EQ(Tweens::KillAll(a, KillMode::Complete), 2);
    EXPECT_EQ(completedA, 2);
    EXPECT_EQ(a.alpha, 0.0f);
    EXPECT_EQ(a.anchored, Vector2(5, 5));
    EXPECT_TRUE(onB.IsActive());
    // Tweens already ended are not counted again.
    EXPECT_EQ(Tweens::KillAll(a), 0);
    EXPECT_EQ(Tweens::KillAll(b), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// ---- callbacks that change the list

TEST_F(TweenLifetimeTest, CallbackKillingALaterTweenStopsItBeforeItsStep) {
    float a = 0;
    float b = 0;
    int completedB = 0;
    Tween tb;
    // The handle is captured by reference because it is filled in on the next line; a copy taken
    // now would stay inactive and kill nothing.
    TweenValue(a, 1, 0.5f).OnComplete([&] { tb.Kill(); });
    // Created second and therefore stepped after the first tween, which is what lets the callback
    // stop it within the same frame.
    tb = TweenValue(b, 4, 1.0f).OnComplete([&] { ++completedB; });
    RunFrames(4);
    // A ended in frame 2 and killed B before B's step of that frame: B stayed at 0.25 s.
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_EQ(completedB, 0);
}

TEST_F(TweenLifetimeTest, CallbackStartingATweenChainsFromWhereTheFirstEnded) {
    Transform& t = MakeTransform();
    Tween field;
    int legs = 0;
    field = Tweens::DoLocalMove(t, {2, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        ++legs;
        // The callback replaces the very handle whose tween is just ending. The new leg reads its
        // start at (2, 0, 0), so one frame of its two brings y to 2.
        field = Tweens::DoLocalMove(t, {2, 4, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++legs; });
    });
    RunFrames(2);
    EXPECT_EQ(t.LocalPosition(), Vector3(2, 0, 0));
    EXPECT_TRUE(field.IsActive());  // the second leg, starting with the next frame
    RunFrames(1);
    EXPECT_EQ(t.LocalPosition(), Vector3(2, 2, 0));
    RunFrames(1);
    EXPECT_EQ(t.LocalPosition(), Vector3(2, 4, 0));
    EXPECT_EQ(legs, 2);
}

TEST_F(TweenLifetimeTest, TweenMayKillOrCompleteItselfFromItsOwnCallbacks) {
    float a = 0;
    float b = 0;
    std::vector<std::string> calls;
    Tween ta;
    Tween tb;
    ta = TweenValue(a, 1, 1.0f)
             .OnUpdate([&] {
                 // Reached in the second frame, at 0.5. The kill takes effect at once and without
                 // a completion, so the value stays there.
                 if (a >= 0.5f) ta.Kill();
             })
             .OnComplete([&] { calls.push_back("a complete"); })
             .OnKill([&] { calls.push_back("a kill"); });
    tb = TweenValue(b, 1, 1.0f)
             .OnUpdate([&] {
                 calls.push_back("b update");
                 if (b >= 0.5f) tb.Complete();
             })
             .OnComplete([&] { calls.push_back("b complete"); });
    RunFrames(4);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(b, 1.0f);
    // Completing from inside OnUpdate lands on the end without calling OnUpdate again.
    EXPECT_EQ(calls, (std::vector<std::string>{"b update", "a kill", "b update", "b complete"}));
}

TEST_F(TweenLifetimeTest, TweensKillingEachOtherFromTheirCallbacksEndOnce) {
    float a = 0;
    float b = 0;
    std::vector<std::string> calls;
    Tween ta;
    Tween tb;
    // The chain in the first frame: A steps and its OnUpdate completes B, B's completion turns
    // round and completes A, A reports its kill, and control returns to B, which reports its own.
    // Each was already ending when it was reached again, so nothing runs twice.
    ta = TweenValue(a, 1, 1.0f)
             .OnUpdate([&] { tb.Kill(KillMode::Complete); })
             .OnKill([&] { calls.push_back("a kill"); });
    tb = TweenValue(b, 1, 1.0f)
             .OnComplete([&] {
                 calls.push_back("b complete");
                 ta.Kill(KillMode::Complete);
             })
             .OnKill([&] { calls.push_back("b kill"); });
    RunFrames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"b complete", "a kill", "b kill"}));
    EXPECT_EQ(b, 1.0f);
    // A was being stepped and completed from inside its own OnUpdate; it lands on its end.
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenLifetimeTest, ThrowingCallbackIsLoggedAndTheOthersRunOn) {
    float a = 0;
    float b = 0;
    // Thrown in the first frame, with the other tween still to be stepped. The exception goes to
    // the log and does not leave RunFrames, so b gets both of its frames.
    TweenValue(a, 1, 0.25f).OnComplete([] { throw std::runtime_error("boom"); });
    Tween tb = TweenValue(b, 1, 0.5f);
    RunFrames(2);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "boom"));
    EXPECT_EQ(b, 1.0f);
    EXPECT_FALSE(tb.IsActive());
}

// ---- worlds

TEST_F(TweenLifetimeTest, DestroyedWorldTakesItsTweensWithoutCallbacks) {
    Transform& t = MakeTransform();
    int callbacks = 0;
    Tween move = Tweens::DoLocalMove(t, {1, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
    float value = 0;
    Tween endless = TweenValue(value, 1, 1.0f).SetLoops(-1).OnKill([&] { ++callbacks; });
    Sequence seq = Tweens::Sequence();
    seq.AppendInterval(0.5f).AppendCallback([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
    RunFrames(1);
    ASSERT_EQ(Tweens::ActiveCount(), 3u);

    // Takes the manager's records along with the world. The three handles outlive it and have to
    // report inactive without reaching into freed records.
    world.reset();
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(endless.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    // Not just inactive: no record is kept for reuse by a later world.
    EXPECT_EQ(TweenManager::RecordCount(), 0u);

    // A new world starts clean and runs its own tweens; the old handles stay dead.
    world = std::make_unique<World>();
    Transform& t2 = MakeTransform();
    int completed = 0;
    Tween again = Tweens::DoLocalMove(t2, {3, 0, 0}, 0.5f).OnComplete([&] { ++completed; });
    // Commands through handles of the old world, given while a new tween is running, must not
    // reach that tween.
    move.Kill();
    endless.Complete();
    RunFrames(2);
    EXPECT_EQ(t2.LocalPosition(), Vector3(3, 0, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(again.IsActive());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(TweenLifetimeTest, TweensMadeWithNoWorldAreInactive) {
    world.reset();
    float value = 0;
    // With nowhere to live, the tween is refused with a warning and the handle comes back
    // inactive.
    Tween tween = TweenValue(value, 1, 1.0f);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "no world"));
    world = std::make_unique<World>();
    RunFrames(4);
    // The world made afterwards does not adopt it: a full second passes, its whole duration, and
    // the value has not moved.
    EXPECT_EQ(value, 0.0f);
}

}  // namespace
