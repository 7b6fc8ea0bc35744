/*
 * Enters the leaf-handling components in the engine's type table, which turns a component name in
 * a scene or template into an object. That makes it a start-up step, due before the first scene
 * that names one of them is loaded. No call uses another's result.
 */
#include "game/handling/HandlingModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/handling/HoldCollectButton.h"
#include "game/handling/HoldDiscardButton.h"
#include "game/handling/HoldRakeButton.h"
#include "game/handling/HoldTieLeafBagButton.h"
#include "game/handling/Inlet.h"
#include "game/handling/LeafBag.h"
#include "game/handling/LeafBagInteractUI.h"
#include "game/handling/LeafDiscardManager.h"
#include "game/handling/ModeChangeUI.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/handling/Rake.h"
#include "game/handling/PlayerLeafBagManager.h"
#include "game/handling/TrashBin.h"

namespace game {

// A new handling component needs its include above and a line here. Plain helpers such as
// CooldownImageFill are members of the buttons, not components, and so have no entry.
void RegisterHandlingTypes() {
    engine::ComponentTypes::Register<LeafDiscardManager>();
    engine::ComponentTypes::Register<HoldCollectButton>();
    engine::ComponentTypes::Register<HoldDiscardButton>();
    engine::ComponentTypes::Register<PhysicalLeaf>();
    engine::ComponentTypes::Register<TrashBin>();
    engine::ComponentTypes::Register<HoldRakeButton>();
    engine::ComponentTypes::Register<ModeChangeUI>();
    engine::ComponentTypes::Register<Rake>();
    engine::ComponentTypes::Register<LeafBag>();
    engine::ComponentTypes::Register<PlayerLeafBagManager>();
    engine::ComponentTypes::Register<LeafBagInteractUI>();
    engine::ComponentTypes::Register<HoldTieLeafBagButton>();
    engine::ComponentTypes::Register<Inlet>();
}

}  // namespace game
