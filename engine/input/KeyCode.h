#pragma once

#include "engine/core/EnumInfo.h"

#include <optional>
#include <string_view>

namespace engine {

// Keys and mouse buttons by their physical place, as the game names them in settings and
// scripts. Letter keys follow the US layout's positions (KeyCode::W is the key where W sits on a
// US keyboard, whatever it prints), so WASD movement works on every layout. The mouse buttons
// come last and in order, so GetKey(KeyCode::Mouse0) reads the left button.
ENGINE_ENUM(KeyCode,
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, BackQuote, Comma, Period, Slash,
    CapsLock,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    Mouse0, Mouse1, Mouse2, Mouse3, Mouse4)

// Number of key codes, None included; sizes the per-key state tables.
inline constexpr int KeyCodeCount = static_cast<int>(KeyCode::Mouse4) + 1;
// Mouse buttons that have a key code: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
inline constexpr int MouseButtonCount = 5;

// The key code of a mouse button (0 left, 1 right, 2 middle, 3/4 side), or None.
constexpr KeyCode MouseButtonKey(int button) {
    if (button < 0 || button >= MouseButtonCount) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

// A key code from its name, ignoring case ("space", "LeftShift", "mouse0"). None is not a key
// and is never returned.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

}  // namespace engine
