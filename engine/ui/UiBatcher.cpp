/*
 * Draws a UI vertex list with OpenGL, one draw call for each batch that has vertices. Draw uploads
 * the whole list into one buffer, then asks TextureFor for each batch's texture, which is uploaded
 * on first use and again when its version changes. Sprite textures are cached by the address of
 * their source and dropped after long disuse, while atlas pages stay until Release. The GL context
 * must be current throughout, and Create hands out a batcher only once Build has succeeded.
 */
#include "engine/ui/UiBatcher.h"

#include "engine/render/MipChain.h"
#include "engine/render/RenderSettings.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace engine {

namespace {
// Positions arrive in pixels from the bottom left, the way clip space runs, so a scale and a shift
// are enough and y needs no flip.
constexpr const char* VertexSource = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewportScale;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition * uViewportScale - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// The colour leaves multiplied by its alpha, to match the GL_ONE source factor set in Draw. Change
// one without the other and translucent edges come out wrong.
constexpr const char* FragmentSource = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";
}  // namespace

std::unique_ptr<UiBatcher> UiBatcher::Create(std::string* error) {
    std::unique_ptr<UiBatcher> batcher(new UiBatcher());
    if (!batcher->Build(error)) {
        // Copes with a half-built batcher, since ids that are still 0 are skipped.
        batcher->Release();
        return nullptr;
    }
    return batcher;
}

bool UiBatcher::Build(std::string* error) {
    if (!_program.Build("ui", "", VertexSource, FragmentSource, error)) return false;
    _viewportScale = _program.Uniform("uViewportScale");
    glUseProgram(_program.Id());
    // The sampler setting stays with the program, so once is enough; Draw binds its textures on
    // unit 0 to match.
    glUniform1i(_program.Uniform("uTexture"), 0);
    glUseProgram(0);

    glGenVertexArrays(1, &_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    // The vertex array records the buffer bound when each attribute pointer is set, so both are
    // bound first. Draw later replaces the buffer's storage but keeps its id, so this setup stays
    // valid.
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    _capacityBytes = UiDrawList::InitialVertexCapacity * sizeof(UiVertex);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacityBytes), nullptr, GL_STREAM_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    // Four colour bytes are read from r onwards and normalised, 255 becoming 1.0; the other
    // channels must follow r directly in UiVertex.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Sampling this texel leaves the vertex colour unchanged, so plain quads use the same shader
    // as textured ones.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void UiBatcher::Release() {
    _program.Release();
    if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
    if (_vertexArray) glDeleteVertexArrays(1, &_vertexArray);
    if (_white) glDeleteTextures(1, &_white);
    // Cleared ids and emptied caches keep a second call from deleting these objects twice.
    _vertexBuffer = _vertexArray = _white = 0;
    for (auto& [texture, entry] : _sprites) {
        if (entry.id) glDeleteTextures(1, &entry.id);
    }
    _sprites.clear();
    for (PageEntry& page : _pages) {
        if (page.id) glDeleteTextures(1, &page.id);
    }
    _pages.clear();
}

std::uint32_t UiBatcher::SpriteTexture(const Texture& texture) {
    const auto expected = static_cast<std::size_t>(texture.Width()) * static_cast<std::size_t>(texture.Height()) * 4;
    // A 4 by 4 texture must hold exactly 64 bytes, or the row copies below could read past its
    // end. Checking before the map lookup also keeps rejected textures out of the cache.
    if (texture.Width() < 1 || texture.Height() < 1 || texture.Pixels().size() != expected) return _white;
    SpriteEntry& entry = _sprites[&texture];
    // Stamped before the version check, so a texture that needs no upload still counts as used and
    // escapes eviction.
    entry.lastUsedFrame = _frame;
    if (entry.id && entry.version == texture.Version()) return entry.id;

    // Textures are stored top row first; OpenGL puts its first row at v = 0, the bottom.
    const std::size_t row = static_cast<std::size_t>(texture.Width()) * 4;
    const auto height = static_cast<std::size_t>(texture.Height());
    _flipScratch.resize(row * height);
    for (std::size_t y = 0; y < height; ++y) {
        // With four rows, row 0 of the scratch buffer takes source row 3.
        std::memcpy(_flipScratch.data() + y * row, texture.Pixels().data() + (height - 1 - y) * row, row);
    }
    if (!entry.id) glGenTextures(1, &entry.id);
    glBindTexture(GL_TEXTURE_2D, entry.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _flipScratch.data());
    // Either branch has to fill the smaller levels, because the mipmap filter below samples them
    // and an incomplete chain does not sample properly.
    if (RenderSettings::uploadMipmapLevels) {
        MipChain::UploadAnyLevels(_flipScratch.data(), texture.Width(), texture.Height(), _mipScratch);
    } else {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    entry.version = texture.Version();
    return entry.id;
}

std::uint32_t UiBatcher::AtlasPage(const GlyphAtlas& atlas, int page) {
    if (page < 0 || page >= atlas.PageCount()) return _white;
    if (static_cast<std::size_t>(page) >= _pages.size()) _pages.resize(static_cast<std::size_t>(page) + 1);
    PageEntry& entry = _pages[static_cast<std::size_t>(page)];
    const GlyphAtlas::Page& source = atlas.GetPage(page);
    if (entry.id && entry.version == source.version) return entry.id;
    // Coverage is one byte per pixel in tightly packed rows; the default alignment of 4 could
    // assume padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!entry.id) {
        glGenTextures(1, &entry.id);
        glBindTexture(GL_TEXTURE_2D, entry.id);
        // Rows go up top first, unflipped, which is what the v coordinates from TextLayout expect.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::PageSize, GlyphAtlas::PageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     source.coverage.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Coverage is read as alpha with white colour, so the sprite shader draws text too: a
        // coverage of 128 samples as about (1, 1, 1, 0.5).
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        glBindTexture(GL_TEXTURE_2D, entry.id);
        // The page size is fixed, so the existing storage, filters and swizzle are kept and just
        // the pixels change.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::PageSize, GlyphAtlas::PageSize, GL_RED, GL_UNSIGNED_BYTE,
                        source.coverage.data());
    }
    entry.version = source.version;
    return entry.id;
}

std::uint32_t UiBatcher::TextureFor(const UiTextureRef& ref, const GlyphAtlas* atlas) {
    if (ref.atlasPage >= 0) return atlas ? AtlasPage(*atlas, ref.atlasPage) : _white;
    if (ref.texture) return SpriteTexture(*ref.texture);
    return _white;
}

void UiBatcher::EvictUnused() {
    if (_frame % EvictionInterval != 0) return;
    for (auto it = _sprites.begin(); it != _sprites.end();) {
        // If EvictAfterFrames were 300, a sprite last used in frame 100 would go at the first
        // sweep after frame 400. A texture that returns later is simply uploaded again.
        if (it->second.lastUsedFrame + EvictAfterFrames < _frame) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = _sprites.erase(it);
        } else {
            ++it;
        }
    }
}

void UiBatcher::Draw(const UiDrawList& list, const GlyphAtlas* atlas, int width, int height) {
    // Counted even when there is nothing to draw, so unused sprites still age while the UI is
    // empty.
    ++_frame;
    _drawCalls = 0;
    const std::vector<UiVertex>& vertices = list.Vertices();
    if (!vertices.empty() && width > 0 && height > 0) {
        glActiveTexture(GL_TEXTURE0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(_program.Id());
        // At a width of 800 the factor is 0.0025, so x = 600 becomes 1.5 and, after the shader's
        // shift, 0.5.
        glUniform2f(_viewportScale, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
        glBindVertexArray(_vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        const std::size_t bytes = vertices.size() * sizeof(UiVertex);
        // Growth at least doubles, so a slowly growing list rarely changes the size: from 1000
        // bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000.
        if (bytes > _capacityBytes) _capacityBytes = std::max(bytes, _capacityBytes * 2);
        // Orphaned each frame, so the driver never waits for the previous frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacityBytes), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
        for (const UiBatch& batch : list.Batches()) {
            if (batch.vertexCount == 0) continue;
            // An upload inside TextureFor binds the texture it fills; the bind here comes after.
            glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture, atlas));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(batch.vertexCount));
            ++_drawCalls;
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
        // Puts depth testing, depth writes and blending back for whatever draws next; culling and
        // the scissor test stay off.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }
    // Runs after the draws, when each sprite used in this frame already carries the current frame
    // number.
    EvictUnused();
}

}  // namespace engine
