/*
 * Holds one leaf's id and pose as plain data, listed for a field visitor and comparable as a
 * whole.
 */
#pragma once

#include "engine/core/FieldVisitor.h"
#include "game/player/PlayerInfoQuaternion.h"
#include "game/player/PlayerInfoVector3.h"

#include <cstdint>

namespace game {

// The saved logical pose of one leaf: {"leafId":..,"position":{x,y,z},"rotation":{x,y,z,w}}.
struct LeafPoseSaveInfo {
    std::int32_t leafId = 0;
    PlayerInfoVector3 position;
    PlayerInfoQuaternion rotation;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Visit(v, "leafId", leafId);
        engine::Visit(v, "position", position);
        engine::Visit(v, "rotation", rotation);
    }

    // Defaulted, so a member added later joins the comparison by itself; VisitFields needs a line
    // of its own for it.
    friend bool operator==(const LeafPoseSaveInfo&, const LeafPoseSaveInfo&) = default;
};

}  // namespace game
