/*
 * Writes one of two configured texts, depending on whether PlayerManager reports the tool as
 * owned. Enabling, starting and both hub events lead to RefreshState, which asks afresh and stores
 * no answer, so repeated events do no harm.
 */
#include "game/tools/ToolItemUI.h"

#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"

namespace game {

void ToolItemUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "toolType", toolType);
    engine::Visit(v, "tooltipText", tooltipText);
    engine::Visit(v, "activeTooltip", activeTooltip);
    engine::Visit(v, "unActiveTooltip", unActiveTooltip);
}

void ToolItemUI::OnEnable() {
    EventSystemManager::OnSceneToolPurchased.Add(this, &ToolItemUI::OnSceneToolPurchased);
    EventSystemManager::OnPlayerInfoLoaded.Add(this, &ToolItemUI::OnPlayerInfoLoaded);
    // Catches up on purchases and loads announced while the handlers were removed.
    RefreshState();
}

void ToolItemUI::OnStart() { RefreshState(); }

void ToolItemUI::OnDisable() {
    EventSystemManager::OnSceneToolPurchased.Remove(this, &ToolItemUI::OnSceneToolPurchased);
    EventSystemManager::OnPlayerInfoLoaded.Remove(this, &ToolItemUI::OnPlayerInfoLoaded);
}

void ToolItemUI::RefreshState() {
    const PlayerManager* player = PlayerManager::Instance();
    if (player && player->IsToolOwned(toolType)) {
        ActiveTooltip();
    } else {
        UnActiveTooltip();
    }
}

void ToolItemUI::ActiveTooltip() {
    if (engine::Text* text = tooltipText.Get()) text->SetText(activeTooltip);
}

void ToolItemUI::UnActiveTooltip() {
    if (engine::Text* text = tooltipText.Get()) text->SetText(unActiveTooltip);
}

void ToolItemUI::OnSceneToolPurchased(ToolType purchasedToolType) {
    // The event only picks the entry; ownership is read from PlayerManager, so it must be recorded
    // there before the event is raised.
    if (purchasedToolType == toolType) RefreshState();
}

void ToolItemUI::OnPlayerInfoLoaded(PlayerInfo&) { RefreshState(); }

}  // namespace game
