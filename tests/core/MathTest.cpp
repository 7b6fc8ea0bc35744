/*
 * Pins down the conventions of the math helpers: which way each Euler angle turns, the order in
 * which they apply, the ranges angles are read back in, and what happens on degenerate input.
 * Tables of cases feed the direction and round-trip tests, with a trace naming the failing row.
 * Where several angle triples describe one rotation, the rotations are compared instead of the
 * angles.
 */
#include "tests/core/CoreTestSupport.h"

#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

using namespace engine;
using coretest::Near;
using coretest::SameRotation;

namespace {

// One row: input turned by the rotation built from euler must give expected. The name is only for
// the failure trace.
struct DirectionCase {
    const char* name;
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

// sin 30 = 0.5, cos 30 = 0.8660.
const DirectionCase directionCases[] = {
    {"positive yaw turns forward right", {0, 90, 0}, math::Forward, math::Right},
    {"negative yaw turns forward left", {0, -90, 0}, math::Forward, -math::Right},
    {"positive pitch tips forward down", {30, 0, 0}, math::Forward, {0, -0.5f, 0.8660254f}},
    {"positive roll lifts right up", {0, 0, 90}, math::Right, math::Up},
    {"pitch keeps right", {45, 0, 0}, math::Right, math::Right},
    // Z, then X, then Y: the roll takes right to up, the pitch tips up to forward.
    {"roll before pitch", {90, 0, 90}, math::Right, math::Forward},
    // The pitch takes forward down, the yaw leaves down alone.
    {"pitch before yaw", {90, 90, 0}, math::Forward, -math::Up},
};

TEST(MathTest, EulerAnglesFollowTheAxisConventionsAndOrder) {
    for (const DirectionCase& c : directionCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(math::Euler(c.euler) * c.input, c.expected));
    }
}

struct EulerCase {
    Vector3 in;
    Vector3 out;  // as read back, each in [0, 360)
};

// Inputs outside the range come back wrapped, so -10 reads 350 and 400 reads 40. Pitches stay
// within 80 degrees of level, clear of the poles, where roll and yaw cannot be told apart.
const EulerCase eulerCases[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{10, 20, 30}, {10, 20, 30}},
    {{-10, -20, -30}, {350, 340, 330}},
    {{45, 400, 0}, {45, 40, 0}},
    {{80, 170, 100}, {80, 170, 100}},
    {{-80, 190, 359}, {280, 190, 359}},
    {{0, 359.5f, 0}, {0, 359.5f, 0}},
};

TEST(MathTest, EulerAnglesRoundTripInsideZeroTo360) {
    for (const EulerCase& c : eulerCases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        const Vector3 read = math::EulerAngles(math::Euler(c.in));
        EXPECT_TRUE(Near(read, c.out, 2e-3f));
        // Checked without tolerance, since a comparison by nearness could let through a value just
        // below 0 or exactly 360.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(read[axis], 0.0f);
            EXPECT_LT(read[axis], 360.0f);
        }
    }
}

TEST(MathTest, AnyRotationReadsBackAsAnglesThatRebuildIt) {
    // A fixed seed, so a failing rotation comes up again on the next run.
    RandomStream random(11);
    for (int i = 0; i < 2000; ++i) {
        const Quaternion q = math::Euler(random.Range(-720, 720), random.Range(-720, 720), random.Range(-720, 720));
        const Vector3 read = math::EulerAngles(q);
        // Compares rotations because the triple read back may differ from the one drawn: 370 and
        // 10 degrees, for one, are the same turn.
        ASSERT_TRUE(SameRotation(math::Euler(read), q, 0.05f)) << ::testing::PrintToString(read);
    }
}

TEST(MathTest, TinyNegativeAngleReadsAsZeroNot360) {
    // Adding 360 to -0.00001 rounds to exactly 360 in a float, whose steps there are about 0.00003
    // wide. A plain wrap would therefore leave the range [0, 360).
    const Vector3 read = math::EulerAngles(math::Euler(0, -1e-5f, 0));
    EXPECT_GE(read.y, 0.0f);
    EXPECT_LT(read.y, 360.0f);
    // Folded to a signed angle, so that a reading just above 0 and one just below 360 both count
    // as near zero.
    EXPECT_NEAR(math::SignedAngle(read.y), 0.0f, 1e-3f);
}

TEST(MathTest, LookingStraightUpOrDownStillRoundTripsTheRotation) {
    // With the pitch at +-90 the roll and the yaw turn about one axis; the angles read back
    // differ but describe the same rotation, and the pitch itself survives.
    const Vector3 cases[] = {{90, 30, 20}, {-90, 30, 20}, {90, 0, 0}, {270, 200, 10}, {89.99f, 10, 5}};
    for (const Vector3& in : cases) {
        SCOPED_TRACE(::testing::PrintToString(in));
        const Quaternion q = math::Euler(in);
        const Vector3 read = math::EulerAngles(q);
        EXPECT_TRUE(SameRotation(math::Euler(read), q, 0.05f));
        // A pitch of -90 reads back as 270; the wrapped difference is 0 where plain subtraction
        // would give 360.
        EXPECT_NEAR(math::DeltaAngle(read.x, in.x), 0.0f, 0.05f);
    }
    // Pitch +90: the roll folds into the yaw as yaw - roll (30 - 20 = 10).
    EXPECT_TRUE(Near(math::EulerAngles(math::Euler(90, 30, 20)), {90, 10, 0}, 0.05f));
}

struct SignedCase {
    float in;
    float out;
};

TEST(MathTest, SignedAngleReadsAnglesInMinus180To180) {
    // The upper end belongs to the range and the lower does not, so -180 reads as 180. 190 becomes
    // 190 - 360 = -170.
    const SignedCase cases[] = {{350, -10}, {10, 10}, {180, 180}, {-180, 180}, {190, -170},
                                {720, 0},   {-370, -10}, {0, 0},   {359.5f, -0.5f}};
    for (const SignedCase& c : cases) {
        EXPECT_NEAR(math::SignedAngle(c.in), c.out, 1e-4f) << c.in;
    }
}

TEST(MathTest, DeltaAngleTakesTheShortWayRound) {
    // Going from 350 to 10 crosses zero: +20, not -340. An exact half turn comes out as +180, even
    // from 90 to -90.
    EXPECT_NEAR(math::DeltaAngle(350, 10), 20, 1e-4f);
    EXPECT_NEAR(math::DeltaAngle(10, 350), -20, 1e-4f);
    EXPECT_NEAR(math::DeltaAngle(0, 180), 180, 1e-4f);
    EXPECT_NEAR(math::DeltaAngle(90, -90), 180, 1e-4f);
}

TEST(MathTest, ScalarHelpers) {
    EXPECT_EQ(math::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(math::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(math::Lerp(2, 4, 0.5f), 3.0f);
    // Lerp clamps its factor to 1 and stops at 4, while the unclamped form goes on to 2 + 2 * 2 =
    // 6.
    EXPECT_EQ(math::Lerp(2, 4, 2.0f), 4.0f);
    EXPECT_EQ(math::LerpUnclamped(2, 4, 2.0f), 6.0f);
    EXPECT_EQ(math::InverseLerp(2, 4, 3), 0.5f);
    // With both ends equal the division would be by zero; the result is defined as 0.
    EXPECT_EQ(math::InverseLerp(2, 2, 3), 0.0f);
    EXPECT_EQ(math::MoveTowards(0, 10, 3), 3.0f);
    // A step of 3 from 9 would reach 12, so it stops at the target.
    EXPECT_EQ(math::MoveTowards(9, 10, 3), 10.0f);
    EXPECT_EQ(math::MoveTowards(0, -10, 3), -3.0f);
    EXPECT_NEAR(math::Repeat(370, 360), 10, 1e-4f);
    // A negative input wraps up into the range, where fmod would keep the sign and give -30.
    EXPECT_NEAR(math::Repeat(-30, 360), 330, 1e-4f);
    EXPECT_TRUE(math::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(math::Approximately(1.0f, 1.001f));
}

TEST(MathTest, LookRotationAndAngles) {
    EXPECT_TRUE(Near(math::LookRotation(math::Right) * math::Forward, math::Right));
    EXPECT_TRUE(Near(math::LookRotation(math::Right) * math::Up, math::Up));
    // The direction need not have unit length.
    EXPECT_TRUE(Near(math::LookRotation({0, 0, -3}) * math::Forward, {0, 0, -1}));
    // A zero direction points nowhere and gives the identity rotation.
    EXPECT_TRUE(SameRotation(math::LookRotation({0, 0, 0}), Quaternion{1, 0, 0, 0}));
    EXPECT_NEAR(math::Angle(math::Euler(0, 0, 0), math::Euler(0, 90, 0)), 90.0f, 1e-3f);
    // The bound is tight on purpose: an acos of a dot product rounded just below 1 would already
    // show as a few hundredths of a degree.
    EXPECT_NEAR(math::Angle(math::Euler(0, 30, 0), math::Euler(0, 30, 0)), 0.0f, 1e-6f);
    EXPECT_NEAR(math::Angle(math::Right, math::Forward), 90.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(math::Right, -math::Right), 180.0f, 1e-3f);
    // A zero vector has no direction to measure; the answer is 0, not a NaN from dividing by its
    // length.
    EXPECT_EQ(math::Angle(Vector3{0, 0, 0}, math::Right), 0.0f);
    EXPECT_TRUE(SameRotation(math::AngleAxis(90, {0, 2, 0}), math::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(math::Slerp(math::Euler(0, 0, 0), math::Euler(0, 90, 0), 0.5f), math::Euler(0, 45, 0)));
}

TEST(MathTest, TrsMatrixScalesThenRotatesThenMoves) {
    const Matrix4 m = math::TRS({1, 2, 3}, math::Euler(0, 90, 0), {2, 2, 2});
    // (0,0,1) scaled (0,0,2), yawed (2,0,0), moved (3,2,3).
    EXPECT_TRUE(Near(math::MultiplyPoint(m, {0, 0, 1}), {3, 2, 3}));
    // The same matrix applied to a direction: scale and rotation count, the move by (1,2,3) does
    // not.
    EXPECT_TRUE(Near(math::MultiplyVector(m, {0, 0, 1}), {2, 0, 0}));
}

}  // namespace
