// The run-time grid: which cell a point falls in at the edges, box queries beside, inside and
// around the grid, membership as leaves move in and out, heights from the baked samples, and
// what a cell's drawing cache takes.

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "game/leafworld/LeafGridRuntime.h"

#include <algorithm>
#include <limits>

namespace game::leafworldtest {
namespace {

using engine::Bounds;
using engine::Vector3;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Origin (0, 0, 0), cells of 2, 4 columns × 3 rows: x 0..8, z 0..6.
class GridTest : public ::testing::Test {
protected:
    GridTest() : data(FlatGrid({0, 0, 0}, 2, 4, 3)) {}

    // One leaf at the centre of every cell (leaf i in cell i), then `extra` ones.
    void Fill(std::vector<Vector3> extra = {}) {
        leaves.clear();
        for (int cell = 0; cell < 12; ++cell) {
            LeafEntity leaf;
            leaf.position = {1.0f + 2.0f * static_cast<float>(cell % 4), 0, 1.0f + 2.0f * static_cast<float>(cell / 4)};
            leaves.push_back(leaf);
        }
        for (const Vector3& p : extra) {
            LeafEntity leaf;
            leaf.position = p;
            leaves.push_back(leaf);
        }
        grid.Initialize(&data, leaves, 2);
    }
    // Each leaf index is in exactly one list, the one its gridCellIndex names.
    void ExpectConsistentMembership() const {
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            int lists = 0;
            for (std::size_t c = 0; c < grid.Cells().size(); ++c) {
                const auto& l = grid.Cells()[c].leafIndices;
                const auto n = std::count(l.begin(), l.end(), static_cast<std::int32_t>(i));
                lists += static_cast<int>(n);
                if (n > 0) {
                    EXPECT_EQ(leaves[i].gridCellIndex, static_cast<int>(c)) << "leaf " << i;
                }
            }
            const auto& out = grid.OutOfGridLeafIndices();
            const auto n = std::count(out.begin(), out.end(), static_cast<std::int32_t>(i));
            lists += static_cast<int>(n);
            if (n > 0) {
                EXPECT_EQ(leaves[i].gridCellIndex, -1) << "leaf " << i;
            }
            EXPECT_EQ(lists, 1) << "leaf " << i;
        }
    }

    LeafGridData data;
    std::vector<LeafEntity> leaves;
    LeafGridRuntime grid;
};

TEST_F(GridTest, PointsFindTheirCellAtTheEdgesOfTheGrid) {
    Fill();
    struct Case {
        Vector3 point;
        int cell;
        const char* why;
    };
    const Case cases[] = {
        {{8, 0, 6}, 11, "the far corner: column 4 and row 3 fold back to 3 and 2"},
        {{8.00005f, 0, 3}, 7, "0.00005 beyond the far x edge: column 3, row 1"},
        {{8.001f, 0, 3}, -1, "0.001 beyond the far x edge"},
        {{-0.00005f, 0, 3}, -1, "within the tolerance below the origin, but column -1"},
        {{3, 0, -0.001f}, -1, "below the origin on z"},
        {{0, 0, 0}, 0, "the origin"},
        {{1.999f, 0, 0.5f}, 0, "just before the first inner edge"},
        {{2, 0, 0.5f}, 1, "on the first inner edge: the next column"},
        {{0.5f, 0, 2}, 4, "on the first row edge: the next row"},
        {{7.9f, 55, 5.9f}, 11, "height does not matter"},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.GetCellIndex(c.point), c.cell) << c.why;
}

TEST_F(GridTest, BoxQueriesReturnWholeCellsAndTheOutOfGridLeavesOnlyWhenAsked) {
    Fill({{-3, 0, 1}, {20, 0, 20}});  // leaves 12 and 13 lie outside
    struct Case {
        Bounds box;
        bool includeOutOfGrid;
        std::vector<std::int32_t> expected;
        const char* why;
    };
    const Case cases[] = {
        {Bounds::FromMinMax({-5, 0, 0}, {-1, 1, 6}), false, {}, "wholly left of the grid"},
        {Bounds::FromMinMax({-5, 0, 0}, {-1, 1, 6}), true, {12, 13}, "left of the grid, out-of-grid leaves asked for"},
        {Bounds::FromMinMax({-100, -100, -100}, {100, 100, 100}), false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         "larger than the grid: clamped to every cell, row by row"},
        {Bounds::FromMinMax({2.5f, 90, 0.1f}, {5.5f, 91, 2.1f}), false, {1, 2, 5, 6},
         "columns 1..2 of rows 0..1, far above the leaves: whole cells, height ignored"},
        {Bounds::FromMinMax({8.5f, 0, 0}, {9, 1, 1}), true, {12, 13}, "just beyond the far edge"},
    };
    std::vector<std::int32_t> results{99};
    for (const Case& c : cases) {
        grid.QueryLeaves(c.box, results, c.includeOutOfGrid);
        EXPECT_EQ(results, c.expected) << c.why;
    }
    int minX, maxX, minZ, maxZ;
    grid.GetCellRange(Bounds::FromMinMax({-5, 0, 0}, {-1, 1, 6}), minX, maxX, minZ, maxZ);
    EXPECT_EQ((std::vector<int>{minX, maxX, minZ, maxZ}), (std::vector<int>{1, 0, 1, 0}));  // the empty range
}

TEST_F(GridTest, MovingLeavesKeepsEveryIndexInExactlyOneList) {
    Fill();
    ExpectConsistentMembership();
    for (auto& cell : grid.Cells()) cell.dirty = false;

    // Within its cell: the lists stay as they are, the cell is dirty.
    const std::vector<std::int32_t> before = grid.Cells()[5].leafIndices;
    leaves[5].position = {3.9f, 0, 3.9f};
    grid.MoveLeaf(5, &leaves[5], {3, 0, 3}, leaves[5].position);
    EXPECT_EQ(grid.Cells()[5].leafIndices, before);
    EXPECT_TRUE(grid.Cells()[5].dirty);
    EXPECT_FALSE(grid.Cells()[6].dirty);

    // Out of the grid, twice: the out-of-grid list holds it once; its old cell is dirty.
    grid.Cells()[5].dirty = false;
    grid.MoveLeaf(5, &leaves[5], leaves[5].position, {30, 0, 3});
    leaves[5].position = {30, 0, 3};
    grid.MoveLeaf(5, &leaves[5], leaves[5].position, {31, 0, 3});
    EXPECT_EQ(grid.OutOfGridLeafIndices(), (std::vector<std::int32_t>{5}));
    EXPECT_TRUE(grid.Cells()[5].leafIndices.empty());
    EXPECT_TRUE(grid.Cells()[5].dirty);
    ExpectConsistentMembership();

    // Back in, into another cell.
    grid.MoveLeaf(5, &leaves[5], {31, 0, 3}, {7, 0, 5});
    EXPECT_TRUE(grid.OutOfGridLeafIndices().empty());
    EXPECT_EQ(grid.Cells()[11].leafIndices, (std::vector<std::int32_t>{11, 5}));
    EXPECT_TRUE(grid.Cells()[11].dirty);
    ExpectConsistentMembership();
}

TEST_F(GridTest, HeightsInterpolateTheSamplesAndFallBackToTheCentre) {
    // Cell 5 (x 2..4, z 2..4) gets samples h(i, j) = i + 10 j, a tilted plane.
    LeafGridCellData& cell = data.cells[5];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) cell.heightSamples[static_cast<std::size_t>(i * 3 + j)] = static_cast<float>(i + 10 * j);
    }
    cell.centerHeight = 100;
    Fill();
    struct Case {
        Vector3 point;
        float height;
        const char* why;
    };
    const Case plane[] = {
        {{3, 7, 3}, 11, "the centre is the middle sample (i 1, j 1)"},
        {{2, 0, 3}, 10, "the left edge at mid z: sample (0, 1)"},
        {{2.5f, 0, 3.5f}, 15.5f, "u 0.5, v 1.5: 0.5 + 10 * 1.5"},
        {{4, 0, 4}, 22, "the far corner: sample (2, 2)"},
    };
    for (const Case& c : plane) EXPECT_FLOAT_EQ(grid.SampleCellHeight(cell, c.point), c.height) << c.why;

    cell.heightSamples[4] = NaN;  // the middle sample is missing: the centre height (100) stands in
    const Case missing[] = {
        {{3, 0, 3}, 100, "the centre itself"},
        {{2.5f, 0, 3}, 55, "half way from sample (0, 1) = 10 to the missing one: (10 + 100) / 2"},
        {{2, 0, 3}, 10, "the left edge does not touch the missing sample"},
    };
    for (const Case& c : missing) EXPECT_FLOAT_EQ(grid.SampleCellHeight(cell, c.point), c.height) << c.why;

    cell.heightSampleAxis = 1;
    EXPECT_FLOAT_EQ(grid.SampleCellHeight(cell, {2.2f, 0, 3.7f}), 100.0f);  // one sample per axis: the centre
    EXPECT_FLOAT_EQ(LeafGridRuntime::GetValidSampleHeight(cell, 3, 5, 5), 100.0f);  // beyond the samples

    Vector3 grounded, normal;
    cell.heightSampleAxis = 3;
    cell.heightSamples[4] = 11;
    cell.averageNormal = {0, 0.0001f, 0};
    ASSERT_TRUE(grid.TrySampleHeight({3, 50, 3}, grounded, normal));
    EXPECT_EQ(grounded, Vector3(3, 11, 3));
    EXPECT_EQ(normal, engine::math::Up);  // a normal too short to trust reads as up
    cell.hasGround = false;
    EXPECT_FALSE(grid.TrySampleHeight({3, 50, 3}, grounded, normal));
    EXPECT_EQ(grounded, Vector3(3, 50, 3));
    EXPECT_FALSE(grid.TrySampleHeight({30, 50, 3}, grounded, normal));
}

TEST_F(GridTest, ACellCacheHoldsOnlyTheDormantLeavesOfTheActiveArea) {
    Fill({{1.2f, 0, 1}, {1.4f, 0, 1}, {1.6f, 0, 1}, {1.8f, 0, 1}, {1.1f, 0, 1.5f}, {1.3f, 0, 1.5f}});
    grid.Initialize(&data, leaves, 2);  // cell 0 holds leaves 0 and 12..17
    leaves[12].isCollected = true;
    leaves[13].isPhysical = true;
    leaves[14].isDirectionalMoving = true;
    leaves[15].leafArea = LeafArea::CheKu;
    leaves[16].leafType = 5;  // no such type
    leaves[17].leafType = 1;
    grid.RebuildCellRenderCache(0, leaves, 2, true, LeafArea::MenLang);
    const LeafGridCellRuntime& cell = grid.Cells()[0];
    EXPECT_FALSE(cell.dirty);
    ASSERT_EQ(cell.matricesByType.size(), 2u);
    EXPECT_EQ(cell.matricesByType[0].size(), 1u);  // leaf 0
    EXPECT_EQ(cell.matricesByType[1].size(), 1u);  // leaf 17
    grid.RebuildCellRenderCache(0, leaves, 2, false, LeafArea::MenLang);
    EXPECT_TRUE(cell.matricesByType[0].empty() && cell.matricesByType[1].empty());  // no active area, nothing
}

}  // namespace
}  // namespace game::leafworldtest
