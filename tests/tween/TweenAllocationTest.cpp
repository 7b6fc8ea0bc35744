/*
 * Fills a world with endless moves, turns, value tweens and sequences, then counts heap
 * allocations over 120 frames and expects none.
 */
#include "tests/tween/TweenTestSupport.h"
#include "tests/support/CountingAllocator.h"

#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class TweenAllocationTest : public tweentest::WorldFixture {};

TEST_F(TweenAllocationTest, SteadyFramesAllocateNothing) {
    // Sized once, because the closures keep pointers to its elements.
    std::vector<float> values(40, 0.0f);
    for (int i = 0; i < 20; ++i) {
        Transform& t = MakeTransform("Mover" + std::to_string(i));
        Tweens::DoLocalMove(t, {1, 2, 3}, 0.5f + 0.1f * static_cast<float>(i)).SetLoops(-1, LoopType::Yoyo);
        Tweens::DoLocalRotate(t, {0, 180, 0}, 1.0f).SetLoops(-1);
        float* v = &values[static_cast<std::size_t>(i)];
        Tweens::To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.75f)
            .SetLoops(-1)
            .OnUpdate([v] { *v += 0; });
        Sequence s = Tweens::Sequence();
        float* w = &values[static_cast<std::size_t>(20 + i)];
        s.Append(Tweens::To<float>([w] { return *w; }, [w](float x) { *w = x; }, 1.0f, 0.5f))
            .AppendCallback([w] { *w += 0; })
            .AppendInterval(0.25f)
            .SetLoops(-1, LoopType::Yoyo);
    }
    // Kill a few so the first frames recycle their records too.
    Tweens::DelayedCall(0.1f, [] {});
    // About 0.067 s of warm-up, so the delayed call ends within the counted frames.
    RunFrames(4, 1.0f / 60);

    const long before = engine::testing::g_countedAllocations;
    // Counting is on only around the frames, leaving out setup and assertions.
    engine::testing::t_countAllocations = true;
    RunFrames(120, 1.0f / 60);
    engine::testing::t_countAllocations = false;
    EXPECT_EQ(engine::testing::g_countedAllocations - before, 0);
    // Twenty rounds of four; a sequence counts once, without its inner tween.
    EXPECT_EQ(Tweens::ActiveCount(), 80u);
}

}  // namespace
