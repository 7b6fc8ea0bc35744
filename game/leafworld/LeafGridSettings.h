#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace game {

// Switches and thresholds of the leaf grid and of the caches built on it. Some are read only
// by the grid baker (cell size, paddings, height rays, the out-of-grid warning), the rest at
// run time; the editor colours are kept so scenes can carry them.
struct LeafGridSettings {
    bool enabled = true;
    float cellSize = 2.0f;
    float boundsPadding = 1.0f;
    float cellYBoundsPadding = 0.5f;
    float frustumBoundsPadding = 0.25f;
    std::int32_t heightSamplesPerAxis = 3;
    float heightRaycastStart = 50.0f;
    float heightRaycastDistance = 100.0f;
    bool useGridForPhysicalActivation = true;
    bool useGridHeightForDirectionalMove = true;
    bool fallbackToPhysicsRaycastWhenGridHeightMissing = true;
    bool cacheVisibleCells = true;
    float visibleCellRefreshInterval = 0.25f;
    float visibleCameraMoveThreshold = 0.25f;
    float visibleCameraAngleThreshold = 2.0f;
    bool cacheDormantRenderBatches = true;
    bool cacheActivationCandidates = true;
    float activationCandidateRefreshInterval = 0.08f;
    float activationAreaMoveThreshold = 0.1f;
    float activationAreaAngleThreshold = 3.0f;
    float activationBoundsChangeThreshold = 0.05f;
    float activationCandidateBoundsPadding = 0.2f;
    bool includeOutOfGridInActivation = true;
    float outOfGridActivationScanInterval = 0.25f;
    bool cacheOutOfGridRenderBatches = true;
    std::int32_t outOfGridWarningThreshold = 100;
    bool drawGridGizmos = true;
    bool drawCellLabels = false;
    std::int32_t maxLabelCount = 80;
    engine::Color gridColor{0.1f, 0.8f, 1.0f, 0.25f};
    engine::Color noGroundColor{1.0f, 0.1f, 0.1f, 0.25f};
    engine::Color occupiedColor{1.0f, 0.85f, 0.1f, 0.35f};
    engine::Color dirtyColor{1.0f, 0.45f, 0.0f, 0.55f};
    engine::Color visibleColor{0.1f, 1.0f, 0.1f, 0.45f};

    // Smallest cell edge the baker accepts; smaller settings are raised to it.
    static constexpr float MinimumCellSize = 0.01f;
    // Intervals below this count as this when compared at run time.
    static constexpr float MinimumInterval = 0.01f;

    // Describes the fields and, when read, brings edited values back into their ranges.
    void VisitFields(engine::FieldVisitor& v);
};

}  // namespace game
