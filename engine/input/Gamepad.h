#pragma once

#include "engine/core/EnumInfo.h"

#include <optional>
#include <string_view>

namespace engine {

// A game controller's buttons, in SDL's game controller order; the two triggers also count as
// buttons once pulled past half way.
ENGINE_ENUM(PadButton,
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    LeftTrigger, RightTrigger)

inline constexpr int PadButtonCount = static_cast<int>(PadButton::RightTrigger) + 1;

// A game controller's axes: the sticks -1..1 (x right, y down, as SDL reports them) and the
// triggers 0..1.
ENGINE_ENUM(PadAxis, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)

inline constexpr int PadAxisCount = static_cast<int>(PadAxis::RightTrigger) + 1;

// Names ignoring case ("a", "RightTrigger", "lefty").
std::optional<PadButton> ParsePadButton(std::string_view name);
std::optional<PadAxis> ParsePadAxis(std::string_view name);
// The button as printed on a pad and shown on screen ("A", "LB", "RT", "Start").
std::string_view PadButtonDisplayName(PadButton button);

}  // namespace engine
