/*
 * Makes the smaller levels of an RGBA8 texture and hands them to OpenGL as finished bytes.
 * UploadAnyLevels picks the way: power-of-two sizes go to UploadLevels, which halves each level
 * from the one before with Halve, and other sizes are made by the driver in a temporary texture
 * and read back. Both ways need the target texture bound to GL_TEXTURE_2D with level 0 in place,
 * and both end by setting the range of levels it has.
 */
#include "engine/render/MipChain.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// Clearing the lowest set bit of a power of two leaves nothing: 8 & 7 is 0, but 12 & 11 is 8.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Halfway from a to b as the software renderer's 8.8 fixed-point lerp rounds it.
int Half(int a, int b) { return a + (((b - a) * 128 + 128) >> 8); }
}  // namespace

bool MipChain::Supports(int width, int height) { return IsPowerOfTwo(width) && IsPowerOfTwo(height); }

void MipChain::Halve(const std::uint8_t* in, int width, int height, std::vector<std::uint8_t>& out) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // The clamp matters once a side is down to 1: the second row or column asked for does not
    // exist, so the first is blended with itself.
    const auto texel = [&](int x, int y) {
        return in + (static_cast<std::size_t>(std::min(y, height - 1)) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(std::min(x, width - 1))) * 4;
    };
    std::uint8_t* to = out.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, to += 4) {
            const std::uint8_t* a = texel(2 * x, 2 * y);
            const std::uint8_t* b = texel(2 * x + 1, 2 * y);
            const std::uint8_t* c = texel(2 * x, 2 * y + 1);
            const std::uint8_t* d = texel(2 * x + 1, 2 * y + 1);
            // The order of the steps shows in the result, as each one rounds: 10, 11 over 20, 20
            // gives 11 and 20, then 16, while a single average of the four would give 15.
            for (int k = 0; k < 4; ++k) to[k] = static_cast<std::uint8_t>(Half(Half(a[k], b[k]), Half(c[k], d[k])));
        }
    }
}

void MipChain::UploadLevels(const std::uint8_t* base, int width, int height, std::vector<std::uint8_t>& scratch) {
    // scratch holds the level uploaded last, then the next one behind it.
    std::vector<std::uint8_t> next;
    const std::uint8_t* from = base;
    int level = 0;
    // An 8 × 2 texture gets 4 × 1, 2 × 1 and 1 × 1; the shorter side waits at 1 for the longer
    // one.
    while (width > 1 || height > 1) {
        Halve(from, width, height, next);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        // Halve must not write into the buffer it reads. The swap keeps the new level in scratch
        // as the next source and frees the older buffer for the next result.
        scratch.swap(next);
        from = scratch.data();
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

void MipChain::UploadAnyLevels(const std::uint8_t* base, int width, int height, std::vector<std::uint8_t>& scratch) {
    if (Supports(width, height)) {
        UploadLevels(base, width, height, scratch);
        return;
    }
    GLint target = 0;
    // The caller's texture is remembered here, since the temporary one takes its place until the
    // levels are read back.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &target);
    GLuint made = 0;
    glGenTextures(1, &made);
    glBindTexture(GL_TEXTURE_2D, made);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, base);
    glGenerateMipmap(GL_TEXTURE_2D);
    std::vector<std::vector<std::uint8_t>> levels;
    int w = width, h = height;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        levels.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        // The buffer was added just above, so the size of the list is also the number of the level
        // it receives.
        glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(levels.size()), GL_RGBA, GL_UNSIGNED_BYTE, levels.back().data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(target));
    glDeleteTextures(1, &made);
    w = width, h = height;
    for (std::size_t level = 1; level <= levels.size(); ++level) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     levels[level - 1].data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()));
}

}  // namespace engine
