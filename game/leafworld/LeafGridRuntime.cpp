/*
 * Sorts the leaves by grid cell, so that a search by place or a redraw looks at a few cells
 * instead of the whole yard. Initialize must run first: it ties the object to a baked grid and
 * files the leaves, and without a valid grid the queries find nothing. Afterwards MoveLeaf keeps
 * the lists in step with changed positions, and a changed cell stays dirty until
 * RebuildCellRenderCache refills its matrices. Ground heights come from the baked samples alone,
 * without a physics ray.
 */
#include "game/leafworld/LeafGridRuntime.h"

// Membership is filed in two passes at start-up (count per cell, then fill), so every cell's
// list is allocated once at its final size even for a million leaves. After that a leaf's
// index only moves when its logical position crosses a cell edge. A cell's list keeps its
// order when an index leaves it: the order is the drawing order of the cell, and lists are a
// few hundred entries at most, so the shift costs less than the reordering would confuse.

#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace game {

bool LeafGridRuntime::IsValid() const { return _data && _data->IsValid() && _cells.size() == _data->cells.size(); }

// Keeps the pointer rather than a copy, so the baked grid must outlive its use here. Old cells and
// lists are dropped first; with a missing or invalid grid it returns before touching the leaves,
// which then keep the indices they had.
void LeafGridRuntime::Initialize(const LeafGridData* data, std::span<LeafEntity> leaves, int leafTypeCount) {
    _outOfGridLeafIndices.clear();
    _visibleCellIndices.clear();
    _data = data;
    _cells.clear();
    if (!_data || !_data->IsValid()) return;

    const int typeCount = std::max(1, leafTypeCount);
    _cells.reserve(_data->cells.size());
    for (std::size_t i = 0; i < _data->cells.size(); ++i) _cells.emplace_back(typeCount);

    std::vector<std::int32_t> perCell(_cells.size(), 0);
    std::size_t outside = 0;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        LeafEntity& leaf = leaves[i];
        leaf.runtimeIndex = static_cast<std::int32_t>(i);
        leaf.gridCellIndex = GetCellIndex(leaf.position);
        if (leaf.gridCellIndex < 0) ++outside;
        else ++perCell[static_cast<std::size_t>(leaf.gridCellIndex)];
    }
    for (std::size_t c = 0; c < _cells.size(); ++c) _cells[c].leafIndices.reserve(static_cast<std::size_t>(perCell[c]));
    _outOfGridLeafIndices.reserve(outside);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const int cell = leaves[i].gridCellIndex;
        if (cell < 0) _outOfGridLeafIndices.push_back(static_cast<std::int32_t>(i));
        else _cells[static_cast<std::size_t>(cell)].leafIndices.push_back(static_cast<std::int32_t>(i));
    }
    MarkAllDirty();
}

// Divides the distance from the origin by the cell size and rounds down. With origin 0, size 2 and
// 3 columns, x = 3.9 gives column 1, while x = 6, exactly on the far edge, gives 3 and is pulled
// back to 2, so the outer edge belongs to the last column.
int LeafGridRuntime::GetCellIndex(const engine::Vector3& p) const {
    if (!_data || !_data->IsValid()) return -1;
    // A NaN would get past the comparisons below, as each of them would be false, and its
    // conversion to an integer is undefined.
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) return -1;
    const engine::Vector3& o = _data->origin;
    const float s = _data->cellSize;
    if (p.x < o.x - EdgeTolerance || p.z < o.z - EdgeTolerance) return -1;
    if (p.x > o.x + s * static_cast<float>(_data->columns) + EdgeTolerance) return -1;
    if (p.z > o.z + s * static_cast<float>(_data->rows) + EdgeTolerance) return -1;
    int c = static_cast<int>(std::floor((p.x - o.x) / s));
    int r = static_cast<int>(std::floor((p.z - o.z) / s));
    if (c >= _data->columns) c = _data->columns - 1;
    if (r >= _data->rows) r = _data->rows - 1;
    if (c < 0 || r < 0) return -1;
    return c + _data->columns * r;
}

// Starts from the empty range, so an early return gives loops that run zero times. With origin 0,
// size 2 and 10 columns, a box from x = -7 to x = 3 covers columns 0 to 1: the low end falls to -4
// and is clamped to 0.
void LeafGridRuntime::GetCellRange(const engine::Bounds& box, int& minX, int& maxX, int& minZ, int& maxZ) const {
    minX = 1;
    maxX = 0;
    minZ = 1;
    maxZ = 0;
    if (!_data || !_data->IsValid()) return;
    const engine::Vector3& o = _data->origin;
    const float s = _data->cellSize;
    const engine::Vector3 lo = box.Min();
    const engine::Vector3 hi = box.Max();
    // A box far out (a stored position near the float limit) has infinite or NaN corners,
    // which pass every comparison below and would turn into wild cell numbers.
    if (!std::isfinite(lo.x) || !std::isfinite(lo.z) || !std::isfinite(hi.x) || !std::isfinite(hi.z)) return;
    if (hi.x < o.x || lo.x > o.x + s * static_cast<float>(_data->columns) || hi.z < o.z ||
        lo.z > o.z + s * static_cast<float>(_data->rows)) {
        return;
    }
    const auto cell = [s](float value, float origin, int count) {
        // Clamp in floating point first: a huge box must not overflow the integer.
        const float f = std::floor((value - origin) / s);
        return static_cast<int>(std::clamp(f, 0.0f, static_cast<float>(count - 1)));
    };
    minX = cell(lo.x, o.x, _data->columns);
    maxX = cell(hi.x, o.x, _data->columns);
    minZ = cell(lo.z, o.z, _data->rows);
    maxZ = cell(hi.z, o.z, _data->rows);
}

// Leaves are added unfiltered, so a caller that needs the exact box tests the positions itself.
// Out-of-grid leaves are added whole, wherever the box is, even when it covers no cell.
void LeafGridRuntime::QueryLeaves(const engine::Bounds& worldBounds, std::vector<std::int32_t>& results,
                                  bool includeOutOfGrid) const {
    results.clear();
    if (!IsValid()) return;
    int minX, maxX, minZ, maxZ;
    GetCellRange(worldBounds, minX, maxX, minZ, maxZ);
    if (maxX >= minX) {
        for (int r = minZ; r <= maxZ; ++r) {
            for (int c = minX; c <= maxX; ++c) {
                const auto& list = _cells[static_cast<std::size_t>(c + _data->columns * r)].leafIndices;
                results.insert(results.end(), list.begin(), list.end());
            }
        }
    }
    if (includeOutOfGrid) results.insert(results.end(), _outOfGridLeafIndices.begin(), _outOfGridLeafIndices.end());
}

// The leaf's own gridCellIndex is believed before oldPosition, which is used only while that index
// is negative. The index is appended to its new list, so a leaf that changes cells goes to the end
// of the drawing order.
void LeafGridRuntime::MoveLeaf(int leafIndex, LeafEntity* leaf, const engine::Vector3& oldPosition,
                               const engine::Vector3& newPosition) {
    if (!IsValid() || !leaf) return;
    const int cellCount = static_cast<int>(_cells.size());
    const int from = leaf->gridCellIndex >= 0 ? leaf->gridCellIndex : GetCellIndex(oldPosition);
    const int to = GetCellIndex(newPosition);
    // Staying outside the grid (-1 and -1) also ends here. The lists need no change, but the leaf
    // may have moved within its cell, so the cell's matrices are stale; for -1 the marking is
    // ignored.
    if (from == to) {
        leaf->gridCellIndex = to;
        MarkCellDirty(to);
        return;
    }
    const auto removeFrom = [leafIndex](std::vector<std::int32_t>& list) {
        const auto it = std::find(list.begin(), list.end(), leafIndex);
        if (it != list.end()) list.erase(it);
    };
    if (from >= 0 && from < cellCount) {
        removeFrom(_cells[static_cast<std::size_t>(from)].leafIndices);
        MarkCellDirty(from);
    } else {
        removeFrom(_outOfGridLeafIndices);
    }
    if (to >= 0 && to < cellCount) {
        _cells[static_cast<std::size_t>(to)].leafIndices.push_back(leafIndex);
        MarkCellDirty(to);
    } else if (std::find(_outOfGridLeafIndices.begin(), _outOfGridLeafIndices.end(), leafIndex) ==
               _outOfGridLeafIndices.end()) {
        _outOfGridLeafIndices.push_back(leafIndex);
    }
    leaf->gridCellIndex = to;
}

void LeafGridRuntime::MarkCellDirty(int cellIndex) {
    if (!IsValid() || cellIndex < 0 || cellIndex >= static_cast<int>(_cells.size())) return;
    _cells[static_cast<std::size_t>(cellIndex)].dirty = true;
}

void LeafGridRuntime::MarkAllDirty() {
    for (auto& cell : _cells) cell.dirty = true;
}

// Cells are tested in storage order, and LeafManager compares two such lists by walking them side
// by side, so the result has to keep rising indices. The padding goes onto a copy of the box; the
// baked one stays.
void LeafGridRuntime::CollectVisibleCells(const engine::Camera* camera, float boundsPadding) {
    _visibleCellIndices.clear();
    if (!IsValid() || !camera) return;
    camera->CalculateFrustumPlanes(_frustumPlanes);
    for (const LeafGridCellData& cell : _data->cells) {
        engine::Bounds box = cell.bounds;
        if (boundsPadding > 0) box.Expand(boundsPadding);
        if (engine::Camera::TestPlanesAABB(_frustumPlanes, box)) _visibleCellIndices.push_back(cell.index);
    }
}

bool LeafGridRuntime::TrySampleHeight(const engine::Vector3& worldPosition, engine::Vector3& groundedPosition,
                                      engine::Vector3& normal) const {
    groundedPosition = worldPosition;
    normal = engine::math::Up;
    if (!IsValid()) return false;
    const int index = GetCellIndex(worldPosition);
    if (index < 0) return false;
    const LeafGridCellData& cell = _data->cells[static_cast<std::size_t>(index)];
    if (!cell.hasGround) return false;
    groundedPosition.y = SampleCellHeight(cell, worldPosition);
    // Only a normal longer than about 0.03 is normalized; a shorter one, such as a zero vector,
    // has no usable direction, and up is kept.
    if (engine::math::SqrMagnitude(cell.averageNormal) > 0.001f) normal = glm::normalize(cell.averageNormal);
    return true;
}

float LeafGridRuntime::SampleCellHeight(const LeafGridCellData& cell, const engine::Vector3& p) const {
    const int n = cell.heightSampleAxis;
    if (n <= 1 || cell.heightSamples.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n) || !_data) {
        return cell.centerHeight;
    }
    const engine::Vector3& o = _data->origin;
    const float s = _data->cellSize;
    const float steps = static_cast<float>(n - 1);
    const float u = engine::math::Clamp01((p.x - (o.x + s * static_cast<float>(cell.x))) / s) * steps;
    const float v = engine::math::Clamp01((p.z - (o.z + s * static_cast<float>(cell.z))) / s) * steps;
    const int i = static_cast<int>(std::floor(u));
    const int j = static_cast<int>(std::floor(v));
    // On the far edge i is already the last sample, so the neighbour is clamped onto it and the
    // blend reads nothing beyond the cell.
    const int i1 = std::min(i + 1, n - 1);
    const int j1 = std::min(j + 1, n - 1);
    const float h00 = GetValidSampleHeight(cell, n, i, j);
    const float h10 = GetValidSampleHeight(cell, n, i1, j);
    const float h01 = GetValidSampleHeight(cell, n, i, j1);
    const float h11 = GetValidSampleHeight(cell, n, i1, j1);
    const float fu = engine::math::Clamp01(u - static_cast<float>(i));
    const float fv = engine::math::Clamp01(v - static_cast<float>(j));
    const float a = h00 + fu * (h10 - h00);
    const float b = h01 + fu * (h11 - h01);
    return a + fv * (b - a);
}

float LeafGridRuntime::GetValidSampleHeight(const LeafGridCellData& cell, int sampleAxis, int x, int z) {
    const long k = static_cast<long>(x) * sampleAxis + z;
    if (k < 0 || k >= static_cast<long>(cell.heightSamples.size())) return cell.centerHeight;
    const float value = cell.heightSamples[static_cast<std::size_t>(k)];
    return std::isnan(value) ? cell.centerHeight : value;
}

// Collected leaves are hidden, and physical or raked ones are shown by other means, so they are
// left out here. Without an active area the lists stay empty, and the cell still counts as up to
// date until it is marked again.
void LeafGridRuntime::RebuildCellRenderCache(int cellIndex, std::span<const LeafEntity> leaves, int leafTypeCount,
                                             bool hasActiveArea, LeafArea activeArea) {
    if (!IsValid() || cellIndex < 0 || cellIndex >= static_cast<int>(_cells.size())) return;
    LeafGridCellRuntime& cell = _cells[static_cast<std::size_t>(cellIndex)];
    cell.EnsureTypeCount(std::max(1, leafTypeCount));
    cell.ClearMatrices();
    const int lists = static_cast<int>(cell.matricesByType.size());
    if (hasActiveArea) {
        for (const std::int32_t index : cell.leafIndices) {
            if (index < 0 || static_cast<std::size_t>(index) >= leaves.size()) continue;
            const LeafEntity& leaf = leaves[static_cast<std::size_t>(index)];
            if (leaf.isCollected || leaf.isPhysical || leaf.isDirectionalMoving || leaf.leafArea != activeArea) continue;
            if (leaf.leafType < 0 || leaf.leafType >= lists) continue;
            cell.matricesByType[static_cast<std::size_t>(leaf.leafType)].push_back(
                engine::math::TRS(leaf.renderPosition, leaf.renderRotation, engine::Vector3(leaf.scale)));
        }
    }
    // Cleared last, because EnsureTypeCount sets the flag again when it has to replace the lists.
    cell.dirty = false;
}

}  // namespace game
