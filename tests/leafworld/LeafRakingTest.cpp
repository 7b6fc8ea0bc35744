// Rake strokes through the leaf world: which leaves a stroke moves and by how much, the merge
// of queued strokes, ground fitting and the stop at the foot of a step, the per-frame budgets,
// a leaf raked again while it still moves, the view leaving the ground mid-stroke, what is
// drawn meanwhile and what a save keeps. A real world: the grid, a ground collider for the
// aim's ray, real tweens.

#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"
#include "engine/physics/BoxCollider.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafMoveLine.h"
#include "game/leafworld/LeafSpawnArea.h"
#include "tests/leafworld/LeafWorldTestSupport.h"

#include <cmath>
#include <optional>

namespace game::leafworldtest {
namespace {

using engine::Vector2;
using engine::Vector3;

// The stroke runs from the aimed ground point S = (0, 0, −0.1) towards the line's end
// (0, 0, 3.9): L = 4 along +z; the side vector (−dz, dx)/L is −x.
constexpr float StartZ = -0.1f;
constexpr float EndZ = 3.9f;
constexpr float LineLength = EndZ - StartZ;

struct RakeSetup {
    std::vector<BakedLeafRecord> leaves;
    // Cells (column, row) of the 10 × 10 grid of 2 m cells from (−10, −10) whose ground is
    // this high.
    std::vector<std::pair<int, int>> raisedCells;
    float raisedHeight = 0.2f;
    std::function<void(LeafManager&)> manager;
};

RakeSetup Leaves(std::vector<BakedLeafRecord> leaves) {
    RakeSetup rake;
    rake.leaves = std::move(leaves);
    return rake;
}

class LeafRakingTest : public LeafWorldTest {
public:
    void SetUp() override {
        LeafWorldTest::SetUp();
        EventSystemManager::OnRakeLeafButtonPressed.Add(this, &LeafRakingTest::StrokeStarted);
    }
    void TearDown() override {
        EventSystemManager::OnRakeLeafButtonPressed.Remove(this, &LeafRakingTest::StrokeStarted);
        LeafWorldTest::TearDown();
    }
    void StrokeStarted(float strength) { strokes.push_back(strength); }

    // The yard with the rake's region (a 20 m square round the origin), the line, the aim
    // looking straight down at the stroke's start, and a ground collider; one frame run.
    Yard BuildRake(RakeSetup rake) {
        YardSetup setup;
        setup.leaves = rake.leaves;
        setup.grid = FlatGrid({-10, 0, -10}, 2.0f, 10, 10);
        for (const auto& [column, row] : rake.raisedCells) {
            LeafGridCellData& cell = setup.grid.cells[static_cast<std::size_t>(column + 10 * row)];
            cell.minHeight = cell.maxHeight = cell.centerHeight = rake.raisedHeight;
            cell.heightSamples.assign(9, rake.raisedHeight);
        }
        setup.cameraPosition = {0, 8, -8};
        setup.manager = [this, rake](LeafManager& manager) {
            const engine::SceneId scene = manager.GetGameObject().GetScene();
            engine::GameObject* ground = world->CreateGameObjectInScene("Ground", scene);
            ground->GetTransform().SetPosition({0, -0.5f, 0});
            ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});

            engine::GameObject* region = world->CreateGameObjectInScene("RakeArea", scene);
            rakeArea = region->AddComponent<LeafSpawnArea>();
            rakeArea->leafCount = 0;
            rakeArea->notifyWhenPlayerEnter = false;
            rakeArea->localPoints = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};

            engine::GameObject* lineObject = world->CreateGameObjectInScene("RakeLine", scene);
            line = lineObject->AddComponent<LeafMoveLine>();
            line->localStart = {0, 0};
            line->localEnd = {0, EndZ};

            engine::GameObject* eye = world->CreateGameObjectInScene("Eye", scene);
            eye->GetTransform().SetPosition({0, 3, StartZ});
            eye->GetTransform().SetEulerAngles({90, 0, 0});
            aimCamera = &eye->GetTransform();
            engine::Camera* camera = eye->AddComponent<engine::Camera>();
            aim = eye->AddComponent<PlayerLeafSelectionManager>();
            aim->selectionCamera = camera;
            aim->selectContinuously = false;

            manager.directionalMoveArea = rakeArea;
            manager.directionalMoveLine = line;
            manager.directionalMoveRaycastSource = aim;
            manager.groundLayer = 1;
            if (rake.manager) rake.manager(manager);
        };
        yard = Build(setup);
        RunFrames(1);
        return yard;
    }

    LeafEntity& LeafAt(int index) { return yard.manager->AllLeaves()[static_cast<std::size_t>(index)]; }
    // Frames until the stroke and any queued behind it are done (at most 3 s).
    void RunUntilIdle() {
        for (int i = 0; i < 90 && (yard.manager->IsDirectionalMovePreparing() || yard.manager->IsDirectionalMoveAnimating()); ++i) {
            RunFrames(1);
        }
    }
    void LookAtTheSky() { aimCamera->SetEulerAngles({-90, 0, 0}); }

    // Where a stroke of `strength` with default settings puts a leaf at `p` (index `index`,
    // type 0) on flat ground at height 0, worked out from the same noise: the push
    // w · 0.3 · strength · (0.85 + 0.3 n1) along +z, the side amount
    // w · q · 0.12 s′ + w · (2 n2 − 1) · 0.05 s′ along −x, lifted by the ground offset 0.01.
    static Vector3 ExpectedTarget(Vector3 p, int index, float strength) {
        LeafEntity leaf;
        leaf.position = p;
        const float a = p.z - StartZ;
        const float lateral = p.x;  // l = (x, 0); l · side = −x
        const float w = std::pow(1 - a / LineLength, 2.0f) * std::pow(1 - std::abs(lateral) / 2.0f, 1.5f);
        const float n1 = LeafManager::GetLeafNoise01(leaf, index, 1.37f);
        const float n2 = LeafManager::GetLeafNoise01(leaf, index, 2.71f);
        const float spread = (strength - 1) * 0.7f + 1;
        const float push = w * 0.3f * strength * (0.85f + 0.3f * n1);
        const float side = w * (-lateral / 2.0f) * 0.12f * spread + w * (2 * n2 - 1) * 0.05f * spread;
        return {p.x - side, 0.01f, p.z + push};
    }

    Yard yard;
    LeafSpawnArea* rakeArea = nullptr;
    LeafMoveLine* line = nullptr;
    PlayerLeafSelectionManager* aim = nullptr;
    engine::Transform* aimCamera = nullptr;
    std::vector<float> strokes;
};

TEST_F(LeafRakingTest, AStrokeMovesTheLeavesOfTheBandByTheirWeightAndLeavesTheOthersAlone) {
    struct Case {
        const char* what;
        Vector3 at;
        LeafArea area = LeafArea::MenLang;
        bool moves;
    };
    const std::vector<Case> cases{
        {"at the line's start: w = 1", {0, 0, StartZ}, LeafArea::MenLang, true},
        {"half way: w = 0.25", {0, 0, StartZ + 2}, LeafArea::MenLang, true},
        {"beside the line, just inside the radius", {1.99f, 0, StartZ + 1}, LeafArea::MenLang, true},
        {"at the line's end: w = 0", {0, 0, EndZ}, LeafArea::MenLang, false},
        {"at the radius: w = 0", {-2, 0, StartZ + 1}, LeafArea::MenLang, false},
        {"behind the start", {0, 0, StartZ - 0.2f}, LeafArea::MenLang, false},
        {"beyond the end", {0, 0, EndZ + 0.2f}, LeafArea::MenLang, false},
        {"in the band but outside the rake's region", {0.3f, 0, StartZ + 3}, LeafArea::MenLang, false},
        {"of an area not yet active", {0.2f, 0, StartZ + 0.5f}, LeafArea::RuKou, false},
    };
    RakeSetup rake;
    for (const Case& c : cases) rake.leaves.push_back(Leaf(c.at.x, c.at.z, c.area));
    BuildRake(rake);
    // The region ends 2.5 along the line, which still reaches 4.
    rakeArea->localPoints = {{-10, -10}, {10, -10}, {10, StartZ + 2.5f}, {-10, StartZ + 2.5f}};

    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    RunUntilIdle();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const LeafEntity& leaf = LeafAt(static_cast<int>(i));
        if (!c.moves) {
            EXPECT_EQ(leaf.position, c.at) << c.what;
            continue;
        }
        const Vector3 expected = ExpectedTarget(c.at, static_cast<int>(i), 1.0f);
        EXPECT_NEAR(leaf.position.x, expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(leaf.position.y, expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(leaf.position.z, expected.z, 1e-5f) << c.what;
        // Drawn where it now lies once the animation is over.
        EXPECT_EQ(leaf.renderPosition, leaf.position) << c.what;
        EXPECT_FALSE(leaf.isDirectionalMoving) << c.what;
    }
    // Just inside the radius the push is tiny: w = (1 − 1/4)² · (0.005)^1.5 ≈ 2e-4.
    EXPECT_LT(LeafAt(2).position.z - cases[2].at.z, 1e-4f);
    EXPECT_EQ(strokes, std::vector<float>{1.0f});
    EXPECT_EQ(yard.manager->GetRakeCounters().lastStrokeMoved, 3u);
}

TEST_F(LeafRakingTest, ALeafAtTheStartMovesTurnsAndTakesItsTimeWithinTheDefaultRanges) {
    // Leaves along the start, each with its own noise: with strength 1 every one moves
    // 0.255 to 0.345 along the line, at most 0.05 sideways, turns 22° to 36° either way and
    // takes 0.15 s to 0.25 s after a delay of at most 0.04 s.
    RakeSetup rake;
    for (int i = 0; i < 12; ++i) rake.leaves.push_back(Leaf(0, StartZ, LeafArea::MenLang, i % 2));
    BuildRake(rake);
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    for (int i = 0; i < 12; ++i) {
        const LeafEntity& leaf = LeafAt(i);
        const float along = leaf.position.z - StartZ;
        EXPECT_GE(along, 0.255f - 1e-5f);
        EXPECT_LE(along, 0.345f + 1e-5f);
        EXPECT_LE(std::abs(leaf.position.x), 0.05f + 1e-6f);
        const float turn = std::acos(std::min(1.0f, std::abs(leaf.rotation.w))) * 2 * engine::math::Rad2Deg;
        EXPECT_GE(turn, 22.0f - 1e-2f);
        EXPECT_LE(turn, 36.0f + 1e-2f);
        EXPECT_GE(leaf.moveDuration, 0.15f - 1e-6f);
        EXPECT_LE(leaf.moveDuration, 0.25f + 1e-6f);
        EXPECT_GE(leaf.moveDelay, 0.0f);
        EXPECT_LE(leaf.moveDelay, 0.04f + 1e-6f);
        EXPECT_NEAR(leaf.moveArcHeight, 0.035f, 1e-6f);
        EXPECT_NEAR(std::abs(leaf.moveSideArc), 0.04f, 1e-6f);
    }
}

TEST_F(LeafRakingTest, StrengthScalesThePushFullyAndTheSpreadBySeventyPercentWithAFloorOfOneHundredth) {
    struct Case {
        float asked;
        float used;
    };
    // 0 and below count as 0.01.
    const std::vector<Case> cases{{1.0f, 1.0f}, {2.0f, 2.0f}, {0.3f, 0.3f}, {0.0f, 0.01f}, {-3.0f, 0.01f}};
    for (const Case& c : cases) {
        FreshWorld();
        strokes.clear();
        const Vector3 at{0.6f, 0, StartZ + 0.4f};
        BuildRake(Leaves({Leaf(at.x, at.z, LeafArea::MenLang)}));
        ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(c.asked));
        const Vector3 expected = ExpectedTarget(at, 0, c.used);
        EXPECT_NEAR(LeafAt(0).position.x, expected.x, 1e-5f) << c.asked;
        EXPECT_NEAR(LeafAt(0).position.z, expected.z, 1e-5f) << c.asked;
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_FLOAT_EQ(strokes[0], c.used);
    }
}

TEST_F(LeafRakingTest, RequestsDuringAStrokeMergeIntoOnePendingStrokeOfTheStrongestStrength) {
    BuildRake(Leaves({Leaf(0, StartZ, LeafArea::MenLang)}));
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    ASSERT_TRUE(yard.manager->IsDirectionalMoveAnimating());
    for (const float s : {1.2f, 2.0f, 1.5f}) EXPECT_TRUE(yard.manager->RequestDirectionalLeafMove(s));
    EXPECT_TRUE(yard.manager->HasPendingDirectionalMove());
    EXPECT_FLOAT_EQ(yard.manager->PendingDirectionalMoveStrength(), 2.0f);
    RunUntilIdle();
    // The first stroke, then one of strength 2.
    EXPECT_EQ(strokes, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_FALSE(yard.manager->HasPendingDirectionalMove());

    // A queued stroke that is cancelled never starts.
    strokes.clear();
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    yard.manager->CancelPendingDirectionalLeafMove();
    RunUntilIdle();
    EXPECT_EQ(strokes, std::vector<float>{1.0f});
}

TEST_F(LeafRakingTest, AStrokeThatCannotStartIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(LeafRakingTest&, LeafManager&)> spoil;
    };
    const std::vector<Case> cases{
        {"no region", [](LeafRakingTest&, LeafManager& m) { m.directionalMoveArea = nullptr; }},
        {"no line", [](LeafRakingTest&, LeafManager& m) { m.directionalMoveLine = nullptr; }},
        {"no ray source", [](LeafRakingTest&, LeafManager& m) { m.directionalMoveRaycastSource = nullptr; }},
        {"zero radius", [](LeafRakingTest&, LeafManager& m) { m.directionalMoveRadius = 0; }},
        {"zero distance", [](LeafRakingTest&, LeafManager& m) { m.directionalMoveDistance = 0; }},
        {"a line of no length", [](LeafRakingTest& t, LeafManager&) { t.line->localEnd = t.line->localStart; }},
    };
    for (const Case& c : cases) {
        FreshWorld();
        strokes.clear();
        BuildRake(Leaves({Leaf(0, StartZ, LeafArea::MenLang)}));
        c.spoil(*this, *yard.manager);
        EXPECT_FALSE(yard.manager->RequestDirectionalLeafMove(1.0f)) << c.what;
        EXPECT_TRUE(strokes.empty()) << c.what;
        EXPECT_FALSE(yard.manager->IsDirectionalMovePreparing()) << c.what;
        EXPECT_EQ(LeafAt(0).position, Vector3(0, 0, StartZ)) << c.what;
    }
}

TEST_F(LeafRakingTest, ANegativeDistancePullsTheLeavesTowardsTheStart) {
    const Vector3 at{0, 0, StartZ + 1};
    RakeSetup rake = Leaves({Leaf(at.x, at.z, LeafArea::MenLang)});
    rake.manager = [](LeafManager& m) { m.directionalMoveDistance = -0.3f; };
    BuildRake(rake);
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    // w = (3/4)² = 0.5625; pulled 0.5625 · 0.3 · k back along the line.
    EXPECT_LT(LeafAt(0).position.z, at.z - 0.5625f * 0.3f * 0.85f + 1e-5f);
    EXPECT_GT(LeafAt(0).position.z, at.z - 0.5625f * 0.3f * 1.15f - 1e-5f);
}

TEST_F(LeafRakingTest, ATargetOnAStepStopsAtItsFootBackedOffTowardsTheLeaf) {
    // The cells from z = 0 on are 0.2 higher: a push from z = −0.1 lands on the step. The
    // search halves the way six times and keeps the last point below the rise (within
    // 0.3/64 of z = 0), then backs off 0.03 towards the leaf.
    RakeSetup rake;
    rake.leaves = {Leaf(0, StartZ, LeafArea::MenLang)};
    for (int column = 0; column < 10; ++column) {
        for (int row = 5; row < 10; ++row) rake.raisedCells.push_back({column, row});
    }
    BuildRake(rake);
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    const Vector3 p = LeafAt(0).position;
    const float along = p.z;
    EXPECT_LE(along, -0.03f + 1e-4f);
    EXPECT_GE(along, -0.03f - 0.3f / 64 - 1e-4f);
    EXPECT_NEAR(p.y, 0.01f, 1e-5f);  // on the lower ground, lifted by the offset

    // With climb prevention off the leaf goes up the step.
    FreshWorld();
    rake.manager = [](LeafManager& m) { m.directionalMovePreventClimb = false; };
    BuildRake(rake);
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    EXPECT_NEAR(LeafAt(0).position.y, 0.21f, 1e-5f);
    EXPECT_GT(LeafAt(0).position.z, 0.1f);
}

TEST_F(LeafRakingTest, TheGroundSampleBudgetDefersLeavesToTheNextFrameWithoutSkippingAny) {
    // A budget of 3 (one halving step: a climb search costs 1 + 1 + 1, so 3 is what one leaf
    // may need): each leaf on flat ground takes one sample, so three leaves a frame.
    RakeSetup rake;
    for (int i = 0; i < 10; ++i) rake.leaves.push_back(Leaf(-0.9f + 0.2f * static_cast<float>(i), StartZ + 0.1f, LeafArea::MenLang));
    rake.manager = [](LeafManager& m) {
        m.directionalMoveClimbEdgeSearchIterations = 1;
        m.directionalMoveMaxGroundSamplesPerFrame = 3;
    };
    BuildRake(rake);
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    std::vector<std::uint64_t> moved{yard.manager->GetRakeCounters().lastStrokeMoved};
    while (yard.manager->IsDirectionalMovePreparing() && moved.size() < 10) {
        RunFrames(1);
        moved.push_back(yard.manager->GetRakeCounters().lastStrokeMoved);
    }
    EXPECT_EQ(moved, (std::vector<std::uint64_t>{3, 6, 9, 10}));
    EXPECT_EQ(yard.manager->GetRakeCounters().lastStrokeFrames, 4u);
    for (int i = 0; i < 10; ++i) EXPECT_GT(LeafAt(i).position.z, StartZ + 0.1f) << i;
}

TEST_F(LeafRakingTest, SettingsThatWouldStallTheRakeAreRaisedToWhatOneLeafNeeds) {
    // A budget of 1 with climb prevention (a climb search needs 6 + 2 samples), and negative
    // delays: without the floors the leaf on the step would be deferred in every frame and
    // the stroke would never end.
    RakeSetup rake;
    rake.leaves = {Leaf(0, StartZ, LeafArea::MenLang), Leaf(0.3f, StartZ + 1.5f, LeafArea::MenLang)};
    for (int column = 0; column < 10; ++column) {
        for (int row = 5; row < 10; ++row) rake.raisedCells.push_back({column, row});
    }
    rake.manager = [](LeafManager& m) {
        m.directionalMoveMaxGroundSamplesPerFrame = 1;
        m.directionalMoveMaxStagger = -1;
        m.directionalMoveRandomDelay = -1;
    };
    BuildRake(rake);
    EXPECT_EQ(yard.manager->MinimumGroundSamplesPerFrame(), 8);
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    RunFrames(3);
    EXPECT_FALSE(yard.manager->IsDirectionalMovePreparing());
    EXPECT_LE(LeafAt(0).position.z, -0.03f + 1e-4f);
    for (int i = 0; i < 2; ++i) EXPECT_GE(LeafAt(i).moveDelay, 0.0f) << i;
    RunUntilIdle();
    EXPECT_FALSE(yard.manager->IsDirectionalMoveAnimating());
}

TEST_F(LeafRakingTest, SettingsReadFromTheSceneCannotStallTheRake) {
    struct Case {
        const char* json;
        int budget;
    };
    // One leaf's need: halving steps + 2 with climb prevention, 1 without.
    const std::vector<Case> cases{
        {R"({"directionalMoveMaxGroundSamplesPerFrame": 1})", 8},
        {R"({"directionalMoveMaxGroundSamplesPerFrame": 3, "directionalMoveClimbEdgeSearchIterations": 1})", 3},
        {R"({"directionalMoveMaxGroundSamplesPerFrame": 0, "directionalMovePreventClimb": false})", 1},
        {R"({"directionalMoveMaxGroundSamplesPerFrame": 40})", 40},
        {R"({"directionalMoveMaxGroundSamplesPerFrame": 2, "directionalMoveClimbEdgeSearchIterations": 10})", 12},
    };
    for (const Case& c : cases) {
        engine::GameObject* object = world->CreateGameObject("Settings");
        LeafManager* manager = object->AddComponent<LeafManager>();
        const engine::JsonValue fields =
            engine::Json::Parse(std::string(c.json).insert(1, R"("directionalMoveMaxStagger": -1, "directionalMoveRandomDelay": -0.5, )"));
        engine::JsonFieldReader reader(fields);
        manager->VisitFields(reader);
        EXPECT_EQ(manager->directionalMoveMaxGroundSamplesPerFrame, c.budget) << c.json;
        EXPECT_EQ(manager->directionalMoveMaxStagger, 0.0f) << c.json;
        EXPECT_EQ(manager->directionalMoveRandomDelay, 0.0f) << c.json;
        world->DestroyImmediate(*object);
    }
}

TEST_F(LeafRakingTest, ALeafRakedAgainWhileItStillMovesStartsFromWhereItIsDrawn) {
    BuildRake(Leaves({Leaf(0, StartZ, LeafArea::MenLang), Leaf(1.0f, StartZ + 0.2f, LeafArea::MenLang)}));
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    RunFrames(3);  // 0.1 s into an animation of about 0.2 s
    ASSERT_TRUE(yard.manager->IsDirectionalMoveAnimating());
    const Vector3 drawn = LeafAt(0).renderPosition;
    ASSERT_NE(drawn, LeafAt(0).position);
    ASSERT_NE(drawn, Vector3(0, 0, StartZ));
    // Stopped without completing: the leaves stay where they are drawn.
    yard.manager->KillDirectionalMoveTween(LeafManager::CompleteMove::No);
    EXPECT_EQ(LeafAt(0).renderPosition, drawn);
    // The second leaf leaves the region before the next stroke: it is not moved again but
    // still glides from where it was left to where it lies.
    rakeArea->localPoints = {{-0.5f, -10}, {0.5f, -10}, {0.5f, 10}, {-0.5f, 10}};
    const Vector3 secondDrawn = LeafAt(1).renderPosition;
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    EXPECT_EQ(LeafAt(0).moveStartPosition, drawn);
    EXPECT_EQ(LeafAt(1).moveStartPosition, secondDrawn);
    EXPECT_EQ(LeafAt(1).moveTargetPosition, LeafAt(1).position);
    EXPECT_EQ(yard.manager->DirectionalMovingLeaves().size(), 2u);
    RunUntilIdle();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(LeafAt(i).isDirectionalMoving) << i;
        EXPECT_EQ(LeafAt(i).renderPosition, LeafAt(i).position) << i;
    }
}

TEST_F(LeafRakingTest, LookingAtTheSkyMidStrokeAnimatesWhatMovedFinishesAndKeepsEveryLeafDrawn) {
    // Two leaves a frame: the first frame moves two, then the view leaves the ground.
    RakeSetup rake;
    for (int i = 0; i < 8; ++i) rake.leaves.push_back(Leaf(-0.7f + 0.2f * static_cast<float>(i), StartZ + 0.1f, LeafArea::MenLang));
    rake.manager = [](LeafManager& m) { m.directionalMoveMaxLeavesPerFrame = 2; };
    BuildRake(rake);
    DrawRecorder drawn;
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.5f));  // queued behind it
    ASSERT_EQ(yard.manager->GetRakeCounters().lastStrokeMoved, 2u);
    LookAtTheSky();
    for (int frame = 0; frame < 15; ++frame) {
        drawn.Clear();
        RunFrames(1);
        // Every leaf is drawn exactly once in every frame.
        EXPECT_EQ(drawn.Instances(), 8u) << "frame " << frame;
    }
    EXPECT_FALSE(yard.manager->IsDirectionalMovePreparing());
    EXPECT_FALSE(yard.manager->IsDirectionalMoveAnimating());
    EXPECT_TRUE(yard.manager->DirectionalMovingLeaves().empty());
    int moved = 0;
    for (int i = 0; i < 8; ++i) {
        const LeafEntity& leaf = LeafAt(i);
        EXPECT_FALSE(leaf.isDirectionalMoving) << i;
        EXPECT_EQ(leaf.renderPosition, leaf.position) << i;
        moved += leaf.position.z > StartZ + 0.1f ? 1 : 0;
    }
    EXPECT_EQ(moved, 2);
    // The queued stroke followed (and found no ground either).
    EXPECT_EQ(strokes, (std::vector<float>{1.0f, 1.5f}));
    EXPECT_FALSE(yard.manager->HasPendingDirectionalMove());
}

TEST_F(LeafRakingTest, WhileAStrokeAnimatesItsLeavesAreDrawnOnceEachOnTheirWay) {
    RakeSetup rake;
    for (int i = 0; i < 6; ++i) rake.leaves.push_back(Leaf(-0.5f + 0.2f * static_cast<float>(i), StartZ + 0.2f, LeafArea::MenLang));
    rake.leaves.push_back(Leaf(5, 5, LeafArea::MenLang));  // outside the band
    BuildRake(rake);
    DrawRecorder drawn;
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.0f));
    bool sawInBetween = false;
    for (int frame = 0; frame < 12; ++frame) {
        drawn.Clear();
        RunFrames(1);
        EXPECT_EQ(drawn.Instances(), 7u) << "frame " << frame;
        const LeafEntity& leaf = LeafAt(0);
        if (leaf.isDirectionalMoving && leaf.renderPosition.z > StartZ + 0.2f && leaf.renderPosition.z < leaf.position.z) {
            sawInBetween = true;
        }
    }
    EXPECT_TRUE(sawInBetween);
    EXPECT_TRUE(drawn.DrewAt(LeafAt(0).position.x, LeafAt(0).position.z));
}

TEST_F(LeafRakingTest, RakedPosesAreWhatTheNextStartFinds) {
    const RakeSetup rake = Leaves({Leaf(0, StartZ, LeafArea::MenLang), Leaf(0.4f, StartZ + 0.5f, LeafArea::MenLang)});
    BuildRake(rake);
    ASSERT_TRUE(yard.manager->RequestDirectionalLeafMove(1.5f));
    RunUntilIdle();
    const Vector3 first = LeafAt(0).position;
    const Vector3 second = LeafAt(1).position;
    const engine::Quaternion turned = LeafAt(0).rotation;
    yard.player->SaveGame();
    engine::Prefs::Flush();

    FreshWorld();
    BuildRake(rake);
    EXPECT_EQ(LeafAt(0).position, first);
    EXPECT_EQ(LeafAt(1).position, second);
    EXPECT_NEAR(std::abs(glm::dot(LeafAt(0).rotation, turned)), 1.0f, 1e-6f);
    EXPECT_EQ(LeafAt(0).renderPosition, first);
}

}  // namespace
}  // namespace game::leafworldtest
