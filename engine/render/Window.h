#pragma once

#include "engine/render/RenderTarget.h"
#include "engine/render/Screen.h"

#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

struct __GLsync;  // OpenGL's fence object (GLsync)

namespace engine {

struct WindowOptions {
    int width = Screen::DefaultWidth;
    int height = Screen::DefaultHeight;
    std::string title = "Leafyard";
    // No window on screen: SDL's off-screen video driver (unless video is already running)
    // and a hidden window, still with a real OpenGL context. Pictures are identical.
    bool headless = false;
    // Display refreshes waited per presented frame (0 off, -1 adaptive where supported).
    int vsync = 1;
};

// The game window and its OpenGL 3.3 core context. Frames are drawn into an off-screen
// target of the window's drawable size; Present() copies that to the screen. The app runs
// the SDL event loop and hands every event to HandleSdlEvent, which follows resizes.
class Window {
public:
    // Makes the window and context; none, with the reason in *error, when SDL has no video
    // driver, the context cannot be made, or OpenGL is older than 3.3.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Window events for this window: size changes resize the target, exposure shows the last
    // frame again. Other events are ignored.
    void HandleSdlEvent(const SDL_Event& event);
    // Shows the last drawn frame (nothing to show headless).
    void Present();

    // Returns false when the driver refuses the interval (adaptive falls back to 1).
    bool SetVSync(int interval);
    // Cursor lock for mouse look: the cursor is hidden and held, motion still reported.
    void SetRelativeMouseMode(bool enabled);
    void SetCursorVisible(bool visible);
    // Resizes the window (and with it the target) at once.
    void SetSize(int width, int height);
    // Full screen at the desktop's resolution, or back to a window; nothing headless.
    void SetFullscreenDesktop(bool fullscreen);
    // The text in the window's title bar.
    void SetTitle(const std::string& title);

    // In screen coordinates (what mouse events use).
    int Width() const { return _width; }
    int Height() const { return _height; }
    // In pixels (what the target and Screen use; differs on high-density displays).
    int DrawableWidth() const { return _target.Width(); }
    int DrawableHeight() const { return _target.Height(); }
    bool IsHeadless() const { return _headless; }
    // SDL's id of the window, for telling its events from others.
    std::uint32_t Id() const { return _id; }

    // The off-screen picture frames are drawn into.
    RenderTarget& Target() { return _target; }
    const RenderTarget& Target() const { return _target; }
    // Expires when the window (and its context) is gone; holders of OpenGL objects check it
    // before freeing them.
    std::weak_ptr<const bool> Lifetime() const { return _lifetime; }

private:
    Window() = default;
    void FollowSize();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::uint32_t _id = 0;
    bool _headless = false;
    bool _videoStarted = false;
    int _width = 0;
    int _height = 0;
    RenderTarget _target;
    ::__GLsync* _frameFence = nullptr;  // headless: the last frame handed to the driver
    std::shared_ptr<const bool> _lifetime = std::make_shared<const bool>(true);
};

}  // namespace engine
