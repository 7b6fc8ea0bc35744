// The leaf world at the shipped yard's size (its own 38,000 leaves), at 30,000 and at
// 1,000,000 leaves, each figure against a simple baseline in the same run:
// - the per-frame step while the camera walks and turns through the yard, against drawing by
//   walking every leaf each frame (area test, frustum test, matrix) with the same draws;
// - start-up from the baked sidecar to the end of the first frame, against reading the same
//   leaf records from JSON text;
// - one SaveGame with every area changed and one start-up load of every area record, against
//   the same records written and read through the engine's JSON document tree;
// - memory per leaf after start-up, against a scene object per leaf.
//
// The yards are baked when first needed, from the shipped scene's layout (or the sample yard's
// when the shipped scene has no leaf world), into a temp folder that is removed at exit; the
// bake times are printed on standard error. Drawing runs without a renderer, as in a headless
// run: the requests are checked and counted, so what is measured is the leaf world's own work.
// Waking physics leaves round the player is switched off here: the player stands still while
// the camera walks, and activation_bench measures that part at the densest spots.

#include "engine/app/SceneManager.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/GeneratedLeafObject.h"
#include "game/leafworld/LeafBakedData.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"
#include "tools/leafbaker/SampleYard.h"
#include "tools/leafbaker/YardBake.h"
#include "bench/leafworld/BenchYards.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>

// ---- live heap bytes, for the memory figures ----------------------------------------------

namespace {
std::atomic<std::int64_t> g_liveBytes{0};

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void Release(void* p) noexcept {
    if (!p) return;
    g_liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

namespace fs = std::filesystem;
using game::LeafArea;
using game::LeafManager;


// ---- baked yards ---------------------------------------------------------------------------

using benchyards::BakedYard;
using benchyards::FrameSeconds;
using benchyards::RunningYard;
using benchyards::Yards;
using namespace benchyards::sizes;


// Walks the camera round an ellipse inside the grid at 4 m/s, eyes 1.6 m above the ground,
// looking along the way with a sway of ±35 degrees and 15 degrees down.
class Walker {
public:
    explicit Walker(RunningYard& yard) : _camera(*yard.camera), _grid(yard.manager->GridRuntime()) {
        const engine::Bounds& b = yard.manager->GridData().worldBounds;
        _center = b.center;
        _radius = {b.extents.x * 0.7f, b.extents.z * 0.7f};
    }
    void Step() {
        _t += FrameSeconds;
        const float perimeter = 2 * engine::math::Pi * std::sqrt((_radius.x * _radius.x + _radius.y * _radius.y) / 2);
        const float angle = 2 * engine::math::Pi * (Speed * _t) / perimeter;
        engine::Vector3 p(_center.x + _radius.x * std::cos(angle), _center.y, _center.z + _radius.y * std::sin(angle));
        engine::Vector3 ground, normal;
        if (_grid && _grid->TrySampleHeight(p, ground, normal)) p.y = ground.y;
        p.y += 1.6f;
        const engine::Vector3 tangent(-_radius.x * std::sin(angle), 0, _radius.y * std::cos(angle));
        const float yaw = std::atan2(tangent.x, tangent.z) * engine::math::Rad2Deg + 35.0f * std::sin(1.3f * _t);
        _camera.GetTransform().SetPositionAndRotation(p, engine::math::Euler(15, yaw, 0));
    }

private:
    static constexpr float Speed = 4.0f;
    engine::Camera& _camera;
    const game::LeafGridRuntime* _grid;
    engine::Vector3 _center;
    engine::Vector2 _radius;
    float _t = 0;
};

// The area of each benchmark argument: the first one cleared, and the largest.
LeafArea AreaOf(std::int64_t arg) { return arg == 0 ? LeafArea::MenLang : LeafArea::QianYuan; }

// ---- per-frame step ------------------------------------------------------------------------

void BM_FrameStepGrid(benchmark::State& state) {
    RunningYard yard(static_cast<int>(state.range(0)));
    yard.manager->enablePhysicalLeafActivation = false;
    yard.MakeActive(AreaOf(state.range(1)));
    Walker walker(yard);
    engine::Graphics::ResetCounters();
    const auto before = yard.manager->GetRenderCounters();
    for (auto _ : state) {
        walker.Step();
        engine::Time::BeginFrame(FrameSeconds);
        yard.manager->OnUpdate();
    }
    const auto after = yard.manager->GetRenderCounters();
    const double frames = static_cast<double>(state.iterations());
    state.counters["drawn"] = static_cast<double>(engine::Graphics::GetCounters().instances) / frames;
    state.counters["calls"] = static_cast<double>(engine::Graphics::GetCounters().instancedCalls) / frames;
    state.counters["refreshes"] = static_cast<double>(after.visibleCellRefreshes - before.visibleCellRefreshes) / frames;
    state.counters["merges"] = static_cast<double>(after.dormantBatchRebuilds - before.dormantBatchRebuilds) / frames;
    state.counters["leaves"] = static_cast<double>(yard.manager->AllLeaves().size());
}

// The same drawing by walking every leaf: area and state, a box test against the frustum,
// the matrix, and the same draws in chunks of 1023.
void BM_BaselineFrameStepEveryLeaf(benchmark::State& state) {
    RunningYard yard(static_cast<int>(state.range(0)));
    const LeafArea area = AreaOf(state.range(1));
    yard.MakeActive(area);
    Walker walker(yard);
    LeafManager& m = *yard.manager;
    std::vector<std::vector<engine::Matrix4>> batches(m.leafTypes.size());
    std::array<engine::Plane, 6> planes;
    engine::Graphics::ResetCounters();
    for (auto _ : state) {
        walker.Step();
        engine::Time::BeginFrame(FrameSeconds);
        yard.camera->CalculateFrustumPlanes(planes);
        for (auto& b : batches) b.clear();
        for (const game::LeafEntity& leaf : m.AllLeaves()) {
            if (leaf.isCollected || leaf.isPhysical || leaf.isDirectionalMoving || leaf.leafArea != area) continue;
            if (leaf.leafType < 0 || static_cast<std::size_t>(leaf.leafType) >= batches.size()) continue;
            const engine::Bounds box(leaf.renderPosition, engine::Vector3(leaf.scale));
            if (!engine::Camera::TestPlanesAABB(planes, box)) continue;
            batches[static_cast<std::size_t>(leaf.leafType)].push_back(
                engine::math::TRS(leaf.renderPosition, leaf.renderRotation, engine::Vector3(leaf.scale)));
        }
        for (std::size_t k = 0; k < batches.size(); ++k) {
            const game::LeafTypeInfo& type = m.leafTypes[k];
            if (!type.IsDrawable()) continue;
            const std::span<const engine::Matrix4> all(batches[k]);
            for (std::size_t at = 0; at < all.size(); at += engine::Graphics::MaxInstancesPerCall) {
                engine::Graphics::DrawMeshInstanced(*type.mesh, 0, *type.materials[0],
                                                    all.subspan(at, std::min(engine::Graphics::MaxInstancesPerCall, all.size() - at)));
            }
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["drawn"] = static_cast<double>(engine::Graphics::GetCounters().instances) / frames;
    state.counters["calls"] = static_cast<double>(engine::Graphics::GetCounters().instancedCalls) / frames;
    state.counters["leaves"] = static_cast<double>(m.AllLeaves().size());
}

// ---- start-up ------------------------------------------------------------------------------

void BM_StartUpFromSidecar(benchmark::State& state) {
    const BakedYard& baked = Yards::Get().Of(static_cast<int>(state.range(0)));
    leafbaker::RegisterBakerTypes();
    engine::Log::SetMinimumEchoLevel(engine::LogLevel::Warning);
    auto store = engine::KeyValueStore::InMemory();
    engine::Prefs::SetStore(store.get());
    engine::Assets::SetRoot(baked.root);
    for (auto _ : state) {
        state.PauseTiming();
        engine::Assets::ClearCache();  // the sidecar is read from its file every time
        auto world = std::make_unique<engine::World>();
        state.ResumeTiming();
        engine::SceneManager::LoadNow(*world, baked.scene);
        world->RunFrame(FrameSeconds);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    engine::Prefs::SetStore(nullptr);
    state.counters["leaves"] = static_cast<double>(baked.leaves);
}

void BM_SidecarReadOnly(benchmark::State& state) {
    const BakedYard& baked = Yards::Get().Of(static_cast<int>(state.range(0)));
    const std::string file = baked.root + "/" + leafbaker::SidecarAssetPath(baked.scene) + ".bin";
    for (auto _ : state) benchmark::DoNotOptimize(game::LeafBakedData::ReadFile(file));
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

// The same leaf records as a JSON list, parsed into a document tree and read into records.
void BM_BaselineLeavesFromJson(benchmark::State& state) {
    const BakedYard& baked = Yards::Get().Of(static_cast<int>(state.range(0)));
    const auto data = game::LeafBakedData::ReadFile(baked.root + "/" + leafbaker::SidecarAssetPath(baked.scene) + ".bin");
    std::string text = "[";
    for (const game::BakedLeafRecord& r : data->Leaves()) {
        if (text.size() > 1) text += ',';
        engine::JsonValue leaf = engine::JsonValue::MakeObject();
        leaf.Add("position", engine::JsonValue::Array{r.positionX, r.positionY, r.positionZ});
        leaf.Add("rotation", engine::JsonValue::Array{r.rotationX, r.rotationY, r.rotationZ, r.rotationW});
        leaf.Add("scale", r.scale);
        leaf.Add("leafType", static_cast<int>(r.leafType));
        leaf.Add("leafArea", static_cast<int>(r.leafArea));
        text += engine::Json::Write(leaf);
    }
    text += "]";
    for (auto _ : state) {
        const engine::JsonValue tree = engine::Json::Parse(text);
        std::vector<game::BakedLeafRecord> leaves;
        leaves.reserve(tree.Size());
        for (const engine::JsonValue& leaf : tree.AsArray()) {
            const auto& p = leaf.Find("position")->AsArray();
            const auto& q = leaf.Find("rotation")->AsArray();
            leaves.emplace_back(engine::Vector3(p[0].AsFloat(), p[1].AsFloat(), p[2].AsFloat()),
                                engine::Quaternion(q[3].AsFloat(), q[0].AsFloat(), q[1].AsFloat(), q[2].AsFloat()),
                                leaf.Find("scale")->AsFloat(), static_cast<int>(leaf.Find("leafType")->AsInteger()),
                                static_cast<LeafArea>(leaf.Find("leafArea")->AsInteger()));
        }
        benchmark::DoNotOptimize(leaves.data());
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// ---- saving and loading the area records ---------------------------------------------------

// One leaf of every area nudged up or down by a millimetre, so every record changes.
void ChangeEveryArea(LeafManager& m, int round) {
    const float nudge = round % 2 == 0 ? 0.001f : -0.001f;
    for (const LeafArea area : m.GetLeafAreasInRuntimeLeaves()) {
        for (std::size_t i = 0; i < m.AllLeaves().size(); ++i) {
            game::LeafEntity& leaf = m.AllLeaves()[i];
            if (leaf.leafArea != area) continue;
            m.SetLeafPose(&leaf, static_cast<int>(i), leaf.position + engine::Vector3(0, nudge, 0), leaf.rotation);
            break;
        }
    }
}

void BM_SaveGameEveryAreaChanged(benchmark::State& state) {
    RunningYard yard(static_cast<int>(state.range(0)), "save");
    int round = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeEveryArea(*yard.manager, ++round);
        state.ResumeTiming();
        yard.player->SaveGame();
    }
    for (const LeafArea area : yard.manager->GetLeafAreasInRuntimeLeaves()) {
        bytes += engine::Prefs::GetString(LeafManager::GetLeafWorldAreaPrefsKey(area)).size();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// A save in play: only the active area changed since the last one.
void BM_SaveGameActiveAreaChanged(benchmark::State& state) {
    RunningYard yard(static_cast<int>(state.range(0)), "save-active");
    yard.player->SaveGame();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const float nudge = ++round % 2 == 0 ? 0.001f : -0.001f;
        for (std::size_t i = 0; i < yard.manager->AllLeaves().size(); ++i) {
            game::LeafEntity& leaf = yard.manager->AllLeaves()[i];
            if (leaf.leafArea != yard.manager->ActiveLeafArea()) continue;
            yard.manager->SetLeafPose(&leaf, static_cast<int>(i), leaf.position + engine::Vector3(0, nudge, 0), leaf.rotation);
            break;
        }
        state.ResumeTiming();
        yard.player->SaveGame();
    }
}

// The same records built as JSON document trees and written with the engine's JSON writer.
void BM_BaselineSaveThroughJsonTree(benchmark::State& state) {
    RunningYard yard(static_cast<int>(state.range(0)), "save-tree");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeEveryArea(*yard.manager, ++round);
        state.ResumeTiming();
        yard.player->CapturePlayerInfo();
        engine::Prefs::SetString(game::PlayerManager::PlayerInfoPrefsKey,
                                 game::PlayerManager::SerializePlayerInfo(*yard.player->GetPlayerInfo()));
        for (const LeafArea area : yard.manager->GetLeafAreasInRuntimeLeaves()) {
            game::LeafAreaWorldSaveInfo record = yard.manager->CaptureLeafAreaWorldSave(area);
            engine::Prefs::SetString(LeafManager::GetLeafWorldAreaPrefsKey(area), engine::ToJsonText(record));
        }
        engine::Prefs::Flush();
    }
}

void BM_LoadEveryAreaRecord(benchmark::State& state) {
    RunningYard yard(static_cast<int>(state.range(0)), "load");
    yard.player->SaveGame();
    for (auto _ : state) yard.manager->LoadLeafWorld();
}

// The same records read back through a JSON document tree and the engine's field reader.
void BM_BaselineLoadThroughJsonTree(benchmark::State& state) {
    RunningYard yard(static_cast<int>(state.range(0)), "load-tree");
    yard.player->SaveGame();
    for (auto _ : state) {
        for (const LeafArea area : yard.manager->GetLeafAreasInRuntimeLeaves()) {
            const std::string text = engine::Prefs::GetString(LeafManager::GetLeafWorldAreaPrefsKey(area));
            game::LeafAreaWorldSaveInfo record;
            if (engine::FromJsonText(text, record)) yard.manager->ApplyLeafAreaWorldSave(&record);
        }
    }
}

// ---- memory per leaf -----------------------------------------------------------------------

std::int64_t StartUpBytes(int size, std::int64_t* afterSave = nullptr, std::int64_t* afterThreeSaves = nullptr,
                          std::int64_t* sqliteAfterThreeSaves = nullptr) {
    Yards::Get().Of(size);  // baked before, not counted
    engine::Assets::ClearCache();
    engine::Log::Clear();
    const std::int64_t before = g_liveBytes.load();
    std::int64_t after = 0;
    {
        RunningYard yard(size, "memory");
        after = g_liveBytes.load();
        if (afterSave) {
            yard.player->SaveGame();
            *afterSave = g_liveBytes.load() - before;
        }
        if (afterThreeSaves) {
            // Two more, each with every area changed (the first one wrote every area too).
            for (int round = 1; round <= 2; ++round) {
                ChangeEveryArea(*yard.manager, round);
                yard.player->SaveGame();
            }
            *afterThreeSaves = g_liveBytes.load() - before;
            if (sqliteAfterThreeSaves) *sqliteAfterThreeSaves = sqlite3_memory_used();
        }
    }
    engine::Assets::ClearCache();
    return after - before;
}

void BM_MemoryPerLeaf(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::int64_t base = StartUpBytes(Empty);
    std::int64_t withSave = 0;
    std::int64_t withThreeSaves = 0;
    std::int64_t sqliteBytes = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) bytes = StartUpBytes(size, &withSave, &withThreeSaves, &sqliteBytes);
    const double leaves = static_cast<double>(Yards::Get().Of(size).leaves);
    state.counters["bytes_per_leaf"] = static_cast<double>(bytes - base) / leaves;
    // Saves keep no texts: the leaf world keeps the store's stamp of each area's key, and the
    // store keeps long values in its file alone.
    state.counters["bytes_per_leaf_after_save"] = static_cast<double>(withSave - base) / leaves;
    state.counters["bytes_per_leaf_after_3_saves"] = static_cast<double>(withThreeSaves - base) / leaves;
    // SQLite's own heap (its page cache, at most KeyValueStore::PageCacheKiB), not counted above.
    state.counters["sqlite_bytes_per_leaf"] = static_cast<double>(sqliteBytes) / leaves;
}

// A scene object per leaf (transform, renderer, marker), as drawing without instancing needs.
void BM_BaselineMemoryPerLeafObject(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    leafbaker::RegisterBakerTypes();
    auto mesh = std::make_shared<engine::Mesh>();
    auto material = std::make_shared<engine::Material>();
    double perLeaf = 0;
    for (auto _ : state) {
        const std::int64_t before = g_liveBytes.load();
        {
            engine::World world;
            engine::GameObject* root = world.CreateGameObject("Leaves");
            for (std::size_t i = 0; i < count; ++i) {
                engine::GameObject* leaf = world.CreateGameObject("Leaf", &root->GetTransform());
                auto* renderer = leaf->AddComponent<engine::MeshRenderer>();
                renderer->mesh = mesh;
                renderer->materials = {material};
                leaf->AddComponent<game::GeneratedLeafObject>()->leafIndex = static_cast<std::int32_t>(i);
            }
            perLeaf = static_cast<double>(g_liveBytes.load() - before) / static_cast<double>(count);
        }
    }
    state.counters["bytes_per_leaf"] = perLeaf;
}

// Arguments: yard size, and for the frame step the active area (0 the porch, 1 the front yard).
void FrameArgs(benchmark::internal::Benchmark* b) {
    for (int size : {static_cast<int>(Leaves30k), static_cast<int>(Leaves1M)}) {
        for (int area : {0, 1}) b->Args({size, area});
    }
}
void Sizes(benchmark::internal::Benchmark* b) {
    for (int size : {static_cast<int>(Shipped), static_cast<int>(Leaves30k), static_cast<int>(Leaves1M)}) b->Arg(size);
}

// Both walk the same frames: one whole round of the ellipse (some 150 m at 4 m/s).
constexpr int WalkFrames = 1140;
BENCHMARK(BM_FrameStepGrid)->Apply(FrameArgs)->Iterations(WalkFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineFrameStepEveryLeaf)->Apply(FrameArgs)->Iterations(WalkFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpFromSidecar)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidecarReadOnly)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineLeavesFromJson)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGameEveryAreaChanged)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGameActiveAreaChanged)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineSaveThroughJsonTree)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEveryAreaRecord)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineLoadThroughJsonTree)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerLeaf)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
// Only at 30,000: making a scene object costs more the more there are already (30,000 take
// half a second, a million would take hours), and the bytes per object do not change with the
// count (801 at 30,000 and at 100,000).
BENCHMARK(BM_BaselineMemoryPerLeafObject)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
