#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/control/PlayerInputManager.h"

namespace game {

// Connects the on-screen select button to the input hub: a click runs the hub's
// OnSelectButtonClick. The hub itself never touches the button.
class SelectButtonLink final : public engine::Component {
    ENGINE_COMPONENT(SelectButtonLink)

    // ---- settings from the scene
    engine::Ref<engine::Button> button;                  // the one on this object when empty
    engine::Ref<PlayerInputManager> playerInputManager;  // the registered hub when empty

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The button's click handler.
    void OnSelectButtonClicked();

private:
    engine::Ref<engine::Button> _subscribed;
};

}  // namespace game
