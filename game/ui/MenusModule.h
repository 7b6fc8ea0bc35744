#pragma once

namespace game {

// Registers the start menu's, the pause panel's and the settings' component types.
void RegisterMenuTypes();

}  // namespace game
