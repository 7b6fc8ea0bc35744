/*
 * Registers the HUD component classes with the engine's type registry, one Register call per
 * class, so adding another class here takes both its header above and a line of its own below.
 */
#include "game/ui/GameUiModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/ui/CoinCountUI.h"
#include "game/ui/Crosshair.h"
#include "game/ui/GameInfoUI.h"
#include "game/ui/HudSpawner.h"
#include "game/ui/LeafFinderUI.h"
#include "game/ui/PopTipsUI.h"

namespace game {

void RegisterGameUiTypes() {
    engine::ComponentTypes::Register<CoinCountUI>();
    engine::ComponentTypes::Register<GameInfoUI>();
    engine::ComponentTypes::Register<PopTipsUI>();
    engine::ComponentTypes::Register<Crosshair>();
    engine::ComponentTypes::Register<HudSpawner>();
    engine::ComponentTypes::Register<LeafFinderUI>();
}

}  // namespace game
