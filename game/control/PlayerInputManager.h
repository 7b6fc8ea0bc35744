#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Button.h"
#include "game/control/MobileDashButton.h"
#include "game/control/MobileJoystick.h"
#include "game/control/MobileJumpButton.h"
#include "game/control/MobileLookArea.h"

namespace game {

// Where raw player input becomes game input. Once per frame it samples the keyboard and mouse
// and the on-screen touch controls, merges them and publishes a movement direction, a look
// delta, a jump flag, a dash flag and whether the look came from the touch look area. Nothing
// is kept from one frame to the next: every value is rebuilt in each step. First-person
// movement reads the values through Instance().
class PlayerInputManager final : public engine::Component {
    ENGINE_COMPONENT(PlayerInputManager)

    // ---- settings from the scene
    engine::KeyCode jumpKey = engine::KeyCode::Space;
    bool enableKeyboardMouseInput = true;  // keyboard axes, mouse motion and the jump key
    bool enableMobileInput = true;         // the touch controls
    // Mouse motion turns the view only while the cursor is locked, so a free pointer can
    // travel to the touch controls or out of the window without turning it. Off: the mouse
    // always looks.
    bool mouseLookNeedsLockedCursor = false;
    // Moving the mouse up looks down (the player's invert-look setting; not a scene field).
    bool invertMouseY = false;
    engine::Ref<MobileJoystick> mobileJoystick;      // may be empty
    engine::Ref<MobileLookArea> mobileLookArea;      // may be empty
    engine::Ref<MobileJumpButton> mobileJumpButton;  // may be empty
    engine::Ref<MobileDashButton> mobileDashButton;  // may be empty
    // The on-screen select button. Never read here: SelectButtonLink connects it.
    engine::Ref<engine::Button> mobileSelectButton;
    // Receiver of the select button (target selection).
    engine::Ref<engine::Component> leafSelectionManager;

    // The registered hub of the scene, or none. The first hub created stays registered.
    static PlayerInputManager* Instance();

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;

    // This frame's movement: x strafes right, y goes forward; length at most 1.
    engine::Vector2 Direction() const { return direction; }
    // This frame's look: x turns right, y looks up; in mouse-axis units or the look area's.
    engine::Vector2 MouseDelta() const { return mouseDelta; }
    // A jump was asked for in this frame.
    bool JumpPressed() const { return jumpPressed; }
    // A dash was asked for in this frame.
    bool DashPressed() const { return dashPressed; }
    // The touch look area is being dragged in this frame.
    bool MobileLookActive() const { return mobileLookActive; }

    // The select button's click handler: asks target selection to collect or interact.
    void OnSelectButtonClick();
    // Samples and merges this frame's input (the per-frame step).
    void Sample();

private:
    engine::Vector2 direction{0, 0};
    engine::Vector2 mouseDelta{0, 0};
    bool jumpPressed = false;
    bool dashPressed = false;
    bool mobileLookActive = false;
};

}  // namespace game
