// The leaf world's answers to the finder: which leaf of an area is still to be picked up and
// nearest to the player.
//
// Rings of grid cells: the search starts in the cell under (or, off the grid, nearest to) the
// asking point and walks outward one square ring of cells at a time. A cell r rings out lies at
// least (r - 1) cell sizes away across the ground, so once the best leaf found is nearer than
// that, no later ring can hold a nearer one and the search stops. The leaves found near the
// player cost a few cells; the very last leaf at the far end of a large area costs the cells
// up to it, and the search never visits a leaf twice. The few leaves that lie outside the grid
// are tested one by one. Without a grid every leaf is tested, as everywhere in the leaf world.

#include "game/leafworld/LeafManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

float DistanceSquared(const engine::Vector3& a, const engine::Vector3& b) {
    const engine::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

int LeafManager::FindNearestRemainingLeaf(LeafArea area, const engine::Vector3& from) const {
    int best = -1;
    float bestDistanceSquared = std::numeric_limits<float>::infinity();
    const auto consider = [&](std::int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) return;
        const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        if (!IsRemainingLeaf(leaf, area)) return;
        const float d = DistanceSquared(leaf.position, from);
        if (d < bestDistanceSquared || (d == bestDistanceSquared && index < best)) {
            bestDistanceSquared = d;
            best = index;
        }
    };

    const LeafGridRuntime* grid = _leafGridRuntime.get();
    if (!IsLeafGridEnabled() || !grid || !grid->IsValid()) {
        for (std::size_t i = 0; i < _allLeaves.size(); ++i) consider(static_cast<std::int32_t>(i));
        return best;
    }
    for (std::int32_t index : grid->OutOfGridLeafIndices()) consider(index);

    const LeafGridData& data = *grid->Data();
    const float size = data.cellSize;
    // The cell under the point, or the grid's nearest cell when the point is beside it. The
    // clamp is done in floating point so that a point far away cannot overflow the integer.
    const auto clampedCell = [size](float value, float origin, int count) {
        const float f = std::floor((value - origin) / size);
        if (!(f >= 0)) return 0;  // also NaN
        if (f >= static_cast<float>(count - 1)) return count - 1;
        return static_cast<int>(f);
    };
    const int centreColumn = clampedCell(from.x, data.origin.x, data.columns);
    const int centreRow = clampedCell(from.z, data.origin.z, data.rows);
    const int lastRing = std::max({centreColumn, data.columns - 1 - centreColumn, centreRow, data.rows - 1 - centreRow});
    const auto& cells = grid->Cells();
    const auto visitCell = [&](int column, int row) {
        if (column < 0 || row < 0 || column >= data.columns || row >= data.rows) return;
        for (std::int32_t index : cells[static_cast<std::size_t>(column + data.columns * row)].leafIndices) consider(index);
    };
    for (int ring = 0; ring <= lastRing; ++ring) {
        if (best >= 0) {
            const float nearestPossible = static_cast<float>(ring - 1) * size;
            if (nearestPossible > 0 && bestDistanceSquared <= nearestPossible * nearestPossible) break;
        }
        if (ring == 0) {
            visitCell(centreColumn, centreRow);
            continue;
        }
        // The ring's top and bottom rows whole, then its left and right columns between them.
        for (int column = centreColumn - ring; column <= centreColumn + ring; ++column) {
            visitCell(column, centreRow - ring);
            visitCell(column, centreRow + ring);
        }
        for (int row = centreRow - ring + 1; row <= centreRow + ring - 1; ++row) {
            visitCell(centreColumn - ring, row);
            visitCell(centreColumn + ring, row);
        }
    }
    return best;
}

void LeafManager::FindRemainingLeavesNear(LeafArea area, const engine::Vector3& from, float radius,
                                          std::vector<std::int32_t>& leafIndices) const {
    if (!(radius > 0)) return;
    const float radiusSquared = radius * radius;
    const auto consider = [&](std::int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) return;
        const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        if (IsRemainingLeaf(leaf, area) && DistanceSquared(leaf.position, from) <= radiusSquared) {
            leafIndices.push_back(index);
        }
    };
    const LeafGridRuntime* grid = _leafGridRuntime.get();
    if (!IsLeafGridEnabled() || !grid || !grid->IsValid()) {
        for (std::size_t i = 0; i < _allLeaves.size(); ++i) consider(static_cast<std::int32_t>(i));
        return;
    }
    // Tall enough for any ground: the distance test decides.
    const engine::Bounds box(from, engine::Vector3(radius * 2, radius * 2 + 1000.0f, radius * 2));
    int minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    grid->GetCellRange(box, minX, maxX, minZ, maxZ);
    const LeafGridData& data = *grid->Data();
    for (int row = minZ; row <= maxZ; ++row) {
        for (int column = minX; column <= maxX; ++column) {
            for (std::int32_t index : grid->Cells()[static_cast<std::size_t>(column + data.columns * row)].leafIndices) {
                consider(index);
            }
        }
    }
    for (std::int32_t index : grid->OutOfGridLeafIndices()) consider(index);
}

}  // namespace game
