#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/core/Plane.h"
#include "game/foundation/GameEnums.h"
#include "game/leafworld/LeafEntity.h"
#include "game/leafworld/LeafGridCellRuntime.h"
#include "game/leafworld/LeafGridData.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {
class Camera;
}

namespace game {

// The grid at run time: which leaves lie in which baked cell (and which in none), the cells
// the camera saw at the last visibility refresh, and each cell's cached drawing matrices.
// Every leaf index is in exactly one cell's list or in OutOfGridLeafIndices; a leaf's
// gridCellIndex names that cell, or is -1.
class LeafGridRuntime {
public:
    // Points this close beyond the grid's edges still belong to it.
    static constexpr float EdgeTolerance = 0.0001f;

    // The baked grid in use (owned by the leaf world), or none.
    const LeafGridData* Data() const { return _data; }
    std::vector<LeafGridCellRuntime>& Cells() { return _cells; }
    const std::vector<LeafGridCellRuntime>& Cells() const { return _cells; }
    const std::vector<std::int32_t>& OutOfGridLeafIndices() const { return _outOfGridLeafIndices; }
    const std::vector<std::int32_t>& VisibleCellIndices() const { return _visibleCellIndices; }

    // The baked grid is valid and there is one run-time cell per baked cell.
    bool IsValid() const;

    // Builds the run-time cells for `data` and files every leaf into its cell (setting its
    // runtimeIndex and gridCellIndex); without a valid grid there are no cells.
    void Initialize(const LeafGridData* data, std::span<LeafEntity> leaves, int leafTypeCount);
    // The cell holding a world point (height ignored), or -1.
    int GetCellIndex(const engine::Vector3& worldPosition) const;
    // Columns and rows a box covers, clamped to the grid; an empty range (1, 0, 1, 0) for a box
    // wholly beside it.
    void GetCellRange(const engine::Bounds& worldBounds, int& minX, int& maxX, int& minZ, int& maxZ) const;
    // Clears `results`, then appends the leaves of every cell in the box's range (whole cells,
    // untested against the box) and, when asked, every out-of-grid leaf.
    void QueryLeaves(const engine::Bounds& worldBounds, std::vector<std::int32_t>& results, bool includeOutOfGrid) const;
    // Moves a leaf's index to the cell of its new position (or out of the grid) and marks the
    // cells involved dirty.
    void MoveLeaf(int leafIndex, LeafEntity* leaf, const engine::Vector3& oldPosition, const engine::Vector3& newPosition);
    // Marks one cell's drawing cache dirty; ignored for an invalid grid or index.
    void MarkCellDirty(int cellIndex);
    void MarkAllDirty();
    // Refills VisibleCellIndices with the cells whose boxes, grown by `boundsPadding`, the
    // camera's frustum touches.
    void CollectVisibleCells(const engine::Camera* camera, float boundsPadding);
    // The ground point below or above a world point from the baked heights, and the cell's
    // normal; false (point unchanged, normal up) outside the grid or in a cell without ground.
    bool TrySampleHeight(const engine::Vector3& worldPosition, engine::Vector3& groundedPosition,
                         engine::Vector3& normal) const;
    // Bilinear height inside one baked cell; the centre height without usable samples.
    float SampleCellHeight(const LeafGridCellData& cell, const engine::Vector3& worldPosition) const;
    // One stored sample, or the cell's centre height when it is missing or out of range.
    static float GetValidSampleHeight(const LeafGridCellData& cell, int sampleAxis, int x, int z);
    // Refills one cell's drawing matrices from its dormant leaves of the active area.
    void RebuildCellRenderCache(int cellIndex, std::span<const LeafEntity> leaves, int leafTypeCount,
                                bool hasActiveArea, LeafArea activeArea);

private:
    const LeafGridData* _data = nullptr;
    std::vector<LeafGridCellRuntime> _cells;
    std::vector<std::int32_t> _outOfGridLeafIndices;
    std::vector<std::int32_t> _visibleCellIndices;
    std::array<engine::Plane, 6> _frustumPlanes{};
};

}  // namespace game
