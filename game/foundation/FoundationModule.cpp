#include "game/foundation/FoundationModule.h"

#include "engine/app/ConfigAssets.h"
#include "game/foundation/AudioInfoSO.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/GameLayers.h"
#include "game/foundation/PlayerSkill.h"
#include "game/foundation/SceneToolInfoSO.h"

namespace game {

void RegisterFoundationTypes() {
    GameLayers::Register();
    engine::RegisterConfigAsset<GameInfo>();
    engine::RegisterConfigAsset<PlayerSkill>();
    engine::RegisterConfigAsset<SceneToolInfoSO>();
    engine::RegisterConfigAsset<AudioInfoSO>();
}

}  // namespace game
