#pragma once

#include "engine/core/EnumInfo.h"
#include "engine/core/Math.h"
#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

#include <cstdint>

namespace engine {

ENGINE_ENUM(InputEventType,
    KeyDown, KeyUp,
    MouseMove, MouseButtonDown, MouseButtonUp, MouseWheel,
    TouchDown, TouchMove, TouchUp, TouchCancel,
    FocusLost,
    PadAdded, PadRemoved, PadButtonDown, PadButtonUp, PadAxisMotion)

// One thing that happened on a keyboard, mouse or touch screen, in a form that does not depend
// on the platform layer. The window layer (SdlInput) and the input script both make these and
// hand them to Input::Feed.
//
// Coordinates are window pixels with the origin at the top-left corner and y growing downwards,
// as windowing systems report them; Input turns them into its own bottom-left convention.
struct InputEvent {
    InputEventType type = InputEventType::FocusLost;
    // KeyDown/KeyUp: the key; MouseButtonDown/Up: the button's key code (Mouse0...).
    KeyCode key = KeyCode::None;
    // Pointer position in pixels from the top-left; read only when hasPosition is set.
    Vector2 position{0, 0};
    bool hasPosition = false;
    // MouseMove: pixels moved (y down). MouseWheel: scroll amount, y positive away from the user.
    Vector2 delta{0, 0};
    // Touch events: the platform's finger id (any value; Input gives each finger a small id).
    std::int64_t finger = 0;
    // PadButtonDown/Up: the button; PadAxisMotion: the axis and its new value (sticks -1..1,
    // triggers 0..1).
    PadButton padButton = PadButton::A;
    PadAxis padAxis = PadAxis::LeftX;
    float axisValue = 0;

    static InputEvent KeyDown(KeyCode k) { return Keyed(InputEventType::KeyDown, k); }
    static InputEvent KeyUp(KeyCode k) { return Keyed(InputEventType::KeyUp, k); }
    // A mouse move reporting both where the pointer is now and how far it went.
    static InputEvent MouseMove(Vector2 positionNow, Vector2 moved) {
        InputEvent e = Positioned(InputEventType::MouseMove, positionNow);
        e.delta = moved;
        return e;
    }
    // A relative move only (a locked pointer, a script); the pointer position follows it.
    static InputEvent MouseMotion(Vector2 moved) {
        InputEvent e;
        e.type = InputEventType::MouseMove;
        e.delta = moved;
        return e;
    }
    // Places the pointer without any motion (no look input).
    static InputEvent MousePlace(Vector2 positionNow) { return Positioned(InputEventType::MouseMove, positionNow); }
    // Button 0 left, 1 right, 2 middle, 3/4 side buttons.
    static InputEvent MouseButtonDown(int button) { return Keyed(InputEventType::MouseButtonDown, MouseButtonKey(button)); }
    static InputEvent MouseButtonUp(int button) { return Keyed(InputEventType::MouseButtonUp, MouseButtonKey(button)); }
    static InputEvent MouseWheel(Vector2 scrolled) {
        InputEvent e;
        e.type = InputEventType::MouseWheel;
        e.delta = scrolled;
        return e;
    }
    static InputEvent TouchDown(std::int64_t fingerId, Vector2 pixels) { return Touched(InputEventType::TouchDown, fingerId, pixels); }
    static InputEvent TouchMove(std::int64_t fingerId, Vector2 pixels) { return Touched(InputEventType::TouchMove, fingerId, pixels); }
    // A lifted finger; without a position it is lifted where it last was.
    static InputEvent TouchUp(std::int64_t fingerId) {
        InputEvent e;
        e.type = InputEventType::TouchUp;
        e.finger = fingerId;
        return e;
    }
    static InputEvent TouchUp(std::int64_t fingerId, Vector2 pixels) { return Touched(InputEventType::TouchUp, fingerId, pixels); }
    // The system took the touch away (a call came in, a gesture of the system's own).
    static InputEvent TouchCancel(std::int64_t fingerId) {
        InputEvent e = TouchUp(fingerId);
        e.type = InputEventType::TouchCancel;
        return e;
    }
    // The window lost the keyboard focus: everything held is let go.
    static InputEvent FocusLostEvent() { return InputEvent{}; }
    // A game controller was plugged in or taken away (its buttons are let go).
    static InputEvent PadAddedEvent() { return Typed(InputEventType::PadAdded); }
    static InputEvent PadRemovedEvent() { return Typed(InputEventType::PadRemoved); }
    static InputEvent PadDown(PadButton b) {
        InputEvent e = Typed(InputEventType::PadButtonDown);
        e.padButton = b;
        return e;
    }
    static InputEvent PadUp(PadButton b) {
        InputEvent e = Typed(InputEventType::PadButtonUp);
        e.padButton = b;
        return e;
    }
    static InputEvent PadAxisMoved(PadAxis axis, float value) {
        InputEvent e = Typed(InputEventType::PadAxisMotion);
        e.padAxis = axis;
        e.axisValue = value;
        return e;
    }

private:
    static InputEvent Typed(InputEventType type) {
        InputEvent e;
        e.type = type;
        return e;
    }
    static InputEvent Keyed(InputEventType type, KeyCode k) {
        InputEvent e;
        e.type = type;
        e.key = k;
        return e;
    }
    static InputEvent Positioned(InputEventType type, Vector2 p) {
        InputEvent e;
        e.type = type;
        e.position = p;
        e.hasPosition = true;
        return e;
    }
    static InputEvent Touched(InputEventType type, std::int64_t fingerId, Vector2 p) {
        InputEvent e = Positioned(type, p);
        e.finger = fingerId;
        return e;
    }
};

}  // namespace engine
