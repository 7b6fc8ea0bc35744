#pragma once

#include "engine/core/Math.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"

#include <cstdint>
#include <string>

namespace engine {

// A pixel rectangle of the picture, origin bottom-left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// The screen-space outline: the highlighted object is drawn as a mask into a texture of the
// picture's size (sharing the picture's depth buffer, so the mask can respect what is in
// front), then a full-screen pass limited to the object's rectangle paints every pixel
// outside the mask that lies within the outline width of it. Following the drawn pixels
// instead of the geometry outlines cut-out leaves by their shape and needs no smooth
// normals, which an inflated-hull outline would. Renderer internals only.
class OutlinePass {
public:
    OutlinePass() = default;
    ~OutlinePass() = default;  // Release() while the context is current
    OutlinePass(const OutlinePass&) = delete;
    OutlinePass& operator=(const OutlinePass&) = delete;

    bool Build(std::string* error);
    void Release();

    // Binds the mask target (made or remade to match `target`) and clears `rect` of it; the
    // caller then draws the object in mask mode.
    void BeginMask(const RenderTarget& target, const PixelRect& rect);
    // Paints the outline into `target` within `rect`, then leaves `target` bound with the
    // scissor test off.
    void Composite(const RenderTarget& target, const PixelRect& rect, const Color& color, float width);

private:
    ShaderProgram _program;
    int _maskUniform = -1, _colorUniform = -1, _widthUniform = -1, _reachUniform = -1;
    std::uint32_t _emptyVertexArray = 0;
    std::uint32_t _maskFramebuffer = 0;
    std::uint32_t _maskTexture = 0;
    std::uint32_t _sharedDepth = 0;
    int _width = 0, _height = 0;
};

}  // namespace engine
