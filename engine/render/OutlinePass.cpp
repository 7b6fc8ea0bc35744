/*
 * Draws an outline in two steps around a one-channel mask as large as the target. BeginMask clears
 * the mask and leaves its framebuffer bound for the shapes to be drawn into, and Composite then
 * blends the outline found from it over the target. The mask framebuffer borrows the target's
 * depth-stencil buffer, so shapes can be tested against the depth already there. Build has to
 * succeed before Composite is used, while the mask itself is made on the first BeginMask.
 */
#include "engine/render/OutlinePass.h"

#include "engine/render/OutlineHighlight.h"
#include "engine/render/RenderShaders.h"

#include <epoxy/gl.h>

#include <cmath>

namespace engine {

bool OutlinePass::Build(std::string* error) {
    if (!_program.Build("outline", "", shaders::FullScreenVertex, shaders::OutlineFragment, error)) return false;
    _maskUniform = _program.Uniform("uMask");
    _colorUniform = _program.Uniform("uColor");
    _widthUniform = _program.Uniform("uWidth");
    _reachUniform = _program.Uniform("uReach");
    // Holds no attributes, but a core profile context refuses to draw without a vertex array
    // bound.
    glGenVertexArrays(1, &_emptyVertexArray);
    return true;
}

void OutlinePass::Release() {
    _program.Release();
    if (_emptyVertexArray) glDeleteVertexArrays(1, &_emptyVertexArray);
    if (_maskFramebuffer) glDeleteFramebuffers(1, &_maskFramebuffer);
    if (_maskTexture) glDeleteTextures(1, &_maskTexture);
    // With the names back at 0 nothing is deleted twice, and the next BeginMask makes the mask
    // anew.
    _emptyVertexArray = _maskFramebuffer = _maskTexture = _sharedDepth = 0;
    _width = _height = 0;
}

void OutlinePass::BeginMask(const RenderTarget& target, const PixelRect& rect) {
    // The depth buffer is compared as well as the size, since another target of equal size brings
    // its own.
    if (target.Width() != _width || target.Height() != _height || target.DepthStencilBuffer() != _sharedDepth ||
        !_maskFramebuffer) {
        if (!_maskTexture) glGenTextures(1, &_maskTexture);
        glBindTexture(GL_TEXTURE_2D, _maskTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, target.Width(), target.Height(), 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and with level 0 alone the texture could
        // not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (!_maskFramebuffer) glGenFramebuffers(1, &_maskFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _maskFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _maskTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  target.DepthStencilBuffer());
        _width = target.Width();
        _height = target.Height();
        _sharedDepth = target.DepthStencilBuffer();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _maskFramebuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.width, rect.height);
    glClearColor(0, 0, 0, 0);
    // The scissor limits the clear to `rect`. Depth is left out because it belongs to the target.
    // The scissor test stays on until the end of Composite.
    glClear(GL_COLOR_BUFFER_BIT);
}

void OutlinePass::Composite(const RenderTarget& target, const PixelRect& rect, const Color& color, float width) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glScissor(rect.x, rect.y, rect.width, rect.height);
    // The triangle covers the picture whatever its depth, and must not leave its own depth behind.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_program.Id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _maskTexture);
    const float clamped = width < 0 ? 0 : (width > OutlineHighlight::MaxWidth ? OutlineHighlight::MaxWidth : width);
    glUniform1i(_maskUniform, 0);
    glUniform4f(_colorUniform, color.r, color.g, color.b, color.a);
    glUniform1f(_widthUniform, clamped);
    // Rounded up so that the search covers a partly reached pixel: a width of 2.5 searches 3
    // pixels, and 40 is first clamped to 16.
    glUniform1i(_reachUniform, static_cast<int>(std::ceil(clamped)));
    glBindVertexArray(_emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Sets fixed values for what follows, not the state found on entry.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

}  // namespace engine
