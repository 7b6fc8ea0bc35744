#pragma once

#include "game/leafworld/BakedLeafRecord.h"
#include "game/leafworld/LeafGridData.h"
#include "game/leafworld/LeafGridSettings.h"

#include <cstdint>
#include <span>

namespace game {
class LeafSpawnArea;
}

namespace leafbaker {

// Bakes the leaf grid over the placed leaves and the placement polygons: square cells of the
// settings' size covering both, grown by boundsPadding on x and z, each with n × n ground
// heights from downward rays against the ground layers (starting heightRaycastStart above the
// yard's highest point, at most heightRaycastDistance long), its centre height and average
// normal, and a box from the ground (and the leaves in it) grown by cellYBoundsPadding.
class LeafGridBuilder {
public:
    struct Report {
        std::int64_t outOfGridLeaves = 0;
        std::int64_t cellsWithoutGround = 0;
    };

    // Physics must know the scene's colliders. Warns when more leaves than the settings'
    // outOfGridWarningThreshold lie outside the grid.
    static game::LeafGridData Build(const game::LeafGridSettings& settings, std::uint32_t groundLayerMask,
                                    std::span<const game::BakedLeafRecord> leaves,
                                    std::span<game::LeafSpawnArea* const> polygons, Report& report);
};

}  // namespace leafbaker
