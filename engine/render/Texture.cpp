/*
 * Decodes an image file into RGBA bytes and gives textures their version numbers.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>

namespace engine {

std::uint64_t Texture::NextVersion() {
    static std::uint64_t counter = 0;
    // Counts up first, so versions start at 1 and 0 is not handed out.
    return ++counter;
}

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : _width(width), _height(height), _pixels(std::move(rgba)) {}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& filePath) {
    int w = 0, h = 0, channels = 0;
    // The 4 makes stb convert to RGBA whatever channels the file holds, so a 2 × 3 image yields 24
    // bytes.
    stbi_uc* data = stbi_load(filePath.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        throw AssetError("cannot read image " + filePath + ": " + (reason ? reason : "unknown error"));
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(pixels));
}

}  // namespace engine
