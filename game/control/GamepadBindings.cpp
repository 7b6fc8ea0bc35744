/*
 * Pairs pad buttons with keys in one constant table, which Install passes to the engine's input
 * pair by pair and Table exposes as a read-only view.
 */
#include "game/control/GamepadBindings.h"

#include "engine/input/Input.h"

#include <array>

namespace game {

namespace {
using engine::KeyCode;
using engine::PadButton;
// The size is fixed by hand: a thirteenth pair fails to compile until it is raised. LeftShift
// appears twice, so either button dashes.
constexpr std::array<GamepadBindings::Binding, 12> Bindings{{
    {PadButton::RightTrigger, KeyCode::Mouse0},
    {PadButton::LeftTrigger, KeyCode::R},
    {PadButton::RightShoulder, KeyCode::F},
    {PadButton::LeftShoulder, KeyCode::Tab},
    {PadButton::RightStick, KeyCode::G},
    {PadButton::LeftStick, KeyCode::LeftShift},
    {PadButton::A, KeyCode::Space},
    {PadButton::B, KeyCode::LeftShift},
    {PadButton::X, KeyCode::Q},
    {PadButton::Y, KeyCode::E},
    {PadButton::Back, KeyCode::J},
    {PadButton::Start, KeyCode::Escape},
}};
}  // namespace

std::span<const GamepadBindings::Binding> GamepadBindings::Table() { return Bindings; }

void GamepadBindings::Install() {
    for (const Binding& b : Bindings) engine::Input::SetPadBinding(b.button, b.key);
}

}  // namespace game
