/*
 * Translates SDL events into engine input events one at a time, keeping no state of its own. The
 * translator picks a case by event type, converts codes, units and signs, then fills the output
 * and returns true; on false the output is left untouched. Keys and mouse buttons pass through
 * lookup helpers on the way. Gamepad events need the controller subsystem started first.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

// Touch and mouse stay apart. On a phone SDL would report each finger twice, as a finger and as
// a made-up mouse (which == SDL_TOUCH_MOUSEID); the touch controls track fingers by id and the
// UI treats the mouse as its own pointer, so the copy would press a control twice. The hint
// switches the copies off where SDL honours it, and the translation drops any that still come.

namespace engine {

namespace {
// SDL orders the buttons left, middle, right, while the engine uses 0 left, 1 right, 2 middle, so
// plain subtraction would swap right and middle. Unknown buttons give -1, which the caller drops.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

// SDL reports a finger as a fraction of the window: x 0.5 and y 0.25 in a 1280 by 720 window
// become 640 and 180. y still runs down; nothing is flipped here.
Vector2 FingerPixels(const SDL_TouchFingerEvent& f, int width, int height) {
    return {f.x * static_cast<float>(width), f.y * static_cast<float>(height)};
}
}  // namespace

KeyCode KeyCodeFromScancode(int scancode) {
    // The range arithmetic needs KeyCode to list A to Z without gaps, as SDL does: SDL_SCANCODE_D
    // is 3 past SDL_SCANCODE_A, so it gives KeyCode::A + 3, which is D. The digit, F-key and
    // keypad ranges below rely on the same match.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (scancode - SDL_SCANCODE_A));
    }
    // SDL numbers the digit row 1..9 then 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        // Alpha0 comes before Alpha1 in KeyCode but SDL puts 0 after 9, so 0 cannot join this
        // range and has its own case in the switch. The keypad is split the same way.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (scancode - SDL_SCANCODE_F1));
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (scancode - SDL_SCANCODE_KP_1));
    }
    switch (scancode) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_INSERT: return KeyCode::Insert;
        case SDL_SCANCODE_HOME: return KeyCode::Home;
        case SDL_SCANCODE_END: return KeyCode::End;
        case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_MINUS: return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return KeyCode::Quote;
        case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
        case SDL_SCANCODE_COMMA: return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD: return KeyCode::Period;
        case SDL_SCANCODE_SLASH: return KeyCode::Slash;
        case SDL_SCANCODE_CAPSLOCK: return KeyCode::CapsLock;
        case SDL_SCANCODE_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDL_SCANCODE_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        default: return KeyCode::None;
    }
}

bool TranslateSdlEvent(const SDL_Event& event, InputEvent& out, int windowWidth, int windowHeight) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat != 0) return false;
            const KeyCode key = KeyCodeFromScancode(event.key.keysym.scancode);
            if (key == KeyCode::None) return false;
            out = event.type == SDL_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            // Position and motion are both passed on, since in SDL's relative mouse mode motion
            // can continue while the pointer position stands still.
            out = InputEvent::MouseMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)},
                                        {static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            const int button = ButtonIndex(event.button.button);
            if (button < 0) return false;
            out = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseButtonDown(button) : InputEvent::MouseButtonUp(button);
            out.position = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            out.hasPosition = true;
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
            Vector2 scrolled{event.wheel.preciseX, event.wheel.preciseY};
            // With natural scrolling SDL may report the values reversed and set FLIPPED; negating
            // turns a y of -1 back into 1, so positive stays away from the user.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) scrolled = -scrolled;
            out = InputEvent::MouseWheel(scrolled);
            return true;
        }
        case SDL_FINGERDOWN:
            out = InputEvent::TouchDown(event.tfinger.fingerId, FingerPixels(event.tfinger, windowWidth, windowHeight));
            return true;
        case SDL_FINGERMOTION:
            out = InputEvent::TouchMove(event.tfinger.fingerId, FingerPixels(event.tfinger, windowWidth, windowHeight));
            return true;
        case SDL_FINGERUP:
            out = InputEvent::TouchUp(event.tfinger.fingerId, FingerPixels(event.tfinger, windowWidth, windowHeight));
            return true;
        // `which` is a device index here but an instance id in the removed event below, so the two
        // cases need different SDL calls. A pad that cannot be opened is not announced.
        case SDL_CONTROLLERDEVICEADDED:
            // The pad is opened here, so its buttons and axes start arriving as events.
            if (!SDL_GameControllerOpen(event.cdevice.which)) return false;
            out = InputEvent::PadAddedEvent();
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // The lookup gives null for a pad that is not open; there is nothing to close then,
            // but the removal is still reported.
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) SDL_GameControllerClose(pad);
            out = InputEvent::PadRemovedEvent();
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (event.cbutton.button >= SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1) return false;  // paddles, touchpad
            // The SDL number is cast directly, so PadButton has to keep SDL's button order up to
            // DPAD_RIGHT.
            const auto button = static_cast<PadButton>(event.cbutton.button);
            out = event.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::PadDown(button) : InputEvent::PadUp(button);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (event.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return false;
            // The signed 16-bit range has one more step below zero than above, so each side gets
            // its own divisor: -32768 gives -1, 32767 gives 1 and 0 stays 0.
            const float value = event.caxis.value < 0 ? static_cast<float>(event.caxis.value) / 32768.0f
                                                      : static_cast<float>(event.caxis.value) / 32767.0f;
            out = InputEvent::PadAxisMoved(static_cast<PadAxis>(event.caxis.axis), value);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            out = InputEvent::FocusLostEvent();
            return true;
        default: return false;
    }
}

bool InitSdlGamepads() { return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

void SetSdlInputHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The finger cases do not check for touches made from the mouse, so this hint is what keeps a
    // mouse press from also arriving as TouchDown.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

}  // namespace engine
