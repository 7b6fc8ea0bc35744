#include "game/handling/HoldCollectButton.h"

#include "game/control/PlayerLeafSelectionManager.h"
#include "game/player/PlayerManager.h"

// Like the discard button, a press belongs to the pointers holding the button: it ends when
// the last of them is lifted or leaves, so a second finger or the mouse passing over it does
// not stop a held collect. Each new pointer down is a press of its own for collectOnPointerDown;
// the selection's cooldown keeps such taps from collecting faster than a hold does.

namespace game {

void HoldCollectButton::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "leafSelectionManager", leafSelectionManager);
    engine::Visit(v, "collectOnPointerDown", collectOnPointerDown);
    engine::Visit(v, "cooldownImage", cooldownImage);
}

// A button switched off lets go of its pointers: their release will not reach it. Its dial
// starts empty when it shows again.
void HoldCollectButton::OnDisable() {
    _pointers.Clear();
    _isPressing = false;
    _cooldownFill.Reset(cooldownImage.Get());
}

void HoldCollectButton::OnPointerDown(engine::PointerEventData& eventData) {
    _pointers.Press(eventData.pointerId);
    _isPressing = true;
    PlayerLeafSelectionManager* selection = leafSelectionManager.Get();
    if (collectOnPointerDown && selection) selection->TryCollectOrInteract();
}

void HoldCollectButton::OnPointerUp(engine::PointerEventData& eventData) { EndPointer(eventData.pointerId); }

void HoldCollectButton::OnPointerExit(engine::PointerEventData& eventData) { EndPointer(eventData.pointerId); }

void HoldCollectButton::EndPointer(int pointerId) {
    if (_pointers.Release(pointerId)) _isPressing = false;
}

void HoldCollectButton::OnUpdate() {
    PlayerLeafSelectionManager* selection = leafSelectionManager.Get();
    if (!selection) return;
    const PlayerManager* player = PlayerManager::Instance();
    // The selection's cooldown paces the repeats.
    if (_isPressing && player && player->EnableHoldAutoCollect()) selection->TryCollectOrInteract();
    _cooldownFill.Step(cooldownImage.Get(), selection->IsCollectCooldownActive(), selection->CollectCooldownProgress());
}

}  // namespace game
