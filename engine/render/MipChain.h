#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// The mipmap levels of an RGBA8 texture built on the CPU and uploaded as pictures, instead of
// glGenerateMipmap. Mesa's software renderer makes the levels of glGenerateMipmap by drawing
// into the texture, and from then on every draw that samples it minified makes the driver
// wait for all that the frame has drawn so far before going on (a HUD icon drawn small cost
// 3–8 ms a frame that way); a texture whose levels came up as pictures is sampled without a
// wait. Each texel of a level blends the 2 × 2 texels under it as that renderer's blit does:
// two halving steps in 8.8 fixed point, rounded, first along each row, then between the two
// rows, so the levels are the same bytes glGenerateMipmap makes there (a render test compares
// them). Built here only for textures whose sides are both powers of two: halving an odd side
// samples between texels, which this does not copy (UploadAnyLevels reads those back).
class MipChain {
public:
    // Whether the levels of a width × height texture can be built here.
    static bool Supports(int width, int height);
    // The next level (sides halved, at least 1) of `width` × `height` RGBA texels at `in`,
    // written to `out` (resized to fit).
    static void Halve(const std::uint8_t* in, int width, int height, std::vector<std::uint8_t>& out);
    // Uploads levels 1 to the last of the texture bound to GL_TEXTURE_2D, whose level 0 is the
    // `width` × `height` RGBA texels at `base` (as uploaded, rows bottom first or not alike).
    // `scratch` holds the levels on the way (reused between calls).
    static void UploadLevels(const std::uint8_t* base, int width, int height, std::vector<std::uint8_t>& scratch);
    // The same for any size: sides that are powers of two as above; others get the levels
    // glGenerateMipmap makes in a texture of their own, read back (waiting for the driver
    // once, when the texture is uploaded) and uploaded as pictures, so the texture drawn
    // with is never one the driver drew into.
    static void UploadAnyLevels(const std::uint8_t* base, int width, int height, std::vector<std::uint8_t>& scratch);
};

}  // namespace engine
