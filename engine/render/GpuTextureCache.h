#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

// The GPU copies of textures, made on first use (with mipmaps, linear filtering, repeating
// UVs), keyed by the texture and its Version(). Renderer internals only.
class GpuTextureCache {
public:
    static constexpr std::uint64_t EvictAfterFrames = 600;
    static constexpr std::uint64_t EvictionInterval = 256;

    GpuTextureCache() = default;
    // Frees nothing: the context may be gone by then. Call Release() while it is current.
    ~GpuTextureCache() = default;
    GpuTextureCache(const GpuTextureCache&) = delete;
    GpuTextureCache& operator=(const GpuTextureCache&) = delete;

    // The OpenGL texture of a texture; the white texture for none or an empty or malformed one.
    std::uint32_t Get(const Texture* texture, std::uint64_t frame);
    std::uint32_t White();
    void EvictUnused(std::uint64_t frame);
    void Release();

private:
    struct Entry {
        std::uint32_t id = 0;
        std::uint64_t version = 0;
        std::uint64_t lastUsedFrame = 0;
    };
    std::unordered_map<const Texture*, Entry> _entries;
    std::uint32_t _white = 0;
    std::vector<std::uint8_t> _flipScratch;
    std::vector<std::uint8_t> _mipScratch;
};

}  // namespace engine
