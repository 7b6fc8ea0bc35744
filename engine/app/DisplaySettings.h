#pragma once

#include <cstdint>

namespace engine {

enum class DisplayMode { Windowed, FullscreenDesktop };

// What the game asks of its window: windowed at a size, or full screen at the desktop's
// resolution. The app applies a new request to the window after the frame it was made in;
// without a window (headless) requests are only kept.
class DisplaySettings {
public:
    static void Request(DisplayMode mode, int width, int height);
    static DisplayMode Mode() { return _mode; }
    static int Width() { return _width; }
    static int Height() { return _height; }
    // Grows by one with every request, so the app can tell a new one.
    static std::uint64_t Serial() { return _serial; }

private:
    static inline DisplayMode _mode = DisplayMode::Windowed;
    static inline int _width = 1280;
    static inline int _height = 720;
    static inline std::uint64_t _serial = 0;
};

inline void DisplaySettings::Request(DisplayMode mode, int width, int height) {
    _mode = mode;
    _width = width;
    _height = height;
    ++_serial;
}

}  // namespace engine
