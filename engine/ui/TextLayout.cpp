/*
 * Turns UTF-8 text into placed glyph quads in steps that share the member buffers. Shape decodes
 * the characters and fills glyph and advance arrays with the same indices, BreakLines cuts those
 * indices into ranges, and Layout gives the ranges positions. The order matters, as each step
 * reads what the one before wrote. PreferredWidth runs the first two steps, so it replaces the
 * lines of an earlier Layout but leaves its quads and extent.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The no-break space U+00A0 is not listed, so it opens no break after itself and keeps its width
// at a line's end.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Ideographs, kana, hangul and full-width forms: lines may break between any two of them.
bool IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Marks that must not start a line.
bool IsClosing(char32_t c) {
    constexpr std::u32string_view closing = U"，。、；：！？）》」』】〕〉”’…·%,.;:!?)]}";
    return closing.find(c) != std::u32string_view::npos;
}

// Marks that must not end a line.
bool IsOpening(char32_t c) {
    constexpr std::u32string_view opening = U"（《「『【〔〈“‘([{$";
    return opening.find(c) != std::u32string_view::npos;
}
}  // namespace

void TextLayout::Shape(Font& font, std::string_view text, int pixelSize) {
    Utf8::Decode(text, _characters);
    _glyphs.resize(_characters.size());
    _advances.resize(_characters.size());
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < _characters.size(); ++i) {
        const char32_t c = _characters[i];
        if (c == U'\n' || c == U'\r') {
            _glyphs[i] = nullptr;
            _advances[i] = 0;
            previous = 0;
            continue;
        }
        const Glyph* g = font.GetGlyph(c, pixelSize);
        _glyphs[i] = g;
        _advances[i] = g ? g->advance : 0;
        // Kerning belongs to a pair, so it goes on the left character's advance and the pen
        // reaches the right one already corrected: 10 with a kerning of -1 becomes 9.
        if (g && i > 0) _advances[i - 1] += font.Kerning(previous, g->index, pixelSize);
        previous = g ? g->index : 0;
    }
}

float TextLayout::RangeWidth(std::size_t begin, std::size_t end) const {
    float width = 0;
    for (std::size_t i = begin; i < end; ++i) width += _advances[i];
    return width;
}

void TextLayout::PushLine(std::size_t begin, std::size_t end) {
    // A line of nothing but spaces shrinks to an empty range of width 0, yet still takes up a
    // line.
    std::size_t visibleEnd = end;
    while (visibleEnd > begin && IsSpace(_characters[visibleEnd - 1])) --visibleEnd;
    _lines.push_back({begin, visibleEnd, RangeWidth(begin, visibleEnd)});
}

void TextLayout::BreakLines(float maxWidth, bool wrap) {
    _lines.clear();
    const std::size_t n = _characters.size();
    std::size_t lineStart = 0;
    std::size_t lastBreak = 0;  // latest place a new line may start; 0: none in this line
    float width = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = _characters[i];
        // The newline belongs to neither line, so "a\n\nb" gives three lines, the middle one
        // empty.
        if (c == U'\n') {
            PushLine(lineStart, i);
            lineStart = i + 1;
            lastBreak = 0;
            width = 0;
            continue;
        }
        if (c == U'\r') continue;
        if (i > lineStart) {
            const char32_t before = _characters[i - 1];
            const bool breakable = (IsSpace(before) && !IsSpace(c)) ||
                                   ((IsWide(c) || IsWide(before)) && !IsClosing(c) && !IsOpening(before));
            if (breakable) lastBreak = i;
        }
        // Requiring i > lineStart puts at least one character on each wrapped line, however narrow
        // the rectangle. With advances of 10 and a width of 40, "ab cd" overflows at 'd': the line
        // "ab" is pushed and the next starts at 'c' with width 10.
        if (wrap && i > lineStart && !IsSpace(c) && width + _advances[i] > maxWidth) {
            // Without a break place in this line, the word is split before the current character.
            const std::size_t at = lastBreak > lineStart ? lastBreak : i;
            PushLine(lineStart, at);
            lineStart = at;
            // Nothing is lost by the reset: the break just used was the latest one, so none lies
            // between it and i.
            lastBreak = 0;
            width = RangeWidth(lineStart, i);
        }
        width += _advances[i];
    }
    // Runs even after a final newline, so there is at least one line and lineCount - 1 in Layout
    // cannot wrap around.
    PushLine(lineStart, n);
}

void TextLayout::Layout(Font& font, std::string_view text, const TextSettings& settings) {
    _quads.clear();
    _lines.clear();
    _extent = {0, 0};
    const int pixelSize = std::clamp(settings.pixelSize, Font::MinPixelSize, Font::MaxPixelSize);
    Shape(font, text, pixelSize);
    if (_characters.empty()) return;
    const Rect& rect = settings.rect;
    BreakLines(rect.width, settings.horizontalOverflow == HorizontalWrapMode::Wrap);

    const FontLineMetrics metrics = font.LineMetrics(pixelSize);
    const float lineHeight = metrics.lineHeight * settings.lineSpacing;
    const float lineBox = metrics.ascender - metrics.descender;
    std::size_t lineCount = _lines.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate && lineCount > 1 && lineHeight > 0) {
        const float room = rect.height - lineBox;
        // The first line needs lineBox, each further one lineHeight. With 20 and 24 in a height of
        // 70, the room is 50, two more lines fit, and three are kept.
        const std::size_t fit = room < 0 ? 1 : static_cast<std::size_t>(std::floor(room / lineHeight)) + 1;
        lineCount = std::min(lineCount, std::max<std::size_t>(fit, 1));
        _lines.resize(lineCount);
    }
    const float blockHeight = lineBox + lineHeight * static_cast<float>(lineCount - 1);

    // Relies on TextAnchor listing its rows in threes: MiddleRight is 5, so column 2 and row 1.
    // Reordering the enum would misplace text.
    const int column = static_cast<int>(settings.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(settings.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    float top = rect.YMax();
    if (row == 1) top = rect.Center().y + blockHeight * 0.5f;
    if (row == 2) top = rect.YMin() + blockHeight;

    const float page = static_cast<float>(GlyphAtlas::PageSize);
    float widest = 0;
    for (std::size_t l = 0; l < lineCount; ++l) {
        const Line& line = _lines[l];
        widest = std::max(widest, line.width);
        // Y grows upwards, so later lines subtract. Rounding the full sum for each line keeps
        // errors from piling up: a line height of 20.4 below a whole-pixel first baseline puts the
        // next two 20 and 41 pixels down.
        const float baseline = std::round(top - metrics.ascender - lineHeight * static_cast<float>(l));
        float pen = rect.XMin();
        if (column == 1) pen = rect.Center().x - line.width * 0.5f;
        if (column == 2) pen = rect.XMax() - line.width;
        pen = std::round(pen);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = _glyphs[i];
            // A character without a picture adds no quad, but its advance below still moves the
            // pen.
            if (g && g->page >= 0) {
                GlyphQuad q;
                // The pen itself keeps its fractions; just the drawn position is rounded.
                // Vertically, a baseline of 100 with bearingY 12 and height 15 puts the bottom
                // edge at 97.
                q.screen = {std::round(pen) + static_cast<float>(g->bearingX),
                            baseline + static_cast<float>(g->bearingY - g->height), static_cast<float>(g->width),
                            static_cast<float>(g->height)};
                // Atlas rows are stored top first and sampled with v = row / size, so the
                // glyph's top edge has the smaller v.
                q.uvMin = {static_cast<float>(g->x) / page, static_cast<float>(g->y + g->height) / page};
                q.uvMax = {static_cast<float>(g->x + g->width) / page, static_cast<float>(g->y) / page};
                q.page = g->page;
                q.character = _characters[i];
                q.line = static_cast<std::int32_t>(l);
                _quads.push_back(q);
            }
            pen += _advances[i];
        }
    }
    _extent = {widest, blockHeight};
}

float TextLayout::PreferredWidth(Font& font, std::string_view text, int pixelSize) {
    Shape(font, text, std::clamp(pixelSize, Font::MinPixelSize, Font::MaxPixelSize));
    // With wrapping off the width of 0 is ignored, and lines end at newlines alone.
    BreakLines(0, false);
    float widest = 0;
    for (const Line& line : _lines) widest = std::max(widest, line.width);
    return widest;
}

}  // namespace engine
