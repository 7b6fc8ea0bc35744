#pragma once

#include "engine/core/EnumInfo.h"

namespace game {

// The journal's tabs.
ENGINE_ENUM(ToogleType, Main, Upgrade, Favorite, Tips)

}  // namespace game
