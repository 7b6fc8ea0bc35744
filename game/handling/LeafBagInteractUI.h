#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string_view>

namespace game {

class PlayerLeafBagManager;
class PlayerLeafSelectionManager;

// The leaf-bag buttons of the play screen, decided afresh every frame: the tie button shows
// while a full load can be tied; the pick-up button while a bag is aimed at or held, reading
// "拾取" (pick up) or "丢下" (drop); the throw button while a bag is held. A click on the
// pick-up button picks up or drops (TogglePickCurrentLeafBag), one on the throw button throws.
class LeafBagInteractUI final : public engine::Component {
    ENGINE_COMPONENT(LeafBagInteractUI)

    static constexpr std::string_view PickUpLabel = "拾取";
    static constexpr std::string_view DropLabel = "丢下";

    // ---- settings from the scene
    engine::Ref<PlayerLeafSelectionManager> selectionManager;
    engine::Ref<PlayerLeafBagManager> leafBagManager;
    engine::Ref<engine::GameObject> tyingUpButton;
    engine::Ref<engine::GameObject> pickUpButton;
    engine::Ref<engine::GameObject> dropDownButton;
    engine::Ref<engine::Text> interactButtonText;  // the pick-up button's label

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

    // Shows and labels the buttons for what can be done now.
    void Refresh();
    void ShowTyingUpButton() { SetShown(tyingUpButton.Get(), true); }
    void HideTyingUpButton() { SetShown(tyingUpButton.Get(), false); }
    void ShowPickUpButton();
    void HidePickUpButton() { SetShown(pickUpButton.Get(), false); }
    void ShowDropDownButton();
    void HideDropDownButton() { SetShown(dropDownButton.Get(), false); }
    void SwitchPickUpText() { SetLabel(DropLabel); }

private:
    static void SetShown(engine::GameObject* object, bool shown);
    void SetLabel(std::string_view label);
    static engine::Button* ButtonOf(const engine::Ref<engine::GameObject>& object);
    void PickUpClicked();
    void DropDownClicked();

    engine::Ref<engine::Button> _pickUpClicks;    // the buttons whose clicks are listened to
    engine::Ref<engine::Button> _dropDownClicks;
};

}  // namespace game
