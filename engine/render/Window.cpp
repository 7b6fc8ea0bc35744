#include "engine/render/Window.h"

#include "engine/core/Log.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

// The window's own framebuffer has no depth buffer: nothing draws into it but the copy of the
// off-screen target, which carries depth and stencil for the scene.
//
// The libraries the video and OpenGL start-up loads (EGL or GLX, the Mesa driver, LLVM) stay
// loaded once the window is gone. Unloading them at shutdown gains nothing, and it makes leak
// checkers report the driver's static allocations as lost (they cannot see the unmapped data
// that still points at them), which would fail every sanitizer run that opens a window.

namespace engine {

namespace {
#if defined(__linux__)
int NoteLibrary(dl_phdr_info* info, std::size_t, void* names) {
    if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
    return 0;
}
std::vector<std::string> LoadedLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(NoteLibrary, &names);
    return names;
}
void KeepLoadedSince(const std::vector<std::string>& before) {
    for (const std::string& name : LoadedLibraries()) {
        if (std::find(before.begin(), before.end(), name) != before.end()) continue;
        // Takes a reference that is never given back and marks the library as never unloaded.
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
#else
std::vector<std::string> LoadedLibraries() { return {}; }
void KeepLoadedSince(const std::vector<std::string>&) {}
#endif
}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<Window> {
        if (error) *error = reason;
        return nullptr;
    };
    std::unique_ptr<Window> window(new Window());
    window->_headless = options.headless;

    // Headless means the off-screen driver whatever the environment names, unless video is
    // already running (then the window is simply hidden).
    if (options.headless && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    const std::vector<std::string> librariesBefore = LoadedLibraries();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("no video driver for a window: ") + SDL_GetError());
    }
    window->_videoStarted = true;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= options.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    const int width = options.width > 0 ? options.width : Screen::DefaultWidth;
    const int height = options.height > 0 ? options.height : Screen::DefaultHeight;
    window->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, flags);
    if (!window->_window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    window->_id = SDL_GetWindowID(window->_window);

    window->_context = SDL_GL_CreateContext(window->_window);
    if (!window->_context) return fail(std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window->_window, window->_context);
    KeepLoadedSince(librariesBefore);
    if (epoxy_gl_version() < 33) {
        return fail("OpenGL 3.3 or newer is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) +
                    "." + std::to_string(epoxy_gl_version() % 10));
    }
    window->SetVSync(options.vsync);
    window->FollowSize();
    if (window->_target.Framebuffer() == 0) return fail("cannot make the off-screen framebuffer");
    return window;
}

Window::~Window() {
    _lifetime.reset();
    if (_context) {
        SDL_GL_MakeCurrent(_window, _context);
        if (_frameFence) glDeleteSync(_frameFence);
        _target.Release();
        SDL_GL_DeleteContext(_context);
    }
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::FollowSize() {
    SDL_GetWindowSize(_window, &_width, &_height);
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(_window, &drawableWidth, &drawableHeight);
    if (drawableWidth < 1 || drawableHeight < 1) return;  // minimised: keep the last picture
    std::string error;
    if (!_target.Resize(drawableWidth, drawableHeight, &error)) {
        Log::Error("window: " + error);
        return;
    }
    Screen::SetSize(_target.Width(), _target.Height());
}

void Window::HandleSdlEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != _id) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            FollowSize();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            Present();
            break;
        default:
            break;
    }
}

void Window::Present() {
    if (_headless) {
        // Off-screen frames are never swapped, so nothing paces them: Mesa's software
        // renderer takes each frame's commands at once and draws them on its own threads, and
        // a long scripted run queued frames faster than they were drawn (200 MB grew to
        // 2.2 GB). Each frame now waits until the one before it is drawn, which keeps one
        // frame in flight while the next is built.
        if (!_context) return;
        if (_frameFence) {
            glClientWaitSync(_frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000);  // 5 s at most
            glDeleteSync(_frameFence);
        }
        _frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        return;
    }
    if (!_target.Framebuffer()) return;
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(_window, &drawableWidth, &drawableHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _target.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, _target.Width(), _target.Height(), 0, 0, drawableWidth, drawableHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(_window);
    glBindFramebuffer(GL_FRAMEBUFFER, _target.Framebuffer());
}

bool Window::SetVSync(int interval) {
    if (SDL_GL_SetSwapInterval(interval) == 0) return true;
    if (interval < 0 && SDL_GL_SetSwapInterval(1) == 0) return false;
    return false;
}

void Window::SetRelativeMouseMode(bool enabled) { SDL_SetRelativeMouseMode(enabled ? SDL_TRUE : SDL_FALSE); }

void Window::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void Window::SetSize(int width, int height) {
    SDL_SetWindowSize(_window, width < 1 ? 1 : width, height < 1 ? 1 : height);
    FollowSize();
}

void Window::SetFullscreenDesktop(bool fullscreen) {
    if (_headless) return;
    SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    FollowSize();
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

}  // namespace engine
