#include "tests/physics/PhysicsTestSupport.h"

#include "engine/core/Time.h"

#include <cmath>

using namespace engine;
using physicstest::Near;
using physicstest::Recorder;

namespace {

class RigidbodyTest : public physicstest::PhysicsFixture {
protected:
    // Degrees between the object's up axis and the world's.
    static float Tilt(const Transform& t) { return math::Angle(t.Up(), math::Up); }
};

TEST_F(RigidbodyTest, ABodyAtRestStaysAtRestAndFallsAsleep) {
    Ground();
    Rigidbody& box = DynamicBox("Box", {0, 1.0f, 0});
    RunFrames(60);  // two seconds to land and settle
    const Vector3 settled = box.GetTransform().Position();
    EXPECT_NEAR(settled.y, 0.5f, 0.02f);  // half of its 1 m height above the ground

    RunFrames(300);
    const Vector3 later = box.GetTransform().Position();
    EXPECT_LT(math::Magnitude(later - settled), 1e-3f);
    EXPECT_TRUE(box.IsSleeping());
    EXPECT_TRUE(Near(box.Velocity(), {0, 0, 0}));

    box.WakeUp();
    EXPECT_FALSE(box.IsSleeping());
}

TEST_F(RigidbodyTest, ADynamicBodysTransformFollowsTheSimulation) {
    Rigidbody& body = DynamicBox("Falling", {0, 0, 0});
    RunFrames(30);  // one second: 60 steps of 1/60 s
    // Bullet integrates velocity first, so after n steps y = -g dt^2 n (n + 1) / 2:
    // 9.81 * 1830 / 3600 = 4.987.
    EXPECT_NEAR(body.GetTransform().Position().y, -4.987f, 0.01f);
    EXPECT_NEAR(body.Velocity().y, -9.81f, 0.01f);
    EXPECT_TRUE(Near(body.Position(), body.GetTransform().Position()));
    EXPECT_EQ(PhysicsWorld::Of(*world).StepsLastAdvance(), 2);
}

TEST_F(RigidbodyTest, SettingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    Rigidbody& body = DynamicBox("Falling", {0, 0, 0});
    RunFrames(30);
    const float speed = body.Velocity().y;
    body.GetTransform().SetPositionAndRotation({10, 50, 0}, math::Euler(0, 90, 0));
    RunFrames(1);
    const Vector3 p = body.GetTransform().Position();
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    // Two more steps of falling from 50: about (9.81 + 9.98) / 60 = 0.33 lower.
    EXPECT_NEAR(p.y, 50.0f + (speed * 2 - 9.81f * 3 / 60) / 60, 0.01f);
    EXPECT_LT(math::Angle(body.GetTransform().Rotation(), math::Euler(0, 90, 0)), 0.01f);
    EXPECT_NEAR(body.Velocity().y, speed - 9.81f / 30, 0.01f);
}

TEST_F(RigidbodyTest, KinematicBodiesStayWhereGameCodePutsThem) {
    Rigidbody& body = DynamicBox("Held", {0, 3, 0});
    body.SetIsKinematic(true);
    RunFrames(10);
    EXPECT_TRUE(Near(body.GetTransform().Position(), {0, 3, 0}, 1e-6f));
    body.GetTransform().SetPosition({1, 4, 0});
    RunFrames(10);
    EXPECT_TRUE(Near(body.GetTransform().Position(), {1, 4, 0}, 1e-6f));

    // Let go: it drops from where it is, with no speed of its own.
    body.SetIsKinematic(false);
    RunFrames(1);
    EXPECT_LT(body.GetTransform().Position().y, 4.0f);
    EXPECT_NEAR(body.Velocity().y, -9.81f / 30, 0.01f);
}

// A body let go from the hand turns dynamic and is given its throw in the same breath; the
// switch, applied at the next step, must not wipe the velocity given after it.
TEST_F(RigidbodyTest, AVelocityGivenRightAfterTurningDynamicIsKept) {
    struct Case {
        const char* name;
        bool angularFirst;  // the angular velocity is set before the linear one
    };
    for (const Case c : {Case{"linear only", false}, Case{"angular, then linear", true}}) {
        SCOPED_TRACE(c.name);
        Rigidbody& box = DynamicBox(c.name, {0, 5, 0});
        box.SetIsKinematic(true);
        RunFrames(2);
        box.SetIsKinematic(false);
        if (c.angularFirst) box.SetAngularVelocity({0, 0, 0});
        box.SetVelocity({8, 2, 0});
        RunFrames(1);
        EXPECT_NEAR(box.Velocity().x, 8.0f, 0.05f);
        EXPECT_GT(box.GetTransform().Position().x, 0.2f);
    }
}

TEST_F(RigidbodyTest, ALowCentreOfMassStandsACapsuleBackUp) {
    Ground();
    // Capsules 2 m long, radius 0.25, tilted 20 degrees and standing on their lower end. The
    // end's half-sphere is centred 0.75 below the middle; a centre of mass below that point
    // makes a roly-poly that rights itself, one in the middle falls over.
    auto makeCapsule = [&](const std::string& name, float x) -> Rigidbody& {
        GameObject& g = Make(name, {x, 0, 0});
        auto* capsule = g.AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.25f);
        capsule->SetHeight(2.0f);
        const Quaternion tilt = math::Euler(0, 0, 20);
        // Lowest point of the end sphere on the ground: centre height 0.75 cos 20 + 0.25.
        g.GetTransform().SetPositionAndRotation({x, 0.75f * std::cos(20 * math::Deg2Rad) + 0.26f, 0}, tilt);
        return *g.AddComponent<Rigidbody>();
    };
    Rigidbody& weighted = makeCapsule("Weighted", -3);
    weighted.SetCenterOfMass({0, -0.95f, 0});
    Rigidbody& plain = makeCapsule("Plain", 3);
    RunFrames(1);
    EXPECT_TRUE(Near(weighted.CenterOfMass(), {0, -0.95f, 0}, 1e-6f));
    EXPECT_TRUE(Near(plain.CenterOfMass(), {0, 0, 0}, 1e-5f));

    RunFrames(180);
    EXPECT_LT(Tilt(weighted.GetTransform()), 8.0f);
    EXPECT_GT(Tilt(plain.GetTransform()), 60.0f);
}

TEST_F(RigidbodyTest, FrozenRotationHoldsThroughALopsidedLanding) {
    Ground();
    // Boxes dropped on a corner: the free one tumbles, the constrained one lands flat-tilted.
    Rigidbody& free = DynamicBox("Free", {-3, 2, 0});
    Rigidbody& frozen = DynamicBox("Frozen", {3, 2, 0});
    const Quaternion tilt = math::Euler(30, 0, 25);
    free.GetTransform().SetRotation(tilt);
    frozen.GetTransform().SetRotation(tilt);
    frozen.SetConstraints(RigidbodyConstraints::FreezeRotation);
    frozen.SetAngularVelocity({0, 90, 0});
    RunFrames(90);
    EXPECT_LT(math::Angle(frozen.GetTransform().Rotation(), tilt), 0.05f);
    EXPECT_GT(math::Angle(free.GetTransform().Rotation(), tilt), 10.0f);
}

TEST_F(RigidbodyTest, FrozenPositionAxesDoNotMove) {
    Rigidbody& body = DynamicBox("Rail", {0, 0, 0});
    body.SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY);
    body.SetVelocity({5, 5, 5});
    RunFrames(30);
    const Vector3 p = body.GetTransform().Position();
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);  // gravity too
    EXPECT_NEAR(p.z, 5.0f, 0.01f);
}

TEST_F(RigidbodyTest, GravityCanBeSwitchedOffPerBodyAndChangedForTheWorld) {
    Rigidbody& floating = DynamicBox("Floating", {0, 0, 0});
    floating.SetUseGravity(false);
    Rigidbody& falling = DynamicBox("Falling", {5, 0, 0});
    RunFrames(1);
    Physics::SetGravity({0, 0, 9.81f});
    EXPECT_TRUE(Near(Physics::Gravity(), {0, 0, 9.81f}, 1e-6f));
    RunFrames(29);
    EXPECT_TRUE(Near(floating.GetTransform().Position(), {0, 0, 0}, 1e-6f));
    // First frame down, then pulled along +z.
    EXPECT_GT(falling.GetTransform().Position().z, 4.0f);
    EXPECT_NEAR(falling.Velocity().y, -9.81f / 30, 0.01f);
}

TEST_F(RigidbodyTest, ForcesAndImpulsesFollowTheirModes) {
    Rigidbody& heavy = DynamicBox("Heavy", {0, 0, 0});
    Rigidbody& light = DynamicBox("Light", {5, 0, 0});
    heavy.SetUseGravity(false);
    light.SetUseGravity(false);
    heavy.SetMass(4);
    RunFrames(1);
    heavy.AddForce({8, 0, 0}, ForceMode::Impulse);         // 8 N s on 4 kg: 2 m/s
    light.AddForce({8, 0, 0}, ForceMode::VelocityChange);  // 8 m/s whatever the mass
    EXPECT_NEAR(heavy.Velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(light.Velocity().x, 8.0f, 1e-4f);
    heavy.AddForce({240, 0, 0});  // 240 N on 4 kg for one step of 1/60 s: +1 m/s
    RunFrames(1);
    EXPECT_NEAR(heavy.Velocity().x, 3.0f, 1e-3f);
}

TEST_F(RigidbodyTest, ACollisionIsReportedOnceToBothSidesWithItsContact) {
    GameObject& ground = Ground().GetGameObject();
    auto* groundLog = ground.AddComponent<Recorder>();
    Rigidbody& ball = *Sphere("Ball", {0, 1.25f, 0}, 0.25f).GetGameObject().AddComponent<Rigidbody>();
    auto* ballLog = ball.GetGameObject().AddComponent<Recorder>();
    RunFrames(60);
    ASSERT_EQ(ballLog->Count("collision"), 1);
    EXPECT_EQ(groundLog->Count("collision", "Ball"), 1);

    // Dropped from 1 m: it meets the ground at about sqrt(2 g h) = 4.43 m/s.
    const Collision& seen = ballLog->collisions.front();
    EXPECT_EQ(seen.collider, ground.GetComponent<BoxCollider>());
    EXPECT_EQ(seen.rigidbody, nullptr);
    EXPECT_NEAR(seen.relativeVelocity.y, 4.43f, 0.2f);  // the ground's velocity minus the ball's
    ASSERT_GE(seen.contactCount, 1);
    EXPECT_TRUE(Near(seen.GetContact(0).normal, {0, 1, 0}, 1e-3f));
    EXPECT_NEAR(seen.GetContact(0).point.y, 0.0f, 0.05f);
    EXPECT_EQ(seen.GetContact(0).thisCollider, ball.GetGameObject().GetComponent<Collider>());
    EXPECT_GT(seen.impulse.y, 0.0f);

    const Collision& other = groundLog->collisions.front();
    EXPECT_EQ(other.rigidbody, &ball);
    EXPECT_NEAR(other.relativeVelocity.y, -4.43f, 0.2f);
    EXPECT_TRUE(Near(other.GetContact(0).normal, {0, -1, 0}, 1e-3f));
}

TEST_F(RigidbodyTest, TheLayerMatrixDecidesWhatCollidesAndLayerChangesApplyAtOnce) {
    constexpr int Ghost = 8;
    constexpr int Floor = 9;
    Physics::IgnoreLayerCollision(Ghost, Floor);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Floor, Ghost));
    EXPECT_EQ(Physics::CollisionMask(Ghost) & (1u << Floor), 0u);
    Ground(0, Floor);
    Rigidbody& ghost = DynamicBox("Ghost", {-3, 1, 0}, {1, 1, 1}, Ghost);
    Rigidbody& solid = DynamicBox("Solid", {3, 1, 0});
    RunFrames(60);
    EXPECT_LT(ghost.GetTransform().Position().y, -5.0f);
    EXPECT_NEAR(solid.GetTransform().Position().y, 0.5f, 0.02f);

    // A resting body moved onto an ignored layer drops through at once.
    solid.GetGameObject().SetLayer(Ghost);
    solid.WakeUp();
    RunFrames(30);
    EXPECT_LT(solid.GetTransform().Position().y, -1.0f);

    Physics::IgnoreLayerCollision(Ghost, Floor, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Ghost, Floor));
}

TEST_F(RigidbodyTest, AKinematicMoverPushesWhatIsInItsWay) {
    Ground();
    Rigidbody& crate = DynamicBox("Crate", {0, 0.5f, 0});
    Rigidbody& pusher = DynamicBox("Pusher", {-3, 0.5f, 0});
    pusher.SetIsKinematic(true);
    RunFrames(10);
    for (int i = 0; i < 60; ++i) {
        pusher.MovePosition(pusher.Position() + Vector3{2.0f / 30, 0, 0});  // 2 m/s
        RunFrames(1);
    }
    // The pusher went 4 m to x = 1; the crate ahead of it was shoved past x = 1.9.
    EXPECT_NEAR(pusher.GetTransform().Position().x, 1.0f, 0.01f);
    EXPECT_GT(crate.GetTransform().Position().x, 1.9f);
}

TEST_F(RigidbodyTest, CollidersOnChildrenMakeOneBodyAroundTheirCommonCentreOfMass) {
    Ground();
    GameObject& root = Make("Dumbbell", {0, 3, 0});
    GameObject& small = *world->CreateGameObject("Small", &root.GetTransform());
    small.GetTransform().SetLocalPosition({-1, 0, 0});
    small.AddComponent<BoxCollider>();  // 1 m cube: volume 1
    GameObject& big = *world->CreateGameObject("Big", &root.GetTransform());
    big.GetTransform().SetLocalPosition({1, 0, 0});
    big.AddComponent<BoxCollider>()->SetSize({2, 2, 2});  // volume 8
    Rigidbody& body = *root.AddComponent<Rigidbody>();
    RunFrames(1);
    // (-1 * 1 + 1 * 8) / 9
    EXPECT_TRUE(Near(body.CenterOfMass(), {7.0f / 9.0f, 0, 0}, 1e-4f));
    EXPECT_EQ(small.GetComponent<Collider>()->AttachedRigidbody(), &body);

    RunFrames(90);
    // It lands on the big cube (bottom 1 m below the root): the root rests 1 m up, the small
    // cube hangs in the air beside it.
    EXPECT_NEAR(root.GetTransform().Position().y, 1.0f, 0.03f);
    EXPECT_LT(Tilt(root.GetTransform()), 1.0f);

    // Taking the body away leaves the colliders where they are, static.
    body.SetEnabled(false);
    EXPECT_EQ(small.GetComponent<Collider>()->AttachedRigidbody(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-1, 10, 0}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.gameObject, &small);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.point.y, 1.5f, 0.03f);
}

TEST_F(RigidbodyTest, ABodyTakenFromAPoolStartsAtRest) {
    Rigidbody& leaf = DynamicBox("Leaf", {0, 0, 0}, {0.2f, 0.01f, 0.2f});
    RunFrames(15);
    EXPECT_LT(leaf.Velocity().y, -4.0f);
    leaf.GetGameObject().SetActive(false);
    leaf.GetTransform().SetPosition({0, 10, 0});
    RunFrames(5);
    EXPECT_TRUE(Near(leaf.GetTransform().Position(), {0, 10, 0}, 1e-6f));  // inactive: untouched
    leaf.GetGameObject().SetActive(true);
    EXPECT_TRUE(Near(leaf.Velocity(), {0, 0, 0}));
    RunFrames(1);
    EXPECT_NEAR(leaf.Velocity().y, -9.81f / 30, 0.01f);
}

TEST_F(RigidbodyTest, ASleepingBodyWakesWhenSomethingLandsOnIt) {
    Ground();
    Rigidbody& lower = DynamicBox("Lower", {0, 0.5f, 0});
    RunFrames(150);
    ASSERT_TRUE(lower.IsSleeping());
    DynamicBox("Upper", {0.3f, 3, 0});
    RunFrames(25);
    EXPECT_FALSE(lower.IsSleeping());
}

TEST_F(RigidbodyTest, AKinematicBodyCarriedByAParentGoesWhereItGoes) {
    Ground();
    // A bag held in front of the player: a kinematic child of a hold point that moves.
    GameObject& hold = Make("Hold", {0, 2, 0});
    Rigidbody& bag = DynamicBox("Bag", {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    bag.SetIsKinematic(true);
    bag.GetTransform().SetParent(&hold.GetTransform(), WorldPositionStays::Yes);
    RunFrames(1);
    for (int i = 1; i <= 10; ++i) {
        hold.GetTransform().SetPosition({0.5f * static_cast<float>(i), 2, 0});
        RunFrames(1);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.rigidbody, &bag);
    EXPECT_NEAR(hit.point.y, 2.25f, 1e-3f);

    // Let go at the scene root: it keeps its place, then drops onto the ground.
    bag.GetTransform().SetParent(nullptr, WorldPositionStays::Yes);
    bag.SetIsKinematic(false);
    bag.SetAngularVelocity({0, 0, 0});
    RunFrames(60);
    EXPECT_NEAR(bag.GetTransform().Position().x, 5.0f, 0.01f);
    EXPECT_NEAR(bag.GetTransform().Position().y, 0.25f, 0.02f);
}

}  // namespace
