#pragma once

namespace engine {

// Size in pixels of the picture the cameras draw into: the window's drawable area, kept up to
// date by the window. Camera maths (aspect, screen points) reads it, so without a window
// (headless runs, tests) it stays at the default window size and the maths stays defined.
class Screen {
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;

    static int Width() { return _width; }
    static int Height() { return _height; }
    // Set by the window when it is made or resized; sizes below 1 are taken as 1.
    static void SetSize(int width, int height) {
        _width = width < 1 ? 1 : width;
        _height = height < 1 ? 1 : height;
    }

private:
    static inline int _width = DefaultWidth;
    static inline int _height = DefaultHeight;
};

}  // namespace engine
