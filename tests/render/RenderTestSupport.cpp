/*
 * Builds a small scene in a fresh world, draws it and keeps a copy of the picture to check. The
 * constructor resets the global settings and ties a renderer to the fixture's world and the shared
 * window. A test then adds objects, calls RenderFrame and reads the kept bytes through Pixel or
 * CountPixels, so a change to the scene shows there only after another RenderFrame.
 */
#include "tests/render/RenderTestSupport.h"

#include "tests/support/HeadlessWindow.h"

#include <cstdlib>

namespace rendertest {

engine::Window* SharedWindow() { return engine::testing::SharedHeadlessWindow(); }

::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance) {
    // The limit is inclusive: with a tolerance of 2, an expected 128 accepts 126 to 130.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
}

RenderTest::RenderTest() {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    engine::RenderSettings::Reset();
    window = SharedWindow();
    if (!window) return;
    // The window is shared between tests, and the resizing test leaves it at 200 by 100.
    window->SetSize(TargetWidth, TargetHeight);
    std::string error;
    renderer = engine::Renderer::Create(world, *window, &error);
    if (!renderer) ADD_FAILURE() << "no renderer: " << error;
}

RenderTest::~RenderTest() {
    // Destroyed by hand so that it goes before the settings are reset, while its world still
    // exists.
    renderer.reset();
    engine::RenderSettings::Reset();
}

void RenderTest::RenderFrame() {
    world.RunFrame(1.0f / 30.0f);
    if (renderer) pixels = renderer->ReadPixels();
}

Rgba RenderTest::Pixel(int x, int y) const {
    // The size is the renderer's current one but the bytes are from the last RenderFrame, so the
    // two must belong together.
    const int width = renderer ? renderer->Width() : 0, height = renderer ? renderer->Height() : 0;
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the picture";
        return {};
    }
    // Rows are stored top first while y counts from the bottom. In a 160 by 120 picture, (80, 110)
    // is row 9, so its bytes start at (9 · 160 + 80) · 4 = 6080.
    const std::size_t at = (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

int RenderTest::CountPixels(const Rgba& colour) const {
    int count = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        if (std::abs(pixels[i] - colour.r) <= 2 && std::abs(pixels[i + 1] - colour.g) <= 2 &&
            std::abs(pixels[i + 2] - colour.b) <= 2) {
            ++count;
        }
    }
    return count;
}

engine::Camera* RenderTest::AddCamera(const engine::Vector3& position, const engine::Vector3& euler) {
    engine::GameObject* g = world.CreateGameObject("Camera");
    g->SetTag("MainCamera");
    g->GetTransform().SetPositionAndRotation(position, engine::math::Euler(euler));
    return g->AddComponent<engine::Camera>();
}

engine::Light* RenderTest::AddLight(const engine::Vector3& euler, float intensity, engine::Color colour) {
    engine::GameObject* g = world.CreateGameObject("Sun");
    g->GetTransform().SetRotation(engine::math::Euler(euler));
    auto* light = g->AddComponent<engine::Light>();
    light->intensity = intensity;
    light->color = colour;
    return light;
}

engine::MeshRenderer* RenderTest::AddMesh(const std::shared_ptr<engine::Mesh>& mesh,
                                          const std::shared_ptr<engine::Material>& material,
                                          const engine::Vector3& position, const engine::Vector3& scale,
                                          engine::Transform* parent) {
    engine::GameObject* g = world.CreateGameObject("Mesh", parent);
    g->GetTransform().SetPosition(position);
    g->GetTransform().SetLocalScale(scale);
    // This local hides the fixture's member of the same name.
    auto* renderer = g->AddComponent<engine::MeshRenderer>();
    renderer->mesh = mesh;
    // Fills the first slot only; for a second sub-mesh the caller pushes another material through
    // the returned pointer.
    renderer->materials.push_back(material);
    return renderer;
}

std::shared_ptr<engine::Material> RenderTest::UnlitMaterial(engine::Color colour) {
    auto material = std::make_shared<engine::Material>(colour);
    material->unlit = true;
    return material;
}

std::shared_ptr<engine::Material> RenderTest::LitMaterial(engine::Color colour) {
    return std::make_shared<engine::Material>(colour);
}

}  // namespace rendertest
