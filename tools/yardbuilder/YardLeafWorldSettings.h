#pragma once

#include "engine/json/JsonValue.h"

namespace yardbuilder {

// The yard's LeafManager fields that keep a crowded yard within a frame: the level of detail
// of the dormant drawing and the cap on physics leaves awake at once.
engine::JsonValue LeafWorldFrameBudgetFields();

}  // namespace yardbuilder
