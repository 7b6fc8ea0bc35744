/*
 * Hands the component classes to the engine's shared type registry, then has the baked-data class
 * install its own loader; no state is kept here.
 */
#include "game/leafworld/LeafWorldModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/leafworld/GeneratedLeafObject.h"
#include "game/leafworld/LeafBakedData.h"
#include "game/leafworld/LeafManager.h"
#include "game/leafworld/LeafMoveLine.h"
#include "game/leafworld/LeafSpawnArea.h"

namespace game {

void RegisterLeafWorldTypes() {
    engine::ComponentTypes::Register<LeafManager>();
    engine::ComponentTypes::Register<LeafSpawnArea>();
    engine::ComponentTypes::Register<LeafMoveLine>();
    engine::ComponentTypes::Register<GeneratedLeafObject>();
    LeafBakedData::RegisterLoader();
}

}  // namespace game
