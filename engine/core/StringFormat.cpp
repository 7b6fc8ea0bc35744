/*
 * Fills numbered placeholders in one pass over the pattern and turns numbers into decimal text.
 * UpToDecimals trims what FixedDecimals returns, so both round alike.
 */
#include "engine/core/StringFormat.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace engine {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> list(args);
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and takes
        // no argument.
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            bool digits = false;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
                index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            // When this fails, i has not moved: only the brace is copied below and the scan goes
            // on behind it, which leaves "{7}" unchanged when there is one argument.
            if (digits && j < pattern.size() && pattern[j] == '}' && index < list.size()) {
                out += list[index];
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string FixedDecimals(double value, int decimals) {
    char buffer[64];
    // Round half away from zero like the game's money display, not banker's rounding.
    const double scale = std::pow(10.0, decimals);
    // At 0 decimals -2.5 becomes -3 here, so snprintf has no tie left to settle.
    double rounded = std::round(value * scale) / scale;
    // Negative zero also equals 0, so -0.001 at two decimals prints "0.00".
    if (rounded == 0) rounded = 0;  // no "-0.00"
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    return buffer;
}

std::string UpToDecimals(double value, int decimals) {
    std::string s = FixedDecimals(value, decimals);
    // Without a decimal point the zeros are significant: "100" must not shrink to "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

}  // namespace engine
