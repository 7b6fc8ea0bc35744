#pragma once

#include "engine/json/JsonValue.h"

namespace game {

class AdManager;

// The `ads` section of --dump-state: the ad rules evaluated now, the city, the channel, the
// ad-free switch and the host methods called in this run. Null without an ad bridge.
class AdStateDump {
public:
    static engine::JsonValue Build(AdManager* ads);
};

}  // namespace game
