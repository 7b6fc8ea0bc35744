/*
 * Builds sequences, plays them frame by frame in a world and checks where tweens, pauses and
 * callbacks land on the shared timeline, how loops, easing and nesting change it, and how it ends.
 * Parts are added before the first frame, since a sequence that has started refuses more. The
 * tweens write straight into local variables of the test, which are compared after the clock has
 * been moved to a given time. Later tests cover tweens that cannot join a sequence and targets
 * destroyed before, during or after their part.
 */
#include "tests/tween/TweenTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Adds a clock to the world fixture, so tests can name times on the timeline instead of counting
// frames.
class SequenceTest : public tweentest::WorldFixture {
protected:
    // A linear tween of `value` to `to`, from wherever it is when it starts.
    static Tween TweenValue(float& value, float to, float duration) {
        // Both closures copy this pointer and use it on later frames, so the caller's variable has
        // to outlive the tween.
        float* v = &value;
        // Linear is set explicitly because the default curve would put the halfway value at 0.75
        // instead of 0.5.
        return Tweens::To<float>([v] { return *v; }, [v](float x) { *v = x; }, to, duration).SetEase(Ease::Linear);
    }

    // Runs quarter-second frames until `seconds` have been played since the test started.
    void PlayUntil(float seconds) {
        // Quarters add up exactly in floating point, so the clock meets a target such as 0.75
        // without drift. A target between frames is overshot to the next one (0.6 plays to 0.75),
        // and one already reached runs nothing.
        while (_played < seconds) {
            RunFrames(1);
            _played += Step;
        }
    }

    // Counts just the frames run by PlayUntil; calling RunFrames or the world directly leaves it
    // behind.
    float _played = 0;
};

// ---- timing

struct Sample {
    // Time since the test started. Rows must ascend, because the clock cannot go back.
    float at;
    float x;
    float y;
    // Callbacks fired so far, not in this row alone.
    int marks;
    bool active;
};

TEST_F(SequenceTest, AppendJoinAndIntervalsPlaceTweensOnOneTimeline) {
    // 0 ........ 1 ... 1.5 ........ 2.5
    // x: 0 -> 4     |  pause  | x: 4 -> 0 (start read at 1.5), then a mark
    // y: 0 -> 2 (joined, 0.5 s)
    float x = 0;
    float y = 0;
    int marks = 0;
    int completed = 0;
    Sequence s = Tweens::Sequence();
    s.Append(TweenValue(x, 4, 1))
        .Join(TweenValue(y, 2, 0.5f))
        .AppendInterval(0.5f)
        .Append(TweenValue(x, 0, 1))
        .AppendCallback([&] { ++marks; })
        .OnComplete([&] { ++completed; });
    // 1 + 0.5 + 1: the joined tween runs beside the first and adds no length.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    // At 2.25 the second x tween is 0.75 s in, so x = 4 - 3 = 1. The row at 3.5 shows that nothing
    // moves or fires once the sequence has ended.
    const Sample samples[] = {
        {0.25f, 1, 1, 0, true}, {0.5f, 2, 2, 0, true}, {1.0f, 4, 2, 0, true},  {1.25f, 4, 2, 0, true},
        {1.5f, 4, 2, 0, true},  {2.0f, 2, 2, 0, true}, {2.25f, 1, 2, 0, true}, {2.5f, 0, 2, 1, false},
        {3.5f, 0, 2, 1, false},
    };
    for (const Sample& c : samples) {
        PlayUntil(c.at);
        SCOPED_TRACE(testing::Message() << "at " << c.at);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(s.IsActive(), c.active);
    }
    EXPECT_EQ(completed, 1);
}

TEST_F(SequenceTest, InsertAndPrependIntervalPlaceByTime) {
    // After the prepend: a pause 0..0.5, x 0 -> 1 over 0.5..1.5, y inserted at 0.5 + 0.25.
    float x = 0;
    float y = 0;
    Sequence s = Tweens::Sequence();
    // The prepended pause moves both parts already placed by half a second, so y runs over
    // 0.75..1.25 and ends inside x's span, leaving the length at 1 + 0.5.
    s.Append(TweenValue(x, 1, 1)).Insert(0.25f, TweenValue(y, 1, 0.5f)).PrependInterval(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    PlayUntil(0.5f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    PlayUntil(1.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);  // 0.25 s into its 0.5 s
    PlayUntil(1.5f);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, JoinStartsWithTheLastAppendedEvenAfterAnInterval) {
    // Append a (0..1), interval (1..2), join b: b starts with the interval, at 1.
    float a = 0;
    float b = 0;
    Sequence s = Tweens::Sequence();
    s.Append(TweenValue(a, 1, 1)).AppendInterval(1).Join(TweenValue(b, 1, 0.5f));
    // This time tells the two readings apart: had b started together with a, it would already be
    // at 1.
    PlayUntil(1.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
}

TEST_F(SequenceTest, NestedDelayCountsAsPartOfItsPlace) {
    float x = 0;
    Sequence s = Tweens::Sequence();
    // The tween's own delay becomes part of its length, 0.5 + 1, and the callback is placed behind
    // both. At time 1 the tween is therefore only half a second in.
    s.Append(TweenValue(x, 1, 1).SetDelay(0.5f)).AppendCallback([] {});
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    PlayUntil(0.5f);
    EXPECT_EQ(x, 0.0f);
    PlayUntil(1.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(SequenceTest, CallbacksFireWhenThePlayheadReachesThem) {
    std::vector<std::string> calls;
    Sequence s = Tweens::Sequence();
    // Firing follows the time on the timeline, not the order of building: "half" is added after
    // the interval yet fires inside it. Inserting it does not move the append point either, so
    // "end" stays at 1.
    s.AppendCallback([&] { calls.push_back("start"); })
        .AppendInterval(1)
        .InsertCallback(0.5f, [&] { calls.push_back("half"); })
        .AppendCallback([&] { calls.push_back("end"); })
        .OnComplete([&] { calls.push_back("complete"); });
    PlayUntil(0.25f);
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    PlayUntil(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "half"}));
    // "end" and the completion both fall at 1; the inner callback comes first.
    PlayUntil(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "half", "end", "complete"}));
}

TEST_F(SequenceTest, DelayedCallRunsOnceAfterItsDelay) {
    int calls = 0;
    // The returned handle is dropped on purpose: the call is kept alive without it.
    Tweens::DelayedCall(0.75f, [&] { ++calls; });
    PlayUntil(0.5f);
    EXPECT_EQ(calls, 0);
    PlayUntil(0.75f);
    EXPECT_EQ(calls, 1);
    PlayUntil(3);
    EXPECT_EQ(calls, 1);
}

// ---- loops

TEST_F(SequenceTest, RestartLoopsRewindTheValuesAndFireCallbacksAgain) {
    float x = 0;
    int marks = 0;
    int completed = 0;
    Sequence s = Tweens::Sequence();
    // The inserted mark belongs to each cycle, while completion belongs to the whole run of two.
    s.Append(TweenValue(x, 1, 1)).InsertCallback(0.5f, [&] { ++marks; }).SetLoops(2).OnComplete([&] {
        ++completed;
    });
    PlayUntil(1);
    // A frame that lands exactly on the end of a cycle still shows the end value; the rewind
    // appears with the next frame.
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(marks, 1);
    PlayUntil(1.25f);
    EXPECT_FLOAT_EQ(x, 0.25f);  // back to the start, a quarter into the second cycle
    PlayUntil(2);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(completed, 1);
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
    // x 0 -> 1 over 0..1, then y 0 -> 1 over 1..2; played back, y returns first, then x.
    float x = 0;
    float y = 0;
    int marks = 0;
    Sequence s = Tweens::Sequence();
    s.Append(TweenValue(x, 1, 1)).Append(TweenValue(y, 1, 1)).InsertCallback(1.5f, [&] { ++marks; });
    // The whole run lasts 4 s, and in the second half a time T shows the timeline at 4 - T. So
    // 2.25 reads 1.75, where y is 0.75, and 3.5 reads 0.5, where x is halfway.
    s.SetLoops(2, LoopType::Yoyo);
    PlayUntil(2);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(marks, 1);
    PlayUntil(2.25f);
    EXPECT_FLOAT_EQ(y, 0.75f);
    PlayUntil(2.5f);
    EXPECT_EQ(marks, 2);  // passed again going back
    PlayUntil(3.5f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    PlayUntil(4);
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, OneFrameOverTwoTweensOfOneValueAppliesThemInTheOrderOfTravel) {
    // x 0 -> 1 over 0..0.1, then x -> 3 over 0.1..0.2, played there and back.
    float x = 0;
    Sequence s = Tweens::Sequence();
    s.Append(TweenValue(x, 1, 0.1f)).Append(TweenValue(x, 3, 0.1f)).SetLoops(2, LoopType::Yoyo);
    // Forwards over both at once: the second reads its start (1) after the first ended.
    world->RunFrame(0.2f);
    EXPECT_FLOAT_EQ(x, 3.0f);
    // Backwards from the end to 0.05: the second puts its start back, then the first half-way.
    world->RunFrame(0.15f);
    // In the order of building, the second tween would write last and leave x at its start value,
    // 1. The tolerance is there because tenths are not exact in floating point.
    EXPECT_NEAR(x, 0.5f, 1e-5f);
}

TEST_F(SequenceTest, EaseOnTheWholeSequenceBendsItsTime) {
    float x = 0;
    Sequence s = Tweens::Sequence();
    // The inner tween stays linear, so the bend measured below comes from the sequence alone.
    s.Append(TweenValue(x, 1, 1)).SetEase(Ease::InQuad);
    PlayUntil(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);  // inner time InQuad(0.5) = 0.25 s
}

// ---- ending

TEST_F(SequenceTest, KillWithCompleteSetsEveryEndValueAndSkipsInnerCallbacks) {
    float x = 0;
    float y = 0;
    int marks = 0;
    std::vector<std::string> calls;
    Sequence s = Tweens::Sequence();
    s.Append(TweenValue(x, 4, 1))
        .AppendCallback([&] { ++marks; })
        .Append(TweenValue(y, 2, 1).OnComplete([&] { calls.push_back("inner complete"); }))
        .OnComplete([&] { calls.push_back("complete"); })
        .OnKill([&] { calls.push_back("kill"); });
    PlayUntil(0.5f);
    // The playhead jumps from 0.5 to the end. The mark at 1 and the inner completion at 2 are
    // passed over silently, and only the sequence's own callbacks run, completion before kill.
    s.Kill(KillMode::Complete);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 2.0f);  // never started: its start value read on the way
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"complete", "kill"}));
    // Playing past the original end at 2 shows that nothing is left to fire a second time.
    PlayUntil(3);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SequenceTest, CompleteCanFireTheInnerCallbacks) {
    int marks = 0;
    Sequence s = Tweens::Sequence();
    s.AppendInterval(1).AppendCallback([&] { ++marks; }).AppendInterval(1).AppendCallback([&] { ++marks; });
    PlayUntil(0.25f);
    // Both marks, at 1 and 2, still lie ahead of the playhead; this argument makes the jump run
    // them instead of skipping them.
    s.Complete(InnerCallbacks::Fire);
    EXPECT_EQ(marks, 2);
}

TEST_F(SequenceTest, KillWithoutCompleteLeavesEverythingWhereItIs) {
    float x = 0;
    float y = 0;
    int completed = 0;
    Sequence s = Tweens::Sequence();
    s.Append(TweenValue(x, 4, 1)).Append(TweenValue(y, 2, 1)).OnComplete([&] { ++completed; });
    PlayUntil(0.5f);
    // Without a mode, Kill freezes the values: x stays at half of 4, y is untouched and completion
    // is not reported.
    s.Kill();
    PlayUntil(3);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(completed, 0);
}

TEST_F(SequenceTest, CallbackKillingItsSequenceStopsTheRestOfThatFrame) {
    float x = 0;
    Sequence s = Tweens::Sequence();
    // Both the callback (at 0.5) and the start of the tween (at 0.5) fall in the second frame.
    s.AppendInterval(0.5f).AppendCallback([&] { s.Kill(); }).Append(TweenValue(x, 1, 0.25f));
    PlayUntil(2);
    // Left alone, the tween would have brought x to 1 by 0.75, so a zero here means it never took
    // a step.
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, InnerTweenHandleLivesWithTheSequenceButTakesNoCommands) {
    float x = 0;
    Tween inner = TweenValue(x, 1, 1);
    Sequence s = Tweens::Sequence();
    s.Append(inner);
    PlayUntil(0.25f);
    // Once appended, the tween is driven by the sequence and these commands are ignored. Had
    // either one worked, x would not reach 0.5 below.
    inner.Kill();
    inner.Pause();
    EXPECT_TRUE(inner.IsActive());
    PlayUntil(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    PlayUntil(1);
    // The inner handle stays active up to the end of its sequence.
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, SequencesNestInsideSequences) {
    float x = 0;
    float y = 0;
    Sequence inner = Tweens::Sequence();
    inner.Append(TweenValue(x, 1, 0.5f)).Append(TweenValue(y, 1, 0.5f));
    Sequence outer = Tweens::Sequence();
    // One cycle is the pause plus the inner second, 1.5 s. Time 1.25 is thus 0.75 into the inner
    // sequence: x is done and y is halfway.
    outer.AppendInterval(0.5f).Append(inner).SetLoops(2);
    PlayUntil(1.25f);
    EXPECT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    PlayUntil(1.75f);  // second cycle: all rewound, still in the leading pause
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    PlayUntil(3);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(SequenceTest, UnscaledSequenceRunsWhileTimeIsStopped) {
    int calls = 0;
    Tweens::DelayedCall(0.5f, [&] { ++calls; }).SetUpdate(TweenTime::Unscaled);
    // The control: it runs on scaled time, so it must not fire while the scale is zero. Its weight
    // of 10 would show which of the two calls ran.
    Tweens::DelayedCall(0.5f, [&] { calls += 10; });
    Time::SetTimeScale(0);
    PlayUntil(1);
    EXPECT_EQ(calls, 1);
}

// ---- building rules

TEST_F(SequenceTest, TweenThatAlreadyPlayedStaysOnItsOwn) {
    float x = 0;
    Tween alone = TweenValue(x, 1, 1);
    RunFrames(1);
    Sequence s = Tweens::Sequence();
    // The tween has played a frame by now, so it is refused with a warning and the sequence stays
    // empty, with a length of zero.
    s.Append(alone);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "already played"));
    EXPECT_EQ(s.Duration(), 0.0f);
    RunFrames(1);
    // Two frames of its own make 0.5, so the refused append neither stopped nor restarted it.
    EXPECT_FLOAT_EQ(x, 0.5f);
    alone.Kill();  // still its own tween
    EXPECT_FALSE(alone.IsActive());
}

TEST_F(SequenceTest, SequenceThatStartedTakesNoMoreParts) {
    float x = 0;
    Sequence s = Tweens::Sequence();
    s.AppendInterval(1);
    // One frame is enough to start the sequence and close it to new parts.
    RunFrames(1);
    Tween late = TweenValue(x, 1, 0.25f);
    s.Append(late);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "before it plays"));
    RunFrames(1);
    EXPECT_EQ(x, 1.0f);  // played on its own
}

// ---- destroyed targets inside sequences

TEST_F(SequenceTest, DestroyedTargetOfAnUpcomingTweenStopsTheWholeSequence) {
    tweentest::FakeWidget& a = MakeWidget("A");
    tweentest::FakeWidget& b = MakeWidget("B");
    std::vector<std::string> calls;
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::DoFade(a, 0, 1))
        .Append(Tweens::DoFade(b, 0, 1))
        .AppendCallback([&] { calls.push_back("mark"); })
        .OnComplete([&] { calls.push_back("complete"); })
        .OnKill([&] { calls.push_back("kill"); });
    PlayUntil(0.5f);
    // Destroyed while a's fade is still running, half a second before b's own part is due.
    world->Destroy(b.GetGameObject());
    PlayUntil(3);
    EXPECT_EQ(a.alpha, 0.0f);  // a's part finished before b's was due
    EXPECT_FALSE(s.IsActive());
    // The sequence ends as killed rather than completed: neither the mark after b's part nor the
    // completion runs.
    EXPECT_EQ(calls, std::vector<std::string>{"kill"});
}

TEST_F(SequenceTest, TargetDestroyedAfterItsPartLetsTheSequencePlayOn) {
    tweentest::FakeWidget& a = MakeWidget("A");
    tweentest::FakeWidget& b = MakeWidget("B");
    int completed = 0;
    Sequence s = Tweens::Sequence();
    // The fade of a is over at 0.5 when the callback destroys it. A target matters only until its
    // part has been played, so b's fade still runs.
    s.Append(Tweens::DoFade(a, 0, 0.5f))
        .AppendCallback([&] { world->Destroy(a.GetGameObject()); })
        .Append(Tweens::DoFade(b, 0, 0.5f))
        .OnComplete([&] { ++completed; });
    PlayUntil(2);
    EXPECT_EQ(b.alpha, 0.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(SequenceTest, SequenceTiedToAnObjectStopsWithIt) {
    tweentest::FakeWidget& owner = MakeWidget();
    int marks = 0;
    Sequence s = Tweens::Sequence();
    // Nothing in this timeline touches the owner; SetTarget alone ties the two lifetimes together.
    s.AppendInterval(1).AppendCallback([&] { ++marks; }).SetTarget(owner);
    PlayUntil(0.5f);
    world->Destroy(owner);
    PlayUntil(2);
    EXPECT_EQ(marks, 0);
    EXPECT_FALSE(s.IsActive());
}

}  // namespace
