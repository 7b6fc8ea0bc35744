/*
 * Turns CPU textures into OpenGL textures on demand and hands back their ids. A lookup stamps the
 * entry with the frame number, and uploads only when there is no id yet or the version differs.
 * The periodic sweep reads those stamps to decide what to delete. Every call that creates, uploads
 * or deletes needs the OpenGL context current.
 */
#include "engine/render/GpuTextureCache.h"

#include "engine/render/MipChain.h"
#include "engine/render/RenderSettings.h"

#include <epoxy/gl.h>

#include <cstring>

namespace engine {

void GpuTextureCache::Release() {
    for (auto& [texture, entry] : _entries) {
        if (entry.id) glDeleteTextures(1, &entry.id);
    }
    _entries.clear();
    if (_white) glDeleteTextures(1, &_white);
    _white = 0;
}

// Made on first request, and again after Release() has zeroed the id. One level is enough because
// neither filter reads mipmaps.
std::uint32_t GpuTextureCache::White() {
    if (!_white) {
        const std::uint8_t pixel[4] = {255, 255, 255, 255};
        glGenTextures(1, &_white);
        glBindTexture(GL_TEXTURE_2D, _white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return _white;
}

std::uint32_t GpuTextureCache::Get(const Texture* texture, std::uint64_t frame) {
    if (!texture || texture->Width() < 1 || texture->Height() < 1 ||
        texture->Pixels().size() != static_cast<std::size_t>(texture->Width()) * static_cast<std::size_t>(texture->Height()) * 4) {
        return White();
    }
    Entry& entry = _entries[texture];
    entry.lastUsedFrame = frame;
    // A new entry has id 0, so it uploads even if the texture's version is also 0. A hit binds
    // nothing, so callers can't rely on the binding.
    if (entry.id && entry.version == texture->Version()) return entry.id;

    // Textures are stored top row first; OpenGL puts its first row at v = 0, the bottom.
    const std::size_t row = static_cast<std::size_t>(texture->Width()) * 4;
    const auto height = static_cast<std::size_t>(texture->Height());
    _flipScratch.resize(row * height);
    // With height 3, row 0 of the scratch comes from row 2 of the image.
    for (std::size_t y = 0; y < height; ++y) {
        std::memcpy(_flipScratch.data() + y * row, texture->Pixels().data() + (height - 1 - y) * row, row);
    }
    // A changed texture keeps its id; only the contents are replaced.
    if (!entry.id) glGenTextures(1, &entry.id);
    glBindTexture(GL_TEXTURE_2D, entry.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _flipScratch.data());
    if (RenderSettings::uploadMipmapLevels) {
        MipChain::UploadAnyLevels(_flipScratch.data(), texture->Width(), texture->Height(), _mipScratch);
    } else {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    // Both choices sample mipmaps, so the levels must exist by the time the texture is drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    RenderSettings::blendMipmapLevels ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    entry.version = texture->Version();
    return entry.id;
}

void GpuTextureCache::EvictUnused(std::uint64_t frame) {
    if (frame % EvictionInterval != 0) return;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // Last used at frame 100, an entry survives the sweep at 512 and goes at 768, the first
        // multiple of 256 above 700.
        if (it->second.lastUsedFrame + EvictAfterFrames < frame) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
