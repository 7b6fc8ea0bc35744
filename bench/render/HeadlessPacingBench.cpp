/*
 * Runs one drawing benchmark in two variants on a single shared stage and reports resident memory
 * and frame rate. Each run draws a warm-up frame, drains the renderer, reads the process's memory,
 * draws its frames and reads the memory again before draining. The renderer is built on the window
 * and the world, so the stage creates it last and main releases it first. If the stage has no
 * renderer, the run is skipped with the stored error.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Memory of a headless run that draws: 600 frames of 30,000 instanced leaves into the
// off-screen picture, the way a scripted run draws them. "paced" ends each frame as the app
// does (Window::Present, which waits for the frame before); "unpaced", the baseline, hands the
// frames to the driver without waiting, as headless runs did before. The counter is how much
// the process grew over the 600 frames (Mesa's software renderer queues what it has not drawn).

namespace {

// The kernel gives the figure in kB after padding, which strtod skips, stopping at the unit:
// 204800 kB comes back as 200. A missing file or line gives 0.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

struct Stage {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Renderer> renderer;
    std::shared_ptr<engine::Mesh> leaf = engine::MeshFactory::CreateLeaf();
    engine::Material material;
    std::vector<engine::Matrix4> matrices;
    std::string error;

    Stage() {
        engine::Log::SetEcho(false);
        engine::WindowOptions options;
        options.width = 1280;
        options.height = 720;
        options.headless = true;
        options.vsync = 0;
        window = engine::Window::Create(options, &error);
        // World and renderer stay null here, with the reason left in error.
        if (!window) return;
        world = std::make_unique<engine::World>();
        renderer = engine::Renderer::Create(*world, *window, &error);
        engine::GameObject* camera = world->CreateGameObject("Camera");
        camera->SetTag("MainCamera");
        camera->GetTransform().SetPositionAndRotation({0, 14, -16}, engine::math::Euler(42, 0, 0));
        camera->AddComponent<engine::Camera>();
        world->CreateGameObject("Sun")->AddComponent<engine::Light>();
        material.twoSided = true;
        std::uint32_t seed = 12345;
        // A fixed seed repeats the same scatter on every run. The top 24 bits divided by 2^24 fit
        // a float exactly and stay below 1, so x below falls in [-12, 12).
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 30000; ++i) {
            const engine::Vector3 at{next() * 24 - 12, 0.02f, next() * 16 - 8};
            matrices.push_back(engine::math::TRS(at, engine::math::Euler(0, next() * 360, 0), engine::Vector3(0.25f)));
        }
    }

    void Frame() {
        const std::span<const engine::Matrix4> all(matrices);
        // The last call takes the remainder: at 1023 per call, 30,000 leaves make 29 full calls
        // and one of 333.
        for (std::size_t first = 0; first < all.size(); first += engine::Graphics::MaxInstancesPerCall) {
            const std::size_t count = std::min(engine::Graphics::MaxInstancesPerCall, all.size() - first);
            engine::Graphics::DrawMeshInstanced(*leaf, 0, material, all.subspan(first, count));
        }
        world->RunFrame(1.0f / 30.0f);
    }
};

// Built on the first call, so both variants share one window and one set of leaves.
Stage& TheStage() {
    static Stage stage;
    return stage;
}

enum class Pacing { Paced, Unpaced };

void BM_HeadlessDrawingRun(benchmark::State& state, Pacing pacing) {
    Stage& stage = TheStage();
    if (!stage.renderer) {
        state.SkipWithError(("no off-screen renderer: " + stage.error).c_str());
        return;
    }
    // First-use allocations land before the baseline reading, not in the growth.
    stage.Frame();
    stage.renderer->Finish();
    const double before = ResidentMegabytes();
    for (auto _ : state) {
        stage.Frame();
        if (pacing == Pacing::Paced) stage.window->Present();
    }
    // Read before Finish, since draining first would hide the memory held by frames still queued.
    const double after = ResidentMegabytes();
    stage.renderer->Finish();  // the next benchmark starts with nothing queued
    state.counters["rss_growth_mb"] = after - before;
    state.counters["rss_mb"] = after;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A fixed count makes both variants' growth cover the same number of frames, and real time makes
// fps a wall-clock rate.
BENCHMARK_CAPTURE(BM_HeadlessDrawingRun, paced, Pacing::Paced)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HeadlessDrawingRun, unpaced, Pacing::Unpaced)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If no benchmark touched the stage, this call builds it just to release it.
    Stage& stage = TheStage();
    stage.renderer.reset();
    stage.world.reset();
    stage.window.reset();
    return 0;
}
