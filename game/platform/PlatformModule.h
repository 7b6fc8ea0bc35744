#pragma once

namespace game {

// Registers the ad bridge and platform components with the engine's component types.
void RegisterPlatformTypes();

}  // namespace game
