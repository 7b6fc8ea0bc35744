#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "game/leafworld/LeafGridCellData.h"

#include <cstdint>
#include <vector>

namespace game {

// The baked leaf grid: square cells over the ground plane from `origin` (smallest x and z)
// towards +x and +z, stored row by row (cell c, r at c + columns · r). Written by the grid
// baker into the scene's sidecar, never changed at run time.
struct LeafGridData {
    engine::Vector3 origin{0, 0, 0};
    float cellSize = 2.0f;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    // The whole grid including the ground's height range.
    engine::Bounds worldBounds;
    std::vector<LeafGridCellData> cells;

    // A positive cell size, at least one column and row, and one cell for each.
    bool IsValid() const {
        return cellSize > 0 && columns >= 1 && rows >= 1 &&
               cells.size() == static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    }
    // Back to no grid at all (the baker starts from here).
    void Clear() {
        origin = engine::Vector3(0);
        cellSize = 0;
        columns = 0;
        rows = 0;
        worldBounds = engine::Bounds();
        cells.clear();
    }
};

}  // namespace game
