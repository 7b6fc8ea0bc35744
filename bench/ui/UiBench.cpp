/*
 * Measures the UI system on a generated screen of buttons, once per benchmark function and button
 * count. Each function first sets the shared static input and screen state through Screen, then
 * creates a World, installs the UiSystem in it and fills it with BuildScreen. Only the work inside
 * the state loop is timed, so scene building and the first draw-list build or frame stay outside
 * the result.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// A play screen's worth of UI: a grid of buttons, each an image with a Chinese label and a
// price, at 1280 × 720 on a 1920 × 1080 canvas. "layout" builds the draw list (tints, layout,
// text from cached glyphs), "route" lays out for pointers and routes a finger and the mouse,
// "draw" adds the OpenGL pass into a hidden window's picture (llvmpipe here: no GPU) and
// waits for it.

namespace {

// Places ten buttons per row. For i = 23 the column is 3 and the row 2 (integer division), giving
// x = -800 + 510 = -290 and y = 400 - 220 = 180. Steps of 170 and 110 leave a gap of 10 around
// each 160 by 100 button.
void BuildScreen(engine::World& world, int buttons) {
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>()->matchWidthOrHeight = 0.5f;
    for (int i = 0; i < buttons; ++i) {
        engine::GameObject* b = world.CreateGameObject("Button", &canvas->GetTransform());
        auto* rect = b->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = {-800.0f + static_cast<float>(i % 10) * 170.0f, 400.0f - static_cast<float>(i / 10) * 110.0f};
        rect->sizeDelta = {160, 100};
        b->AddComponent<engine::Image>()->color = {0.2f, 0.6f, 0.3f, 1};
        b->AddComponent<engine::Button>();
        for (int line = 0; line < 2; ++line) {
            engine::GameObject* t = world.CreateGameObject("Label", &b->GetTransform());
            auto* tr = t->AddComponent<engine::RectTransform>();
            tr->anchorMin = {0, line * 0.5f};
            tr->anchorMax = {1, line * 0.5f + 0.5f};
            tr->sizeDelta = {0, 0};
            auto* text = t->AddComponent<engine::Text>();
            char price[32];
            // The price differs per button: i = 7 gives "$107.50".
            std::snprintf(price, sizeof price, "$%d.50", 100 + i);
            text->SetText(line ? "金币不足" : price);
            text->fontSize = 28;
            text->alignment = engine::TextAnchor::MiddleCenter;
            text->raycastTarget = false;
        }
    }
}

// Input state is static and outlives a benchmark call, and BM_UiRoute ends with its finger still
// down, so each call starts by resetting it.
struct Screen {
    Screen() {
        engine::Log::SetEcho(false);
        engine::Input::Reset();
        engine::Input::SetScreenSize(1280, 720);
        engine::Screen::SetSize(1280, 720);
    }
};

void BM_UiLayout(benchmark::State& state) {
    Screen screen;
    engine::World world;
    engine::UiSystem& ui = engine::UiSystem::Install(world, nullptr);
    BuildScreen(world, static_cast<int>(state.range(0)));
    // Untimed first build, so one-time work such as filling the glyph cache does not count.
    ui.BuildDrawList();
    for (auto _ : state) {
        ui.BuildDrawList();
        benchmark::DoNotOptimize(ui.DrawList().Vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(ui.LastFrameStats().vertices);
}
BENCHMARK(BM_UiLayout)->Arg(10)->Arg(60);

void BM_UiRoute(benchmark::State& state) {
    Screen screen;
    engine::World world;
    engine::UiSystem& ui = engine::UiSystem::Install(world, nullptr);
    BuildScreen(world, static_cast<int>(state.range(0)));
    int frame = 0;
    // Pressed once and never lifted: the moves in the loop reuse id 7 and so continue the same
    // touch.
    engine::Input::Feed(engine::InputEvent::TouchDown(7, {300, 300}));
    for (auto _ : state) {
        ++frame;
        // x runs from 300 to 599, then jumps back to 300.
        engine::Input::Feed(engine::InputEvent::TouchMove(7, {300.0f + static_cast<float>(frame % 300), 300}));
        engine::Input::Feed(engine::InputEvent::MousePlace({static_cast<float>(frame % 1280), 200}));
        // Must follow the feeds and precede routing, which works on the input frame sampled here.
        engine::Input::BeginFrame();
        ui.RoutePointers();
    }
}
BENCHMARK(BM_UiRoute)->Arg(10)->Arg(60);

void BM_UiDraw(benchmark::State& state) {
    Screen screen;
    // SDL reads this when its video subsystem starts, so it has to be set before the window is
    // created.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.headless = true;
    options.vsync = 0;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Create(options, &error);
    if (!window) {
        state.SkipWithError(("no headless window: " + error).c_str());
        return;
    }
    {
        engine::World world;
        std::unique_ptr<engine::Renderer> renderer = engine::Renderer::Create(world, *window, &error);
        engine::UiSystem& ui = engine::UiSystem::Install(world, window.get());
        world.CreateGameObject("Camera")->AddComponent<engine::Camera>();
        BuildScreen(world, static_cast<int>(state.range(0)));
        ui.DrawFrame();
        for (auto _ : state) {
            ui.DrawFrame();
            // OpenGL may queue commands; without this wait the loop could time little more than
            // their submission.
            renderer->Finish();
        }
        state.counters["drawCalls"] = ui.LastFrameStats().drawCalls;
        // The renderer goes before the world it was created with, and the window, declared outside
        // this block, outlives both.
        renderer.reset();
    }
}
BENCHMARK(BM_UiDraw)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
