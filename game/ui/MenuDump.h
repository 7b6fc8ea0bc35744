#pragma once

#include "engine/json/JsonValue.h"

namespace game {

// The state dump's members about where the player is: the active scene's name ("scene"), the
// run's frame times ("frames": count, medianMs, p95Ms, worstMs) and, in the yard, the player's
// position, yaw and pitch (added to "player").
class MenuDump {
public:
    static void AddTo(engine::JsonValue& dump);

    MenuDump() = delete;
};

}  // namespace game
