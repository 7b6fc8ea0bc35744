/*
 * Switches two lists of scene objects according to whether the player owns one tool. Refresh does
 * the work and asks the player state afresh on each call, so no ownership is cached here;
 * enabling, starting and two hub events are just moments to call it.
 */
#include "game/tools/ToolVisibilityByPurchase.h"

#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"

namespace game {

void ToolVisibilityByPurchase::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "toolType", toolType);
    engine::Visit(v, "visibleWhenOwned", visibleWhenOwned);
    engine::Visit(v, "visibleWhenNotOwned", visibleWhenNotOwned);
}

void ToolVisibilityByPurchase::OnEnable() {
    EventSystemManager::OnSceneToolPurchased.Add(this, &ToolVisibilityByPurchase::OnSceneToolPurchased);
    EventSystemManager::OnPlayerInfoLoaded.Add(this, &ToolVisibilityByPurchase::OnPlayerInfoLoaded);
    Refresh();
}

void ToolVisibilityByPurchase::OnStart() { Refresh(); }

void ToolVisibilityByPurchase::OnDisable() {
    EventSystemManager::OnSceneToolPurchased.Remove(this, &ToolVisibilityByPurchase::OnSceneToolPurchased);
    EventSystemManager::OnPlayerInfoLoaded.Remove(this, &ToolVisibilityByPurchase::OnPlayerInfoLoaded);
}

void ToolVisibilityByPurchase::Refresh() {
    // Asked without creating a record: looking must not make one.
    const PlayerManager* player = PlayerManager::Instance();
    // Without a player the && stops before the call and owned is false, so the not-owned list
    // shows.
    const bool owned = player && player->IsToolOwned(toolType);
    SetObjectsActive(visibleWhenOwned, owned);
    // Runs last, so an object placed in both lists follows this call: with the tool owned it is
    // switched on above and off again here.
    SetObjectsActive(visibleWhenNotOwned, !owned);
}

void ToolVisibilityByPurchase::SetObjectsActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
    for (const engine::Ref<engine::GameObject>& object : objects) {
        if (engine::GameObject* g = object.Get()) g->SetActive(active);
    }
}

void ToolVisibilityByPurchase::OnSceneToolPurchased(ToolType purchasedToolType) {
    if (purchasedToolType == toolType) Refresh();
}

void ToolVisibilityByPurchase::OnPlayerInfoLoaded(PlayerInfo&) { Refresh(); }

}  // namespace game
