// The whole frame of the game in a real window (1280 × 720; under Xvfb with Mesa's software
// renderer on these machines): input, physics, every component, the leaf world's drawing and
// waking, the scene, the HUD, the finished picture. Two views of two yards:
// - the densest spot (the grid cell with the most leaves of one area, that area active),
//   walking back and forth through it at 5 m/s with the view level;
// - looking over the largest area (the front lawn, QianYuan) from its edge, 12 degrees down,
//   the view swaying ±20 degrees;
// for the shipped yard (its own 38,000 leaves) and the stress yard of 1,000,000 leaves. The
// baseline is the same run with today's drawing and waking: every dormant leaf of the visible
// cells drawn (no level of detail) and no cap on the physics leaves awake.
//
// Reported: the mean frame (the benchmark's time), and the median and 95th percentile frame
// in milliseconds; per frame the leaves drawn, the draw calls, the triangles handed to
// OpenGL, the hand-overs to the driver within the frame (`flushes`,
// RenderSettings::flushEveryTriangles), the physics leaves awake and the dormant leaves looked
// at for waking (`candidates`); the frames with an outlined object (`outlined`) and the median
// frame with and without one (`outlined_ms`, `plain_ms`),
// and the medians of the frame's parts: update_ms (input, physics, updates, tweens),
// render_ms (late updates and the scene handed to OpenGL), ui_ms (the HUD), finish_ms
// (waiting for the picture) and present_ms. Mesa's software renderer rasterizes when it is
// flushed, so a part that makes it wait (an outline reading its mask, say) carries the
// rasterizing of what came before it. Frames are
// waited for (glFinish) and presented. Run under Xvfb for a real window:
//   env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1280x720x24" build/bin/frame_bench
// Without a display the frames go to SDL's off-screen window (the same pictures, said on
// standard error). With LEAFYARD_BENCH_SHOTS=DIR each run writes its last frame to DIR.

#include "engine/app/SceneManager.h"
#include "engine/core/Asset.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"
#include "engine/app/Application.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafManager.h"
#include "game/ui/PanelStack.h"
#include "bench/leafworld/BenchYards.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using engine::Vector3;
using game::LeafArea;
using game::LeafEntity;
using game::LeafManager;
using namespace benchyards::sizes;

constexpr int WarmUpFrames = 45;
constexpr int MeasuredFrames = 150;  // 5 s of play

enum class View : int { DensestSpotWalking = 0, OverLargestArea = 1 };
enum class Mode : int { Today = 0, Bounded = 1 };

// One window for the whole program.
engine::Window* SharedWindow() {
    static std::unique_ptr<engine::Window> window = [] {
        const bool display = std::getenv("DISPLAY") != nullptr;
        engine::WindowOptions options;
        options.width = 1280;
        options.height = 720;
        options.headless = !display;
        options.vsync = 0;
        std::string error;
        auto made = engine::Window::Create(options, &error);
        if (!made) {
            std::fprintf(stderr, "no window: %s\n", error.c_str());
            std::abort();
        }
        std::fprintf(stderr, "%s window %d x %d\n", display ? "real (X)" : "off-screen", made->Width(), made->Height());
        return made;
    }();
    return window.get();
}

struct Spot {
    Vector3 feet{0, 0, 0};
    float yaw = 0;
    float pitch = 0;
    LeafArea area = LeafArea::MenLang;
};

float GroundAt(const LeafManager& m, Vector3 p) {
    Vector3 ground, normal;
    if (m.GridRuntime() && m.GridRuntime()->TrySampleHeight(p, ground, normal)) return ground.y;
    return p.y;
}

// The cell with the most leaves of one area, and the mean position of those leaves.
Spot DensestSpot(const LeafManager& m) {
    const game::LeafGridRuntime* grid = m.GridRuntime();
    const std::span<const LeafEntity> leaves = m.AllLeaves();
    Spot best;
    int bestCount = 0;
    int bestCell = -1;
    for (std::size_t c = 0; c < grid->Cells().size(); ++c) {
        std::array<int, 64> counts{};
        for (const std::int32_t index : grid->Cells()[c].leafIndices) {
            const int area = static_cast<int>(leaves[static_cast<std::size_t>(index)].leafArea);
            if (area >= 0 && area < 64) ++counts[static_cast<std::size_t>(area)];
        }
        for (int a = 0; a < 64; ++a) {
            if (counts[static_cast<std::size_t>(a)] <= bestCount) continue;
            bestCount = counts[static_cast<std::size_t>(a)];
            best.area = static_cast<LeafArea>(a);
            bestCell = static_cast<int>(c);
        }
    }
    Vector3 sum(0);
    for (const std::int32_t index : grid->Cells()[static_cast<std::size_t>(bestCell)].leafIndices) {
        if (leaves[static_cast<std::size_t>(index)].leafArea == best.area) sum += leaves[static_cast<std::size_t>(index)].position;
    }
    best.feet = sum / static_cast<float>(bestCount);
    best.feet.y = GroundAt(m, best.feet);
    best.yaw = 90.0f;
    return best;
}

// The front lawn seen from the middle of its east edge, looking west over it.
Spot OverLargestArea(const LeafManager& m) {
    Spot spot;
    spot.area = LeafArea::QianYuan;
    Vector3 low(1e9f), high(-1e9f);
    for (const LeafEntity& leaf : m.AllLeaves()) {
        if (leaf.leafArea != spot.area) continue;
        low = glm::min(low, leaf.position);
        high = glm::max(high, leaf.position);
    }
    const Vector3 centre = (low + high) * 0.5f;
    spot.feet = Vector3(high.x + 1.0f, 0, centre.z);
    spot.feet.y = GroundAt(m, spot.feet);
    spot.yaw = std::atan2(centre.x - spot.feet.x, centre.z - spot.feet.z) * engine::math::Rad2Deg;
    spot.pitch = 12.0f;
    return spot;
}

// The yard loaded into a world with the window, the renderer and the HUD, as a run has them.
class WindowedYard {
public:
    WindowedYard(int size, Mode mode) : _yard(benchyards::Yards::Get().Of(size)) {
        leafbaker::RegisterBakerTypes();
        engine::Log::SetMinimumEchoLevel(engine::LogLevel::Warning);
        engine::Application::SetHeadless(false);
        engine::Application::SetFocused(true);
        const std::string folder = benchyards::Yards::Get().Temp() + "/save-frame";
        std::filesystem::remove_all(folder);
        _store = engine::KeyValueStore::Open(folder + "/leafyard.sqlite3");
        engine::Prefs::SetStore(_store.get());
        engine::Assets::SetRoot(_yard.root);
        engine::Assets::ClearCache();
        // The renderer's small-mesh expansion and large-mesh clusters are on for both modes
        // (they change no picture); LEAFYARD_BENCH_EXPAND=0 and LEAFYARD_BENCH_CLUSTER=0
        // turn them off to compare.
        engine::RenderSettings::expandMeshesUpToVertices = engine::RenderSettings::DefaultExpandMeshesUpToVertices;
        engine::RenderSettings::clusterMeshesFromTriangles = engine::RenderSettings::DefaultClusterMeshesFromTriangles;
        if (const char* e = std::getenv("LEAFYARD_BENCH_EXPAND"); e && *e) {
            engine::RenderSettings::expandMeshesUpToVertices = std::atoi(e);
        }
        if (const char* e = std::getenv("LEAFYARD_BENCH_CLUSTER"); e && *e) {
            engine::RenderSettings::clusterMeshesFromTriangles = std::atoi(e);
        }
        // LEAFYARD_BENCH_HALVING=0: clusters cut by a grid over the mesh, not by halving.
        engine::RenderSettings::clusterByHalving = engine::RenderSettings::DefaultClusterByHalving;
        if (const char* e = std::getenv("LEAFYARD_BENCH_HALVING"); e && *e) {
            engine::RenderSettings::clusterByHalving = std::atoi(e) != 0;
        }
        // LEAFYARD_BENCH_MIPS=0: mipmaps made by glGenerateMipmap, not uploaded.
        engine::RenderSettings::uploadMipmapLevels = engine::RenderSettings::DefaultUploadMipmapLevels;
        if (const char* e = std::getenv("LEAFYARD_BENCH_MIPS"); e && *e) {
            engine::RenderSettings::uploadMipmapLevels = std::atoi(e) != 0;
        }
        // LEAFYARD_BENCH_TRILINEAR=1: textures blend two mipmap levels.
        engine::RenderSettings::blendMipmapLevels = engine::RenderSettings::DefaultBlendMipmapLevels;
        if (const char* e = std::getenv("LEAFYARD_BENCH_TRILINEAR"); e && *e) {
            engine::RenderSettings::blendMipmapLevels = std::atoi(e) != 0;
        }
        // LEAFYARD_BENCH_FLUSH=0: the frame handed to the driver only at its end.
        engine::RenderSettings::flushEveryTriangles = engine::RenderSettings::DefaultFlushEveryTriangles;
        if (const char* e = std::getenv("LEAFYARD_BENCH_FLUSH"); e && *e) {
            engine::RenderSettings::flushEveryTriangles = std::atoi(e);
        }
        engine::Window& window = *SharedWindow();
        engine::Input::Reset();
        engine::Input::SetScreenSize(window.Width(), window.Height());
        world = std::make_unique<engine::World>();
        std::string error;
        _renderer = engine::Renderer::Create(*world, window, &error);
        if (!_renderer) {
            std::fprintf(stderr, "no renderer: %s\n", error.c_str());
            std::abort();
        }
        engine::SceneManager::Install(*world);
        engine::UiSystem::Install(*world, &window);
        engine::SceneManager::LoadNow(*world, _yard.scene);
        world->RunFrame(benchyards::FrameSeconds);
        // A new game opens the journal on its how-to-play page; the player closes it before
        // looking round, and so does the benchmark, so the frames show the yard itself.
        while (game::PanelStack::CloseTopmost()) {
        }
        for (int i = 0; i < 30; ++i) world->RunFrame(benchyards::FrameSeconds);
        world->AddFrameHook(engine::FramePhase::Tweens, [this] { tUpdated = std::chrono::steady_clock::now(); });
        world->AddFrameHook(engine::FramePhase::Render, [this] { tRendered = std::chrono::steady_clock::now(); });
        world->AddFrameHook(engine::FramePhase::Ui, [this] { tUi = std::chrono::steady_clock::now(); });
        manager = LeafManager::Instance();
        game::PlayerManager* player = game::PlayerManager::Instance();
        if (!manager || !player) std::abort();
        player->saveOnApplicationQuit = false;
        player->saveOnApplicationPause = false;
        if (mode == Mode::Today) {
            manager->detailSettings.enabled = false;
            manager->maxAwakePhysicalLeaves = 0;
        }
        // LEAFYARD_BENCH_SIMPLE=0: far cells draw the leaves' own mesh, not the simpler stand-in.
        if (const char* e = std::getenv("LEAFYARD_BENCH_SIMPLE"); e && *e) {
            manager->detailSettings.simpleLeafDistance = static_cast<float>(std::atof(e));
        }
        body = &player->GetTransform();
        auto* selection = player->GetGameObject().GetComponent<game::PlayerLeafSelectionManager>();
        eye = selection && selection->selectionCamera ? &selection->selectionCamera->GetTransform() : nullptr;
        if (!eye) std::abort();
    }
    ~WindowedYard() {
        world.reset();
        engine::SceneManager::Uninstall();
        _renderer.reset();
        engine::Prefs::SetStore(nullptr);
    }
    void Place(const Vector3& feet, float yaw, float pitch) {
        body->SetPositionAndRotation(feet, engine::math::Euler(0, yaw, 0));
        eye->SetLocalEulerAngles({pitch, 0, 0});
    }
    // One frame, finished and shown; its wall time in seconds.
    double Frame() {
        using Clock = std::chrono::steady_clock;
        const auto started = Clock::now();
        world->RunFrame(benchyards::FrameSeconds);
        const auto ran = Clock::now();
        _renderer->Finish();
        const auto finished = Clock::now();
        SharedWindow()->Present();
        const auto presented = Clock::now();
        lastUpdate = std::chrono::duration<double>(tUpdated - started).count();
        lastRender = std::chrono::duration<double>(tRendered - tUpdated).count();
        lastFinish = std::chrono::duration<double>(finished - ran).count();
        lastUi = std::chrono::duration<double>(tUi - tRendered).count();
        lastPresent = std::chrono::duration<double>(presented - finished).count();
        return std::chrono::duration<double>(presented - started).count();
    }
    bool Shoot(const std::string& file) {
        std::string error;
        return _renderer->WritePng(file, &error);
    }

    std::unique_ptr<engine::World> world;
    LeafManager* manager = nullptr;
    // The last frame's parts: input, physics, updates and tweens; late updates and the scene
    // handed to OpenGL (the renderer's hook, with any wait the driver makes there); the HUD;
    // waiting for the picture (glFinish); presenting it.
    std::chrono::steady_clock::time_point tUpdated, tRendered, tUi;
    double lastUpdate = 0, lastRender = 0, lastFinish = 0, lastPresent = 0, lastUi = 0;
    engine::Transform* body = nullptr;
    engine::Transform* eye = nullptr;

private:
    const benchyards::BakedYard& _yard;
    std::unique_ptr<engine::KeyValueStore> _store;
    std::unique_ptr<engine::Renderer> _renderer;
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::clamp(p * static_cast<double>(values.size() - 1), 0.0,
                                                        static_cast<double>(values.size() - 1)));
    return values[at];
}

void BM_WholeFrame(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const auto view = static_cast<View>(state.range(1));
    const auto mode = static_cast<Mode>(state.range(2));
    WindowedYard yard(size, mode);
    const Spot spot = view == View::DensestSpotWalking ? DensestSpot(*yard.manager) : OverLargestArea(*yard.manager);
    game::EventSystemManager::OnActiveLeafAreaChanged.Invoke(spot.area, true, 0, 0);

    float t = 0;
    const auto step = [&] {
        t += benchyards::FrameSeconds;
        if (view == View::DensestSpotWalking) {
            // Back and forth along x through the spot, 3 m either side, at 5 m/s.
            const float period = 4 * 3.0f / 5.0f;
            const float phase = std::fmod(t, period) / period;
            const float s = phase < 0.5f ? 3.0f * (4 * phase - 1) : 3.0f * (3 - 4 * phase);
            Vector3 feet = spot.feet + Vector3(s, 0, 0);
            feet.y = GroundAt(*yard.manager, feet);
            yard.Place(feet, phase < 0.5f ? 90.0f : -90.0f, 0);
        } else {
            yard.Place(spot.feet, spot.yaw + 20.0f * std::sin(0.8f * t), spot.pitch);
        }
    };
    for (int i = 0; i < WarmUpFrames; ++i) {
        step();
        yard.Frame();
    }
    std::vector<double> frames;
    frames.reserve(MeasuredFrames);
    std::vector<double> finishes, presents, updates, renders, uis, outlinedFrames, plainFrames;
    double drawn = 0;
    double awake = 0, calls = 0, triangles = 0, flushes = 0, candidates = 0;
    for (auto _ : state) {
        step();
        engine::Graphics::ResetCounters();
        const double seconds = yard.Frame();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
        updates.push_back(yard.lastUpdate);
        renders.push_back(yard.lastRender);
        uis.push_back(yard.lastUi);
        finishes.push_back(yard.lastFinish);
        presents.push_back(yard.lastPresent);
        drawn += static_cast<double>(engine::Graphics::GetCounters().instances);
        awake += static_cast<double>(yard.manager->ActivePhysicalLeaves().size());
        candidates += static_cast<double>(yard.manager->ActivationCandidates().size());
        if (const engine::Renderer* r = engine::Renderer::Current()) {
            const engine::RenderStats& stats = r->LastFrameStats();
            calls += stats.drawCalls;
            triangles += static_cast<double>(stats.triangles);
            flushes += stats.flushes;
            (stats.outlinesDrawn ? outlinedFrames : plainFrames).push_back(seconds);
        }
    }
    const double n = static_cast<double>(frames.size());
    state.counters["median_ms"] = Percentile(frames, 0.5) * 1e3;
    state.counters["p95_ms"] = Percentile(frames, 0.95) * 1e3;
    state.counters["update_ms"] = Percentile(updates, 0.5) * 1e3;
    state.counters["render_ms"] = Percentile(renders, 0.5) * 1e3;
    state.counters["ui_ms"] = Percentile(uis, 0.5) * 1e3;
    state.counters["finish_ms"] = Percentile(finishes, 0.5) * 1e3;
    state.counters["present_ms"] = Percentile(presents, 0.5) * 1e3;
    state.counters["drawn"] = drawn / n;
    state.counters["calls"] = calls / n;
    state.counters["triangles"] = triangles / n;
    state.counters["flushes"] = flushes / n;
    state.counters["awake"] = awake / n;
    state.counters["candidates"] = candidates / n;
    if (!outlinedFrames.empty()) state.counters["outlined_ms"] = Percentile(outlinedFrames, 0.5) * 1e3;
    if (!plainFrames.empty()) state.counters["plain_ms"] = Percentile(plainFrames, 0.5) * 1e3;
    state.counters["outlined"] = static_cast<double>(outlinedFrames.size());
    state.counters["leaves"] = static_cast<double>(yard.manager->AllLeaves().size());
    if (const char* shots = std::getenv("LEAFYARD_BENCH_SHOTS"); shots && *shots) {
        const std::string file = std::string(shots) + "/frame-" + std::to_string(size) + "-" +
                                 (view == View::DensestSpotWalking ? "dense" : "overlook") + "-" +
                                 (mode == Mode::Today ? "today" : "bounded") + ".png";
        if (!yard.Shoot(file)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    }
}

void Args(benchmark::internal::Benchmark* b) {
    for (int size : {static_cast<int>(Shipped), static_cast<int>(Leaves1M)}) {
        for (int view : {0, 1}) {
            for (int mode : {1, 0}) b->Args({size, view, mode});
        }
    }
    b->ArgNames({"leaves", "view", "bounded"});
}

BENCHMARK(BM_WholeFrame)->Apply(Args)->Iterations(MeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
