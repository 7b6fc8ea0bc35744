#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsUnchecked.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

// Dormant leaves as the game draws them: a small alpha-tested, two-sided leaf mesh, instanced,
// into a 1280 × 720 off-screen picture (llvmpipe here: no GPU). Each frame asks for every leaf
// again and waits for the frame to finish. "calls of 1023" is what game code does (the engine's
// per-call limit); "one call" is the unchecked path with every leaf in a single draw, the
// baseline for what the split costs. Every leaf is inside the camera's view.

namespace {

constexpr int PictureWidth = 1280;
constexpr int PictureHeight = 720;

std::shared_ptr<engine::Texture> LeafTexture() {
    // An oval leaf with a darker midrib on a clear background.
    constexpr int size = 64;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / size * 2 - 1, v = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
            const bool inside = u * u / 0.35f + v * v < 1;
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * size + x) * 4)];
            const bool rib = std::abs(u) < 0.04f;
            p[0] = rib ? 120 : 210;
            p[1] = static_cast<std::uint8_t>(rib ? 70 : 110 + y);
            p[2] = 30;
            p[3] = inside ? 255 : 0;
        }
    }
    return std::make_shared<engine::Texture>(size, size, std::move(pixels));
}

// One window, world and renderer for the whole program.
struct Stage {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Renderer> renderer;
    // The built-in leaf (a bent strip of 8 vertices) and a flat 4-vertex quad lying the same way.
    std::shared_ptr<engine::Mesh> bentLeaf = engine::MeshFactory::CreateLeaf();
    std::shared_ptr<engine::Mesh> flatLeaf = engine::MeshFactory::CreateLeaf(1, 1, 0, 1);
    engine::Material material;
    std::vector<engine::Matrix4> matrices;
    std::string error;

    Stage() {
        engine::Log::SetEcho(false);
        engine::WindowOptions options;
        options.width = PictureWidth;
        options.height = PictureHeight;
        options.headless = true;
        options.vsync = 0;
        window = engine::Window::Create(options, &error);
        if (!window) return;
        world = std::make_unique<engine::World>();
        renderer = engine::Renderer::Create(*world, *window, &error);
        engine::GameObject* camera = world->CreateGameObject("Camera");
        camera->SetTag("MainCamera");
        camera->GetTransform().SetPositionAndRotation({0, 14, -16}, engine::math::Euler(42, 0, 0));
        camera->AddComponent<engine::Camera>();
        engine::GameObject* sun = world->CreateGameObject("Sun");
        sun->GetTransform().SetRotation(engine::math::Euler(50, -30, 0));
        sun->AddComponent<engine::Light>();
        material.texture = LeafTexture();
        material.alphaCutoff = 0.5f;
        material.twoSided = true;
    }

    bool Ready(benchmark::State& state) {
        if (renderer) return true;
        state.SkipWithError(("no off-screen renderer: " + error).c_str());
        return false;
    }

    // `count` leaves scattered over a 24 × 16 patch in front of the camera.
    void Scatter(std::size_t count) {
        matrices.clear();
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (std::size_t i = 0; i < count; ++i) {
            const engine::Vector3 at{next() * 24 - 12, 0.02f, next() * 16 - 8};
            matrices.push_back(engine::math::TRS(at, engine::math::Euler(0, next() * 360, 0), engine::Vector3(0.25f)));
        }
    }
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

enum class Split { CallsOf1023, OneCall };
enum class LeafShape { Bent, Flat };

void DrawLeaves(Stage& stage, Split split, LeafShape shape) {
    const engine::Mesh& mesh = shape == LeafShape::Bent ? *stage.bentLeaf : *stage.flatLeaf;
    const std::span<const engine::Matrix4> all(stage.matrices);
    if (split == Split::OneCall) {
        engine::detail::DrawMeshInstancedUnchecked(mesh, 0, stage.material, all);
        return;
    }
    for (std::size_t first = 0; first < all.size(); first += engine::Graphics::MaxInstancesPerCall) {
        const std::size_t count = std::min(engine::Graphics::MaxInstancesPerCall, all.size() - first);
        engine::Graphics::DrawMeshInstanced(mesh, 0, stage.material, all.subspan(first, count));
    }
}

void BM_InstancedLeafFrame(benchmark::State& state, Split split, LeafShape shape) {
    Stage& stage = TheStage();
    if (!stage.Ready(state)) return;
    stage.Scatter(static_cast<std::size_t>(state.range(0)));
    DrawLeaves(stage, split, shape);  // warm-up: uploads the mesh and texture
    stage.world->RunFrame(1.0f / 30.0f);
    stage.renderer->Finish();
    for (auto _ : state) {
        DrawLeaves(stage, split, shape);
        stage.world->RunFrame(1.0f / 30.0f);
        stage.renderer->Finish();
    }
    state.counters["draw_calls"] = stage.renderer->LastFrameStats().instancedDrawCalls;
    state.counters["leaves"] = static_cast<double>(stage.renderer->LastFrameStats().instancesDrawn);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The CPU side alone: checking and copying the requests into the frame's queue.
void BM_QueueLeafRequests(benchmark::State& state) {
    Stage& stage = TheStage();
    if (!stage.Ready(state)) return;
    stage.Scatter(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        DrawLeaves(stage, Split::CallsOf1023, LeafShape::Bent);
        benchmark::DoNotOptimize(stage.renderer->Queue().Matrices().data());
        stage.renderer->Queue().Clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_InstancedLeafFrame, calls_of_1023, Split::CallsOf1023, LeafShape::Bent)
    ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_InstancedLeafFrame, one_call, Split::OneCall, LeafShape::Bent)
    ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Vertex work per instance is what llvmpipe pays for: the same leaves as flat quads.
BENCHMARK_CAPTURE(BM_InstancedLeafFrame, calls_of_1023_flat, Split::CallsOf1023, LeafShape::Flat)
    ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueueLeafRequests)->Arg(100000)->Unit(benchmark::kMicrosecond);

std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    // Headless by default; a display is used only when asked for.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::AddCustomContext("cpu_model", CpuModel());
    benchmark::AddCustomContext("hardware_threads", std::to_string(std::thread::hardware_concurrency()));
    benchmark::AddCustomContext("picture", std::to_string(PictureWidth) + "x" + std::to_string(PictureHeight));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The stage (and its OpenGL context) goes with the program; the renderer first.
    Stage& stage = TheStage();
    stage.renderer.reset();
    stage.world.reset();
    stage.window.reset();
    return 0;
}
