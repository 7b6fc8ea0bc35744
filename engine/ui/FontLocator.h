#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A face inside a font file (collections such as .ttc hold several).
struct FontFace {
    std::string path;
    int index = 0;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

// Finds the font the UI draws its text with: a sans-serif face that covers Chinese.
class FontLocator {
public:
    // Asks fontconfig for the best sans-serif face for simplified Chinese that has every
    // character of `sample`; none when fontconfig knows no such face.
    static std::optional<FontFace> FindWithFontconfig(std::u32string_view sample);
    // Where Debian's Chinese font packages put their faces, best first: tried when fontconfig
    // has no answer (a system without its configuration, a stripped-down container).
    static const std::vector<FontFace>& DebianFallbacks();
};

}  // namespace engine
