#pragma once

#include "engine/json/JsonValue.h"

namespace game {

// The `rake` section of the state dump: what the leaf world's strokes did (strokes, leaves
// moved, their mean push along the line and the last stroke's figures), the mode the switch
// is in, whether the rake is owned and where its model stands.
class RakeStateDump {
public:
    static engine::JsonValue Build();
};

}  // namespace game
