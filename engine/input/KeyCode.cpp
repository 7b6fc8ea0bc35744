/*
 * Finds a key code by its text name with a linear scan over the entries that describe the KeyCode
 * enum.
 */
#include "engine/input/KeyCode.h"

#include <cctype>

namespace engine {

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, so a char above 127 must be made unsigned
        // first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    for (const auto& entry : DescribeEnum(KeyCode{}).Entries()) {
        if (entry.value != static_cast<std::int32_t>(KeyCode::None) && SameIgnoringCase(entry.name, name)) {
            return static_cast<KeyCode>(entry.value);
        }
    }
    return std::nullopt;
}

}  // namespace engine
