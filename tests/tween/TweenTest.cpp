/*
 * Starts tweens on transforms, fake widgets and plain variables, steps a world by hand and checks
 * values, callbacks and handle state at known moments. A tween moves when RunFrames steps the
 * world, or at once through Complete or a completing Kill, and the tests then read the target
 * back. The default step of 0.25 s is exact in binary, so sums of frames are exact too and end
 * values can be compared for equality. Callbacks, getters and setters capture test locals by
 * reference, so frames must run while those locals are in scope.
 */
#include "tests/tween/TweenTestSupport.h"

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace engine;
using tweentest::Near;
using tweentest::SameRotation;

namespace {

class TweenTest : public tweentest::WorldFixture {};

// ---- reaching the end

struct Stepping {
    // Seconds passed to each RunFrame call.
    float step;
    int frames;  // frames of `step` that add up to the one-second duration
};

class TweenEndTest : public tweentest::WorldFixture, public ::testing::WithParamInterface<Stepping> {};

TEST_P(TweenEndTest, MoveLandsOnItsEndExactlyAtItsDurationAndCompletesOnce) {
    const Stepping s = GetParam();
    Transform& t = MakeTransform();
    t.SetPosition({1, 2, 3});
    int completed = 0;
    Tween tween = Tweens::DoMove(t, {-4.1f, 7.3f, 0.3f}, 1.0f).OnComplete([&] { ++completed; });

    // Stop one frame short of the end: with Stepping{0.25f, 4} that is three frames, 0.75 s.
    RunFrames(s.frames - 1, s.step);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_NE(t.Position(), Vector3(-4.1f, 7.3f, 0.3f));

    // This frame must finish the move even where the summed steps fall slightly short of 1.0f, so
    // an end check without tolerance for rounding would fail for some of the steppings.
    RunFrames(1, s.step);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());
    // World positions of a root object are its local ones: the end value lands bit for bit.
    EXPECT_EQ(t.Position(), Vector3(-4.1f, 7.3f, 0.3f));

    // Frames after the end must not fire the callback a second time.
    RunFrames(3, s.step);
    EXPECT_EQ(completed, 1);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, TweenEndTest,
                         // 0.04, 0.01 and 1/165 are stored a little short, so their sums fall
                         // just under one second.
                         ::testing::Values(Stepping{0.25f, 4}, Stepping{0.1f, 10}, Stepping{1.0f / 30, 30},
                                           Stepping{1.0f / 60, 60}, Stepping{1.0f / 144, 144},
                                           Stepping{0.04f, 25}, Stepping{0.01f, 100}, Stepping{1.0f / 165, 165}));

TEST_F(TweenTest, DefaultEaseIsOutQuadAndSetEaseChangesIt) {
    Transform& a = MakeTransform("A");
    Transform& b = MakeTransform("B");
    Tweens::DoLocalMove(a, {4, 0, 0}, 1.0f);
    Tweens::DoLocalMove(b, {4, 0, 0}, 1.0f).SetEase(Ease::InQuad);
    // Two frames reach the midpoint, where the two curves differ. At the end both would read 4 and
    // the eases could not be told apart.
    RunFrames(2);
    EXPECT_FLOAT_EQ(a.LocalPosition().x, 3.0f);  // 4 * OutQuad(0.5) = 4 * 0.75
    EXPECT_FLOAT_EQ(b.LocalPosition().x, 1.0f);  // 4 * InQuad(0.5) = 4 * 0.25
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayIsOver) {
    Transform& t = MakeTransform();
    int updates = 0;
    Tween tween = Tweens::DoLocalMove(t, {6, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnUpdate([&] {
        ++updates;
    });

    RunFrames(1);  // 0.25 s: still waiting, nothing written
    EXPECT_EQ(t.LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(updates, 0);
    // Elapsed leaves the delay out, so it is still zero after 0.25 s of waiting.
    EXPECT_EQ(tween.Elapsed(), 0.0f);

    t.SetLocalPosition({2, 0, 0});  // moved by something else during the delay
    RunFrames(1);                   // 0.5 s: starts from x = 2
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 2.0f);
    RunFrames(1);  // 0.75 s: a quarter of the way from 2 to 6
    // 2 + (6 - 2) * 0.25 = 3. A start captured at creation, x = 0, would give 1.5 instead.
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(tween.Elapsed(), 0.25f);
    RunFrames(3);  // 1.5 s: the end
    EXPECT_EQ(t.LocalPosition(), Vector3(6, 0, 0));
    // One update for each frame at 0.5, 0.75, 1.0, 1.25 and 1.5 s. The frame that ends the delay
    // counts, although the value has not moved yet; the one at 0.25 s does not.
    EXPECT_EQ(updates, 5);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    Transform& t = MakeTransform();
    t.SetLocalPosition({1, 1, 0});
    // The end is resolved per axis as start plus offset: (1, 1, 0) + (2, 0, -1) = (3, 1, -1).
    Tweens::DoLocalMove(t, {2, 0, -1}, 0.5f).SetRelative();
    RunFrames(2);
    EXPECT_EQ(t.LocalPosition(), Vector3(3, 1, -1));
}

// ---- killing

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValuesAndSkipsOnComplete) {
    Transform& t = MakeTransform();
    std::vector<std::string> calls;
    Tween tween = Tweens::DoLocalMove(t, {4, 0, 0}, 1.0f)
                      .SetEase(Ease::Linear)
                      .OnComplete([&] { calls.push_back("complete"); })
                      .OnKill([&] { calls.push_back("kill"); });
    // Half of the linear move, so x is 2 when the tween is killed.
    RunFrames(2);
    tween.Kill();
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 2.0f);
    // Enough frames to reach x = 4 if the tween were still running.
    RunFrames(4);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 2.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"kill"});
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCallsOnCompleteOnce) {
    Transform& t = MakeTransform();
    std::vector<std::string> calls;
    Tween tween = Tweens::DoLocalMove(t, {4, 0, 0}, 1.0f)
                      .OnComplete([&] { calls.push_back("complete"); })
                      .OnKill([&] { calls.push_back("kill"); });
    RunFrames(1);
    // Completing writes the end value before the call returns, with no further frame. OnComplete
    // runs before OnKill, as the order of the recorded calls shows.
    tween.Kill(KillMode::Complete);
    EXPECT_EQ(t.LocalPosition(), Vector3(4, 0, 0));
    EXPECT_FALSE(tween.IsActive());
    // The handle now refers to an ended tween. Further kills, completes and frames must add
    // nothing to the calls.
    tween.Kill(KillMode::Complete);
    tween.Complete();
    RunFrames(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(TweenTest, CompletingBeforeTheFirstFrameReadsTheStartAndLandsOnTheEnd) {
    Transform& t = MakeTransform();
    int completed = 0;
    Tween tween = Tweens::DoScale(t, 3.0f, 1.0f).SetDelay(2).OnComplete([&] { ++completed; });
    // No frame has run and the two-second delay is still ahead, so Complete has to skip the wait
    // and prepare the tween itself before landing on the end.
    tween.Complete();
    EXPECT_EQ(t.LocalScale(), Vector3(3, 3, 3));
    EXPECT_EQ(completed, 1);
}

// ---- clocks

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStoppedAndScaledOnesWait) {
    float scaled = 0;
    float unscaled = 0;
    // The getter supplies the start value and the setter receives each new one; the last two
    // arguments are the end value and the duration.
    Tween a = Tweens::To<float>([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f)
                  .SetEase(Ease::Linear);
    Tween b = Tweens::To<float>([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetUpdate(TweenTime::Unscaled);
    Time::SetTimeScale(0);
    // The step handed to the world is real time, so the unscaled tween advances 2 * 0.25 s while
    // the scaled one gets 2 * 0.
    RunFrames(2);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    EXPECT_EQ(a.Elapsed(), 0.0f);

    Time::SetTimeScale(0.5f);
    RunFrames(2);  // game time moves 0.125 s a frame, real time 0.25 s
    // The scaled tween has played 2 * 0.125 = 0.25 s in total; the unscaled one has played 0.5 + 2
    // * 0.25 = 1 s and is over.
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_EQ(unscaled, 1.0f);
    EXPECT_FALSE(b.IsActive());
}

TEST_F(TweenTest, PausedTweensHoldTheirPlace) {
    Transform& t = MakeTransform();
    Tween tween = Tweens::DoLocalMove(t, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
    RunFrames(1);
    tween.Pause();
    // A paused tween stays active: it can be resumed, unlike a killed one.
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    // Without the pause these three frames would finish the move, as 0.25 + 0.75 = 1 s.
    RunFrames(3);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 1.0f);
    tween.Play();
    RunFrames(1);
    // Play goes on from 0.25 s, so one frame leads to 0.5 s and x = 2; the paused time is not
    // caught up.
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 2.0f);
    EXPECT_TRUE(tween.IsPlaying());
}

// ---- loops

struct LoopCase {
    // Becomes the suffix of the test's name, so it must be unique and hold just letters, digits or
    // underscores.
    const char* name;
    // Total number of cycles, the first included; -1 repeats without end.
    int loops;
    LoopType type;
    // Times must rise and be multiples of Step: the test plays forward and would overshoot a time
    // between two frames.
    std::vector<std::pair<float, float>> samples;  // seconds played, value of a linear 0 -> 1 over 1 s
    float endsAt;                                  // seconds; 0 for never
};

class TweenLoopTest : public tweentest::WorldFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, FollowsItsCycles) {
    const LoopCase& c = GetParam();
    float value = 0;
    int completed = 0;
    Tween tween = Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnComplete([&] { ++completed; });
    float played = 0;
    for (const auto& [at, expected] : c.samples) {
        // Plays on from the previous sample to this one. Step adds up exactly, so played equals
        // the sample time when the loop stops.
        while (played < at) {
            RunFrames(1);
            played += Step;
        }
        EXPECT_NEAR(value, expected, 1e-6f) << "at " << at;
        // A case with endsAt 0 is never expected to end, so it must stay active with no completion
        // at every sample.
        const bool ended = c.endsAt > 0 && played >= c.endsAt;
        EXPECT_EQ(tween.IsActive(), !ended) << "at " << at;
        EXPECT_EQ(completed, ended ? 1 : 0) << "at " << at;
    }
}

// In a yoyo, odd-numbered cycles run 0 to 1 and even-numbered ones 1 to 0. So YoyoOdd at 1.5 s is
// halfway back at 0.5 and its third cycle ends on 1, while EndlessYoyo shows 0 after ten cycles
// and 1 after eleven.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(
        // Restart: at exactly 1 s the first cycle shows its end; just after, the start again.
        LoopCase{"Restart", 2, LoopType::Restart, {{0.25f, 0.25f}, {1, 1}, {1.25f, 0.25f}, {1.75f, 0.75f}, {2, 1}},
                 2},
        // Yoyo: the second cycle plays back, ending exactly on the start value.
        LoopCase{"Yoyo", 2, LoopType::Yoyo, {{0.5f, 0.5f}, {1, 1}, {1.25f, 0.75f}, {2, 0}}, 2},
        LoopCase{"YoyoOdd", 3, LoopType::Yoyo, {{1.5f, 0.5f}, {2, 0}, {2.25f, 0.25f}, {3, 1}}, 3},
        LoopCase{"EndlessYoyo", -1, LoopType::Yoyo, {{2.25f, 0.25f}, {3.5f, 0.5f}, {10, 0}, {11, 1}}, 0},
        LoopCase{"EndlessRestart", -1, LoopType::Restart, {{5, 1}, {5.25f, 0.25f}}, 0}),
    [](const ::testing::TestParamInfo<LoopCase>& param) { return std::string(param.param.name); });

TEST_F(TweenTest, DurationAndElapsedCountLoopsUnlessAskedNot) {
    float value = 0;
    Tween tween = Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                      .SetLoops(3)
                      .SetDelay(0.5f);
    // Three cycles of 1 s; the 0.5 s delay is not part of the duration.
    EXPECT_EQ(tween.Duration(), 3.0f);
    EXPECT_EQ(tween.Duration(CountLoops::No), 1.0f);
    RunFrames(7);  // 1.75 s, 1.25 s after the delay
    EXPECT_FLOAT_EQ(tween.Elapsed(), 1.25f);
    // 1.25 s played less one finished cycle of 1 s leaves 0.25 s in the second.
    EXPECT_FLOAT_EQ(tween.Elapsed(CountLoops::No), 0.25f);
    // The loop count can change while the tween runs, and endless loops make the total infinite.
    tween.SetLoops(-1);
    EXPECT_TRUE(std::isinf(tween.Duration()));
}

TEST_F(TweenTest, CompletingEndlessLoopsEndsTheCurrentCycle) {
    float value = 0;
    int completed = 0;
    Tween tween = Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { ++completed; });
    RunFrames(5);  // 1.25 s: in the second cycle, playing back
    // Endless loops have no last cycle to jump to, so completing settles on the end of the one
    // being played.
    tween.Complete();
    EXPECT_EQ(value, 0.0f);  // the backward cycle ends on the start value
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());
}

// ---- what can be tweened

TEST_F(TweenTest, EulerRotationsTakeTheShortWayOrTheWholeWayAsAsked) {
    Transform& fast = MakeTransform("Fast");
    Transform& beyond = MakeTransform("Beyond");
    fast.SetLocalEulerAngles({0, 350, 0});
    Tweens::DoLocalRotate(fast, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    // The short way from 0 to 360 degrees would be no turn at all. FastBeyond360 keeps the full
    // turn, which is why the midpoint is 180.
    Tweens::DoLocalRotate(beyond, {0, 360, 0}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);

    RunFrames(2);
    EXPECT_TRUE(SameRotation(fast.LocalRotation(), math::Euler(0, 0, 0)));  // 350 -> 360, not back through 180
    EXPECT_TRUE(SameRotation(beyond.LocalRotation(), math::Euler(0, 180, 0)));
    RunFrames(2);
    EXPECT_TRUE(SameRotation(fast.LocalRotation(), math::Euler(0, 10, 0)));
    // A full turn ends in the orientation it began with, so 360 compares equal to 0.
    EXPECT_TRUE(SameRotation(beyond.LocalRotation(), math::Euler(0, 0, 0)));
}

TEST_F(TweenTest, WorldRotationAndMoveFollowTheParent) {
    Transform& parent = MakeTransform("Parent");
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(math::Euler(0, 90, 0));
    Transform& child = world->CreateGameObject("Child", &parent)->GetTransform();
    // Both targets are in world space, while the parent is moved and turned; writing them as local
    // values would miss. The two tweens drive one transform together.
    Tweens::DoMove(child, {0, 0, 5}, 0.5f);
    Tweens::DoRotateQuaternion(child, math::Euler(0, 45, 0), 0.5f);
    RunFrames(2);
    // Compared with a tolerance because the world position passes through the parent's transform,
    // which rounds.
    EXPECT_TRUE(Near(child.Position(), {0, 0, 5}));
    EXPECT_TRUE(SameRotation(child.Rotation(), math::Euler(0, 45, 0)));
}

TEST_F(TweenTest, QuaternionTweensTurnTheShortestWay) {
    Transform& t = MakeTransform();
    Tweens::DoLocalRotateQuaternion(t, math::Euler(0, 90, 0), 1.0f).SetEase(Ease::Linear);
    // Halfway through the 90-degree turn is 45. The long way round would pass through -135.
    RunFrames(2);
    EXPECT_TRUE(SameRotation(t.LocalRotation(), math::Euler(0, 45, 0)));
}

TEST_F(TweenTest, ScaleTweensUniformlyOrPerAxis) {
    Transform& a = MakeTransform("A");
    Transform& b = MakeTransform("B");
    // A single number scales the three axes alike; a vector sets each axis on its own.
    Tweens::DoScale(a, 2.0f, 0.5f);
    Tweens::DoScale(b, {1, 3, 0.5f}, 0.5f);
    RunFrames(2);
    EXPECT_EQ(a.LocalScale(), Vector3(2, 2, 2));
    EXPECT_EQ(b.LocalScale(), Vector3(1, 3, 0.5f));
}

TEST_F(TweenTest, WidgetsTweenTheirAnchoredPositionAndAlpha) {
    tweentest::FakeWidget& w = MakeWidget();
    w.anchored = {100, 0};
    Tweens::DoAnchorPos(w, {0, 50}, 1.0f).SetEase(Ease::Linear);
    Tweens::DoFade(w, 0.0f, 0.5f).SetEase(Ease::Linear);
    // One frame is a quarter of the move, giving x = 100 * 0.75 and y = 50 * 0.25, but half of the
    // shorter fade.
    RunFrames(1);
    EXPECT_FLOAT_EQ(w.anchored.x, 75.0f);
    EXPECT_FLOAT_EQ(w.anchored.y, 12.5f);
    EXPECT_FLOAT_EQ(w.alpha, 0.5f);
    // The fade ends one frame into these three, and alpha must then stay at 0 while the move
    // finishes.
    RunFrames(3);
    EXPECT_EQ(w.anchored, Vector2(0, 50));
    EXPECT_EQ(w.alpha, 0.0f);
}

TEST_F(TweenTest, AnyValueTweensThroughAGetterAndSetter) {
    Color color = Color::Black();
    Vector2 v2{0, 0};
    Tweens::To<Color>([&] { return color; }, [&](Color c) { color = c; }, Color(1, 0.5f, 0, 0), 1.0f)
        .SetEase(Ease::Linear);
    Tweens::To<Vector2>([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(8, -8), 1.0f).SetEase(Ease::Linear);
    // A quarter of the way on each channel: red 1 * 0.25, green 0.5 * 0.25.
    RunFrames(1);
    EXPECT_FLOAT_EQ(color.r, 0.25f);
    EXPECT_FLOAT_EQ(color.g, 0.125f);
    EXPECT_FLOAT_EQ(color.a, 0.75f);  // from 1 to 0
    EXPECT_EQ(v2, Vector2(2, -2));
    RunFrames(3);
    EXPECT_EQ(color, Color(1, 0.5f, 0, 0));
}

TEST_F(TweenTest, ZeroDurationTweensLandOnTheirFirstFrame) {
    Transform& t = MakeTransform();
    int completed = 0;
    // With no duration there is no fraction of time to ease over: the first frame must go straight
    // to the end and still complete once.
    Tweens::DoLocalMove(t, {1, 2, 3}, 0).OnComplete([&] { ++completed; });
    RunFrames(1);
    EXPECT_EQ(t.LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(completed, 1);
}

}  // namespace
