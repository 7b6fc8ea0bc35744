#pragma once

// For the tests that draw for real and read the picture back: the program's one hidden window
// on SDL's off-screen driver (a real llvmpipe OpenGL context, no display needed), made before
// the first test and freed after the last, and pixels compared channel by channel. Each test
// sets the window to the size it draws at.

#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace engine::testing {

class HeadlessWindowEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.width = 1280;
        options.height = 720;
        options.headless = true;
        options.vsync = 0;
        window = Window::Create(options, &error);
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<Window> window;
    std::string error;
};

// Registered once per test program that includes this header.
inline HeadlessWindowEnvironment* const g_headlessWindow =
    static_cast<HeadlessWindowEnvironment*>(::testing::AddGlobalTestEnvironment(new HeadlessWindowEnvironment));

// The program's hidden window, or none (failing the current test) when it could not be made.
inline Window* SharedHeadlessWindow() {
    if (!g_headlessWindow->window) ADD_FAILURE() << "no headless window: " << g_headlessWindow->error;
    return g_headlessWindow->window.get();
}

// A pixel's colour in bytes (alpha left out).
struct Rgb {
    int r = 0, g = 0, b = 0;
};
inline void PrintTo(const Rgb& c, std::ostream* os) { *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }
inline int Byte(float v) { return static_cast<int>(std::lround(v * 255.0f)); }
inline Rgb Bytes(float r, float g, float b) { return {Byte(r), Byte(g), Byte(b)}; }

// Each channel within `tolerance` of the expected.
inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = 3) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
}

// The pixel at (x from the left, y from the bottom) of an RGBA picture read top row first.
inline Rgb PixelOf(const std::vector<std::uint8_t>& rgba, int width, int height, int x, int y) {
    const std::size_t at =
        (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

}  // namespace engine::testing
