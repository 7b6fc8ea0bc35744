/*
 * Hands the grid settings one by one to a field visitor under fixed text names and, after a read,
 * raises values that are too small. The names are separate strings, so renaming a member leaves
 * the name the visitor sees unchanged.
 */
#include "game/leafworld/LeafGridSettings.h"

#include <algorithm>

namespace game {

// The refresh intervals and the move, angle and bounds thresholds are not corrected here, even
// when negative: LeafManager raises them to their minimum each time it compares them.
void LeafGridSettings::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "enabled", enabled);
    engine::Visit(v, "cellSize", cellSize);
    engine::Visit(v, "boundsPadding", boundsPadding);
    engine::Visit(v, "cellYBoundsPadding", cellYBoundsPadding);
    engine::Visit(v, "frustumBoundsPadding", frustumBoundsPadding);
    engine::Visit(v, "heightSamplesPerAxis", heightSamplesPerAxis);
    engine::Visit(v, "heightRaycastStart", heightRaycastStart);
    engine::Visit(v, "heightRaycastDistance", heightRaycastDistance);
    engine::Visit(v, "useGridForPhysicalActivation", useGridForPhysicalActivation);
    engine::Visit(v, "useGridHeightForDirectionalMove", useGridHeightForDirectionalMove);
    engine::Visit(v, "fallbackToPhysicsRaycastWhenGridHeightMissing", fallbackToPhysicsRaycastWhenGridHeightMissing);
    engine::Visit(v, "cacheVisibleCells", cacheVisibleCells);
    engine::Visit(v, "visibleCellRefreshInterval", visibleCellRefreshInterval);
    engine::Visit(v, "visibleCameraMoveThreshold", visibleCameraMoveThreshold);
    engine::Visit(v, "visibleCameraAngleThreshold", visibleCameraAngleThreshold);
    engine::Visit(v, "cacheDormantRenderBatches", cacheDormantRenderBatches);
    engine::Visit(v, "cacheActivationCandidates", cacheActivationCandidates);
    engine::Visit(v, "activationCandidateRefreshInterval", activationCandidateRefreshInterval);
    engine::Visit(v, "activationAreaMoveThreshold", activationAreaMoveThreshold);
    engine::Visit(v, "activationAreaAngleThreshold", activationAreaAngleThreshold);
    engine::Visit(v, "activationBoundsChangeThreshold", activationBoundsChangeThreshold);
    engine::Visit(v, "activationCandidateBoundsPadding", activationCandidateBoundsPadding);
    engine::Visit(v, "includeOutOfGridInActivation", includeOutOfGridInActivation);
    engine::Visit(v, "outOfGridActivationScanInterval", outOfGridActivationScanInterval);
    engine::Visit(v, "cacheOutOfGridRenderBatches", cacheOutOfGridRenderBatches);
    engine::Visit(v, "outOfGridWarningThreshold", outOfGridWarningThreshold);
    engine::Visit(v, "drawGridGizmos", drawGridGizmos);
    engine::Visit(v, "drawCellLabels", drawCellLabels);
    engine::Visit(v, "maxLabelCount", maxLabelCount);
    engine::Visit(v, "gridColor", gridColor);
    engine::Visit(v, "noGroundColor", noGroundColor);
    engine::Visit(v, "occupiedColor", occupiedColor);
    engine::Visit(v, "dirtyColor", dirtyColor);
    engine::Visit(v, "visibleColor", visibleColor);
    // Only a read can bring in new values; on any other visit the fields are passed on as they
    // are, and the visit alters none of them.
    if (v.IsReading()) {
        // A size of 0 would make a grid that LeafGridData::IsValid refuses, so 0 or a negative
        // value becomes 0.01.
        cellSize = std::max(cellSize, MinimumCellSize);
        boundsPadding = std::max(boundsPadding, 0.0f);
        cellYBoundsPadding = std::max(cellYBoundsPadding, 0.0f);
        frustumBoundsPadding = std::max(frustumBoundsPadding, 0.0f);
        // One sample per axis is accepted, though SampleCellHeight then returns the cell's centre
        // height, because its blend needs at least 2 per axis.
        heightSamplesPerAxis = std::max(heightSamplesPerAxis, 1);
        heightRaycastStart = std::max(heightRaycastStart, 0.0f);
        heightRaycastDistance = std::max(heightRaycastDistance, 0.0f);
        activationCandidateBoundsPadding = std::max(activationCandidateBoundsPadding, 0.0f);
        outOfGridWarningThreshold = std::max(outOfGridWarningThreshold, 0);
        maxLabelCount = std::max(maxLabelCount, 0);
    }
}

}  // namespace game
