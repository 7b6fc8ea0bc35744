/*
 * Hands PlayerManager to the engine's component type registry as a template argument.
 */
#include "game/player/PlayerModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/player/PlayerManager.h"

namespace game {

void RegisterPlayerTypes() { engine::ComponentTypes::Register<PlayerManager>(); }

}  // namespace game
