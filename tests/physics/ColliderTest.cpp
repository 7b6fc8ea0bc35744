/*
 * Checks the shape a collider gives the physics once its object's position, rotation, scale and
 * enabled state are taken into account. A table of cases builds one collider each and compares its
 * world-space bounds with corners worked out by hand. The single tests look at the same shapes
 * from outside, through rays, a falling body, copied objects and the end of the world. Objects are
 * made in the fixture's current world, and several tests query straight after a change, with no
 * frame in between, because a change has to count at once.
 */
#include "tests/physics/PhysicsTestSupport.h"

#include "engine/core/Mesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"

#include <functional>
#include <memory>

using namespace engine;
using physicstest::Near;

namespace {

// Adds only a mesh builder to the shared fixture. Each Quad() call returns a new mesh, so a test
// that wants two colliders on the same data has to keep the pointer and hand it to both.
class ColliderTest : public physicstest::PhysicsFixture {
protected:
    // A flat square from -1 to 1 on x and z at height 0, facing up (clockwise seen from above).
    static std::shared_ptr<Mesh> Quad() {
        auto mesh = std::make_shared<Mesh>();
        mesh->positions = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
        // The index order decides which side is the front. For 0, 1, 2 the edges from the first
        // corner are (0, 0, 2) and (2, 0, 2), whose cross product (0, 4, 0) points up; reversed,
        // the square would face down and rays from above would pass through it.
        mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
        return mesh;
    }
};

// One row of the bounds table: `make` builds the scene and returns the collider under test, and
// min and max are the expected world-space corners. It is a function rather than a ready collider
// because the rows are created before any test has a world to put objects in.
struct BoundsCase {
    const char* label;
    std::function<Collider&(physicstest::PhysicsFixture&, World&)> make;
    Vector3 min;
    Vector3 max;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.label; }

// The fixture base already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ColliderBoundsTest : public ColliderTest, public ::testing::WithParamInterface<BoundsCase> {
public:
    GameObject& MakeObject(const std::string& name, const Vector3& position) { return Make(name, position); }
};

TEST_P(ColliderBoundsTest, BoundsFollowRotationAndScale) {
    Collider& collider = GetParam().make(*this, *world);
    RunFrames(1);
    const Bounds b = collider.GetBounds();
    // Checking both corners pins place as well as size: a box of the right size in the wrong spot
    // fails here too.
    EXPECT_TRUE(Near(b.Min(), GetParam().min, 1e-4f));
    EXPECT_TRUE(Near(b.Max(), GetParam().max, 1e-4f));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ColliderBoundsTest,
    ::testing::Values(
        // Local x 0..1, y -1..1, z -1.5..1.5; scaled twice on x: x 0..2. Turned 90 degrees about
        // y, +x becomes -z and +z becomes +x: z -2..0, x -1.5..1.5; moved to x 10.
        BoundsCase{"box turned and stretched",
                   [](physicstest::PhysicsFixture&, World& w) -> Collider& {
                       GameObject& g = *w.CreateGameObject("Box");
                       g.GetTransform().SetPositionAndRotation({10, 0, 0}, math::Euler(0, 90, 0));
                       g.GetTransform().SetLocalScale({2, 1, 1});
                       auto* box = g.AddComponent<BoxCollider>();
                       box->SetSize({1, 2, 3});
                       // The uneven scale makes this row sensitive to order. Turned first and
                       // scaled afterwards, the box would run from 7 to 13 on x and only from -1
                       // to 0 on z.
                       box->SetCenter({0.5f, 0, 0});
                       return *box;
                   },
                   {8.5f, -1, -2},
                   {11.5f, 1, 0}},
        // The largest scale (3) sets the radius: 1.5; the centre (0, 1, 0) scales to (0, 3, 0).
        BoundsCase{"sphere under uneven scale",
                   [](physicstest::PhysicsFixture&, World& w) -> Collider& {
                       GameObject& g = *w.CreateGameObject("Sphere");
                       g.GetTransform().SetLocalScale({1, 3, 2});
                       auto* sphere = g.AddComponent<SphereCollider>();
                       // The radius stays at its default of 0.5, so it becomes 0.5 * 3 = 1.5 and y
                       // runs from 3 - 1.5 to 3 + 1.5. The centre is scaled axis by axis, while
                       // the radius takes one factor for all directions.
                       sphere->SetCenter({0, 1, 0});
                       return *sphere;
                   },
                   {-1.5f, 1.5f, -1.5f},
                   {1.5f, 4.5f, 1.5f}},
        // Along x, height 4 and radius 0.5 scaled by (1, 2, 2): radius 1, ends 1 from the
        // middle; turned 90 degrees about z the axis points along y: 2 up and down, 1 across.
        BoundsCase{"capsule along x turned upright",
                   [](physicstest::PhysicsFixture&, World& w) -> Collider& {
                       GameObject& g = *w.CreateGameObject("Capsule");
                       g.GetTransform().SetPositionAndRotation({0, 5, 0}, math::Euler(0, 0, 90));
                       g.GetTransform().SetLocalScale({1, 2, 2});
                       auto* capsule = g.AddComponent<CapsuleCollider>();
                       capsule->SetDirection(CapsuleDirection::XAxis);
                       // The height includes the round ends: half of 4 is 2, so around y 5 the
                       // capsule runs from 3 to 7.
                       capsule->SetHeight(4);
                       return *capsule;
                   },
                   {-1, 3, -1},
                   {1, 7, 1}},
        // A child 1 along x of a parent scaled by 2: its 1 m box is 2 m wide around x 2.
        BoundsCase{"box under a scaled parent",
                   [](physicstest::PhysicsFixture&, World& w) -> Collider& {
                       GameObject& parent = *w.CreateGameObject("Parent");
                       parent.GetTransform().SetLocalScale({2, 2, 2});
                       GameObject& child = *w.CreateGameObject("Child", &parent.GetTransform());
                       child.GetTransform().SetLocalPosition({1, 0, 0});
                       // The child has no scale of its own, so a collider that read only its local
                       // scale would give a box from 1.5 to 2.5 on x.
                       return *child.AddComponent<BoxCollider>();
                   },
                   {1, -1, -1},
                   {3, 1, 1}},
        // The quad spans x and z from -1 to 1; stretched 3 times on x and raised 2.
        BoundsCase{"mesh",
                   [](physicstest::PhysicsFixture&, World& w) -> Collider& {
                       GameObject& g = *w.CreateGameObject("Mesh");
                       g.GetTransform().SetPosition({0, 2, 0});
                       g.GetTransform().SetLocalScale({3, 1, 1});
                       auto* mesh = g.AddComponent<MeshCollider>();
                       auto quad = std::make_shared<Mesh>();
                       // ColliderTest::Quad() is protected and out of reach of a lambda at
                       // namespace scope, so the same square is spelled out here. It is flat, so
                       // both expected corners have y 2: the bounds may not add any thickness
                       // beyond the tolerance.
                       quad->positions = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
                       quad->subMeshes = {{0, 1, 2, 0, 2, 3}};
                       mesh->SetSharedMesh(quad);
                       return *mesh;
                   },
                   {-3, 2, -1},
                   {3, 2, 1}},
        // A controller ignores the rotation: 2 m tall, radius 0.5, centred 1 above the object.
        BoundsCase{"controller",
                   [](physicstest::PhysicsFixture&, World& w) -> Collider& {
                       GameObject& g = *w.CreateGameObject("Player");
                       // If the turn counted, the centre (0, 1, 0) would swing to (-1, 0, 0) and
                       // the capsule would lie along x, from -2 to 0. The expected width of
                       // exactly 0.5 to each side also shows that the skin is not part of the
                       // bounds.
                       g.GetTransform().SetPositionAndRotation({0, 0, 0}, math::Euler(0, 0, 90));
                       auto* controller = g.AddComponent<CharacterController>();
                       controller->SetCenter({0, 1, 0});
                       return *controller;
                   },
                   {-0.5f, 0, -0.5f},
                   {0.5f, 2, 0.5f}},
        BoundsCase{"disabled: an empty box at the object",
                   [](physicstest::PhysicsFixture&, World& w) -> Collider& {
                       GameObject& g = *w.CreateGameObject("Off");
                       g.GetTransform().SetPosition({4, 5, 6});
                       auto* box = g.AddComponent<BoxCollider>();
                       // With no live shape both corners fall on the object's position, not on the
                       // world origin and not on the box it had while enabled.
                       box->SetEnabled(false);
                       return *box;
                   },
                   {4, 5, 6},
                   {4, 5, 6}}),
    [](const ::testing::TestParamInfo<BoundsCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in a generated name, and names
        // must be unique within the suite. "box turned and stretched" becomes
        // "box_turned_and_stretched"; two labels that differ only in punctuation would clash.
        std::string name = param.param.label;
        for (char& ch : name) {
            // std::isalnum is undefined for negative values, which a plain char can hold, hence
            // the cast.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// No frame runs anywhere in this test, so each ray has to pick up the scale set just before it.
TEST_F(ColliderTest, TheTransformsScaleShapesWhatRaysHit) {
    BoxCollider& box = Box("Box", {0, 0, 0}, {1, 1, 1});
    box.GetTransform().SetLocalScale({4, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-10, 0, 0}, {1, 0, 0}, hit, 20));
    EXPECT_NEAR(hit.point.x, -2.0f, 1e-3f);  // half of 1 m times 4

    // Changed at run time, the next query sees it.
    box.GetTransform().SetLocalScale({1, 1, 1});
    ASSERT_TRUE(Physics::Raycast({-10, 0, 0}, {1, 0, 0}, hit, 20));
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);

    SphereCollider& sphere = Sphere("Sphere", {0, 10, 0}, 0.5f);
    sphere.GetTransform().SetLocalScale({1, 1, 6});  // radius 0.5 * 6
    ASSERT_TRUE(Physics::Raycast({-10, 10, 0}, {1, 0, 0}, hit, 20));
    // Only z is stretched but the ray comes along x. A hit at -3 instead of -0.5 shows that the
    // largest factor goes into the radius in every direction, so the shape stays a sphere.
    EXPECT_NEAR(hit.point.x, -3.0f, 1e-3f);
}

TEST_F(ColliderTest, AMeshColliderIsHitFromTheFrontAndPassedFromBehind) {
    auto mesh = Quad();
    GameObject& ground = Make("Ground", {0, 1, 0});
    ground.GetTransform().SetLocalScale({5, 1, 5});
    ground.AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    // A second collider shares the same mesh data.
    GameObject& roof = Make("Roof", {0, 6, 0});
    roof.AddComponent<MeshCollider>()->SetSharedMesh(mesh);

    RaycastHit hit;
    // The point (3, 2) lies on the ground only because of its scale of 5; the bare square ends at
    // 1. The ray also starts at height 4, below the roof at 6.
    ASSERT_TRUE(Physics::Raycast({3, 4, 2}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.gameObject, &ground);
    EXPECT_TRUE(Near(hit.point, {3, 1, 2}));
    EXPECT_TRUE(Near(hit.normal, {0, 1, 0}));
    // From below, the ground's back face lets the ray through to the roof... whose back also
    // faces down: nothing.
    EXPECT_FALSE(Physics::Raycast({0, -2, 0}, {0, 1, 0}, hit, 20));
    // At x 0.5 both squares are under the ray, and the roof at 6 is met before the ground at 1.
    ASSERT_TRUE(Physics::Raycast({0.5f, 10, 0}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.gameObject, &roof);

    // Both sides still block a body.
    Rigidbody& box = DynamicBox("Box", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    // Two seconds for the box to fall from between the two squares and settle. It is 0.5 m high,
    // so it comes to rest with its centre at 1 + 0.25.
    RunFrames(60);
    EXPECT_NEAR(box.GetTransform().Position().y, 1.25f, 0.02f);
}

TEST_F(ColliderTest, AMeshColliderUnderABodyStaysStaticAndFollowsItsTransform) {
    GameObject& root = Make("Cart", {0, 0, 0});
    root.AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject& deck = *world->CreateGameObject("Deck", &root.GetTransform());
    auto* collider = deck.AddComponent<MeshCollider>();
    collider->SetSharedMesh(Quad());
    RunFrames(1);
    // A mesh collider does not join the body above it, unlike a box collider on a child, which
    // names its parent's body as its own.
    EXPECT_EQ(collider->AttachedRigidbody(), nullptr);
    root.GetTransform().SetPosition({0, 3, 0});
    RaycastHit hit;
    // No frame has run since the root moved, so the hit at 3 shows that the collider follows its
    // parent's transform without being attached to the body.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
}

// The copy is compared field by field with exact equality, since copying does no arithmetic.
// Values such as a step of 0.4 against the default 0.3 and a slope of 30 against 45 would expose a
// field left at its default.
TEST_F(ColliderTest, DescribedFieldsCarryOverToCopies) {
    GameObject& original = Make("Original", {0, 0, 0});
    auto* box = original.AddComponent<BoxCollider>();
    box->SetSize({2, 3, 4});
    box->SetCenter({0, 1, 0});
    box->SetIsTrigger(true);
    auto* body = original.AddComponent<Rigidbody>();
    body->SetMass(7);
    body->SetIsKinematic(true);
    body->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    body->SetCenterOfMass({0, -0.3f, 0});
    GameObject& player = Make("Player", {0, 0, 0});
    auto* controller = player.AddComponent<CharacterController>();
    controller->SetStepOffset(0.4f);
    controller->SetSlopeLimit(30);
    controller->SetCenter({0, 1, 0});
    auto* capsule = player.AddComponent<CapsuleCollider>();
    capsule->SetDirection(CapsuleDirection::ZAxis);

    GameObject& copy = *world->Instantiate(original);
    auto* copiedBox = copy.GetComponent<BoxCollider>();
    EXPECT_EQ(copiedBox->Size(), Vector3(2, 3, 4));
    EXPECT_EQ(copiedBox->Center(), Vector3(0, 1, 0));
    EXPECT_TRUE(copiedBox->IsTrigger());
    auto* copiedBody = copy.GetComponent<Rigidbody>();
    EXPECT_EQ(copiedBody->Mass(), 7.0f);
    EXPECT_TRUE(copiedBody->IsKinematic());
    EXPECT_EQ(copiedBody->Constraints(), RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    EXPECT_EQ(copiedBody->CenterOfMass(), Vector3(0, -0.3f, 0));
    GameObject& playerCopy = *world->Instantiate(player);
    EXPECT_EQ(playerCopy.GetComponent<CharacterController>()->StepOffset(), 0.4f);
    EXPECT_EQ(playerCopy.GetComponent<CharacterController>()->SlopeLimit(), 30.0f);
    EXPECT_EQ(playerCopy.GetComponent<CharacterController>()->Center(), Vector3(0, 1, 0));
    EXPECT_EQ(playerCopy.GetComponent<CapsuleCollider>()->Direction(), CapsuleDirection::ZAxis);

    // The copy is live at once: its trigger box is there for queries.
    copy.GetTransform().SetPosition({0, 0, 20});
    RaycastHit hit;
    // The originals stay at the origin, behind the start of the ray at z 10. The height of 1 goes
    // through the copied centre, and Collide is needed because the box is a trigger.
    ASSERT_TRUE(Physics::Raycast({0, 1, 10}, {0, 0, 1}, hit, 20, Physics::AllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject, &copy);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);  // face at 20 - 2
}

TEST_F(ColliderTest, TheWorldCanGoWithCollidersAndBodiesStillInIt) {
    Ground();
    DynamicBox("Box", {0, 2, 0});
    Box("Zone", {0, 0.5f, 0}, {2, 2, 2}).SetIsTrigger(true);
    Make("Player", {3, 1.1f, 0}).AddComponent<CharacterController>();
    // Lets the simulation run with the box falling towards the trigger and the ground, so that the
    // world is torn down in use and not freshly built.
    RunFrames(20);
    // Reset first, so the old world is gone before the next is built; assigning the new one
    // directly would construct it while the old one was still alive.
    world.reset();
    world = std::make_unique<World>();
    // A new world has no physics part until something needs one, and the frame after this has to
    // run without it.
    EXPECT_EQ(PhysicsWorld::Find(*world), nullptr);
    RunFrames(1);
}

}  // namespace
