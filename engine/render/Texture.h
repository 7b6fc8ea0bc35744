#pragma once

#include "engine/core/Asset.h"

#include <cstdint>
#include <vector>

namespace engine {

// An RGBA8 image loaded from a PNG under assets/ (or made in code). The GPU copy is made by
// the renderer on first use.
class Texture final : public Asset {
    ENGINE_ASSET(Texture)

public:
    Texture() = default;
    Texture(int width, int height, std::vector<std::uint8_t> rgba);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Row-major, top row first, 4 bytes per pixel.
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    // Unique across all textures of the run: the renderer keys its GPU copies by it, so a
    // copy kept for a freed texture is never taken for a new one at the same address.
    std::uint64_t Version() const { return _version; }

    // Reads a PNG file. Throws AssetError naming the file when it is missing or unreadable.
    static std::shared_ptr<Texture> LoadPng(const std::string& filePath);

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _pixels;
    std::uint64_t _version = NextVersion();

    static std::uint64_t NextVersion();
};

}  // namespace engine
