/*
 * Turns what the bag manager and the aim selection report into the visibility of three buttons and
 * one label, by polling them on every update. Clicks go the other way, as calls on the bag
 * manager, and their effect shows at the next Refresh. The public show, hide and label calls
 * therefore last only until that Refresh decides again. The tie button is only shown and hidden
 * here; its click is not listened to.
 */
#include "game/handling/LeafBagInteractUI.h"

#include "game/control/PlayerLeafSelectionManager.h"
#include "game/handling/PlayerLeafBagManager.h"

#include <string>

namespace game {

void LeafBagInteractUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "selectionManager", selectionManager);
    engine::Visit(v, "leafBagManager", leafBagManager);
    engine::Visit(v, "tyingUpButton", tyingUpButton);
    engine::Visit(v, "pickUpButton", pickUpButton);
    engine::Visit(v, "dropDownButton", dropDownButton);
    engine::Visit(v, "interactButtonText", interactButtonText);
}

// Null for an unset object or one without a Button; OnEnable then skips that subscription.
engine::Button* LeafBagInteractUI::ButtonOf(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* o = object.Get();
    return o ? o->GetComponent<engine::Button>() : nullptr;
}

// The buttons hide and show all the time; their click lists are joined here once, while this
// component is active, not by the buttons' own activity.
void LeafBagInteractUI::OnEnable() {
    if (engine::Button* button = ButtonOf(pickUpButton)) {
        button->onClick.Add(this, &LeafBagInteractUI::PickUpClicked);
        // Kept so that OnDisable leaves the very button joined here, even if pickUpButton refers
        // to another object by then.
        _pickUpClicks = button;
    }
    if (engine::Button* button = ButtonOf(dropDownButton)) {
        button->onClick.Add(this, &LeafBagInteractUI::DropDownClicked);
        _dropDownClicks = button;
    }
}

void LeafBagInteractUI::OnDisable() {
    if (engine::Button* button = _pickUpClicks.Get()) button->onClick.Remove(this, &LeafBagInteractUI::PickUpClicked);
    if (engine::Button* button = _dropDownClicks.Get()) button->onClick.Remove(this, &LeafBagInteractUI::DropDownClicked);
    _pickUpClicks = nullptr;
    _dropDownClicks = nullptr;
}

void LeafBagInteractUI::OnStart() { Refresh(); }

void LeafBagInteractUI::OnUpdate() { Refresh(); }

void LeafBagInteractUI::PickUpClicked() {
    if (PlayerLeafBagManager* manager = leafBagManager.Get()) manager->TogglePickCurrentLeafBag();
}

void LeafBagInteractUI::DropDownClicked() {
    if (PlayerLeafBagManager* manager = leafBagManager.Get()) manager->ThrowHeldLeafBag();
}

void LeafBagInteractUI::Refresh() {
    const PlayerLeafBagManager* manager = leafBagManager.Get();
    const PlayerLeafSelectionManager* selection = selectionManager.Get();
    // Without a manager nothing counts as tieable or held, yet aiming alone can still show the
    // pick-up button.
    const bool canTie = manager && manager->CanTieFullBag();
    const bool holding = manager && manager->HasHeldLeafBag();
    const bool aiming = selection && selection->HasLeafBag();
    SetShown(tyingUpButton.Get(), canTie);
    SetShown(pickUpButton.Get(), aiming || holding);
    SetShown(dropDownButton.Get(), holding);
    // Holding wins: with one bag in hand and another aimed at, the label is DropLabel. With
    // neither, the button is hidden and its text stays as it was.
    if (aiming || holding) SetLabel(holding ? DropLabel : PickUpLabel);
}

void LeafBagInteractUI::ShowPickUpButton() {
    SetLabel(PickUpLabel);
    SetShown(pickUpButton.Get(), true);
}

void LeafBagInteractUI::ShowDropDownButton() {
    SetLabel(DropLabel);
    SetShown(dropDownButton.Get(), true);
}

void LeafBagInteractUI::SetShown(engine::GameObject* object, bool shown) {
    // Refresh comes here every frame, so SetActive is called only on a real change.
    if (object && object->IsActiveSelf() != shown) object->SetActive(shown);
}

void LeafBagInteractUI::SetLabel(std::string_view label) {
    engine::Text* text = interactButtonText.Get();
    // Comparing first spares a new string and a text write on frames where the label stays the
    // same.
    if (text && text->text != label) text->text = std::string(label);
}

}  // namespace game
