#pragma once

namespace game {

// Makes the HUD components (CoinCountUI, GameInfoUI, PopTipsUI, Crosshair, HudSpawner)
// loadable by name from scenes and templates. Called once at start-up, before the first scene
// loads; calling it again changes nothing.
void RegisterGameUiTypes();

}  // namespace game
