#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Fills numbered placeholders: Format("{0} 没有被添加", {"LeafGrab"}). A placeholder without a
// matching argument is left as it stands; "{{" and "}}" write single braces.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

// Number shown with exactly `decimals` decimals ("12.50").
std::string FixedDecimals(double value, int decimals);
// Number shown with at most `decimals` decimals and no trailing zeros ("0.25", "3").
std::string UpToDecimals(double value, int decimals);

}  // namespace engine
