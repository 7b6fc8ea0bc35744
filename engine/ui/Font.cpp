/*
 * Loads a font face through FreeType and turns characters into cached glyphs whose pixels sit in
 * the font's atlas. The default font is the first candidate that opens and covers a sample of
 * required characters. Glyph lookups go to the cache first; a miss selects the pixel size on the
 * face, renders, copies the bitmap into the atlas and stores the result, blank ones included. The
 * face holds one current size at a time, so size-dependent FreeType calls must come after
 * SelectSize.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Characters the UI font must have: common ones of the game's texts. A face without them
// (a Latin-only font fontconfig fell back to) is passed over.
constexpr std::u32string_view RequiredSample = U"广告金币不足已满级等";

// Glyph number 0 means the face lacks the character, so one miss in the sample rejects it; a Latin
// letter and the dollar sign are required as well.
bool Covers(const Font& font) {
    for (char32_t c : RequiredSample) {
        if (font.GlyphIndex(c) == 0) return false;
    }
    return font.GlyphIndex(U'A') != 0 && font.GlyphIndex(U'$') != 0;
}

// Tries the fontconfig match, then the fallback paths in order. Each rejection adds its cause to
// reasons, which is logged only when every candidate has failed.
std::unique_ptr<Font> LoadDefault() {
    std::string reasons;
    auto attempt = [&](const FontFace& face) -> std::unique_ptr<Font> {
        std::string error;
        std::unique_ptr<Font> font = Font::Open(face, &error);
        if (font && Covers(*font)) return font;
        reasons += "; " + face.path + (font ? ": lacks Chinese characters" : ": " + error);
        return nullptr;
    };
    if (auto face = FontLocator::FindWithFontconfig(RequiredSample)) {
        if (auto font = attempt(*face)) return font;
    } else {
        reasons += "; fontconfig knows no Chinese sans-serif face";
    }
    for (const FontFace& face : FontLocator::DebianFallbacks()) {
        if (auto font = attempt(face)) return font;
    }
    Log::Warning("No font for UI text" + reasons + " (install fonts-wqy-microhei); texts will not show");
    return nullptr;
}
}  // namespace

Font* Font::Default() {
    // The static runs LoadDefault once, and a null result is kept too: a failed search is neither
    // repeated nor logged again.
    static std::unique_ptr<Font> font = LoadDefault();
    return font.get();
}

std::unique_ptr<Font> Font::Open(const FontFace& face, std::string* error) {
    // The constructor is private, which rules out make_unique. On the early returns below, the
    // destructor releases whatever was already opened.
    std::unique_ptr<Font> font(new Font());
    font->_face = face;
    if (FT_Init_FreeType(&font->_library) != 0) {
        if (error) *error = "FreeType does not start";
        return nullptr;
    }
    if (FT_New_Face(font->_library, face.path.c_str(), face.index, &font->_ftFace) != 0) {
        if (error) *error = "cannot read face " + std::to_string(face.index) + " of " + face.path;
        return nullptr;
    }
    FT_Select_Charmap(font->_ftFace, FT_ENCODING_UNICODE);
    font->_hasKerning = FT_HAS_KERNING(font->_ftFace);
    font->_glyphs.reserve(1024);
    return font;
}

Font::~Font() {
    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so the
    // reverse order would free it twice.
    if (_ftFace) FT_Done_Face(_ftFace);
    if (_library) FT_Done_FreeType(_library);
}

std::string Font::FamilyName() const { return _ftFace && _ftFace->family_name ? _ftFace->family_name : ""; }

std::uint32_t Font::GlyphIndex(char32_t character) const {
    return _ftFace ? FT_Get_Char_Index(_ftFace, static_cast<FT_ULong>(character)) : 0;
}

bool Font::SelectSize(int pixelSize) {
    // Callers clamp to at least 1, so the initial 0 never matches and the first call reaches
    // FreeType.
    if (_selectedSize == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(_ftFace, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    _selectedSize = pixelSize;
    return true;
}

FontLineMetrics Font::LineMetrics(int pixelSize) {
    pixelSize = std::clamp(pixelSize, MinPixelSize, MaxPixelSize);
    if (auto it = _metrics.find(pixelSize); it != _metrics.end()) return it->second;
    FontLineMetrics m;
    if (SelectSize(pixelSize)) {
        const FT_Size_Metrics& s = _ftFace->size->metrics;
        // FreeType gives these in 1/64 pixel: 1216 becomes 19.
        m.ascender = static_cast<float>(s.ascender) / 64.0f;
        m.descender = static_cast<float>(s.descender) / 64.0f;
        m.lineHeight = static_cast<float>(s.height) / 64.0f;
    }
    // If the size could not be selected, the zero metrics are cached as well.
    _metrics.emplace(pixelSize, m);
    return m;
}

float Font::Kerning(std::uint32_t left, std::uint32_t right, int pixelSize) {
    if (!_hasKerning || left == 0 || right == 0) return 0;
    // Kerning comes back scaled to the face's current size, so the size must be selected before
    // asking.
    if (!SelectSize(std::clamp(pixelSize, MinPixelSize, MaxPixelSize))) return 0;
    FT_Vector k{};
    if (FT_Get_Kerning(_ftFace, left, right, FT_KERNING_DEFAULT, &k) != 0) return 0;
    return static_cast<float>(k.x) / 64.0f;
}

const Glyph* Font::GetGlyph(char32_t character, int pixelSize) {
    pixelSize = std::clamp(pixelSize, MinPixelSize, MaxPixelSize);
    // Sizes up to 256 fit in the low 16 bits, so keys cannot collide: 'A' (65) at 32 pixels gives
    // 65 * 65536 + 32 = 4259872.
    const std::uint64_t key = (static_cast<std::uint64_t>(character) << 16) | static_cast<std::uint64_t>(pixelSize);
    // Handing out the address is sound because unordered_map elements stay put when the table
    // grows, and no entry is erased here.
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return &it->second;
    if (!SelectSize(pixelSize)) return nullptr;

    Glyph glyph;
    glyph.index = GlyphIndex(character);
    // Light hinting keeps the shapes true to the design (Chinese strokes stay even) while
    // lines still snap to pixels vertically.
    if (FT_Load_Glyph(_ftFace, glyph.index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
        // A glyph that fails to load is cached with no page and no advance, so later calls do not
        // retry it.
        return &_glyphs.emplace(key, glyph).first->second;
    }
    const FT_GlyphSlot slot = _ftFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Set before any atlas work, so a space, or a glyph the full atlas turned away, still moves
    // the pen.
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    glyph.bearingX = slot->bitmap_left;
    glyph.bearingY = slot->bitmap_top;
    glyph.width = static_cast<std::int32_t>(bitmap.width);
    glyph.height = static_cast<std::int32_t>(bitmap.rows);
    if (glyph.width > 0 && glyph.height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        int page = 0, x = 0, y = 0;
        if (!_atlas.Allocate(glyph.width, glyph.height, page, x, y)) {
            static bool warned = false;
            if (!warned) Log::Warning("The UI glyph atlas is full; further characters will not show");
            warned = true;
            glyph.width = glyph.height = 0;  // kept as blank, so it is not tried again every frame
            return &_glyphs.emplace(key, glyph).first->second;
        }
        const std::uint8_t* rows = bitmap.buffer;
        int pitch = bitmap.pitch;
        if (pitch < 0) {  // stored bottom row first
            pitch = -pitch;
            _flipScratch.resize(static_cast<std::size_t>(pitch) * bitmap.rows);
            for (unsigned r = 0; r < bitmap.rows; ++r) {
                // Copies rows in reverse order: with 3 rows, row 0 comes from stored row 2.
                std::memcpy(_flipScratch.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(pitch),
                            bitmap.buffer + static_cast<std::size_t>(bitmap.rows - 1 - r) * static_cast<std::size_t>(pitch),
                            static_cast<std::size_t>(pitch));
            }
            rows = _flipScratch.data();
        }
        _atlas.Write(page, x, y, glyph.width, glyph.height, rows, pitch);
        glyph.page = page;
        glyph.x = x;
        glyph.y = y;
    } else {
        // Reached by glyphs without pixels and by bitmaps that are not 8-bit gray; page stays -1.
        glyph.width = glyph.height = 0;
    }
    return &_glyphs.emplace(key, glyph).first->second;
}

}  // namespace engine
