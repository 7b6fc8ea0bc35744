#pragma once

#include "engine/core/EnumInfo.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Font;
struct Glyph;

// Where text sits in its rectangle.
ENGINE_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
            LowerCenter, LowerRight)
// Wrap breaks lines at the rectangle's width; Overflow lets them run past it.
ENGINE_ENUM(HorizontalWrapMode, Wrap, Overflow)
// Truncate drops the lines that do not fit the rectangle's height (the first line always
// shows); Overflow lets them run past it.
ENGINE_ENUM(VerticalWrapMode, Truncate, Overflow)

struct TextSettings {
    int pixelSize = 14;
    Rect rect;  // screen pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
};

// One glyph picture placed on the screen.
struct GlyphQuad {
    Rect screen;
    Vector2 uvMin{0, 0};  // at the quad's bottom-left corner
    Vector2 uvMax{0, 0};
    std::int32_t page = 0;
    char32_t character = 0;
    std::int32_t line = 0;  // 0 for the first line
};

// Breaks text into lines and places its glyphs. Lines break at '\n'; with wrapping also
// after spaces and between Chinese characters (never before closing punctuation such as
// "，。！？" nor after opening punctuation), and inside a word only when the word alone is
// wider than the rectangle. Spaces at a wrapped line's end hang past the edge and do not
// count for alignment. Pens and baselines sit on whole pixels, so glyphs stay sharp.
// The buffers are kept between calls: laying out text whose glyphs are cached allocates
// nothing once they have grown.
class TextLayout {
public:
    // Lays out UTF-8 text; the result stays until the next call.
    void Layout(Font& font, std::string_view text, const TextSettings& settings);

    const std::vector<GlyphQuad>& Quads() const { return _quads; }
    int LineCount() const { return static_cast<int>(_lines.size()); }
    // Width of the widest line and height of the lines kept, pixels.
    Vector2 Extent() const { return _extent; }

    // Width of the text on one line, pixels (the widest line when it has '\n's).
    float PreferredWidth(Font& font, std::string_view text, int pixelSize);

private:
    struct Line {
        std::size_t begin = 0, end = 0;  // character range; end excludes hanging spaces
        float width = 0;
    };
    void Shape(Font& font, std::string_view text, int pixelSize);
    void BreakLines(float maxWidth, bool wrap);
    float RangeWidth(std::size_t begin, std::size_t end) const;
    void PushLine(std::size_t begin, std::size_t end);

    std::vector<char32_t> _characters;
    std::vector<const Glyph*> _glyphs;
    std::vector<float> _advances;  // pen movement before each character's successor, kerning included
    std::vector<Line> _lines;
    std::vector<GlyphQuad> _quads;
    Vector2 _extent{0, 0};
};

}  // namespace engine
