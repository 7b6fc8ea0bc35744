#include "game/leafworld/LeafManager.h"

// Level of detail of the dormant drawing. Looking over a yard of a million leaves puts some
// 86,000 of them in view, several frames' worth of vertex work on a software renderer, while
// beyond a few metres the eye sees a covered ground rather than leaves. So each visible cell
// draws at a level chosen from its leaves per square metre and its distance from the camera
// (LeafDetailLevels): near cells as they are (the shipped yard's leaves are far below the
// near allowance, so its view within fullDetailDistance is unchanged), farther and denser
// cells a deterministic, nested share of their leaves, scaled up to cover the same ground.
//
// The level goes with the merged batches: it is computed when they are rebuilt, for the eye
// of the last visible-cell refresh, and kept per cell; a refresh that finds some visible cell
// due for another level rebuilds them, so a walk rebuilds when a cell crosses a band and a
// still or turning eye never does. Thinned cells always go into the merged batches (their
// short lists gain nothing from being drawn in place).

#include <algorithm>

namespace game {

int LeafManager::CellDetailLevel(std::int32_t index, const engine::Vector3& eye) const {
    if (!detailSettings.enabled || !_leafGridRuntime) return 0;
    const auto& cells = _leafGridRuntime->Cells();
    const LeafGridData* data = _leafGridRuntime->Data();
    if (!data || index < 0 || static_cast<std::size_t>(index) >= cells.size()) return 0;
    std::size_t leaves = 0;
    for (const auto& list : cells[static_cast<std::size_t>(index)].matricesByType) leaves += list.size();
    const LeafGridCellData& baked = data->cells[static_cast<std::size_t>(index)];
    return LeafDetailLevels::LevelFor(detailSettings, LeafDetailLevels::DistanceToBox(eye, baked.bounds), leaves,
                                      data->cellSize * data->cellSize);
}

void LeafManager::AppendCellAtDetail(std::int32_t index, RenderBatches& targetBatches, int inPlaceCell) {
    const auto& cells = _leafGridRuntime->Cells();
    const LeafGridCellRuntime& cell = cells[static_cast<std::size_t>(index)];
    _detailLevels.EnsureCells(cells.size());
    const int level = CellDetailLevel(index, _lastVisibleCameraPosition);
    _detailLevels.Store(index, level);
    if (level == 0) {
        AppendCellRenderCache(&cell, targetBatches, inPlaceCell);
        return;
    }
    std::size_t leaves = 0;
    for (const auto& list : cell.matricesByType) leaves += list.size();
    const LeafGridData* data = _leafGridRuntime->Data();
    const float scale = LeafDetailLevels::ScaleFor(detailSettings, level, leaves, data->cellSize * data->cellSize);
    LeafDetailLevels::AppendThinned(cell.matricesByType, level, scale, leafTypes.size(), targetBatches);
}

bool LeafManager::DetailLevelsChanged(const engine::Vector3& eye) const {
    if (!_leafGridRuntime) return false;
    const auto& cells = _leafGridRuntime->Cells();
    for (const std::int32_t index : _leafGridRuntime->VisibleCellIndices()) {
        if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) continue;
        if (cells[static_cast<std::size_t>(index)].dirty) continue;  // rebuilt anyway
        const int stored = _detailLevels.Stored(index);
        if (stored >= 0 && stored != CellDetailLevel(index, eye)) return true;
    }
    return false;
}

}  // namespace game
