/*
 * Turns text into pad buttons and axes, and buttons into short on-screen labels. Both parsers
 * share one case-blind search over the enum's own entries, while the labels come from a separate
 * switch, so a label such as "LB" is not a name the parsers look for.
 */
#include "engine/input/Gamepad.h"

#include <cctype>
#include <cstdint>

namespace engine {

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Keeps b[i] in range below and rejects prefixes: "Left" never matches "LeftX".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char may hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

template <class E>
std::optional<E> ParseIgnoringCase(std::string_view name) {
    for (const auto& entry : DescribeEnum(E{}).Entries()) {
        if (SameIgnoringCase(entry.name, name)) return static_cast<E>(entry.value);
    }
    return std::nullopt;
}
}  // namespace

std::optional<PadButton> ParsePadButton(std::string_view name) { return ParseIgnoringCase<PadButton>(name); }

// "LeftTrigger" names both a button and an axis, so the caller's choice of parser decides.
std::optional<PadAxis> ParsePadAxis(std::string_view name) { return ParseIgnoringCase<PadAxis>(name); }

std::string_view PadButtonDisplayName(PadButton button) {
    switch (button) {
        case PadButton::A: return "A";
        case PadButton::B: return "B";
        case PadButton::X: return "X";
        case PadButton::Y: return "Y";
        case PadButton::Back: return "Back";
        case PadButton::Guide: return "Guide";
        case PadButton::Start: return "Start";
        case PadButton::LeftStick: return "LS";
        case PadButton::RightStick: return "RS";
        case PadButton::LeftShoulder: return "LB";
        case PadButton::RightShoulder: return "RB";
        case PadButton::DpadUp: return "Up";
        case PadButton::DpadDown: return "Down";
        case PadButton::DpadLeft: return "Left";
        case PadButton::DpadRight: return "Right";
        case PadButton::LeftTrigger: return "LT";
        case PadButton::RightTrigger: return "RT";
    }
    // Reached only by a value outside the enum, such as 17 cast to PadButton.
    return "";
}

}  // namespace engine
