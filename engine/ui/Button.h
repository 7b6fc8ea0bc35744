#pragma once

#include "engine/core/Delegate.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A control that runs its click list when pressed and released over it with the left mouse
// button or a finger, while interactable (its own flag and every enclosing canvas group):
//
//     button->onClick.Add(this, &UpgradePanel::OnUpgradeClicked);     // on enable
//     button->onClick.Remove(this, &UpgradePanel::OnUpgradeClicked);  // on disable
class Button final : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button)

    MulticastDelegate<void()> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // Runs the click list as a press would (nothing when not interactable).
    void Press();
};

}  // namespace engine
