#pragma once

#include "engine/json/JsonValue.h"

namespace game {

// The scene tools as --dump-state reports them at exit.
class SceneToolStateDump {
public:
    SceneToolStateDump() = delete;

    // Every tool standing in the yard (shown or hidden), in scene order:
    // {"object", "toolType" (null without configuration), "shown", "position": [x, y, z]}.
    static engine::JsonValue Tools();
    // The inspection and its panel: {"looking", "tool", "panelOpen", "panelTool"}, the tools
    // as ToolType names or null.
    static engine::JsonValue Inspection();
};

}  // namespace game
