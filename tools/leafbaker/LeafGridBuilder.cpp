/*
 * Turns placed leaves, area polygons and the colliders of the physics world into one filled grid
 * of square cells. The work runs in a fixed order: the extent of leaves and polygons gives the
 * origin and the cell counts, the still empty cells then serve a lookup that sorts leaf heights
 * into them, and last each cell is probed with rays and gets its heights, normal and box. The
 * lookup needs the layout to be final, and the boxes need the leaf heights, so these steps cannot
 * be swapped. The caller's report is reset at the start and only counts what went wrong; it does
 * not stop the bake.
 */
#include "tools/leafbaker/LeafGridBuilder.h"

// The rays all start from one height above the highest point of the yard (the leaves and the
// polygons), not from each cell's own top, which is not known before its ground is: that is
// the same for every cell and always above the ground. A sample that finds no ground stays
// NaN, the run time's mark for a missing sample; a cell whose every ray misses has no ground
// and keeps its box at the leaves in it, or at the yard's lowest height.

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/leafworld/LeafGridRuntime.h"
#include "game/leafworld/LeafSpawnArea.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace leafbaker {

namespace {
// NaN compares unequal even to itself, so a missing sample has to be detected with an isnan test,
// not with ==.
constexpr float Missing = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinite = std::numeric_limits<float>::infinity();
}  // namespace

game::LeafGridData LeafGridBuilder::Build(const game::LeafGridSettings& settings, std::uint32_t groundLayerMask,
                                          std::span<const game::BakedLeafRecord> leaves,
                                          std::span<game::LeafSpawnArea* const> polygons, Report& report) {
    report = {};
    game::LeafGridData grid;
    grid.Clear();

    // The box starts inside out, so the first point sets both corners and no special first case is
    // needed.
    engine::Vector3 lo(Infinite), hi(-Infinite);
    for (const game::BakedLeafRecord& leaf : leaves) {
        lo = glm::min(lo, leaf.Position());
        hi = glm::max(hi, leaf.Position());
    }
    for (const game::LeafSpawnArea* polygon : polygons) {
        if (!polygon || polygon->PointCount() == 0) continue;
        const engine::Bounds b = polygon->GetWorldBounds();
        lo = glm::min(lo, b.Min());
        hi = glm::max(hi, b.Max());
    }
    // With no leaves and no polygon that has points the box is still inside out, and the cleared
    // grid is returned without cells. The negated form also stops on NaN.
    if (!(lo.x <= hi.x)) return grid;  // nothing to cover

    // The cell size is a divisor below, so it is raised to the minimum before use; negative
    // paddings and distances are likewise raised to zero.
    const float s = std::max(settings.cellSize, game::LeafGridSettings::MinimumCellSize);
    const float pad = std::max(settings.boundsPadding, 0.0f);
    grid.cellSize = s;
    // The height of the origin is not padded: it is the lowest leaf or polygon height and later
    // stands in for the ground where a cell has none.
    grid.origin = engine::Vector3(lo.x - pad, lo.y, lo.z - pad);
    // Rounding up lets the last cell reach past the padded edge rather than fall short of it. An
    // extent of 55 with padding 1 and cells of 2 gives 57 / 2 = 28.5, so 29 columns; a single
    // point without padding still gets one.
    grid.columns = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x + 2 * pad) / s)));
    grid.rows = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z + 2 * pad) / s)));
    const int n = std::max(settings.heightSamplesPerAxis, 1);
    const float rayStart = hi.y + std::max(settings.heightRaycastStart, 0.0f);
    const float rayLength = std::max(settings.heightRaycastDistance, 0.0f);
    const float yPad = std::max(settings.cellYBoundsPadding, 0.0f);

    // Leaf heights per cell, so boxes hold every leaf even where it lies above the ground.
    const std::size_t cellCount = static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
    grid.cells.resize(cellCount);
    // A cell without leaves keeps these infinities, which leave its box unchanged when they are
    // merged in by min and max below.
    std::vector<float> leafLow(cellCount, Infinite), leafHigh(cellCount, -Infinite);
    {
        game::LeafGridRuntime lookup;
        // The cells exist already, so the lookup answers with the final layout.
        lookup.Initialize(&grid, {}, 1);
        for (const game::BakedLeafRecord& leaf : leaves) {
            const int cell = lookup.GetCellIndex(leaf.Position());
            // A leaf outside the grid is only counted: it widens no cell's box.
            if (cell < 0) {
                ++report.outOfGridLeaves;
                continue;
            }
            leafLow[static_cast<std::size_t>(cell)] = std::min(leafLow[static_cast<std::size_t>(cell)], leaf.positionY);
            leafHigh[static_cast<std::size_t>(cell)] = std::max(leafHigh[static_cast<std::size_t>(cell)], leaf.positionY);
        }
    }

    // On a miss the height and the normal are left unset, so a caller may read them only after
    // true.
    const auto sample = [&](float x, float z, float& height, engine::Vector3& normal) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(engine::Vector3(x, rayStart, z), -engine::math::Up, hit, rayLength, groundLayerMask)) {
            return false;
        }
        height = hit.point.y;
        normal = hit.normal;
        return true;
    };

    bool haveBounds = false;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            // Cells are stored row by row along x: with 10 columns, column 3 of row 2 is cell 23.
            // The same number indexes the leaf height arrays filled through the lookup.
            const std::size_t index = static_cast<std::size_t>(c + grid.columns * r);
            game::LeafGridCellData& cell = grid.cells[index];
            cell.index = static_cast<std::int32_t>(index);
            cell.x = c;
            cell.z = r;
            cell.heightSampleAxis = n;
            cell.heightSamples.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), Missing);
            const float x0 = grid.origin.x + s * static_cast<float>(c);
            const float z0 = grid.origin.z + s * static_cast<float>(r);
            float low = Infinite, high = -Infinite, sum = 0;
            int hits = 0;
            engine::Vector3 normalSum(0);
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    // The samples include both edges of the cell, so neighbours probe the same
                    // points along a shared edge: three per axis lie at 0, 0.5 and 1. A single
                    // sample would divide by zero here and is put in the middle instead.
                    const float fu = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.5f;
                    const float fv = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.5f;
                    float h;
                    engine::Vector3 normal;
                    if (!sample(x0 + s * fu, z0 + s * fv, h, normal)) continue;
                    // The x step is the slow index: with n = 3, i = 1 and j = 2 land in slot 5.
                    // Code that reads the samples has to use the same order.
                    cell.heightSamples[static_cast<std::size_t>(i * n + j)] = h;
                    low = std::min(low, h);
                    high = std::max(high, h);
                    sum += h;
                    normalSum += normal;
                    ++hits;
                }
            }
            float center;
            engine::Vector3 centerNormal;
            // The centre gets a ray of its own because an even n has no sample there. It counts
            // towards the range and the normal but is not stored among the samples.
            const bool centerHit = sample(x0 + 0.5f * s, z0 + 0.5f * s, center, centerNormal);
            if (centerHit) {
                low = std::min(low, center);
                high = std::max(high, center);
                normalSum += centerNormal;
                ++hits;
            }
            cell.hasGround = hits > 0;
            if (cell.hasGround) {
                // When the centre ray misses, the mean of the grid samples that did hit takes its
                // place. The sum never contains the centre height.
                cell.centerHeight = centerHit ? center : sum / static_cast<float>(hits - (centerHit ? 1 : 0));
                cell.minHeight = low;
                cell.maxHeight = high;
                // Opposed normals can cancel to almost nothing, and normalizing that would give
                // NaN, so up is used instead.
                cell.averageNormal = engine::math::SqrMagnitude(normalSum) > 1e-6f ? glm::normalize(normalSum) : engine::math::Up;
            } else {
                ++report.cellsWithoutGround;
                cell.centerHeight = cell.minHeight = cell.maxHeight = grid.origin.y;
                cell.averageNormal = engine::math::Up;
            }
            // Ground from 0 to 0.3 with a leaf at 0.5 and a padding of 0.1 gives a box from -0.1
            // to 0.6.
            float boxLow = cell.hasGround ? cell.minHeight : Infinite;
            float boxHigh = cell.hasGround ? cell.maxHeight : -Infinite;
            boxLow = std::min(boxLow, leafLow[index]);
            boxHigh = std::max(boxHigh, leafHigh[index]);
            // The range is still inverted only when the cell has neither ground nor leaves; it
            // then collapses to the fallback height.
            if (!(boxLow <= boxHigh)) boxLow = boxHigh = grid.origin.y;
            cell.bounds = engine::Bounds::FromMinMax(engine::Vector3(x0, boxLow - yPad, z0),
                                                     engine::Vector3(x0 + s, boxHigh + yPad, z0 + s));
            // The first box is assigned, not merged, so the default value of worldBounds cannot
            // stretch the result.
            if (!haveBounds) grid.worldBounds = cell.bounds;
            else grid.worldBounds.Encapsulate(cell.bounds);
            haveBounds = true;
        }
    }
    if (report.outOfGridLeaves > settings.outOfGridWarningThreshold) {
        engine::Log::Warning("leafbaker: " + std::to_string(report.outOfGridLeaves) +
                             " leaves lie outside the leaf grid (more than outOfGridWarningThreshold " +
                             std::to_string(settings.outOfGridWarningThreshold) + "); raise boundsPadding");
    }
    return grid;
}

}  // namespace leafbaker
