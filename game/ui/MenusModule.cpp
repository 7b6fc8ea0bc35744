/*
 * Fills the engine's component type registry with seven UI classes. Register takes each class as a
 * template argument, so a type added to the list also needs its header included here.
 */
#include "game/ui/MenusModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/ui/ButtonAnimation.h"
#include "game/ui/FrameTimeCounter.h"
#include "game/ui/GameNameListener.h"
#include "game/ui/MenuManager.h"
#include "game/ui/PasueButton.h"
#include "game/ui/PausePanel.h"
#include "game/ui/SettingsPanel.h"

namespace game {

void RegisterMenuTypes() {
    engine::ComponentTypes::Register<MenuManager>();
    engine::ComponentTypes::Register<PasueButton>();
    engine::ComponentTypes::Register<PausePanel>();
    engine::ComponentTypes::Register<ButtonAnimation>();
    engine::ComponentTypes::Register<GameNameListener>();
    engine::ComponentTypes::Register<SettingsPanel>();
    engine::ComponentTypes::Register<FrameTimeCounter>();
}

}  // namespace game
