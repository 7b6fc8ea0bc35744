#pragma once

// For the tests that draw a world's UI for real and read the picture back: a renderer on the
// shared hidden window at the size asked for, the UI hooked in, and a camera that clears to one
// plain colour behind it.

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

#include <memory>
#include <string>

namespace engine::testing {

// None, with `error` saying why, when the renderer cannot be made.
inline std::unique_ptr<Renderer> StartUiPictures(World& world, Window& window, int width, int height, Color background,
                                                 std::string& error) {
    window.SetSize(width, height);
    std::unique_ptr<Renderer> renderer = Renderer::Create(world, window, &error);
    if (!renderer) return nullptr;
    UiSystem::Install(world, &window);
    auto* camera = world.CreateGameObject("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = background;
    return renderer;
}

}  // namespace engine::testing
