/*
 * Follows text from bytes to placed quads: decoding, glyph lookup, the atlas, line breaking,
 * truncation and anchoring. The decoding test stands alone, while the others share a fixture that
 * fetches the default font and holds one TextLayout. Each Layout call replaces the previous
 * result, so LineCount and Quads describe the latest call. Wrapping and truncation rectangles are
 * sized from the font's own metrics, which ties the expected line counts to proportions rather
 * than to fixed pixel sizes.
 */
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Font;
using engine::GlyphQuad;
using engine::Rect;
using engine::TextAnchor;
using engine::TextLayout;
using engine::TextSettings;
using engine::Utf8;

TEST(Utf8Test, DecodesCharactersAndReplacesBrokenBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // A broken sequence gives one U+FFFD however many bytes it spans: ED A0 80 is three bytes and
    // one replacement. The byte that cuts a sequence short is not swallowed, so E9 87 followed by
    // z keeps its z. The stray continuation literal is split in two because b is a hex digit and
    // would otherwise join the \x80 escape.
    const Case cases[] = {
        {"ascii", "$12.50", U"$12.50"},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"chinese", "\xE9\x87\x91\xE5\xB8\x81", U"金币"},
        {"four bytes", "\xF0\x9F\x8D\x82", U"\U0001F342"},
        {"stray continuation", "a\x80" "b", U"a\uFFFDb"},
        {"cut short", "\xE9\x87", U"\uFFFD"},
        {"cut short then text", "\xE9\x87z", U"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"invalid lead", "\xFF!", U"\uFFFD!"},
    };
    // Shared by all cases on purpose: Decode has to replace the old contents, or the second case
    // would still begin with "$12.50".
    std::vector<char32_t> out;
    for (const Case& c : cases) {
        Utf8::Decode(c.bytes, out);
        EXPECT_EQ(std::u32string(out.begin(), out.end()), c.expected) << c.name;
    }
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use font
        // without checking it.
        ASSERT_NE(font, nullptr) << "no UI font: is fonts-wqy-microhei installed?";
    }
    // Sets only the rectangle and the size. Wrapping and truncation tests rely on the defaults of
    // the other fields and change an overflow mode where they need to.
    TextSettings Settings(Rect rect, int pixels = 32) const {
        TextSettings s;
        s.rect = rect;
        s.pixelSize = pixels;
        return s;
    }
    Font* font = nullptr;
    TextLayout layout;
};

// The game's texts need every character from the font itself: a glyph number 0 would show
// as an empty box.
TEST_F(FontTest, TheGamesChineseTextsHaveRealGlyphs) {
    for (const char* text : {"金币不足", "已满级", "等级.1/3", "$12.50", "广告", "落叶未满", "秒"}) {
        std::vector<char32_t> characters;
        Utf8::Decode(text, characters);
        std::size_t drawable = 0;
        for (char32_t c : characters) {
            EXPECT_NE(font->GlyphIndex(c), 0u) << "U+" << std::hex << static_cast<unsigned>(c) << " in " << text;
            const engine::Glyph* g = font->GetGlyph(c, 40);
            ASSERT_NE(g, nullptr);
            EXPECT_GT(g->advance, 0) << text;
            // A negative page marks a glyph without a picture; it still has an advance but must
            // not produce a quad.
            drawable += g->page >= 0 ? 1 : 0;
        }
        // Uses the same size 40 as the lookups above. The longest text has six characters, so 1000
        // pixels leave no reason to wrap or drop any.
        layout.Layout(*font, text, Settings({0, 0, 1000, 100}, 40));
        EXPECT_EQ(layout.Quads().size(), drawable) << text;
        EXPECT_EQ(drawable, characters.size()) << text << ": every character has pixels";
        for (const GlyphQuad& q : layout.Quads()) {
            EXPECT_GT(q.screen.width, 0);
            EXPECT_GT(q.screen.height, 0);
        }
    }
}

TEST_F(FontTest, GlyphsAreRasterisedOnceAndKeptInTheAtlas) {
    const engine::Glyph* first = font->GetGlyph(U'满', 37);
    // Counted after the first lookup, so the check holds even if the glyph was cached before this
    // test.
    const std::size_t cached = font->CachedGlyphCount();
    const engine::Glyph* again = font->GetGlyph(U'满', 37);
    EXPECT_EQ(first, again);
    EXPECT_EQ(font->CachedGlyphCount(), cached);
    ASSERT_GE(first->page, 0);
    // Its picture is in the atlas: some coverage inside its box.
    const auto& page = font->Atlas().GetPage(first->page);
    int covered = 0;
    for (int y = first->y; y < first->y + first->height; ++y) {
        for (int x = first->x; x < first->x + first->width; ++x) {
            // Coverage is stored row by row with PageSize entries to a row. The comparison adds 1
            // for each pixel more than half covered.
            covered += page.coverage[static_cast<std::size_t>(y) * engine::GlyphAtlas::PageSize + static_cast<std::size_t>(x)] > 128;
        }
    }
    // At least an eighth of the box must be inked: a 32 × 32 box needs more than 128 such pixels.
    // An empty box fails too, as 0 is not greater than 0.
    EXPECT_GT(covered, first->width * first->height / 8);
    // Another size is another glyph.
    EXPECT_NE(font->GetGlyph(U'满', 38), first);
}

TEST_F(FontTest, WrappingBreaksBetweenChineseCharactersAndAtSpaces) {
    // Measured at 32, the default size of Settings, so the widths below count whole characters.
    const float ideograph = font->GetGlyph(U'金', 32)->advance;
    // Room for three ideographs: "金币不足" takes two lines, 3 + 1.
    layout.Layout(*font, "金币不足", Settings({0, 0, ideograph * 3.5f, 500}));
    EXPECT_EQ(layout.LineCount(), 2);
    // Closing punctuation stays with the character before it: "金币，不足" breaks before
    // "币" rather than leaving "，" to start a line.
    layout.Layout(*font, "金币，不足", Settings({0, 0, ideograph * 2.2f, 500}));
    // Two full-width characters fit in 2.2 advances, so "，" would be third on the first line. It
    // takes "币" down with it, giving "金", "币，" and "不足".
    ASSERT_EQ(layout.LineCount(), 3);
    std::vector<char32_t> firsts;
    for (std::size_t i = 0; i < layout.Quads().size(); ++i) {
        // Quads come line by line, so a change of line number marks the first drawn character of a
        // new line.
        if (i == 0 || layout.Quads()[i].line != layout.Quads()[i - 1].line) firsts.push_back(layout.Quads()[i].character);
    }
    EXPECT_EQ(std::u32string(firsts.begin(), firsts.end()), U"金币不");

    // Latin text breaks at spaces; a word wider than the line breaks inside.
    const float width = layout.PreferredWidth(*font, "coins", 32);
    // One word fits in 1.5 widths, but two words and a space need more than 2.
    layout.Layout(*font, "coins coins", Settings({0, 0, width * 1.5f, 500}));
    EXPECT_EQ(layout.LineCount(), 2);
    // Exactly five letters must fit in their own preferred width. Breaking one letter early would
    // give "coin", "scoi", "ns": three lines.
    layout.Layout(*font, "coinscoins", Settings({0, 0, width, 500}));
    EXPECT_EQ(layout.LineCount(), 2);
    auto overflow = Settings({0, 0, width, 500});
    overflow.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    layout.Layout(*font, "coins coins", overflow);
    EXPECT_EQ(layout.LineCount(), 1);
    // Overflow only turns wrapping off; explicit newlines still start lines.
    layout.Layout(*font, "a\nb\nc", overflow);
    EXPECT_EQ(layout.LineCount(), 3);
}

TEST_F(FontTest, TruncateKeepsTheLinesThatFit) {
    const auto metrics = font->LineMetrics(32);
    const float lineBox = metrics.ascender - metrics.descender;
    // The first line needs lineBox and each further one adds lineHeight. Two lines need 1
    // lineHeight extra and three need 2, so 1.5 falls clearly between.
    auto settings = Settings({0, 0, 1000, lineBox + metrics.lineHeight * 1.5f});  // two lines fit
    layout.Layout(*font, "a\nb\nc\nd", settings);
    EXPECT_EQ(layout.LineCount(), 2);
    settings.rect.height = 1;  // not even one: the first line still shows
    layout.Layout(*font, "a\nb", settings);
    EXPECT_EQ(layout.LineCount(), 1);
    // The height is still 1, so all four lines show only because of the overflow mode.
    settings.verticalOverflow = engine::VerticalWrapMode::Overflow;
    layout.Layout(*font, "a\nb\nc\nd", settings);
    EXPECT_EQ(layout.LineCount(), 4);
}

TEST_F(FontTest, AlignmentPlacesTheBlockInTheRectangle) {
    // Away from the origin and not square, so a forgotten offset or swapped axes would show. It
    // spans x 100 to 700 and y 200 to 500, with y growing upwards.
    const Rect rect{100, 200, 600, 300};
    struct Case {
        TextAnchor anchor;
        int column;  // -1 left, 0 centre, 1 right
        int row;     // 1 upper, 0 middle, -1 lower
    };
    const Case cases[] = {{TextAnchor::UpperLeft, -1, 1},   {TextAnchor::MiddleCenter, 0, 0},
                          {TextAnchor::LowerRight, 1, -1},  {TextAnchor::UpperRight, 1, 1},
                          {TextAnchor::LowerLeft, -1, -1},  {TextAnchor::MiddleLeft, -1, 0}};
    for (const Case& c : cases) {
        auto settings = Settings(rect, 40);
        settings.alignment = c.anchor;
        layout.Layout(*font, "等级", settings);
        ASSERT_EQ(layout.Quads().size(), 2u);
        const Rect a = layout.Quads()[0].screen, b = layout.Quads()[1].screen;
        // The vertical extremes take both glyphs, since their boxes can differ in height and
        // offset.
        const float left = a.XMin(), right = b.XMax(), bottom = std::min(a.YMin(), b.YMin()), top = std::max(a.YMax(), b.YMax());
        const auto anchorName = engine::EnumName(c.anchor);
        // Glyph boxes sit a few pixels inside the line box (side bearings, ascender room).
        if (c.column < 0) {
            EXPECT_NEAR(left, rect.XMin(), 6) << anchorName;
        }
        if (c.column == 0) {
            EXPECT_NEAR((left + right) / 2, rect.Center().x, 3) << anchorName;
        }
        if (c.column > 0) {
            EXPECT_NEAR(right, rect.XMax(), 6) << anchorName;
        }
        if (c.row > 0) {
            EXPECT_NEAR(top, rect.YMax(), 12) << anchorName;
        }
        if (c.row == 0) {
            EXPECT_NEAR((top + bottom) / 2, rect.Center().y, 6) << anchorName;
        }
        if (c.row < 0) {
            EXPECT_NEAR(bottom, rect.YMin(), 12) << anchorName;
        }
        // Centring can give half pixels: a block 79 wide around x 400 would start at 360.5, so the
        // layout has to snap it.
        EXPECT_EQ(a.x, std::floor(a.x)) << "glyphs on whole pixels";
        EXPECT_EQ(a.y, std::floor(a.y));
    }
}

}  // namespace
