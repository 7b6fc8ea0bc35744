#include "tests/physics/PhysicsTestSupport.h"

#include "engine/physics/CharacterController.h"

#include <cmath>

using namespace engine;
using physicstest::Near;

namespace {

// The controllers here are the default capsule: 2 m tall, radius 0.5, skin 0.08, steps up to
// 0.3 m, slopes up to 45 degrees. The object's position is the capsule's centre, so standing
// on flat ground at height h it sits at h + 1 + 0.08.
class CharacterControllerTest : public physicstest::PhysicsFixture {
protected:
    static constexpr float Stand = 1.08f;

    CharacterController& Player(const Vector3& position) {
        auto* controller = Make("Player", position).AddComponent<CharacterController>();
        RunFrames(1);
        return *controller;
    }

    // Moves once per frame, `frames` times.
    void Walk(CharacterController& c, const Vector3& perFrame, int frames) {
        for (int i = 0; i < frames; ++i) {
            c.Move(perFrame);
            RunFrames(1);
        }
    }

    // A slab 20 m square and 1 m thick whose top face passes through `foot`, tilted by
    // `degrees` about z (positive angles rise towards +x).
    void Slope(float degrees, const Vector3& foot = {0, 0, 0}) {
        const Quaternion tilt = math::Euler(0, 0, degrees);
        BoxCollider& slab = Box("Slope", foot + tilt * Vector3{0, -0.5f, 0}, {20, 1, 20});
        slab.GetTransform().SetRotation(tilt);
    }
};

TEST_F(CharacterControllerTest, SettlesOntoTheGroundAndReportsIt) {
    Ground();
    CharacterController& c = Player({0, 1.5f, 0});
    EXPECT_FALSE(c.IsGrounded());
    Walk(c, {0, -0.2f, 0}, 5);
    EXPECT_TRUE(c.IsGrounded());
    EXPECT_TRUE(HasAny(c.Flags(), CollisionFlags::Below));
    EXPECT_NEAR(c.GetTransform().Position().y, Stand, 0.005f);
    // Standing still, pressed down a little every frame, it stays put and grounded.
    Walk(c, {0, -0.07f, 0}, 30);
    EXPECT_TRUE(c.IsGrounded());
    EXPECT_NEAR(c.GetTransform().Position().y, Stand, 0.005f);
    EXPECT_TRUE(Near(c.Velocity(), {0, 0, 0}, 1e-3f));
}

TEST_F(CharacterControllerTest, WalksUpAStepLowerThanItsStepOffset) {
    Ground();
    Box("Step", {3, 0.1f, 0}, {4, 0.2f, 4});  // 0.2 m high, front face at x = 1
    CharacterController& c = Player({0, Stand, 0});
    Walk(c, {0, -0.1f, 0}, 2);
    Walk(c, {0.1f, -0.1f, 0}, 30);
    const Vector3 p = c.GetTransform().Position();
    EXPECT_NEAR(p.x, 3.0f, 0.02f);          // 30 moves of 0.1, next to none lost on the edge
    EXPECT_NEAR(p.y, 0.2f + Stand, 0.01f);  // standing on the step
    EXPECT_TRUE(c.IsGrounded());
}

TEST_F(CharacterControllerTest, StopsAtAStepHigherThanItsStepOffset) {
    Ground();
    Box("Ledge", {3, 0.25f, 0}, {4, 0.5f, 4});  // 0.5 m high, front face at x = 1
    CharacterController& c = Player({0, Stand, 0});
    Walk(c, {0, -0.1f, 0}, 2);
    Walk(c, {0.1f, -0.1f, 0}, 30);
    const Vector3 p = c.GetTransform().Position();
    EXPECT_NEAR(p.x, 1.0f - 0.5f - 0.08f, 0.02f);  // face - radius - skin
    EXPECT_NEAR(p.y, Stand, 0.01f);
    EXPECT_TRUE(HasAny(c.Flags(), CollisionFlags::Sides));
    EXPECT_TRUE(c.IsGrounded());
}

TEST_F(CharacterControllerTest, StopsAtAWallAndSlidesAlongItWhenWalkingAtAnAngle) {
    Ground();
    Box("Wall", {3, 1.5f, 0}, {1, 3, 40});  // face at x = 2.5
    CharacterController& c = Player({0, Stand, 0});
    Walk(c, {0, -0.1f, 0}, 2);

    Walk(c, {0.1f, -0.1f, 0}, 40);
    EXPECT_NEAR(c.GetTransform().Position().x, 2.5f - 0.5f - 0.08f, 0.01f);
    EXPECT_NEAR(c.GetTransform().Position().z, 0.0f, 1e-3f);
    EXPECT_TRUE(HasAny(c.Flags(), CollisionFlags::Sides));
    EXPECT_NEAR(c.Velocity().x, 0.0f, 0.01f);

    // At 45 degrees into the wall the move along it survives: 0.1 / sqrt 2 per frame.
    const float along = 0.1f / std::sqrt(2.0f);
    Walk(c, {along, -0.1f, along}, 30);
    EXPECT_NEAR(c.GetTransform().Position().x, 2.5f - 0.5f - 0.08f, 0.01f);
    EXPECT_NEAR(c.GetTransform().Position().z, 30 * along, 0.02f);
    EXPECT_NEAR(c.Velocity().z, along * 30, 0.05f);  // per second at 30 frames a second
    EXPECT_TRUE(c.IsGrounded());
}

TEST_F(CharacterControllerTest, IsGroundedOnASlopeWithinTheLimitAndStaysThere) {
    Slope(30);
    CharacterController& c = Player({0, 2.0f, 0});
    Walk(c, {0, -0.2f, 0}, 15);
    EXPECT_TRUE(c.IsGrounded());
    const Vector3 rest = c.GetTransform().Position();
    Walk(c, {0, -0.2f, 0}, 30);
    EXPECT_TRUE(c.IsGrounded());
    EXPECT_LT(math::Magnitude(c.GetTransform().Position() - rest), 0.01f);  // no creeping down

    // Walking up it (towards +x) climbs: tan 30 = 0.577 up per metre across.
    Walk(c, {0.1f, -0.1f, 0}, 20);
    const Vector3 up = c.GetTransform().Position();
    EXPECT_GT(up.x, rest.x + 1.5f);
    EXPECT_NEAR((up.y - rest.y) / (up.x - rest.x), std::tan(30 * math::Deg2Rad), 0.05f);
    EXPECT_TRUE(c.IsGrounded());
}

TEST_F(CharacterControllerTest, IsNotGroundedOnASlopeSteeperThanTheLimitAndSlidesDown) {
    Slope(60);
    CharacterController& c = Player({0, 2.5f, 0});
    Walk(c, {0, -0.2f, 0}, 20);
    EXPECT_FALSE(c.IsGrounded());
    EXPECT_TRUE(HasAny(c.Flags(), CollisionFlags::Sides));
    // Pressed down, it slides down the slope (towards -x).
    const Vector3 before = c.GetTransform().Position();
    Walk(c, {0, -0.2f, 0}, 10);
    EXPECT_LT(c.GetTransform().Position().x, before.x - 0.3f);
    EXPECT_LT(c.GetTransform().Position().y, before.y - 0.5f);
    EXPECT_FALSE(c.IsGrounded());
}

TEST_F(CharacterControllerTest, CannotWalkUpASlopeSteeperThanTheLimit) {
    Ground();
    Slope(60, {2, 0, 0});  // rising towards +x from x = 2
    CharacterController& c = Player({0, Stand, 0});
    Walk(c, {0, -0.1f, 0}, 2);
    Walk(c, {0.1f, -0.1f, 0}, 40);
    // Stopped at the foot: no step lift or slide carries it up.
    EXPECT_LT(c.GetTransform().Position().x, 2.0f);
    EXPECT_LT(c.GetTransform().Position().y, Stand + 0.05f);
    EXPECT_TRUE(HasAny(c.Flags(), CollisionFlags::Sides));
}

TEST_F(CharacterControllerTest, FollowsSmallStepsDownButFallsOffLedges) {
    Box("Upper", {-5, -0.1f, 0}, {10, 0.2f, 10});   // top at 0, to x = 0
    Box("Lower", {5, -0.5f - 0.2f, 0}, {10, 1, 10});  // top at -0.2, from x = 0
    CharacterController& c = Player({-2, Stand, 0});
    Walk(c, {0, -0.1f, 0}, 2);
    ASSERT_TRUE(c.IsGrounded());
    bool alwaysGrounded = true;
    for (int i = 0; i < 40; ++i) {
        c.Move({0.1f, -0.07f, 0});
        alwaysGrounded = alwaysGrounded && c.IsGrounded();
        RunFrames(1);
    }
    EXPECT_TRUE(alwaysGrounded);
    EXPECT_NEAR(c.GetTransform().Position().y, -0.2f + Stand, 0.01f);

    // A drop of a metre is a fall.
    Box("Pit", {15, -1.2f - 0.5f, 0}, {10, 1, 10});  // top at -1.2, from x = 10
    c.GetTransform().SetPosition({9, -0.2f + Stand, 0});
    Walk(c, {0, -0.07f, 0}, 1);
    int airborne = 0;
    for (int i = 0; i < 30; ++i) {
        c.Move({0.1f, -0.07f, 0});
        airborne += c.IsGrounded() ? 0 : 1;
        RunFrames(1);
    }
    EXPECT_GT(airborne, 5);
}

// A beam over a doorway, lower than the capsule's top lifted by a step but higher than its top
// standing: walked under upright, as out of the garage under its lintel, the head lifted for a
// step must not catch the beam's lower edge and stop the walk.
TEST_F(CharacterControllerTest, WalksUnderABeamLowerThanItsTopLiftedForAStep) {
    Ground();
    Box("Lintel", {1.125f, 2.2f + 0.3f, 0}, {0.25f, 0.6f, 10});  // bottom at 2.2, from x = 1 to 1.25
    for (const float dx : {0.1f, -0.1f}) {
        CharacterController& c = Player({dx > 0 ? -1.0f : 3.0f, Stand, 0});
        Walk(c, {0, -0.1f, 0}, 2);
        ASSERT_TRUE(c.IsGrounded());
        Walk(c, {dx, -0.07f, 0}, 25);
        const Vector3 p = c.GetTransform().Position();
        EXPECT_NEAR(p.x, dx > 0 ? 1.5f : 0.5f, 0.05f) << dx;  // 25 moves of 0.1, none lost under the beam
        EXPECT_NEAR(p.y, Stand, 0.01f) << dx;
        c.GetGameObject().SetActive(false);
    }
}

TEST_F(CharacterControllerTest, BumpsItsHeadOnACeiling) {
    Ground();
    Box("Ceiling", {0, 2.5f + 0.5f, 0}, {10, 1, 10});  // underside at 2.5
    CharacterController& c = Player({0, Stand, 0});
    const CollisionFlags flags = c.Move({0, 1.0f, 0});
    EXPECT_TRUE(HasAny(flags, CollisionFlags::Above));
    EXPECT_NEAR(c.GetTransform().Position().y, 2.5f - 1.0f - 0.08f, 0.01f);
}

TEST_F(CharacterControllerTest, TeleportingTheTransformMovesTheController) {
    Ground();
    Box("Far", {50, 0.5f, 0}, {1, 1, 1});
    CharacterController& c = Player({0, Stand, 0});
    c.GetTransform().SetPosition({48, Stand, 0});
    c.Move({1, 0, 0});
    // From x 48, the box's face at 49.5 stops it 0.58 short.
    EXPECT_NEAR(c.GetTransform().Position().x, 49.5f - 0.58f, 0.01f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({40, 1, 0}, {1, 0, 0}, hit, 20));
    EXPECT_EQ(hit.collider, &c);
}

TEST_F(CharacterControllerTest, LayersTheMatrixIgnoresDoNotStopIt) {
    constexpr int PlayerLayer = 13;
    constexpr int Glass = 14;
    Physics::IgnoreLayerCollision(PlayerLayer, Glass);
    Ground();
    Box("Glass", {2, 1, 0}, {0.2f, 2, 4}, Glass);
    CharacterController& c = Player({0, Stand, 0});
    c.GetGameObject().SetLayer(PlayerLayer);
    Walk(c, {0.1f, -0.1f, 0}, 40);
    EXPECT_NEAR(c.GetTransform().Position().x, 4.0f, 0.01f);
}

}  // namespace
