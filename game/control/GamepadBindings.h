#pragma once

#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

#include <span>

namespace game {

// What each game controller button does: it holds the key the desktop player would press, so
// a pad plays the whole game through the same paths as the keyboard and mouse (the sticks
// walk and look through the engine's axes). One table, here:
//
//     right trigger   collect (the left mouse button)    A      jump (Space)
//     left trigger    rake (R)                          B      dash (Shift)
//     right shoulder  tie a bag (F)                     X      throw leaves at the bin (Q)
//     left shoulder   collect / rake mode (Tab)         Y      pick up or drop a bag (E)
//     right stick     throw a bag (G)                   Back   journal (J)
//     left stick      dash (Shift)                      Start  pause (Escape)
class GamepadBindings {
public:
    struct Binding {
        engine::PadButton button;
        engine::KeyCode key;
    };
    static std::span<const Binding> Table();
    // Puts the table into the engine's input.
    static void Install();

    GamepadBindings() = delete;
};

}  // namespace game
