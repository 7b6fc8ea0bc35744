/*
 * Tests the seeded generator, both as separate streams and as the shared static one: equal seeds
 * repeat a sequence, and draws keep to their bounds. Fixed seeds make the statistical checks give
 * the same result on each run, and their limits leave wide room around the expected counts.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using engine::Random;
using engine::RandomStream;

namespace {

TEST(RandomTest, SameSeedGivesTheSameSequenceAndAnotherSeedAnother) {
    RandomStream a(42);
    RandomStream b(42);
    RandomStream c(43);
    int differences = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t x = a.NextUInt();
        EXPECT_EQ(x, b.NextUInt());
        differences += x != c.NextUInt() ? 1 : 0;
    }
    // Two unrelated sequences may agree now and then by chance, so a few equal draws out of 1000
    // are allowed.
    EXPECT_GT(differences, 990);

    a.Seed(7);
    const float first = a.Value();
    a.Seed(7);
    EXPECT_EQ(a.Value(), first) << "seeding again restarts the sequence";
}

TEST(RandomTest, SharedStreamIsSeededByInitState) {
    Random::InitState(2024);
    const float x = Random::Value();
    const float r = Random::Range(-5, 5);
    const int i = Random::RangeInt(0, 100);
    // The draws after reseeding must be made in the same order as before, because all three take
    // from one sequence.
    Random::InitState(2024);
    EXPECT_EQ(Random::Value(), x);
    EXPECT_EQ(Random::Range(-5, 5), r);
    EXPECT_EQ(Random::RangeInt(0, 100), i);
}

TEST(RandomTest, ValueIsAGridOfStepsFromZeroToOneInclusive) {
    // Every value is k / 2^24 for a whole k in 0..2^24, so 1 is one of the 2^24 + 1 steps.
    RandomStream s(1);
    for (int i = 0; i < 100000; ++i) {
        const float v = s.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Scaling in double is exact, so a value off the grid leaves a fraction and fails the
        // floor comparison.
        const double k = static_cast<double>(v) * (1 << 24);
        ASSERT_EQ(k, std::floor(k)) << v;
    }
}

TEST(RandomTest, ValueReachesBothEnds) {
    // Each end has chance 1 / (2^24 + 1) per draw; 2^28 draws miss one with odds near e^-16.
    RandomStream s(1);
    bool sawZero = false;
    bool sawOne = false;
    // Only an upper bound: the loop ends as soon as both ends have been seen.
    constexpr std::uint32_t drawLimit = 1u << 28;
    for (std::uint32_t i = 0; i < drawLimit && !(sawZero && sawOne); ++i) {
        const float v = s.Value();
        sawZero = sawZero || v == 0.0f;
        sawOne = sawOne || v == 1.0f;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
}

TEST(RandomTest, RangeStaysInsideBothEndsAndAnEmptyRangeGivesItsEnd) {
    RandomStream s(99);
    EXPECT_EQ(s.Range(0, 0), 0.0f);
    EXPECT_EQ(s.Range(3.5f, 3.5f), 3.5f);
    struct Bounds {
        float min, max;
    };
    const Bounds cases[] = {{0, 1}, {-1, 1}, {10, 10.001f}, {-1e6f, 1e6f}, {0.1f, 0.3f}, {-3, -2}};
    for (const Bounds& b : cases) {
        // Each starts at the opposite extreme, so the first draw replaces both.
        float lowest = std::numeric_limits<float>::max();
        float highest = std::numeric_limits<float>::lowest();
        for (int i = 0; i < 20000; ++i) {
            const float v = s.Range(b.min, b.max);
            ASSERT_GE(v, b.min) << b.min << ".." << b.max;
            ASSERT_LE(v, b.max) << b.min << ".." << b.max;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // Spread over the whole range: within a thousandth of each end.
        const float span = b.max - b.min;
        // Of 20000 even draws about 20 fall in the outermost thousandth, so missing it altogether
        // has odds near e^-20.
        EXPECT_LT(lowest - b.min, span * 1e-3f);
        EXPECT_LT(b.max - highest, span * 1e-3f);
    }
}

TEST(RandomTest, RangeOverOneFloatStepGivesBothEnds) {
    // Between 1 and the next float there is nothing else: both ends must show up.
    const float lo = 1.0f;
    const float hi = std::nextafter(1.0f, 2.0f);
    RandomStream s(5);
    int low = 0;
    int high = 0;
    for (int i = 0; i < 1000; ++i) {
        const float v = s.Range(lo, hi);
        ASSERT_TRUE(v == lo || v == hi);
        (v == lo ? low : high) += 1;
    }
    // An even split gives about 500 each; a rounding rule that favours one end would fall below
    // 300 on the other.
    EXPECT_GT(low, 300);
    EXPECT_GT(high, 300);
}

TEST(RandomTest, RangeIntExcludesItsUpperEnd) {
    RandomStream s(3);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 10000; ++i) {
        const int v = s.RangeInt(10, 15);
        ASSERT_GE(v, 10);
        ASSERT_LT(v, 15);
        ++seen[static_cast<std::size_t>(v - 10)];
    }
    for (int count : seen) EXPECT_GT(count, 1800);  // about 2000 each
    EXPECT_EQ(s.RangeInt(4, 4), 4);
    // Reversed bounds count as an empty range and give the first argument.
    EXPECT_EQ(s.RangeInt(4, 1), 4);
    EXPECT_EQ(s.RangeInt(-3, -2), -3);
    // The width of this range, 2^32 - 1, does not fit an int, so the difference of the bounds must
    // be taken in a type that can hold it.
    const int wide = s.RangeInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

}  // namespace
