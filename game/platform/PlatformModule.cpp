/*
 * Registers two settings assets and four components with the engine in a single call, which has to
 * come before anything looks these types up.
 */
#include "game/platform/PlatformModule.h"

#include "engine/app/ConfigAssets.h"
#include "engine/core/ComponentTypes.h"
#include "game/platform/AdCalendar.h"
#include "game/platform/AdManager.h"
#include "game/platform/AddCoinButton.h"
#include "game/platform/AutoBuildConfig.h"
#include "game/platform/BoxManager.h"
#include "game/platform/PlantformBtns.h"

namespace game {

void RegisterPlatformTypes() {
    // Settings assets go through a registration call of their own, apart from the component types.
    engine::RegisterConfigAsset<AutoBuildConfig>();
    engine::RegisterConfigAsset<AdCalendar>();
    engine::ComponentTypes::Register<AdManager>();
    engine::ComponentTypes::Register<PlantformBtns>();
    engine::ComponentTypes::Register<BoxManager>();
    engine::ComponentTypes::Register<AddCoinButton>();
}

}  // namespace game
