#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <vector>

namespace game {

// Desktop or touch play. Touch mode holds on a device with a touch screen (from the first
// touch seen, when the platform did not say so at start) and when the player asked for the
// touch controls with --touch-ui; otherwise the game is played with keyboard and mouse.
//
// The switcher shows the touch-only controls (stick, look area, jump button) in touch mode
// and hides them on the desktop, where the keys and the mouse stand in for them. On the
// desktop it also locks the cursor for mouse look when the player clicks into the game (a
// click the UI did not take); Escape frees it again (the engine does that). Entering touch
// mode frees a locked cursor, so the mouse can work the touch controls. The click that locks
// the cursor is only that: the aim does not also take it as a pick-up (MousePressTakenForCursorLock).
class InputModeSwitcher final : public engine::Component {
    ENGINE_COMPONENT(InputModeSwitcher)

    // ---- settings from the scene
    std::vector<engine::Ref<engine::GameObject>> touchOnlyObjects;  // shown in touch mode only
    bool lockCursorOnWorldClick = true;

    // Whether the game is in touch mode now.
    static bool IsTouchMode();

    // True from the left-button press that locks (or, earlier in the same frame, is about to
    // lock) the cursor until that button is released.
    static bool MousePressTakenForCursorLock();

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

    // The mode last applied (touch true).
    bool AppliedTouchMode() const { return _touchMode; }

private:
    void ApplyMode(bool touchMode);
    // This frame's left press is a click into the game that finds the cursor free.
    bool IsLockingClick() const;

    bool _touchMode = false;
    bool _applied = false;
};

}  // namespace game
