/*
 * Packs 8-bit pictures into pages and stamps a page with a new version whenever its texels change.
 * Allocate only reserves a place and Write fills it, so a caller allocates first and passes the
 * returned page, x and y on. SolidBlock goes through the same two steps once, then answers from
 * the remembered position.
 */
#include "engine/ui/GlyphAtlas.h"

#include <cstring>

namespace engine {

namespace {
// One counter serves all atlases, so a version number is never given to two different page states,
// even across atlases.
std::uint64_t NextVersion() {
    static std::uint64_t counter = 0;
    return ++counter;
}
}  // namespace

bool GlyphAtlas::Allocate(int width, int height, int& page, int& x, int& y) {
    const int w = width + 2 * Padding, h = height + 2 * Padding;
    if (w > PageSize || h > PageSize) return false;
    // Only the last page is tried. If the picture does not fit there, a fresh page is added and
    // the second attempt succeeds, because the size was checked against an empty page above.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (_pages.empty()) {
            if (static_cast<int>(_pages.size()) >= MaxPages) return false;
            Page fresh;
            fresh.coverage.assign(static_cast<std::size_t>(PageSize) * PageSize, 0);
            fresh.version = NextVersion();
            _pages.push_back(std::move(fresh));
        }
        Page& p = _pages.back();
        if (p.shelfX + w > PageSize) {  // next shelf
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h <= PageSize) {
            page = static_cast<int>(_pages.size()) - 1;
            // The returned corner lies inside the padding: a 4 × 4 picture on an empty page
            // reserves 6 × 6 texels and lands at (1, 1).
            x = p.shelfX + Padding;
            y = p.shelfY + Padding;
            p.shelfX += w;
            if (h > p.shelfHeight) p.shelfHeight = h;
            return true;
        }
        if (static_cast<int>(_pages.size()) >= MaxPages) return false;
        Page fresh;
        fresh.coverage.assign(static_cast<std::size_t>(PageSize) * PageSize, 0);
        fresh.version = NextVersion();
        _pages.push_back(std::move(fresh));
    }
    return false;
}

// Nothing is checked here: page, x and y must come from Allocate with the same width and height.
// The pitch may exceed the width, as only width bytes of each row are copied.
void GlyphAtlas::Write(int page, int x, int y, int width, int height, const std::uint8_t* rows, int pitch) {
    Page& p = _pages[static_cast<std::size_t>(page)];
    for (int row = 0; row < height; ++row) {
        std::memcpy(p.coverage.data() + static_cast<std::size_t>(y + row) * PageSize + static_cast<std::size_t>(x),
                    rows + static_cast<std::ptrdiff_t>(row) * pitch, static_cast<std::size_t>(width));
    }
    p.version = NextVersion();
}

bool GlyphAtlas::SolidBlock(int& page, float& u, float& v) {
    if (_solidPage < 0) {
        if (!Allocate(SolidSize, SolidSize, _solidPage, _solidX, _solidY)) {
            _solidPage = -1;
            return false;
        }
        const std::uint8_t full[SolidSize * SolidSize] = {255, 255, 255, 255, 255, 255, 255, 255,
                                                          255, 255, 255, 255, 255, 255, 255, 255};
        Write(_solidPage, _solidX, _solidY, SolidSize, SolidSize, full, SolidSize);
    }
    // The block's centre: linear filtering there reads only covered texels.
    page = _solidPage;
    // Placed first on a page, the block starts at 1, so u is (1 + 2) / 1024.
    u = (static_cast<float>(_solidX) + SolidSize * 0.5f) / PageSize;
    v = (static_cast<float>(_solidY) + SolidSize * 0.5f) / PageSize;
    return true;
}

}  // namespace engine
