#pragma once

// Shared pieces of the render tests: one hidden window on SDL's off-screen driver for the
// whole program (a real llvmpipe OpenGL context, no display needed), and a fixture with a
// fresh world, a renderer and helpers to build small scenes and read pixels back.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace glm {
inline void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace glm

namespace rendertest {

// The size every test starts with: small, so a frame on llvmpipe costs next to nothing.
constexpr int TargetWidth = 160;
constexpr int TargetHeight = 120;

// The program's one headless window; fails the test (returns none) when it cannot be made.
engine::Window* SharedWindow();

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
inline void PrintTo(const Rgba& c, std::ostream* os) { *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

// The 8-bit value a linear channel is stored as.
inline int Byte(float v) { return static_cast<int>(std::lround(engine::math::Clamp01(v) * 255.0f)); }
inline Rgba Bytes(const engine::Color& c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Each channel within `tolerance` of the expected (alpha ignored).
::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance = 2);

class RenderTest : public ::testing::Test {
protected:
    RenderTest();
    ~RenderTest() override;

    // Draws one frame through the world's frame loop and keeps its pixels.
    void RenderFrame();
    // A pixel of the kept frame, x from the left, y from the bottom (screen point order).
    Rgba Pixel(int x, int y) const;
    // Kept pixels whose colour is within 2 of `colour`.
    int CountPixels(const Rgba& colour) const;

    engine::Camera* AddCamera(const engine::Vector3& position, const engine::Vector3& euler = {0, 0, 0});
    engine::Light* AddLight(const engine::Vector3& euler, float intensity, engine::Color colour = engine::Color::White());
    engine::MeshRenderer* AddMesh(const std::shared_ptr<engine::Mesh>& mesh, const std::shared_ptr<engine::Material>& material,
                                  const engine::Vector3& position, const engine::Vector3& scale = {1, 1, 1},
                                  engine::Transform* parent = nullptr);
    static std::shared_ptr<engine::Material> UnlitMaterial(engine::Color colour);
    static std::shared_ptr<engine::Material> LitMaterial(engine::Color colour);

    engine::World world;
    engine::Window* window = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    std::shared_ptr<engine::Mesh> box = engine::MeshFactory::CreateBox();
    std::shared_ptr<engine::Mesh> quad = engine::MeshFactory::CreateQuad();
    std::vector<std::uint8_t> pixels;
};

}  // namespace rendertest
