#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"

namespace game {

// The on-screen jump button: a press is kept until the input hub takes it, so a tap between
// two of the hub's steps is never lost and two taps make one jump.
class MobileJumpButton final : public engine::Component, public engine::IPointerDownHandler {
    ENGINE_COMPONENT(MobileJumpButton)

    // Whether the button was pressed since the last call; clears the press.
    bool ConsumePressed();
    // A press waits to be taken.
    bool IsPressPending() const { return pressed; }

    // A pointer going down on the button is a press.
    void OnPointerDown(engine::PointerEventData& eventData) override;

private:
    bool pressed = false;
};

}  // namespace game
