/*
 * Listens to the button only while enabled, and looks the hub up anew at each click.
 */
#include "game/control/SelectButtonLink.h"

#include "engine/core/GameObject.h"

namespace game {

void SelectButtonLink::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "button", button);
    engine::Visit(v, "playerInputManager", playerInputManager);
}

void SelectButtonLink::OnEnable() {
    engine::Button* clicked = button.Get();
    if (!clicked && button.IsUnset()) clicked = GetGameObject().GetComponent<engine::Button>();
    if (!clicked) return;
    clicked->onClick.Add(this, &SelectButtonLink::OnSelectButtonClicked);
    // Kept so that OnDisable unsubscribes from this same button even if `button` has changed
    // since.
    _subscribed = clicked;
}

void SelectButtonLink::OnDisable() {
    if (engine::Button* clicked = _subscribed.Get()) clicked->onClick.Remove(this, &SelectButtonLink::OnSelectButtonClicked);
    _subscribed = nullptr;
}

void SelectButtonLink::OnSelectButtonClicked() {
    PlayerInputManager* hub = playerInputManager.Get();
    // A reference that was set but yields nothing gets no fallback; the click is dropped.
    if (!hub && playerInputManager.IsUnset()) hub = PlayerInputManager::Instance();
    if (hub) hub->OnSelectButtonClick();
}

}  // namespace game
