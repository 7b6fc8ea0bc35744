// Instanced drawing of the dormant leaves: what the caches keep while the camera rests, what
// forces a refresh, leaves dropping out when they change, chunks of 1023, and the active area.

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "game/foundation/EventSystemManager.h"

#include <functional>

namespace game::leafworldtest {
namespace {

using engine::Vector3;

// A 20 × 20 m grid (x -10..10, z 0..20) in front of a camera at (0, 10, -10) looking down at
// 45 degrees along +z; porch leaves in three cells and one leaf beyond the grid, a few
// driveway leaves in view too. The player state makes the porch the active area.
class RenderingTest : public LeafWorldTest {
protected:
    Yard MakeYard(const std::function<void(YardSetup&)>& adjust = {}) {
        YardSetup setup;
        setup.grid = FlatGrid({-10, 0, 0}, 2, 10, 10);
        setup.leaves = {Leaf(-5, 5, LeafArea::MenLang), Leaf(-4.5f, 5, LeafArea::MenLang), Leaf(3, 9, LeafArea::MenLang),
                       Leaf(0, 15, LeafArea::MenLang, 1), Leaf(12, 10, LeafArea::MenLang),  // beyond the grid
                       Leaf(1, 5, LeafArea::CheDao), Leaf(-1, 7, LeafArea::CheDao)};
        if (adjust) adjust(setup);
        Yard yard = Build(setup);
        RunFrames(1);
        return yard;
    }

    DrawRecorder draws;
};

TEST_F(RenderingTest, TheFirstFrameDrawsTheActiveAreaAndAStillCameraRebuildsNothing) {
    Yard yard = MakeYard();
    ASSERT_TRUE(yard.manager->HasActiveLeafArea());
    EXPECT_EQ(yard.manager->ActiveLeafArea(), LeafArea::MenLang);
    EXPECT_EQ(draws.Instances(), 5u);  // the five porch leaves, the one beyond the grid included
    EXPECT_TRUE(draws.DrewAt(12, 10));
    EXPECT_FALSE(draws.DrewAt(1, 5));  // the driveway is not active
    const LeafManager::RenderCounters first = yard.manager->GetRenderCounters();
    EXPECT_EQ(first.visibleCellRefreshes, 1u);
    EXPECT_EQ(first.dormantBatchRebuilds, 1u);
    EXPECT_EQ(first.outOfGridBatchRebuilds, 1u);
    EXPECT_GT(first.cellCacheRebuilds, 0u);

    draws.Clear();
    RunFrames(3);  // 0.1 s: under the refresh interval
    const LeafManager::RenderCounters later = yard.manager->GetRenderCounters();
    EXPECT_EQ(later.visibleCellRefreshes, first.visibleCellRefreshes);
    EXPECT_EQ(later.cellCacheRebuilds, first.cellCacheRebuilds);
    EXPECT_EQ(later.dormantBatchRebuilds, first.dormantBatchRebuilds);
    EXPECT_EQ(later.outOfGridBatchRebuilds, first.outOfGridBatchRebuilds);
    EXPECT_EQ(draws.Instances(), 15u);  // the same five leaves in each of the three frames
}

TEST_F(RenderingTest, MovingTurningOrTheIntervalRefreshTheVisibleCells) {
    struct Case {
        const char* name;
        std::function<void(engine::Camera&)> change;
        bool refreshes;
    };
    const auto turn = [](float degrees) {
        return [degrees](engine::Camera& c) { c.GetTransform().Rotate({0, degrees, 0}, engine::Space::World); };
    };
    const auto move = [](float metres) {
        return [metres](engine::Camera& c) { c.GetTransform().Translate({metres, 0, 0}, engine::Space::World); };
    };
    // Each row starts from a fresh refresh; the frames run 1/30 s apart.
    const Case cases[] = {
        {"standing still", [](engine::Camera&) {}, false},
        {"a turn of 1.5 degrees", turn(1.5f), false},
        {"a turn of 2.5 degrees", turn(2.5f), true},
        {"a move of 0.2 m", move(0.2f), false},
        {"a move of 0.3 m", move(0.3f), true},
        {"the field of view 0.02 wider", [](engine::Camera& c) { c.fieldOfView += 0.02f; }, true},
        {"the far plane 0.005 nearer", [](engine::Camera& c) { c.farClipPlane -= 0.005f; }, false},
        {"the aspect 0.1 narrower", [](engine::Camera& c) { c.SetAspect(c.Aspect() - 0.1f); }, true},
    };
    Yard yard = MakeYard();
    for (const Case& c : cases) {
        yard.manager->MarkLeafGridCachesDirty();
        RunFrames(1);
        const auto before = yard.manager->GetRenderCounters().visibleCellRefreshes;
        c.change(*yard.camera);
        RunFrames(1);
        EXPECT_EQ(yard.manager->GetRenderCounters().visibleCellRefreshes - before, c.refreshes ? 1u : 0u) << c.name;
    }

    // A slow turn is measured against the rotation of the last refresh, not the last frame:
    // 1.5 degrees twice is 3 degrees from it.
    yard.manager->MarkLeafGridCachesDirty();
    RunFrames(1);
    auto before = yard.manager->GetRenderCounters().visibleCellRefreshes;
    turn(1.5f)(*yard.camera);
    RunFrames(1);
    EXPECT_EQ(yard.manager->GetRenderCounters().visibleCellRefreshes, before);
    turn(1.5f)(*yard.camera);
    RunFrames(1);
    EXPECT_EQ(yard.manager->GetRenderCounters().visibleCellRefreshes, before + 1);

    // Standing still, the interval forces a refresh: 7 frames are 0.233 s, the 8th 0.267 s.
    before = yard.manager->GetRenderCounters().visibleCellRefreshes;
    RunFrames(7);
    EXPECT_EQ(yard.manager->GetRenderCounters().visibleCellRefreshes, before);
    RunFrames(1);
    EXPECT_EQ(yard.manager->GetRenderCounters().visibleCellRefreshes, before + 1);
}

TEST_F(RenderingTest, ARefreshThatSeesTheSameCellsKeepsTheMergedBatches) {
    // High above the grid looking straight down: every cell stays in view for small moves.
    Yard yard = MakeYard([](YardSetup& setup) {
        setup.cameraPosition = {0, 30, 10};
        setup.cameraEuler = {90, 0, 0};
    });
    const std::size_t cells = yard.manager->GridRuntime()->VisibleCellIndices().size();
    ASSERT_EQ(cells, 100u);
    const LeafManager::RenderCounters before = yard.manager->GetRenderCounters();
    yard.camera->GetTransform().Translate({0.3f, 0, 0}, engine::Space::World);
    draws.Clear();
    RunFrames(1);
    LeafManager::RenderCounters after = yard.manager->GetRenderCounters();
    EXPECT_EQ(after.visibleCellRefreshes, before.visibleCellRefreshes + 1);
    EXPECT_EQ(after.dormantBatchRebuilds, before.dormantBatchRebuilds);  // the same 100 cells
    EXPECT_EQ(draws.Instances(), 5u);
    // Far enough to lose cells: the batches are merged again, from the kept cell caches.
    yard.camera->GetTransform().Translate({30, 0, 0}, engine::Space::World);
    RunFrames(1);
    after = yard.manager->GetRenderCounters();
    EXPECT_LT(yard.manager->GridRuntime()->VisibleCellIndices().size(), cells);
    EXPECT_EQ(after.dormantBatchRebuilds, before.dormantBatchRebuilds + 1);
    EXPECT_EQ(after.cellCacheRebuilds, before.cellCacheRebuilds);
}

TEST_F(RenderingTest, ALeafThatIsCollectedOrBecomesPhysicalDropsOutOfTheNextBatches) {
    Yard yard = MakeYard();
    std::span<LeafEntity> leaves = yard.manager->AllLeaves();
    const auto rebuilt = yard.manager->GetRenderCounters().cellCacheRebuilds;

    ASSERT_TRUE(yard.manager->TryCompleteCollectLeaf(&leaves[0]));
    EXPECT_FALSE(yard.manager->TryCompleteCollectLeaf(&leaves[0]));  // only once
    draws.Clear();
    RunFrames(1);
    EXPECT_EQ(draws.Instances(), 4u);
    EXPECT_FALSE(draws.DrewAt(-5, 5));
    EXPECT_TRUE(draws.DrewAt(-4.5f, 5));  // its neighbour in the same cell stays
    EXPECT_EQ(yard.manager->GetRenderCounters().cellCacheRebuilds, rebuilt + 1);  // only its cell

    // What making a leaf physical does to its drawn state (the physics leaf's activation).
    leaves[2].isPhysical = true;
    yard.manager->MarkLeafRenderDirty(&leaves[2]);
    leaves[4].isPhysical = true;  // the one beyond the grid
    yard.manager->MarkLeafRenderDirty(&leaves[4]);
    draws.Clear();
    RunFrames(1);
    EXPECT_EQ(draws.Instances(), 2u);
    EXPECT_FALSE(draws.DrewAt(3, 9));
    EXPECT_FALSE(draws.DrewAt(12, 10));
}

TEST_F(RenderingTest, OneTypeOf1023LeavesMakesOneChunkAnd1024MakeTwo) {
    struct Case {
        int leaves;
        int subMeshes;
        std::vector<std::size_t> calls;  // matrices per call, in order
    };
    const Case cases[] = {
        {1023, 1, {1023}},
        {1024, 1, {1023, 1}},
        // Chunk by chunk, each sub-mesh with its own material: 3 chunks × 2 = 6 calls.
        {2500, 2, {1023, 1023, 1023, 1023, 454, 454}},
    };
    for (const Case& c : cases) {
        FreshWorld();
        auto twoPart = std::make_shared<engine::Mesh>(*mesh);
        if (c.subMeshes == 2) twoPart->subMeshes.push_back(twoPart->subMeshes[0]);
        MakeYard([&](YardSetup& setup) {
            setup.leaves.assign(static_cast<std::size_t>(c.leaves), Leaf(-3, 6, LeafArea::MenLang));
            setup.manager = [&](LeafManager& m) {
                m.leafTypes.resize(1);
                m.leafTypes[0].mesh = twoPart;
                m.leafTypes[0].materials = {materials[0], materials[1]};
            };
        });
        std::vector<std::size_t> calls;
        for (const DrawRequest& r : draws.requests) calls.push_back(r.count);
        EXPECT_EQ(calls, c.calls) << c.leaves << " leaves, " << c.subMeshes << " sub-meshes";
        if (c.subMeshes == 2) {
            EXPECT_EQ(draws.requests[0].material, materials[0].get());
            EXPECT_EQ(draws.requests[1].material, materials[1].get());
            EXPECT_EQ(draws.requests[1].subMesh, 1);
        }
        draws.Clear();
    }
}

TEST_F(RenderingTest, OnlyTheActiveAreaIsDrawnAndNoAreaDrawsNothing) {
    Yard yard = MakeYard();
    struct Step {
        LeafArea area;
        bool hasActiveArea;
        std::size_t instances;
        const char* why;
    };
    const Step steps[] = {
        {LeafArea::CheDao, true, 2u, "the driveway's two leaves"},
        {LeafArea::CheKu, true, 0u, "the garage has no leaves in view"},
        {LeafArea::CheKu, false, 0u, "no active area"},
        {LeafArea::MenLang, true, 5u, "the porch again"},
    };
    for (const Step& step : steps) {
        EventSystemManager::OnActiveLeafAreaChanged.Invoke(step.area, step.hasActiveArea, 0, 0);
        draws.Clear();
        RunFrames(1);
        EXPECT_EQ(draws.Instances(), step.instances) << step.why;
    }
    EXPECT_EQ(yard.manager->ActiveLeafArea(), LeafArea::MenLang);
}

TEST_F(RenderingTest, NothingIsDrawnWithoutInstancingTheGridOrACamera) {
    struct Case {
        const char* why;
        std::function<void(YardSetup&)> adjust;
    };
    const Case cases[] = {
        {"per-leaf objects instead of instancing", [](YardSetup& s) { s.manager = [](LeafManager& m) { m.renderDormantLeaves = false; }; }},
        {"the grid switched off", [](YardSetup& s) { s.manager = [](LeafManager& m) { m.gridSettings.enabled = false; }; }},
        {"no baked grid", [](YardSetup& s) { s.grid = LeafGridData{}; }},
        {"no camera", [](YardSetup& s) { s.withCamera = false; }},
    };
    for (const Case& c : cases) {
        FreshWorld();
        draws.Clear();
        MakeYard(c.adjust);
        RunFrames(2);
        EXPECT_EQ(draws.Instances(), 0u) << c.why;
    }
}

TEST_F(RenderingTest, LeavesOutOfViewAreCulledByTheirCells) {
    Yard yard = MakeYard();
    // Turned round to look away from the grid: only the leaf beyond the grid is drawn (it is
    // not culled: out-of-grid leaves are few and drawn as they are).
    yard.camera->GetTransform().SetEulerAngles({45, 180, 0});
    draws.Clear();
    RunFrames(1);
    EXPECT_EQ(draws.Instances(), 1u);
    EXPECT_TRUE(draws.DrewAt(12, 10));
}

}  // namespace
}  // namespace game::leafworldtest
