#pragma once

#include "engine/ui/FontLocator.h"
#include "engine/ui/GlyphAtlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace engine {

// One character at one pixel size, ready to draw.
struct Glyph {
    // The font's glyph number; 0 means the font has no such character (it shows as a box).
    std::uint32_t index = 0;
    // Atlas page, or -1 for a glyph with no pixels (a space).
    std::int32_t page = -1;
    // Place in the page, texels from its top-left corner.
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    // From the pen on the baseline to the picture's left and top edges, pixels, y up.
    std::int32_t bearingX = 0, bearingY = 0;
    // Pen movement to the next character, pixels.
    float advance = 0;
};

// Distances of a line of text at one pixel size, pixels, y up from the baseline.
struct FontLineMetrics {
    float ascender = 0;   // top of the tallest glyphs
    float descender = 0;  // bottom of the lowest glyphs (negative)
    float lineHeight = 0; // baseline to baseline
};

// A font face read by FreeType, with its glyphs rasterised on first use into a shared atlas
// and kept: once a text's characters have been drawn, drawing it again allocates nothing.
class Font {
public:
    // Pixel sizes are kept within this range (a 256-pixel glyph is a quarter of a page).
    static constexpr int MinPixelSize = 1;
    static constexpr int MaxPixelSize = 256;

    // The UI font: a Chinese sans-serif face found through fontconfig, else at the Debian
    // font paths. Loaded on first use; none (with one warning) when no face can be read.
    static Font* Default();
    // Reads a face; none, with the reason, when FreeType cannot open it.
    static std::unique_ptr<Font> Open(const FontFace& face, std::string* error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontFace& Face() const { return _face; }
    // The family name the file gives ("WenQuanYi Micro Hei").
    std::string FamilyName() const;

    // The font's glyph number for a character; 0 when it has none.
    std::uint32_t GlyphIndex(char32_t character) const;
    // The glyph at a pixel size, rasterised on first use (blank once the atlas is full); none
    // only when FreeType cannot take the size.
    const Glyph* GetGlyph(char32_t character, int pixelSize);
    FontLineMetrics LineMetrics(int pixelSize);
    // Extra pen movement between two glyphs (by glyph number), pixels; usually 0.
    float Kerning(std::uint32_t left, std::uint32_t right, int pixelSize);

    const GlyphAtlas& Atlas() const { return _atlas; }
    // See GlyphAtlas::SolidBlock.
    bool SolidBlock(int& page, float& u, float& v) { return _atlas.SolidBlock(page, u, v); }
    // Glyphs rasterised so far.
    std::size_t CachedGlyphCount() const { return _glyphs.size(); }

private:
    Font() = default;
    bool SelectSize(int pixelSize);

    FontFace _face;
    FT_LibraryRec_* _library = nullptr;
    FT_FaceRec_* _ftFace = nullptr;
    int _selectedSize = 0;
    bool _hasKerning = false;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;  // key: character << 16 | pixel size
    std::unordered_map<int, FontLineMetrics> _metrics;
    std::vector<std::uint8_t> _flipScratch;
    GlyphAtlas _atlas;
};

}  // namespace engine
