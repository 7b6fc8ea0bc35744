/*
 * Owns an off-screen framebuffer with its colour texture and depth-stencil renderbuffer, and
 * copies the picture back to memory. Resize makes the three as a set and Release drops them as a
 * set, so between calls a non-zero framebuffer means that the stored size matches the buffers.
 */
#include "engine/render/RenderTarget.h"

#include <epoxy/gl.h>

#include <cstring>

namespace engine {

void RenderTarget::Release() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_color) glDeleteTextures(1, &_color);
    if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
    // Zeroed names make a second call harmless and force the next Resize to build anew.
    _framebuffer = _color = _depthStencil = 0;
    _width = _height = 0;
}

bool RenderTarget::Resize(int width, int height, std::string* error) {
    // A zero or negative side becomes 1, so 0 by 600 is made as 1 by 600.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // The same size returns at once: the picture stays as it is and no binding changes.
    if (width == _width && height == _height && _framebuffer) return true;
    Release();
    glGenTextures(1, &_color);
    glBindTexture(GL_TEXTURE_2D, _color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenRenderbuffers(1, &_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "off-screen framebuffer incomplete (status " + std::to_string(status) + ")";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Leaves the target empty, so the next Resize tries again even at the same size.
        Release();
        return false;
    }
    _width = width;
    _height = height;
    // On success the new framebuffer stays bound, with a viewport that covers it.
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

void RenderTarget::ReadPixels(std::vector<std::uint8_t>& out) const {
    const std::size_t row = static_cast<std::size_t>(_width) * 4;
    out.resize(row * static_cast<std::size_t>(_height));
    // Without a framebuffer both sides are 0, so the caller gets an empty vector.
    if (!_framebuffer) return;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // OpenGL hands the bottom row first; pictures are stored top row first.
    std::vector<std::uint8_t> swap(row);
    // With 5 rows, row 0 swaps with 4 and 1 with 3; row 2 is the middle and stays.
    for (int y = 0; y < _height / 2; ++y) {
        std::uint8_t* top = out.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = out.data() + static_cast<std::size_t>(_height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

}  // namespace engine
