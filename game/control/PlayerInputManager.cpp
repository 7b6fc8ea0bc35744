/*
 * Merges keyboard, mouse and touch controls into one set of per-frame values. Sample clears the
 * last results, reads the keyboard and mouse, lets the touch controls replace or add to them, then
 * limits the direction's length. Reading the touch controls empties their stored presses and look
 * movement, so a second Sample in the same frame would lose them.
 */
#include "game/control/PlayerInputManager.h"

#include "engine/core/Log.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "game/control/ICollectOrInteract.h"

// The stick replaces the keyboard direction whole instead of adding to it: a thumb and a key
// pressed together would otherwise walk faster than either, and the length limit would hide
// the stick's fine control behind the key's full deflection.

namespace game {

namespace {
engine::Ref<PlayerInputManager> g_instance;
// Deflections at or below this squared length are a resting thumb, not a direction.
constexpr float JoystickDeadZoneSquared = 0.001f;
}  // namespace

PlayerInputManager* PlayerInputManager::Instance() { return g_instance.Get(); }

void PlayerInputManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "jumpKey", jumpKey);
    engine::Visit(v, "enableKeyboardMouseInput", enableKeyboardMouseInput);
    engine::Visit(v, "enableMobileInput", enableMobileInput);
    engine::Visit(v, "mouseLookNeedsLockedCursor", mouseLookNeedsLockedCursor);
    engine::Visit(v, "mobileJoystick", mobileJoystick);
    engine::Visit(v, "mobileLookArea", mobileLookArea);
    engine::Visit(v, "mobileJumpButton", mobileJumpButton);
    engine::Visit(v, "mobileDashButton", mobileDashButton);
    engine::Visit(v, "mobileSelectButton", mobileSelectButton);
    v.Reference("leafSelectionManager", leafSelectionManager, ICollectOrInteract::RefType());
}

void PlayerInputManager::OnCreate() {
    const PlayerInputManager* current = g_instance.Get();
    if (current && current != this) {
        // The duplicate is only left unregistered; it is neither destroyed nor disabled.
        engine::Log::Warning("PlayerInputManager has duplicate instance.");
        return;
    }
    g_instance = this;
}

void PlayerInputManager::OnUpdate() { Sample(); }

void PlayerInputManager::Sample() {
    direction = {0, 0};
    mouseDelta = {0, 0};
    jumpPressed = false;
    dashPressed = false;
    mobileLookActive = false;

    if (enableKeyboardMouseInput) {
        direction = {engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")};
    }

    MobileJoystick* joystick = mobileJoystick.Get();
    MobileLookArea* lookArea = mobileLookArea.Get();
    // A held stick or look area silences mouse motion and the jump key, but not the keyboard axes
    // read above.
    const bool touchHeld = enableMobileInput && ((joystick && joystick->IsPressed()) || (lookArea && lookArea->IsPressed()));

    if (!touchHeld && enableKeyboardMouseInput) {
        const bool mouseLooks =
            !mouseLookNeedsLockedCursor || engine::Cursor::LockState() == engine::CursorLockMode::Locked;
        if (mouseLooks) mouseDelta = {engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")};
        if (invertMouseY) mouseDelta.y = -mouseDelta.y;
        jumpPressed = engine::Input::GetKeyDown(jumpKey);
    }

    if (enableMobileInput) {
        if (joystick) {
            const engine::Vector2 stick = joystick->Direction();
            // The limit is a length of about 0.032: a stick at (0.03, 0) gives 0.0009 and leaves
            // the keyboard direction, while (0.04, 0) gives 0.0016 and replaces it.
            if (glm::dot(stick, stick) > JoystickDeadZoneSquared) direction = stick;
        }
        if (lookArea) {
            mobileLookActive = lookArea->IsPressed();
            // Taken even when the area is no longer pressed, so movement gathered just before the
            // finger lifted still counts.
            mouseDelta += lookArea->ConsumeLookDelta();
        }
        // ConsumePressed stands first: after a true jumpPressed, the short circuit would skip it
        // and leave the tap to fire a later jump.
        if (MobileJumpButton* jump = mobileJumpButton.Get()) jumpPressed = jump->ConsumePressed() || jumpPressed;
        if (MobileDashButton* dash = mobileDashButton.Get()) dashPressed = dash->ConsumePressed() || dashPressed;
    }

    const float lengthSquared = glm::dot(direction, direction);
    // Only longer directions shrink: keys giving (1, 1) become about (0.71, 0.71), while a
    // half-pushed stick keeps its 0.5.
    if (lengthSquared > 1.0f) direction /= std::sqrt(lengthSquared);
}

void PlayerInputManager::OnSelectButtonClick() {
    // An empty reference or a component without the interface gives null, and the click does
    // nothing.
    auto* receiver = dynamic_cast<ICollectOrInteract*>(leafSelectionManager.Get());
    if (receiver) receiver->TryCollectOrInteract();
}

}  // namespace game
