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
//
// Cells from flatLeafDistance on draw the built-in leaf with a flat stand-in of two triangles
// (MeshFactory::CreateLeaf with one segment) instead of its six: on the software renderer a
// leaf costs per triangle, in vertex work and in rasterizing, and the bend of a leaf that far
// is below a pixel. Whether a cell is flat goes with its stored level, so crossing the
// distance rebuilds the batches as crossing a band does.

#include "engine/render/MeshFactory.h"

#include <algorithm>

namespace game {

namespace {
// The mesh whose leaves the flat cells draw with the flat stand-in.
constexpr const char* FlatLeafSourcePath = "builtin/leaf";
}  // namespace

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
    const bool flat = CellDrawnFlat(index, _lastVisibleCameraPosition);
    _detailLevels.Store(index, level + (flat ? FlatDetailCode : 0));
    RenderBatches& target = flat && _flatRenderBatches.size() == targetBatches.size() ? _flatRenderBatches : targetBatches;
    if (level == 0) {
        AppendCellRenderCache(&cell, target, flat ? -1 : inPlaceCell);
        return;
    }
    std::size_t leaves = 0;
    for (const auto& list : cell.matricesByType) leaves += list.size();
    const LeafGridData* data = _leafGridRuntime->Data();
    const float scale = LeafDetailLevels::ScaleFor(detailSettings, level, leaves, data->cellSize * data->cellSize);
    LeafDetailLevels::AppendThinned(cell.matricesByType, level, scale, leafTypes.size(), target);
}

bool LeafManager::CellDrawnFlat(std::int32_t index, const engine::Vector3& eye) const {
    if (!detailSettings.enabled || detailSettings.flatLeafDistance <= 0 || !_leafGridRuntime) return false;
    const LeafGridData* data = _leafGridRuntime->Data();
    if (!data || index < 0 || static_cast<std::size_t>(index) >= data->cells.size()) return false;
    return LeafDetailLevels::DistanceToBox(eye, data->cells[static_cast<std::size_t>(index)].bounds) >=
           detailSettings.flatLeafDistance;
}

int LeafManager::CellDetailCode(std::int32_t index, const engine::Vector3& eye) const {
    return CellDetailLevel(index, eye) + (CellDrawnFlat(index, eye) ? FlatDetailCode : 0);
}

void LeafManager::DrawFlatBatches() {
    const std::size_t types = std::min(_flatRenderBatches.size(), leafTypes.size());
    for (std::size_t k = 0; k < types; ++k) {
        if (_flatRenderBatches[k].empty()) continue;
        const engine::Mesh* mesh = nullptr;
        const std::vector<engine::AssetRef<engine::Material>>* materials = nullptr;
        if (!leafTypes[k].TryGetRenderInfo(mesh, materials)) continue;
        if (mesh->Path() == FlatLeafSourcePath) {
            // The built-in leaf (a strip of three segments, its ends bent up by 0.08) as one
            // flat segment at the bend's mean height, a third of it.
            if (!_flatLeafMesh) {
                _flatLeafMesh = engine::MeshFactory::CreateLeaf(1.0f, 1.0f, 0.08f / 3.0f, 1);
                _flatLeafMesh->SetPath("builtin/leaf-flat");
            }
            mesh = _flatLeafMesh.get();
        }
        DrawMatrices(mesh, materials, _flatRenderBatches[k]);
    }
}

bool LeafManager::DetailLevelsChanged(const engine::Vector3& eye) const {
    if (!_leafGridRuntime) return false;
    const auto& cells = _leafGridRuntime->Cells();
    for (const std::int32_t index : _leafGridRuntime->VisibleCellIndices()) {
        if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) continue;
        if (cells[static_cast<std::size_t>(index)].dirty) continue;  // rebuilt anyway
        const int stored = _detailLevels.Stored(index);
        if (stored >= 0 && stored != CellDetailCode(index, eye)) return true;
    }
    return false;
}

}  // namespace game
