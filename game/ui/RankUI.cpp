/*
 * Switches the object of the filled image on and off; that object's active flag is the pip's only
 * state.
 */
#include "game/ui/RankUI.h"

#include "engine/core/GameObject.h"

namespace game {

void RankUI::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "activeRankImage", activeRankImage); }

void RankUI::ActiveRank() {
    if (engine::Image* image = activeRankImage.Get()) image->GetGameObject().SetActive(true);
}

void RankUI::DeactiveRank() {
    if (engine::Image* image = activeRankImage.Get()) image->GetGameObject().SetActive(false);
}

// Reads the image object rather than a stored flag, and answers false when there is no image.
bool RankUI::IsRankActive() const {
    const engine::Image* image = activeRankImage.Get();
    return image && image->GetGameObject().IsActiveSelf();
}

}  // namespace game
