#pragma once

#include <string_view>
#include <vector>

namespace engine {

// Decoding of the UTF-8 text widgets hold.
class Utf8 {
public:
    // The replacement character put in place of bytes that are not valid UTF-8.
    static constexpr char32_t Replacement = 0xFFFD;

    // Decodes `text` into `out` (cleared first). Malformed sequences, overlong forms and
    // surrogates each become one Replacement, so a broken string still shows where it broke.
    static void Decode(std::string_view text, std::vector<char32_t>& out);
};

}  // namespace engine
