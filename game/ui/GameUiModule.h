#pragma once

namespace game {

// Makes the HUD components (CoinCountUI, GameInfoUI, PopTipsUI, Crosshair, HudSpawner), the
// journal with its pages, the upgrade rows and detail view, the free-upgrade panel, the area
// banner and the panel rule loadable by name from scenes and templates. Called once at start-up, before the first scene
// loads; calling it again changes nothing.
void RegisterGameUiTypes();

}  // namespace game
