/*
 * Makes the foundation's names known to the engine before scenes are read: first the layer names,
 * then the configuration assets, then the components.
 */
#include "game/foundation/FoundationModule.h"

#include "engine/app/ConfigAssets.h"
#include "engine/core/ComponentTypes.h"
#include "game/foundation/AudioEffect.h"
#include "game/foundation/AudioInfoSO.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/EventSystemManagerComponent.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/GameLayers.h"
#include "game/foundation/PlayerSkill.h"
#include "game/foundation/SceneToolInfoSO.h"

namespace game {

void RegisterFoundationTypes() {
    // Scene files refer to layers by name, so these names must be set before the first scene
    // loads.
    GameLayers::Register();
    engine::RegisterConfigAsset<GameInfo>();
    engine::RegisterConfigAsset<PlayerSkill>();
    engine::RegisterConfigAsset<SceneToolInfoSO>();
    engine::RegisterConfigAsset<AudioInfoSO>();
    engine::ComponentTypes::Register<AudioManager>();
    engine::ComponentTypes::Register<AudioEffect>();
    // Scenes list this one as "EventSystemManager", the name its StaticTypeName returns, not by
    // its class name.
    engine::ComponentTypes::Register<EventSystemManagerComponent>();
}

}  // namespace game
