/*
 * Hands the player-control classes to the engine's component registry in a single function. Each
 * call passes nothing but a type, so adding a component takes both its header here and a Register
 * line below.
 */
#include "game/control/ControlModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/control/InputModeSwitcher.h"
#include "game/control/KeyHoldsButton.h"
#include "game/control/MobileDashButton.h"
#include "game/control/MobileJoystick.h"
#include "game/control/MobileJumpButton.h"
#include "game/control/MobileLookArea.h"
#include "game/control/PlayerInputManager.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/control/PlayerMoveManager.h"
#include "game/control/SelectButtonLink.h"

namespace game {

void RegisterControlTypes() {
    engine::ComponentTypes::Register<PlayerInputManager>();
    engine::ComponentTypes::Register<MobileJoystick>();
    engine::ComponentTypes::Register<MobileLookArea>();
    engine::ComponentTypes::Register<MobileJumpButton>();
    engine::ComponentTypes::Register<MobileDashButton>();
    engine::ComponentTypes::Register<PlayerMoveManager>();
    engine::ComponentTypes::Register<KeyHoldsButton>();
    engine::ComponentTypes::Register<InputModeSwitcher>();
    engine::ComponentTypes::Register<SelectButtonLink>();
    // ICollectOrInteract::RefType spells this class's name in a string literal, which the compiler
    // will not update when the class is renamed.
    engine::ComponentTypes::Register<PlayerLeafSelectionManager>();
}

}  // namespace game
