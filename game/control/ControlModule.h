#pragma once

namespace game {

// Registers the player-control components (input hub, touch controls, movement, target
// selection, the desktop key and cursor helpers) by name, so scenes and templates can name
// them. Calling it again changes nothing.
void RegisterControlTypes();

}  // namespace game
