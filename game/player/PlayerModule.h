#pragma once

namespace game {

// Makes the player state's component types known to scenes and templates (PlayerManager).
// Called once at start-up, before the first scene loads; calling it again changes nothing.
void RegisterPlayerTypes();

}  // namespace game
