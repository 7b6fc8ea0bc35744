#pragma once

#include <string>
#include <string_view>

namespace game {

// Numbers shown the way the HUD's format settings describe them, the usual picture notation:
//   "0" a digit that is always shown, "#" a digit shown only when it matters, "." the decimal
//   point, "," (in the whole part) thousands separators; any other character is written as it
//   stands, before or after the number. "0.00" → "12.50", "00.00" → "05.00", "0.##" → "0.5",
//   "#,##0.00" → "1,234.50". "F2" and "N2" (fixed and grouped, any digit count) are read too.
// An empty format writes the number with at most seven decimals and no trailing zeros. Values
// are rounded half away from zero, as the money display always has been; "-0" never shows.
class NumberFormat {
public:
    NumberFormat() = delete;

    // `value` written with `format`.
    static std::string Format(double value, std::string_view format);
    // The same, appended to `out`, for callers that build a label from pieces.
    static void AppendTo(std::string& out, double value, std::string_view format);
};

}  // namespace game
