#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// The pictures of rasterised glyphs, packed into square pages of 8-bit coverage (rows top
// first). Glyphs are placed on shelves, left to right, one shelf under the other; a page
// that is full is closed and a new one opened, up to MaxPages. Glyphs stay where they were
// put for the life of the atlas, so laid out text keeps its texture coordinates.
class GlyphAtlas {
public:
    static constexpr int PageSize = 1024;
    // 8 pages of 1024² hold some 20 000 glyphs at 48 pixels: far more than the game's texts.
    static constexpr int MaxPages = 8;
    // Empty texels kept around each glyph, so linear filtering never reads a neighbour.
    static constexpr int Padding = 1;

    struct Page {
        std::vector<std::uint8_t> coverage;  // PageSize × PageSize
        // Changes with every glyph written, so GPU copies know when to update.
        std::uint64_t version = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };

    // Finds room for a width × height picture; false when every page is full (or it is larger
    // than a page).
    bool Allocate(int width, int height, int& page, int& x, int& y);
    // Copies a picture of `pitch` bytes per row into place.
    void Write(int page, int x, int y, int width, int height, const std::uint8_t* rows, int pitch);
    // A small fully covered block, placed on first use: plain colour drawn from it comes out
    // of the same texture as text, so a panel and its labels share one draw call. False when
    // the atlas has no room left.
    bool SolidBlock(int& page, float& u, float& v);

    int PageCount() const { return static_cast<int>(_pages.size()); }
    const Page& GetPage(int page) const { return _pages[static_cast<std::size_t>(page)]; }

private:
    static constexpr int SolidSize = 4;
    std::vector<Page> _pages;
    int _solidPage = -1;
    int _solidX = 0, _solidY = 0;
};

}  // namespace engine
