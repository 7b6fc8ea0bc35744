/*
 * Gives layers 8 to 12 the names scene files use; layer 0, Default, gets no name here.
 */
#include "game/foundation/GameLayers.h"

#include "engine/core/GameObject.h"

namespace game {

void GameLayers::Register() {
    engine::Layers::SetName(Ground, "Ground");
    engine::Layers::SetName(Leaf, "Leaf");
    engine::Layers::SetName(Player, "Player");
    engine::Layers::SetName(Interactable, "Interactable");
    engine::Layers::SetName(Obstacle, "Obstacle");
}

}  // namespace game
