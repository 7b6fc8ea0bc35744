/*
 * Checks what rays, sphere casts and overlap queries report about a fixed row of colliders along
 * z. The fixture builds the row, and the table runs each combination of layer mask, trigger
 * setting and cut-off through both the ray and the sphere functions, which must agree on names,
 * order and distances. The single tests cover what the table cannot: small buffers, starts inside
 * a collider, changes made between frames and casts that can hit nothing. The expected distances
 * all derive from the positions in the fixture, so moving a collider there means reworking them.
 */
#include "tests/physics/PhysicsTestSupport.h"

#include "engine/core/Ray.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using physicstest::Near;

namespace {

// Each collider in the row has a layer to itself, so a mask can pick out or leave out exactly one
// of them.
constexpr int NearLayer = 8;
constexpr int TriggerLayer = 9;
constexpr int FarLayer = 10;
constexpr int BodyLayer = 11;

// Shifts an unsigned 1, so layer 31 is valid too; the layer has to be from 0 to 31. Bit(8) is 256.
constexpr std::uint32_t Bit(int layer) { return 1u << static_cast<unsigned>(layer); }

// Four colliders in a row along +z from the origin, each on its own layer:
//   Trigger  box 1 m at z 3, a trigger     (front face at 2.5)
//   Near     box 1 m at z 5                (front face at 4.5)
//   Body     box 1 m, a child of a kinematic body at z 7 (front face at 6.5)
//   Far      sphere of radius 1 at z 10    (front at 9)
class QueryFixture : public physicstest::PhysicsFixture {
protected:
    QueryFixture() {
        Box("Trigger", {0, 0, 3}, {1, 1, 1}, TriggerLayer).SetIsTrigger(true);
        Box("Near", {0, 0, 5}, {1, 1, 1}, NearLayer);
        // The root carries the body but no collider. The box sits on the child, which stays at the
        // root's position, so hits have to tell the object that was struck from the body it
        // belongs to.
        GameObject& body = Make("BodyRoot", {0, 0, 7}, BodyLayer);
        body.AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject& child = *world->CreateGameObject("Body", &body.GetTransform());
        child.SetLayer(BodyLayer);
        child.AddComponent<BoxCollider>();
        Sphere("Far", {0, 0, 10}, 1.0f, FarLayer);
        RunFrames(1);
    }

    // Keeps the order of the hits, so comparing with a list of names checks the sorting as well.
    // Taking a span lets whole arrays, vectors and the filled part of a buffer go through the same
    // helper.
    static std::vector<std::string> Names(std::span<const RaycastHit> hits) {
        std::vector<std::string> names;
        for (const RaycastHit& h : hits) names.push_back(h.gameObject->GetName());
        return names;
    }
};

// One row of the table, used by both the ray and the sphere test. Leaving expectedSphere unset
// means the sphere finds the same as the ray, whereas an empty list there would mean that it finds
// nothing.
struct QueryCase {
    const char* label;
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    float maxDistance;
    std::vector<std::string> expected;  // nearest first
    // A sphere of radius 0.5 reaches each face half a metre sooner; where that lets it touch
    // more than the ray within the cut-off, what it touches.
    std::optional<std::vector<std::string>> expectedSphere = std::nullopt;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.label; }

class QueryTableTest : public QueryFixture, public ::testing::WithParamInterface<QueryCase> {};

// Front faces along the ray: Trigger 2.5, Near 4.5, Body 6.5, Far 9.
float RayDistance(const std::string& name) {
    // Any name not listed here counts as Far at 9, so a new collider in the row needs a line of
    // its own.
    if (name == "Trigger") return 2.5f;
    if (name == "Near") return 4.5f;
    if (name == "Body") return 6.5f;
    return 9.0f;
}

// Asks the same question through the single hit, the fixed buffer and the growing list, so the
// three cannot drift apart in filtering or order.
TEST_P(QueryTableTest, RayFindsTheNearestAcceptedColliderAndListsTheRestInOrder) {
    const QueryCase& c = GetParam();
    RaycastHit hit;
    const bool any = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask, c.triggers);
    // Has to stop the test on a mismatch: the block below reads expected.front(), which is not
    // allowed on an empty list.
    ASSERT_EQ(any, !c.expected.empty());
    if (any) {
        EXPECT_EQ(hit.gameObject->GetName(), c.expected.front());
        EXPECT_NEAR(hit.distance, RayDistance(c.expected.front()), 1e-3f);
        EXPECT_TRUE(Near(hit.point, {0, 0, RayDistance(c.expected.front())}));
        EXPECT_TRUE(Near(hit.normal, {0, 0, -1}));
    }
    // Eight places for four colliders, so nothing is cut off here. Only the first `count` entries
    // belong to the result, hence the shortened span below.
    std::array<RaycastHit, 8> buffer;
    const int count = Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(Names(std::span(buffer).first(static_cast<std::size_t>(count))), c.expected);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(buffer[static_cast<std::size_t>(i)].distance, RayDistance(c.expected[static_cast<std::size_t>(i)]), 1e-3f);
    }
    std::vector<RaycastHit> all;
    Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, all, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(Names(all), c.expected);
}

TEST_P(QueryTableTest, SphereCastFindsTheCollidersOneRadiusSooner) {
    const QueryCase& c = GetParam();
    constexpr float radius = 0.5f;
    const std::vector<std::string>& expected = c.expectedSphere ? *c.expectedSphere : c.expected;
    RaycastHit hit;
    const bool any = Physics::SphereCast({0, 0, 0}, radius, {0, 0, 1}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(any, !expected.empty());
    if (any) {
        EXPECT_EQ(hit.gameObject->GetName(), expected.front());
        // The distance is how far the sphere's centre travels, while the point lies on the surface
        // it touches. For Near that is a distance of 4.5 - 0.5 = 4.0 and a point at z 4.5.
        EXPECT_NEAR(hit.distance, RayDistance(expected.front()) - radius, 2e-3f);
        EXPECT_TRUE(Near(hit.point, {0, 0, RayDistance(expected.front())}, 2e-3f));
        EXPECT_TRUE(Near(hit.normal, {0, 0, -1}, 2e-3f));
    }
    std::array<RaycastHit, 8> buffer;
    const int count =
        Physics::SphereCastNonAlloc({0, 0, 0}, radius, {0, 0, 1}, buffer, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(Names(std::span(buffer).first(static_cast<std::size_t>(count))), expected);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_NEAR(buffer[k].distance, RayDistance(expected[k]) - radius, 2e-3f) << expected[k];
    }
}

constexpr std::uint32_t All = Physics::AllLayers;

// A row needs its own sphere result only if the cut-off falls between the two reaches of a face.
// 4.4 lies between 4.0 and 4.5, so only the sphere gets to Near; 5.8 is short of both 6.0 and 6.5,
// so neither gets to Body.
INSTANTIATE_TEST_SUITE_P(
    MasksAndTriggers, QueryTableTest,
    ::testing::Values(
        QueryCase{"every layer, triggers ignored", All, QueryTriggerInteraction::Ignore, 20, {"Near", "Body", "Far"}},
        QueryCase{"every layer, triggers hit", All, QueryTriggerInteraction::Collide, 20,
                  {"Trigger", "Near", "Body", "Far"}},
        QueryCase{"near layer left out", All & ~Bit(NearLayer), QueryTriggerInteraction::Ignore, 20, {"Body", "Far"}},
        QueryCase{"far layer only", Bit(FarLayer), QueryTriggerInteraction::Collide, 20, {"Far"}},
        QueryCase{"a body's child by its own layer", Bit(BodyLayer), QueryTriggerInteraction::Ignore, 20, {"Body"}},
        QueryCase{"trigger layer, triggers ignored", Bit(TriggerLayer), QueryTriggerInteraction::Ignore, 20, {}},
        QueryCase{"trigger layer, triggers hit", Bit(TriggerLayer), QueryTriggerInteraction::Collide, 20,
                  {"Trigger"}},
        // Near's face is 4.5 away for the ray, 4.0 for the sphere.
        QueryCase{"cut off before the near face", All, QueryTriggerInteraction::Ignore, 4.4f, {},
                  std::vector<std::string>{"Near"}},
        // Body's face is 6.5 away for the ray, 6.0 for the sphere.
        QueryCase{"cut off between near and body", All, QueryTriggerInteraction::Collide, 5.8f,
                  {"Trigger", "Near"}},
        QueryCase{"no layer at all", 0u, QueryTriggerInteraction::Collide, 20, {}}),
    [](const ::testing::TestParamInfo<QueryCase>& param) {
        // Labels become test names, which may hold no spaces or punctuation: "a body's child by
        // its own layer" turns into "a_body_s_child_by_its_own_layer".
        std::string name = param.param.label;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

using QueryTest = QueryFixture;

TEST_F(QueryTest, BufferQueriesKeepTheNearestHitsWhenTheBufferIsSmaller) {
    std::array<RaycastHit, 2> buffer;
    // Four colliders lie on the ray but the result is 2: the functions return how many hits they
    // wrote, not how many there were.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer, 20, All, QueryTriggerInteraction::Collide), 2);
    EXPECT_EQ(Names(buffer), (std::vector<std::string>{"Trigger", "Near"}));

    // Cast from beyond the far end towards the origin: the order flips.
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 20}, 0.5f, {0, 0, -1}, buffer, 30, All,
                                          QueryTriggerInteraction::Collide),
              2);
    // The two kept are the nearest along this cast, so the choice depends on its direction and not
    // on the order in which the colliders were made.
    EXPECT_EQ(Names(buffer), (std::vector<std::string>{"Far", "Body"}));
    // Far's back at 11, reached after 20 - 11 - 0.5 = 8.5; Body's back face at 7.5, after 12.
    EXPECT_NEAR(buffer[0].distance, 8.5f, 2e-3f);
    EXPECT_NEAR(buffer[1].distance, 12.0f, 2e-3f);

    std::array<RaycastHit, 1> one;
    // Without a mask or trigger setting the trigger at 2.5 is passed over and Near comes first, so
    // ignoring triggers is the default. An empty buffer, as below, is allowed and gives 0.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, one, 20), 1);
    EXPECT_EQ(one[0].gameObject->GetName(), "Near");
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, std::span<RaycastHit>{}, 20), 0);
}

TEST_F(QueryTest, HitsNameTheBodyAndItsTransform) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, Bit(BodyLayer)));
    EXPECT_EQ(hit.gameObject->GetName(), "Body");
    ASSERT_NE(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.rigidbody->GetGameObject().GetName(), "BodyRoot");
    // With a body, the hit's transform is that of the body's root, although gameObject names the
    // child that was struck. Without one, as for Near below, it is the collider's own transform.
    EXPECT_EQ(hit.transform, &hit.rigidbody->GetTransform());
    EXPECT_EQ(hit.collider->AttachedRigidbody(), hit.rigidbody);

    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, Bit(NearLayer)));
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.transform, &hit.collider->GetTransform());
}

TEST_F(QueryTest, ARayStartingInsideAColliderOnlyReportsWhatItEntersAfterwards) {
    RaycastHit hit;
    // From the middle of Near: Near itself is not reported, the body behind it is.
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit, 20));
    // Near's back face at 5.5 is not reported either: leaving a collider is no hit.
    EXPECT_EQ(hit.gameObject->GetName(), "Body");
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);  // 6.5 - 5
    // From the centre of the Far sphere back towards the origin: Body's back face at 7.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 10}, {0, 0, -1}, hit, 20));
    EXPECT_EQ(hit.gameObject->GetName(), "Body");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

TEST_F(QueryTest, ASphereCastStartingInsideReportsTheCollidersAtDistanceZero) {
    std::array<RaycastHit, 8> buffer;
    // A sphere of radius 0.6 at z 6 spans 5.4 to 6.6: into Near (back face 5.5) and Body
    // (front face 6.5).
    const int count = Physics::SphereCastNonAlloc({0, 0, 6}, 0.6f, {0, 0, 1}, buffer, 10);
    // Stops the test if a hit is missing, since the third entry is read further down.
    ASSERT_EQ(count, 3);
    std::vector<std::string> started = {buffer[0].gameObject->GetName(), buffer[1].gameObject->GetName()};
    // Both hits have distance 0, so sorting by distance leaves the order between them open; the
    // names are sorted to compare them as a set.
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"Body", "Near"}));
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(buffer[k].distance, 0.0f);
        // An overlap at the start has no surface that was met, so the normal is the cast direction
        // reversed and the point is the sphere's starting centre.
        EXPECT_TRUE(Near(buffer[k].normal, {0, 0, -1}));
        EXPECT_TRUE(Near(buffer[k].point, {0, 0, 6}));
    }
    EXPECT_EQ(buffer[2].gameObject->GetName(), "Far");
    EXPECT_NEAR(buffer[2].distance, 2.4f, 2e-3f);  // 9 - 0.6 - 6

    RaycastHit hit;
    // This sphere spans 4.8 to 5.2 and lies wholly inside Near, which runs from 4.5 to 5.5. It is
    // reported although it touches no face, so colliders count as solid here.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 5.0f}, 0.2f, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.gameObject->GetName(), "Near");
    EXPECT_EQ(hit.distance, 0.0f);
}

// The only frame ran in the fixture's constructor. Each change below has to reach the next query
// without another one.
TEST_F(QueryTest, QueriesSeeCollidersMovedEarlierInTheFrame) {
    Collider* nearBox = world->Find("Near")->GetComponent<Collider>();
    nearBox->GetTransform().SetPosition({0, 0, 1.5f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.collider, nearBox);
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);

    // Moving the body's root moves its child collider.
    world->Find("BodyRoot")->GetTransform().SetPosition({0, 0, 0.5f});
    // Starts at -5 because Body now runs from 0 to 1 and a ray from the origin would begin on its
    // face. Near, moved to run from 1 to 2, is behind it.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.gameObject->GetName(), "Body");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);  // front face at 0

    // So does a change of shape or of layer.
    world->Find("Far")->GetComponent<SphereCollider>()->SetRadius(3.0f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit, 30));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);  // 20 - (10 + 3)
    world->Find("Far")->SetLayer(NearLayer);
    // The sphere is still in the way, but the mask holds only the layer it has just left.
    EXPECT_FALSE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit, 30, Bit(FarLayer)));
}

// Switches colliders off in three ways, by object, by component and by destruction, and casts
// after each without a frame. With each one gone the ray reaches the next in the row: Near, then
// Body, then Far.
TEST_F(QueryTest, DisabledAndDestroyedCollidersAreGoneAtOnce) {
    GameObject& nearObject = *world->Find("Near");
    nearObject.SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.gameObject->GetName(), "Body");

    nearObject.SetActive(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.gameObject->GetName(), "Near");

    world->Find("Near")->GetComponent<Collider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.gameObject->GetName(), "Body");

    // Destroying the root takes the child and its box along. The cast is repeated after a frame to
    // make sure that finishing the removal changes nothing in the answer.
    world->Destroy(*world->Find("BodyRoot"));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.gameObject->GetName(), "Far");
    RunFrames(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.gameObject->GetName(), "Far");
}

TEST_F(QueryTest, OverlapsFindWhatTouchesTheVolume) {
    std::array<Collider*, 8> found{};
    // A sphere of radius 1.2 at z 4 reaches Trigger (back 3.5) and Near (front 4.5).
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 4}, 1.2f, found), 1);
    EXPECT_EQ(found[0]->GetGameObject().GetName(), "Near");
    int count = Physics::OverlapSphereNonAlloc({0, 0, 4}, 1.2f, found, All, QueryTriggerInteraction::Collide);
    EXPECT_EQ(count, 2);
    // A box 0.2 deep at z 6.9 touches only Body (6.5 to 7.5).
    count = Physics::OverlapBoxNonAlloc({0, 0, 6.9f}, {0.1f, 0.1f, 0.1f}, found);
    // The size is given as half extents: 0.1 to each side of 6.9 covers 6.8 to 7.0.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0]->GetGameObject().GetName(), "Body");
    // Turned 45 degrees, a thin box 3 m long between Near and Body reaches both.
    count = Physics::OverlapBoxNonAlloc({0, 0, 6}, {0.05f, 0.05f, 1.5f}, found, math::Euler(0, 45, 0));
    // At 45 degrees the long axis moves as far across as along, so from z 6 it arrives at the
    // corner of Near at (-0.5, 5.5) and that of Body at (0.5, 6.5) in x and z. The half width of
    // 0.05 carries it into both; without the turn it would go straight through their faces.
    EXPECT_EQ(count, 2);
    std::array<Collider*, 1> one{};
    // Reaches from 4 to 8 and so touches both boxes, but only one fits. Which of the two it is
    // goes unchecked, as overlaps have no distance to sort by.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 6}, {0.1f, 0.1f, 2.0f}, one), 1);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 5, 0}, 1.0f, found), 0);
}

// A direction without length and a distance of zero or less are answered with a plain miss.
TEST_F(QueryTest, DegenerateCastsHitNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit, 20));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 0));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -3));
    // After these misses the hit still names no collider, so a null collider also tells a caller
    // that nothing was found.
    EXPECT_EQ(hit.collider, nullptr);
    // An infinite ray reaches far colliders.
    EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.gameObject->GetName(), "Near");
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, hit, Physics::AllLayers));
    EXPECT_EQ(hit.gameObject->GetName(), "Near");
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 3}));  // any hit; the direction's length is ignored
}

// Uses no fixture, so nothing puts a collider into this world, and the log echo has to be switched
// off by hand.
TEST(QueryWithoutPhysicsTest, AWorldWithoutCollidersAnswersNothing) {
    Log::SetEcho(false);
    World world;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    std::array<RaycastHit, 2> buffer;
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, 1, {0, 0, 1}, buffer), 0);
    // Asking must not create the physics part of a world: after two queries there is still none.
    EXPECT_EQ(PhysicsWorld::Find(world), nullptr);
}

}  // namespace
