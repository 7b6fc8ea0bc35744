#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

#include <cstdint>
#include <vector>

namespace engine {

// One corner of a UI triangle: screen pixels (bottom-left origin), texture coordinates
// (v = 0 at the bottom of the picture, as OpenGL samples) and a straight (not premultiplied)
// RGBA colour the texture is multiplied by.
struct UiVertex {
    Vector2 position{0, 0};
    Vector2 uv{0, 0};
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// The picture a batch samples: a sprite's texture, a page of the glyph atlas, or (neither)
// plain white.
struct UiTextureRef {
    const Texture* texture = nullptr;
    std::int32_t atlasPage = -1;
    friend bool operator==(const UiTextureRef&, const UiTextureRef&) = default;
};

// Consecutive triangles that sample the same picture: one draw call.
struct UiBatch {
    UiTextureRef texture;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
};

// The triangles of one UI frame in drawing order, grouped into batches. Widgets fill it,
// the batcher draws it. Cleared and refilled each frame; its buffers keep their size.
class UiDrawList {
public:
    // Room reserved at first, so a usual screen never grows the buffers.
    static constexpr std::size_t InitialVertexCapacity = 24 * 1024;
    static constexpr std::size_t InitialBatchCapacity = 256;

    UiDrawList();

    void Clear();
    // A rectangle with its texture coordinates (uvMin at its bottom-left corner).
    void AddQuad(const UiTextureRef& texture, const Rect& screen, Vector2 uvMin, Vector2 uvMax, const Color& color);
    void AddTriangle(const UiTextureRef& texture, const UiVertex& a, const UiVertex& b, const UiVertex& c);

    // Where plain colour is sampled from: a solid spot of the glyph atlas when there is one
    // (see GlyphAtlas::SolidBlock), else the white texture.
    void SetPlain(const UiTextureRef& texture, Vector2 uv) {
        _plainTexture = texture;
        _plainUv = uv;
    }
    const UiTextureRef& PlainTexture() const { return _plainTexture; }
    Vector2 PlainUv() const { return _plainUv; }

    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    const std::vector<UiBatch>& Batches() const { return _batches; }

    static UiVertex MakeVertex(Vector2 position, Vector2 uv, const Color& color);

private:
    void Reserve(const UiTextureRef& texture, std::uint32_t vertexCount);

    std::vector<UiVertex> _vertices;
    std::vector<UiBatch> _batches;
    UiTextureRef _plainTexture;
    Vector2 _plainUv{0.5f, 0.5f};
};

}  // namespace engine
