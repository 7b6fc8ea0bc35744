#pragma once

#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Draws a UI draw list with OpenGL into the framebuffer that is bound: one vertex buffer
// filled per frame, one draw call per batch, alpha blended over the picture below.
//
// Blending is premultiplied: the shader multiplies the sampled colour by the vertex colour
// (textures and vertex colours are straight alpha, as PNG files and widget colours are) and
// then by its own alpha, and the blend adds the result over (1 - alpha) of the picture. The
// colour comes out as with straight blending, and the picture's alpha stays opaque where it
// was, so screenshots are not punched through.
//
// Sprite textures get GPU copies on first use (linear filtering with mipmaps, edges clamped
// so a sprite never bleeds its opposite edge), dropped when unused for a while; glyph atlas
// pages are single-channel textures read as white with the coverage as alpha, updated when
// the atlas has new glyphs. Needs the window's OpenGL context current throughout.
class UiBatcher {
public:
    // Sprite copies unused for this many frames are freed (checked every interval frames).
    static constexpr std::uint64_t EvictAfterFrames = 600;
    static constexpr std::uint64_t EvictionInterval = 256;

    // Compiles the shader and makes the buffers; none, with the reason, when that fails.
    static std::unique_ptr<UiBatcher> Create(std::string* error);
    // Frees nothing: the context may be gone by then. Call Release() while it is current.
    ~UiBatcher() = default;
    UiBatcher(const UiBatcher&) = delete;
    UiBatcher& operator=(const UiBatcher&) = delete;

    void Release();
    // Draws the list over a target of this pixel size.
    void Draw(const UiDrawList& list, const GlyphAtlas* atlas, int width, int height);
    // Draw calls of the last Draw.
    int LastDrawCalls() const { return _drawCalls; }

private:
    UiBatcher() = default;
    bool Build(std::string* error);
    std::uint32_t TextureFor(const UiTextureRef& ref, const GlyphAtlas* atlas);
    std::uint32_t SpriteTexture(const Texture& texture);
    std::uint32_t AtlasPage(const GlyphAtlas& atlas, int page);
    void EvictUnused();

    struct SpriteEntry {
        std::uint32_t id = 0;
        std::uint64_t version = 0;
        std::uint64_t lastUsedFrame = 0;
    };
    struct PageEntry {
        std::uint32_t id = 0;
        std::uint64_t version = 0;
    };

    ShaderProgram _program;
    int _viewportScale = -1;
    std::uint32_t _vertexArray = 0;
    std::uint32_t _vertexBuffer = 0;
    std::size_t _capacityBytes = 0;
    std::uint32_t _white = 0;
    std::unordered_map<const Texture*, SpriteEntry> _sprites;
    std::vector<PageEntry> _pages;
    std::vector<std::uint8_t> _flipScratch;
    std::vector<std::uint8_t> _mipScratch;
    std::uint64_t _frame = 0;
    int _drawCalls = 0;
};

}  // namespace engine
