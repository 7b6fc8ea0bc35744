#include "game/platform/PlatformModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/platform/AdManager.h"

namespace game {

void RegisterPlatformTypes() { engine::ComponentTypes::Register<AdManager>(); }

}  // namespace game
