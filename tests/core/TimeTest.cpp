/*
 * Checks the clock that a World drives: scaled and real time, the frame counter, and the limits on
 * steps and settings. The values are reached through static calls, so what one world leaves behind
 * would show in the next unless building a World resets it.
 */
#include "tests/core/CoreTestSupport.h"

#include "engine/core/Time.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class TimeTest : public coretest::WorldTest {};

TEST(TimeClockTest, NewWorldStartsTheClockAtZero) {
    Log::SetEcho(false);
    {
        // Leaves a moved clock and a scale of 0.5 behind, which the second world must not inherit.
        World first;
        first.RunFrame(0.1f);
        Time::SetTimeScale(0.5f);
    }
    World second;
    EXPECT_EQ(Time::FrameCount(), 0u);
    EXPECT_EQ(Time::GameTime(), 0.0);
    EXPECT_EQ(Time::UnscaledTime(), 0.0);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(TimeTest, FramesAdvanceScaledAndRealClocks) {
    world.RunFrame(0.1f);
    EXPECT_EQ(Time::FrameCount(), 1u);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);

    Time::SetTimeScale(0.5f);
    world.RunFrame(0.1f);
    // Game time 0.1 + 0.05; real time 0.1 + 0.1.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::GameTime(), 0.15, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.2, 1e-6);

    Time::SetTimeScale(0);
    world.RunFrame(0.1f);
    // Scaled time stands still while real time goes on and the frame still counts.
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_NEAR(Time::GameTime(), 0.15, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.3, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 3u);
}

TEST_F(TimeTest, LongStallIsCappedAndNegativeValuesAreZero) {
    world.RunFrame(5.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), Time::MaximumDeltaTime);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::MaximumDeltaTime);
    world.RunFrame(-1.0f);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.0f);
    Time::SetTimeScale(-2);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // Zero is raised to the lower limit of 0.001.
    Time::SetFixedDeltaTime(0);
    EXPECT_EQ(Time::FixedDeltaTime(), 0.001f);
}

}  // namespace
