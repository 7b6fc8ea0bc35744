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
// Cells from simpleLeafDistance on draw the built-in leaf with a simpler stand-in of two
// segments (four triangles, not six): on the software renderer a leaf costs per triangle, in
// vertex work and in rasterizing, and that far the shape of its bend is below a pixel. Whether
// a cell is simple goes with its stored level, so crossing the distance rebuilds the batches
// as crossing a band does.

#include "engine/render/MeshFactory.h"

#include <algorithm>

namespace game {

namespace {
// The mesh whose leaves the far cells draw with the simpler stand-in.
constexpr const char* SimpleLeafSourcePath = "builtin/leaf";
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
    const bool simple = CellDrawnSimple(index, _lastVisibleCameraPosition);
    _detailLevels.Store(index, level + (simple ? SimpleDetailCode : 0));
    RenderBatches& target = simple && _simpleRenderBatches.size() == targetBatches.size() ? _simpleRenderBatches : targetBatches;
    if (level == 0) {
        AppendCellRenderCache(&cell, target, simple ? -1 : inPlaceCell);
        return;
    }
    std::size_t leaves = 0;
    for (const auto& list : cell.matricesByType) leaves += list.size();
    const LeafGridData* data = _leafGridRuntime->Data();
    const float scale = LeafDetailLevels::ScaleFor(detailSettings, level, leaves, data->cellSize * data->cellSize);
    LeafDetailLevels::AppendThinned(cell.matricesByType, level, scale, leafTypes.size(), target);
}

bool LeafManager::CellDrawnSimple(std::int32_t index, const engine::Vector3& eye) const {
    if (!detailSettings.enabled || detailSettings.simpleLeafDistance <= 0 || !_leafGridRuntime) return false;
    const LeafGridData* data = _leafGridRuntime->Data();
    if (!data || index < 0 || static_cast<std::size_t>(index) >= data->cells.size()) return false;
    return LeafDetailLevels::DistanceToBox(eye, data->cells[static_cast<std::size_t>(index)].bounds) >=
           detailSettings.simpleLeafDistance;
}

int LeafManager::CellDetailCode(std::int32_t index, const engine::Vector3& eye) const {
    return CellDetailLevel(index, eye) + (CellDrawnSimple(index, eye) ? SimpleDetailCode : 0);
}

void LeafManager::DrawSimpleBatches() {
    const std::size_t types = std::min(_simpleRenderBatches.size(), leafTypes.size());
    for (std::size_t k = 0; k < types; ++k) {
        if (_simpleRenderBatches[k].empty()) continue;
        const engine::Mesh* mesh = nullptr;
        const std::vector<engine::AssetRef<engine::Material>>* materials = nullptr;
        if (!leafTypes[k].TryGetRenderInfo(mesh, materials)) continue;
        if (mesh->Path() == SimpleLeafSourcePath) {
            // The built-in leaf (a strip of three segments, its ends bent up by 0.08) as two
            // segments, its ends raised by 0.045. Seen far off at a grazing angle a leaf shows
            // mostly by its tilted ends: a flat strip covered two thirds of the ground the
            // bent leaves covered in the million-leaf yard's far rows, a V of the same bend a
            // quarter more; this bend covers the same share of the picture.
            if (!_simpleLeafMesh) {
                _simpleLeafMesh = engine::MeshFactory::CreateLeaf(1.0f, 1.0f, 0.045f, 2);
                _simpleLeafMesh->SetPath("builtin/leaf-simple");
            }
            mesh = _simpleLeafMesh.get();
        }
        DrawMatrices(mesh, materials, _simpleRenderBatches[k]);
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
