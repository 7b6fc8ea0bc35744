/*
 * Shows the dash button while the player can dash and latches a press until it is consumed.
 * Enabling, starting and two game events all lead to RefreshVisible, which asks PlayerManager
 * afresh instead of storing the answer.
 */
#include "game/control/MobileDashButton.h"

#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"

namespace game {

void MobileDashButton::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "buttonRoot", buttonRoot);
    engine::Visit(v, "canvasGroup", canvasGroup);
}

void MobileDashButton::OnCreate() {
    if (!canvasGroup) canvasGroup = GetGameObject().GetComponent<engine::CanvasGroup>();
}

void MobileDashButton::OnEnable() {
    EventSystemManager::OnPlayerInfoLoaded.Add(this, &MobileDashButton::OnPlayerInfoLoaded);
    EventSystemManager::OnAreaRewardClaimed.Add(this, &MobileDashButton::OnAreaRewardClaimed);
    RefreshVisible();
}

// Asks again because OnEnable may have found no player manager yet.
void MobileDashButton::OnStart() { RefreshVisible(); }

void MobileDashButton::OnDisable() {
    EventSystemManager::OnPlayerInfoLoaded.Remove(this, &MobileDashButton::OnPlayerInfoLoaded);
    EventSystemManager::OnAreaRewardClaimed.Remove(this, &MobileDashButton::OnAreaRewardClaimed);
}

bool MobileDashButton::CanDashNow() {
    const PlayerManager* player = PlayerManager::Instance();
    return player && player->CanDash();
}

bool MobileDashButton::ConsumePressed() {
    const bool was = pressed;
    pressed = false;
    return was;
}

void MobileDashButton::OnPointerDown(engine::PointerEventData&) {
    // Checked at press time too, so a stale visible button cannot latch a dash.
    if (CanDashNow()) pressed = true;
}

void MobileDashButton::OnPlayerInfoLoaded(PlayerInfo&) { RefreshVisible(); }

void MobileDashButton::OnAreaRewardClaimed(LeafArea, AreaRewardType rewardType) {
    if (rewardType == AreaRewardType::ChongCi) RefreshVisible();
}

void MobileDashButton::RefreshVisible() {
    const bool visible = CanDashNow();
    engine::GameObject* root = buttonRoot.Get();
    // Deactivating the button's own object would run OnDisable and drop the handlers that bring it
    // back, so that case falls through to the canvas group.
    if (root && root != &GetGameObject()) {
        root->SetActive(visible);
        return;
    }
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetAlpha(visible ? 1.0f : 0.0f);
        group->blocksRaycasts = visible;
        group->interactable = visible;
    }
}

}  // namespace game
