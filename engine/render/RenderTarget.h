#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The off-screen picture every frame is drawn into: an RGBA8 colour texture with a depth and
// stencil buffer. The window shows it by copying it to the screen, screenshots read it back,
// so windowed and headless runs draw exactly the same pixels. Needs the window's OpenGL
// context current.
class RenderTarget {
public:
    RenderTarget() = default;
    // Frees nothing: the context may be gone by then. Call Release() while it is current.
    ~RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)makes the buffers at a new size; the picture is cleared to black.
    bool Resize(int width, int height, std::string* error);
    // Frees the OpenGL objects (before the context goes).
    void Release();

    int Width() const { return _width; }
    int Height() const { return _height; }
    std::uint32_t Framebuffer() const { return _framebuffer; }
    std::uint32_t DepthStencilBuffer() const { return _depthStencil; }

    // The picture as RGBA bytes, top row first.
    void ReadPixels(std::vector<std::uint8_t>& out) const;

private:
    int _width = 0;
    int _height = 0;
    std::uint32_t _framebuffer = 0;
    std::uint32_t _color = 0;
    std::uint32_t _depthStencil = 0;
};

}  // namespace engine
