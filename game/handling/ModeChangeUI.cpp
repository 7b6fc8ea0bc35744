/*
 * Two click handlers each set the mode flag, swap the scene objects, set the leaf world's wake
 * switch and then let ShowModeButtons pick the visible mode button from the flag. The buttons,
 * OnStart and Toggle all go through these handlers, so flag, objects and leaf world change
 * together. The flag has to be set before ShowModeButtons reads it.
 */
#include "game/handling/ModeChangeUI.h"

#include "engine/core/World.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"

namespace game {

namespace {

// Accepts none, as scene references may be empty, and leaves an object alone when its own switch
// already matches, so repeating a mode switches nothing again.
void SetActive(engine::GameObject* object, bool active) {
    if (object && object->IsActiveSelf() != active) object->SetActive(active);
}

}  // namespace

void ModeChangeUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "rakeObject", rakeObject);
    engine::Visit(v, "modeCollectButton", modeCollectButton);
    engine::Visit(v, "modeRakeButton", modeRakeButton);
    engine::Visit(v, "collectLeafButton", collectLeafButton);
    engine::Visit(v, "rakeLeafButton", rakeLeafButton);
    engine::Visit(v, "notOwnedMessage", notOwnedMessage);
}

void ModeChangeUI::OnCreate() {
    if (engine::Button* button = modeCollectButton.Get()) button->onClick.Add(this, &ModeChangeUI::OnCollectModeClick);
    if (engine::Button* button = modeRakeButton.Get()) button->onClick.Add(this, &ModeChangeUI::OnRakeModeClick);
}

// Mirrors OnCreate, so a button that outlives this component does not call into a destroyed one.
void ModeChangeUI::OnDestroy() {
    if (engine::Button* button = modeCollectButton.Get()) button->onClick.Remove(this, &ModeChangeUI::OnCollectModeClick);
    if (engine::Button* button = modeRakeButton.Get()) button->onClick.Remove(this, &ModeChangeUI::OnRakeModeClick);
}

// The flag already starts false; the call brings the scene objects and the leaf world in line with
// it, however the scene was saved.
void ModeChangeUI::OnStart() { OnCollectModeClick(); }

ModeChangeUI* ModeChangeUI::Current() {
    engine::World* world = engine::World::TryCurrent();
    return world ? world->FindObjectOfType<ModeChangeUI>() : nullptr;
}

void ModeChangeUI::OnCollectModeClick() {
    _rakeMode = false;
    SetActive(rakeObject.Get(), false);
    SetActive(rakeLeafButton.Get(), false);
    SetActive(collectLeafButton.Get(), true);
    if (LeafManager* leaves = LeafManager::Instance()) leaves->enablePhysicalLeafActivation = true;
    ShowModeButtons();
}

void ModeChangeUI::OnRakeModeClick() {
    const PlayerManager* player = PlayerManager::Instance();
    // Checked before anything changes, so a refusal leaves the current mode whole. Without a
    // player state it is silent.
    if (!player || !player->IsToolOwned(ToolType::Rake)) {
        if (player && !notOwnedMessage.empty()) EventSystemManager::ShowMessageEvent.Invoke(notOwnedMessage);
        return;
    }
    _rakeMode = true;
    SetActive(rakeObject.Get(), true);
    SetActive(rakeLeafButton.Get(), true);
    SetActive(collectLeafButton.Get(), false);
    // No more leaves wake; the awake ones fall asleep after their sleep delay.
    if (LeafManager* leaves = LeafManager::Instance()) leaves->enablePhysicalLeafActivation = false;
    ShowModeButtons();
}

void ModeChangeUI::Toggle() {
    if (_rakeMode) {
        OnCollectModeClick();
    } else {
        OnRakeModeClick();
    }
}

// With both buttons on one spot only the one leading to the other mode shows; when only one
// button is set it stays visible.
void ModeChangeUI::ShowModeButtons() {
    engine::Button* toCollect = modeCollectButton.Get();
    engine::Button* toRake = modeRakeButton.Get();
    if (!toCollect || !toRake) return;
    // In rake mode the flag is true: the collect button shows and the rake button hides.
    SetActive(&toCollect->GetGameObject(), _rakeMode);
    SetActive(&toRake->GetGameObject(), !_rakeMode);
}

}  // namespace game
