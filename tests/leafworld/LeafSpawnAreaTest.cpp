// Area polygons and the rake line: containment on edges, corners and under transforms, the
// even-odd star, the shapes the editing operations make, random points, and the player
// walking in and out.

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "engine/core/Random.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafMoveLine.h"
#include "game/leafworld/LeafSpawnArea.h"

#include <cmath>

namespace game::leafworldtest {
namespace {

using engine::Vector2;
using engine::Vector3;

class SpawnAreaTest : public LeafWorldTest {
protected:
    LeafSpawnArea& Polygon(std::vector<Vector2> points, Vector3 position = {0, 0, 0}, Vector3 euler = {0, 0, 0},
                           Vector3 scale = {1, 1, 1}) {
        engine::GameObject* object = world->CreateGameObject("Area");
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetEulerAngles(euler);
        object->GetTransform().SetLocalScale(scale);
        auto* area = object->AddComponent<LeafSpawnArea>();
        area->localPoints = std::move(points);
        return *area;
    }
    static std::vector<Vector2> Square() { return {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}; }
};

TEST_F(SpawnAreaTest, PointsOnAndNearTheOutlineCountAsInsideAndOnlyThose) {
    LeafSpawnArea& square = Polygon(Square());
    struct Case {
        Vector2 point;
        bool inside;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0}, true, "centre"},
        {{5, 0}, true, "on the right edge"},
        {{-5, 5}, true, "on a corner"},
        {{5.0009f, 0}, true, "0.0009 beyond an edge: within the 0.001 tolerance"},
        {{-2, -5.001f}, true, "exactly the tolerance below the bottom edge"},
        {{5.0011f, 5.0011f}, false, "beyond a corner by more than the tolerance (0.0016 away)"},
        {{5.002f, 0}, false, "0.002 beyond an edge"},
        {{0, 6}, false, "well outside"},
    };
    for (const Case& c : cases) EXPECT_EQ(square.ContainsLocalPoint(c.point), c.inside) << c.why;
    // Winding does not matter.
    square.ReversePoints();
    for (const Case& c : cases) EXPECT_EQ(square.ContainsLocalPoint(c.point), c.inside) << c.why << " (reversed)";
}

TEST_F(SpawnAreaTest, ASelfCrossingStarIsHollowInTheMiddle) {
    // A pentagram drawn in one go: every second tip of a five-pointed star, radius 10.
    std::vector<Vector2> star;
    for (int k = 0; k < 5; ++k) {
        const float a = (90.0f + 144.0f * static_cast<float>(k)) * engine::math::Deg2Rad;
        star.emplace_back(10 * std::cos(a), 10 * std::sin(a));
    }
    LeafSpawnArea& area = Polygon(star);
    EXPECT_FALSE(area.ContainsLocalPoint({0, 0}));   // the central pentagon is crossed twice
    EXPECT_FALSE(area.ContainsLocalPoint({0, 2}));
    EXPECT_TRUE(area.ContainsLocalPoint({0, 8}));    // inside the top tip
    // Inside the lower left tip: near the middle of its triangle (-5.88, -8.09), (-3.63, -1.18),
    // (0, -3.82).
    EXPECT_TRUE(area.ContainsLocalPoint({-3.2f, -4.4f}));
    EXPECT_FALSE(area.ContainsLocalPoint({0, -6}));  // between the two lower tips
}

TEST_F(SpawnAreaTest, WorldContainmentFollowsPositionRotationAndScaleAndIgnoresHeight) {
    struct Case {
        Vector3 world;
        bool inside;
        const char* why;
    };
    // At (10, 0, 0), scaled 2 along local x: world x 0..20, z -5..5.
    LeafSpawnArea& stretched = Polygon(Square(), {10, 0, 0}, {0, 0, 0}, {2, 1, 1});
    const Case stretchedCases[] = {
        {{19.9f, 0, 4.9f}, true, "near the far corner"},
        {{0.5f, 0, 0}, true, "near the near edge"},
        {{20.5f, 0, 0}, false, "local u 5.25"},
        {{10, 0, 5.5f}, false, "local v 5.5"},
        {{10, 300, 0}, true, "far above"},
        {{10, -300, 0}, true, "far below"},
    };
    for (const Case& c : stretchedCases) EXPECT_EQ(stretched.ContainsWorldPoint(c.world), c.inside) << c.why;

    // Turned 90 degrees to the right as well: local (u, v) lands at x = 10 + v, z = -2u, so
    // the square covers x 5..15 and z -10..10.
    LeafSpawnArea& turned = Polygon(Square(), {10, 0, 0}, {0, 90, 0}, {2, 1, 1});
    const Case turnedCases[] = {
        {{14.9f, 0, 9.9f}, true, "near a corner"},
        {{10, 0, -9.9f}, true, "near the other end"},
        {{10, 0, 10.5f}, false, "local u -5.25"},
        {{15.5f, 0, 0}, false, "local v 5.5"},
        {{19.9f, 0, 4.9f}, false, "inside only before the turn"},
    };
    for (const Case& c : turnedCases) EXPECT_EQ(turned.ContainsWorldPoint(c.world), c.inside) << c.why;
    // 100 local square units at scale 2 × 1 (x and z): 200 in the world.
    EXPECT_FLOAT_EQ(turned.GetAreaWeight(), 200.0f);
}

TEST_F(SpawnAreaTest, InvalidPolygonsContainNothingAndYieldNoPoint) {
    struct Case {
        std::vector<Vector2> points;
        const char* why;
    };
    const Case cases[] = {
        {{}, "no points"},
        {{{0, 0}, {1, 1}}, "two points"},
        {{{0, 0}, {1, 1}, {2, 2}}, "on one line"},
        {{{0, 0}, {0.1f, 0}, {0, 0.01f}}, "area 0.0005, not above 0.001"},
    };
    for (const Case& c : cases) {
        LeafSpawnArea& area = Polygon(c.points);
        EXPECT_FALSE(area.IsValid()) << c.why;
        EXPECT_FALSE(area.ContainsWorldPoint({0.01f, 0, 0.001f})) << c.why;
        Vector3 point{1, 2, 3};
        EXPECT_FALSE(area.TryGetRandomWorldPoint(point)) << c.why;
        EXPECT_EQ(point, Vector3(0)) << c.why;
    }
}

TEST_F(SpawnAreaTest, RandomPointsLieInsideAndAThinSliverGivesUp) {
    LeafSpawnArea& square = Polygon(Square(), {3, 1, -2});
    engine::RandomStream random(11);
    for (int i = 0; i < 200; ++i) {
        Vector3 point;
        ASSERT_TRUE(square.TryGetRandomWorldPoint(point, random));
        EXPECT_TRUE(square.ContainsWorldPoint(point));
        EXPECT_FLOAT_EQ(point.y, 1.0f);  // on the polygon's plane
    }
    // A valid sliver of area 0.0015 across a 10 × 10 box: 60 tries all miss.
    LeafSpawnArea& sliver = Polygon({{0, 0}, {10, 10}, {10, 10.0003f}});
    ASSERT_TRUE(sliver.IsValid());
    Vector3 point{1, 1, 1};
    EXPECT_FALSE(sliver.TryGetRandomWorldPoint(point, random));
    EXPECT_EQ(point, Vector3(0));
}

TEST_F(SpawnAreaTest, EditingKeepsAtLeastThreePointsAndMakesTheDocumentedShapes) {
    LeafSpawnArea& area = Polygon({});
    area.ResetToCircle(0, 2);  // at least 3 points and radius 0.01
    ASSERT_EQ(area.PointCount(), 3);
    EXPECT_NEAR(glm::length(area.GetLocalPoint(0)), 0.01f, 1e-6f);
    area.RemoveLocalPointAt(0);
    EXPECT_EQ(area.PointCount(), 3);

    area.ResetToCircle();
    ASSERT_EQ(area.PointCount(), 16);
    EXPECT_NEAR(area.GetLocalPoint(0).x, 2.0f, 1e-6f);  // first on +u
    EXPECT_NEAR(area.GetLocalPoint(0).y, 0.0f, 1e-6f);
    EXPECT_GT(area.GetLocalPoint(1).y, 0.0f);  // counter-clockwise
    area.ResetToCircle(1, 8, {3, -1});
    EXPECT_NEAR(area.GetLocalPoint(4).x, 2.0f, 1e-5f);  // opposite the first: centre - radius
    EXPECT_NEAR(area.GetLocalPoint(4).y, -1.0f, 1e-5f);

    area.ResetToSquare();
    EXPECT_FLOAT_EQ(area.GetLocalArea(), 100.0f);
    area.InsertLocalPoint(99, {0, 7});  // clamped to the end
    EXPECT_EQ(area.GetLocalPoint(4), Vector2(0, 7));
    area.RemoveLocalPointAt(4);
    EXPECT_EQ(area.PointCount(), 4);
    const LeafSpawnArea::Bounds2D bounds = area.GetLocalBounds();
    EXPECT_EQ(bounds.min, Vector2(-5, -5));
    EXPECT_EQ(bounds.max, Vector2(5, 5));
    // A level polygon's world box has no height.
    EXPECT_FLOAT_EQ(area.GetWorldBounds().Size().y, 0.0f);
}

TEST_F(SpawnAreaTest, TheRakeLineNeedsALengthAndShapesItsRegion) {
    engine::GameObject* object = world->CreateGameObject("Rake");
    auto* region = object->AddComponent<LeafSpawnArea>();
    auto* line = object->AddComponent<LeafMoveLine>();
    line->SetLocalStart({0, 0});
    line->SetLocalEnd({0.005f, 0});
    EXPECT_FALSE(line->IsValid());  // 0.005² = 0.000025, not above 0.0001
    line->SetLocalEnd({0.02f, 0});
    EXPECT_TRUE(line->IsValid());   // 0.0004
    line->SetAreaOffset({0, 2});
    ASSERT_EQ(region->PointCount(), 8);
    EXPECT_NEAR(region->GetLocalPoint(0).x, 1.0f, 1e-6f);
    EXPECT_NEAR(region->GetLocalPoint(0).y, 2.0f, 1e-6f);
    object->GetTransform().SetPosition({1, 0, 1});
    EXPECT_NEAR(line->EndWorld().x, 1.02f, 1e-6f);
    EXPECT_NEAR(line->StartWorld().z, 1.0f, 1e-6f);
}

TEST_F(SpawnAreaTest, WalkingInAndOutAnnouncesEachEntryOnce) {
    engine::GameObject* walker = world->CreateGameObject("Walker");
    LeafSpawnArea& area = Polygon(Square());
    area.leafArea = LeafArea::CheDao;
    area.leafCount = -5;
    area.playerTransform = &walker->GetTransform();
    std::vector<std::string> events;
    const auto token = EventSystemManager::OnLeafAreaChanged.Add([&](LeafArea a, int collected, int total) {
        events.push_back(engine::EnumName(a) + " " + std::to_string(collected) + " " + std::to_string(total));
    });
    const Vector3 path[] = {{20, 0, 0}, {0, 0, 0}, {1, 9, 1}, {20, 0, 0}, {4, 0, 4}};
    for (const Vector3& p : path) {
        walker->GetTransform().SetPosition(p);
        area.CheckPlayerAreaChanged();
    }
    EventSystemManager::OnLeafAreaChanged.Remove(token);
    // Entered twice (without a player state: collected 0, the raw count); staying is silent.
    EXPECT_EQ(events, (std::vector<std::string>{"CheDao 0 -5", "CheDao 0 -5"}));
}

TEST_F(SpawnAreaTest, EnteringAndLeavingTellThePlayerStateTheCurrentArea) {
    YardSetup setup;
    setup.withCamera = false;
    Yard yard = Build(setup);
    LeafSpawnArea& area = Polygon(Square(), {40, 0, 0});
    area.leafArea = LeafArea::RuKou;
    area.leafCount = 25;
    engine::Transform& player = yard.player->GetTransform();
    player.SetPosition({40, 0, 1});
    area.CheckPlayerAreaChanged();
    EXPECT_TRUE(yard.player->HasCurrentLeafArea());
    EXPECT_EQ(yard.player->CurrentLeafArea(), LeafArea::RuKou);
    EXPECT_EQ(yard.player->CurrentLeafAreaTotalCount(), 25);
    player.SetPosition({0, 0, 0});
    area.CheckPlayerAreaChanged();
    EXPECT_FALSE(yard.player->HasCurrentLeafArea());
}

}  // namespace
}  // namespace game::leafworldtest
