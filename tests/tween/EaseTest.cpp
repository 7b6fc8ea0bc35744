/*
 * Pins the easing function to known numbers: exact ends for each enumerator, hand-worked points
 * inside the curves, and the symmetry that ties the In, Out and InOut forms of a family together.
 * The parameterized suite draws its rows from a table of curve, time and expected value, while the
 * plain tests walk the enumeration or explicit lists. The last test fixes the names and numbers of
 * the enumeration, which the others lean on for their loops and failure messages.
 */
#include "engine/core/EnumInfo.h"
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    // Walking the enumeration means a curve added later is checked here without touching the test.
    // Unset takes part too and has to meet the same ends.
    for (Ease e : EnumValues<Ease>()) {
        SCOPED_TRACE(EnumName(e));
        // Exact comparison, not a tolerance: the bare formula 2^(10t - 10) gives InExpo about
        // 0.00098 at time 0, so an end that is not held exactly shows up here.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        // Time outside 0..1 is held at the ends.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
    }
}

struct MidValue {
    Ease ease;
    // Normalized time, 0 at the start and 1 at the end.
    float t;
    // May lie outside 0..1 inside the curve: Back and Elastic overshoot, for example -0.0877 for
    // InBack and 1.0877 for OutBack at one half.
    float expected;
};

class EaseMidValueTest : public ::testing::TestWithParam<MidValue> {};

TEST_P(EaseMidValueTest, MatchesTheStandardCurve) {
    const MidValue& c = GetParam();
    // The table holds values rounded to seven decimals, so the match is to 1e-5 rather than exact.
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EnumName(c.ease) << " at " << c.t;
}

// InOut rows are sampled at a quarter because at one half each of them gives 0.5 and could not be
// told apart. InOutQuad has a row on either side of the middle, and OutBounce one in each of its
// first two arcs.
INSTANTIATE_TEST_SUITE_P(
    Families, EaseMidValueTest,
    ::testing::Values(
        MidValue{Ease::Linear, 0.3f, 0.3f},
        MidValue{Ease::Unset, 0.5f, 0.75f},                    // the default curve is OutQuad
        MidValue{Ease::InSine, 0.5f, 0.2928932f},              // 1 - cos(pi/4)
        MidValue{Ease::OutSine, 0.5f, 0.7071068f},             // sin(pi/4)
        MidValue{Ease::InOutSine, 0.25f, 0.1464466f},          // (1 - cos(pi/4)) / 2
        MidValue{Ease::InQuad, 0.5f, 0.25f},                   // 0.5^2
        MidValue{Ease::OutQuad, 0.5f, 0.75f},                  // 1 - 0.5^2
        MidValue{Ease::InOutQuad, 0.25f, 0.125f},              // 2 * 0.25^2
        MidValue{Ease::InOutQuad, 0.75f, 0.875f},              // 1 - (-1.5 + 2)^2 / 2
        MidValue{Ease::InCubic, 0.5f, 0.125f},                 // 0.5^3
        MidValue{Ease::OutCubic, 0.5f, 0.875f},
        MidValue{Ease::InOutCubic, 0.25f, 0.0625f},            // 4 * 0.25^3
        MidValue{Ease::InQuart, 0.5f, 0.0625f},                // 0.5^4
        MidValue{Ease::OutQuart, 0.5f, 0.9375f},
        MidValue{Ease::InOutQuart, 0.25f, 0.03125f},           // 8 * 0.25^4
        MidValue{Ease::InQuint, 0.5f, 0.03125f},               // 0.5^5
        MidValue{Ease::OutQuint, 0.5f, 0.96875f},
        MidValue{Ease::InOutQuint, 0.25f, 0.015625f},          // 16 * 0.25^5
        MidValue{Ease::InExpo, 0.5f, 0.03125f},                // 2^(5 - 10)
        MidValue{Ease::OutExpo, 0.5f, 0.96875f},               // 1 - 2^-5
        MidValue{Ease::InOutExpo, 0.25f, 0.015625f},           // 2^(5 - 10) / 2
        MidValue{Ease::InCirc, 0.5f, 0.1339746f},              // 1 - sqrt(0.75)
        MidValue{Ease::OutCirc, 0.5f, 0.8660254f},             // sqrt(0.75)
        MidValue{Ease::InOutCirc, 0.25f, 0.0669873f},          // (1 - sqrt(0.75)) / 2
        MidValue{Ease::InBack, 0.5f, -0.0876975f},             // 2.70158 * 0.125 - 1.70158 * 0.25
        MidValue{Ease::OutBack, 0.5f, 1.0876975f},             // 1 - 2.70158 * 0.125 + 1.70158 * 0.25
        MidValue{Ease::InOutBack, 0.25f, -0.0996818f},         // 0.5^2 * (3.5949095 * 0.5 - 2.5949095) / 2
        MidValue{Ease::InElastic, 0.5f, -0.015625f},           // -2^-5 * sin(-5.75 * 2pi/3), the sine is 1/2
        MidValue{Ease::OutElastic, 0.5f, 1.015625f},           // 2^-5 * sin(4.25 * 2pi/3) + 1
        MidValue{Ease::InOutElastic, 0.25f, 0.0119694f},       // -(2^-5 * sin(-490 deg)) / 2 = sin(50 deg) / 64
        MidValue{Ease::OutBounce, 0.5f, 0.765625f},            // 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75
        MidValue{Ease::OutBounce, 0.2f, 0.3025f},              // 7.5625 * 0.2^2, the first arc
        MidValue{Ease::InBounce, 0.5f, 0.234375f},             // 1 - OutBounce(0.5)
        MidValue{Ease::InOutBounce, 0.25f, 0.1171875f}),       // (1 - OutBounce(0.5)) / 2
    [](const ::testing::TestParamInfo<MidValue>& param) {
        // Test names must be unique within the suite, so the time in hundredths is added: the two
        // InOutQuad rows become InOutQuad_25 and InOutQuad_75. Two rows of one curve need times
        // that differ in these digits.
        return EnumName(param.param.ease) + "_" + std::to_string(static_cast<int>(param.param.t * 100));
    });

// Each In curve is its Out curve turned half a turn: In(t) = 1 - Out(1 - t).
TEST(EaseTest, InCurvesMirrorTheirOutCurves) {
    const Ease pairs[][2] = {{Ease::InSine, Ease::OutSine},   {Ease::InQuad, Ease::OutQuad},
                             {Ease::InCubic, Ease::OutCubic}, {Ease::InQuart, Ease::OutQuart},
                             {Ease::InQuint, Ease::OutQuint}, {Ease::InExpo, Ease::OutExpo},
                             {Ease::InCirc, Ease::OutCirc},   {Ease::InElastic, Ease::OutElastic},
                             {Ease::InBack, Ease::OutBack},   {Ease::InBounce, Ease::OutBounce}};
    for (const auto& pair : pairs) {
        // Ten samples from 0.05 to 0.95, leaving out the ends. For InQuad at 0.05 both sides give
        // 0.0025, as OutQuad(0.95) is 0.9975.
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            EXPECT_NEAR(Evaluate(pair[0], t), 1 - Evaluate(pair[1], 1 - t), 1e-5f)
                << EnumName(pair[0]) << " at " << t;
        }
    }
}

// The symmetric curves pass the middle at one half.
TEST(EaseTest, InOutCurvesPassTheMiddleAtOneHalf) {
    // One half is where the two pieces of such a curve meet: InOutQuad gives 2 * 0.5^2 = 0.5 from
    // the first piece and 1 - 1^2 / 2 = 0.5 from the second, so a jump between them fails here.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutElastic, Ease::InOutBack, Ease::InOutBounce}) {
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5f) << EnumName(e);
    }
}

TEST(EaseTest, CurvesAreNamedForSceneData) {
    // Text is matched to a curve by the enumerator's exact name, so renaming one breaks data that
    // spells the old name.
    EXPECT_EQ(ParseEnum<Ease>("OutBack"), Ease::OutBack);
    EXPECT_EQ(ParseEnum<Ease>("InOutBounce"), Ease::InOutBounce);
    EXPECT_EQ(EnumName(Ease::Unset), "Unset");
    // Zero matters because a value-initialized Ease is then Unset, which plays as OutQuad.
    EXPECT_EQ(static_cast<int>(Ease::Unset), 0);
    // Unset, Linear and ten families of three: 2 + 30 = 32.
    EXPECT_EQ(EnumValues<Ease>().size(), 32u);
}

}  // namespace
