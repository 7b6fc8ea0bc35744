#pragma once

#include "engine/core/FieldVisitor.h"
#include "game/player/PlayerInfoQuaternion.h"
#include "game/player/PlayerInfoVector3.h"

#include <cstdint>

namespace game {

// One tied bag standing in the yard, in the player record: its leaves and its world pose.
struct LeafBagSaveInfo {
    std::int32_t containedLeafCount = 0;
    PlayerInfoVector3 position;
    PlayerInfoQuaternion rotation{0, 0, 0, 1};

    // Describes the members in stored order.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const LeafBagSaveInfo&, const LeafBagSaveInfo&) = default;
};

}  // namespace game
