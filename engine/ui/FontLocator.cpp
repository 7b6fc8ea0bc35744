/*
 * Asks fontconfig for a face that suits simplified Chinese, and offers a fixed list of Debian font
 * paths as a second source. The two functions share no state and neither calls the other, so the
 * caller decides when to turn to the list. The list is returned without looking at the disk.
 */
#include "engine/ui/FontLocator.h"

#include <fontconfig/fontconfig.h>

namespace engine {

std::optional<FontFace> FontLocator::FindWithFontconfig(std::u32string_view sample) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    if (!pattern) return std::nullopt;
    FcCharSet* wanted = FcCharSetCreate();
    for (char32_t c : sample) FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // Both substitutions must run before FcFontMatch, which expects a pattern completed by the
    // configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::optional<FontFace> found;
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* has = nullptr;
        // The best match may still lack the characters (no Chinese font at all): check.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch) {
            bool covers = true;
            for (char32_t c : sample) covers = covers && FcCharSetHasChar(has, static_cast<FcChar32>(c));
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            // The path is copied into the FontFace here because file points into match, which is
            // destroyed below. An empty sample leaves covers true, so the best match is then taken
            // unchecked.
            if (covers) found = FontFace{reinterpret_cast<const char*>(file), index};
        }
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return found;
}

const std::vector<FontFace>& FontLocator::DebianFallbacks() {
    static const std::vector<FontFace> faces{
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
        {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},  // face 2: simplified Chinese
        {"/usr/share/fonts/truetype/arphic/uming.ttc", 0},
        {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 0},
    };
    return faces;
}

}  // namespace engine
