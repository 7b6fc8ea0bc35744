// Waking physics leaves round the player and picking targets among them, at the densest spot
// of the shipped yard (its own 38,000 leaves) and of the 1,000,000-leaf stress yard, each
// figure against a simple baseline in the same run:
// - the leaf world's per-frame activation step (grid candidates round the player's polygon,
//   waking after the activate delay, re-posing and sleeping the physical leaves) followed by
//   the frame's physics step, with the player standing and walking; against the same step
//   with the candidates replaced by testing every leaf of the active area against the polygon
//   each frame (the same waking, re-posing, sleeping and physics step);
// - one target sweep of the selection (a sphere swept along the camera's forward, the hits
//   sorted into leaves and bins, the leaves ranked and outlined) with the leaves awake; against
//   testing every physical leaf's distance to the view ray and ranking those in reach.
//
// The densest spot is the grid cell with the most leaves of one area; that area is made the
// active one and the player stands on the mean position of those leaves. The player is the
// yard's own rig: its activation wedge ahead of the feet (about 15 m², turning with the body),
// the physics-leaf template and pool of the leaf manager, and the aim on the player looking
// through the player's camera 1.6 m above the feet.
// The yards are baked when first needed into a temp folder removed at exit; everything runs in
// a real world with real physics, without a renderer.

#include "engine/app/SceneManager.h"
#include "engine/core/Asset.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/leafworld/LeafManager.h"
#include "game/leafworld/LeafSpawnArea.h"
#include "game/player/PlayerManager.h"
#include "tools/leafbaker/SampleYard.h"
#include "tools/leafbaker/YardBake.h"
#include "bench/leafworld/BenchYards.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::Vector3;
using game::LeafArea;
using game::LeafEntity;
using game::LeafManager;
using game::PhysicalLeaf;

// The walk: back and forth along x through the densest spot, this far either side, at the
// player's walking speed (PlayerMoveManager::moveSpeed before any bonus).
constexpr float WalkHalfLength = 3.0f;
constexpr float WalkSpeed = 5.0f;
// One pass there and back: 12 m at 5 m/s, 72 frames.
constexpr int PassFrames = 72;
// Frames measured: four passes (9.6 s of play).
constexpr int MeasuredFrames = 4 * PassFrames;
// Looking down at the leaves before the feet: the sweep meets the ground 1.9 m ahead.
constexpr float SelectionPitch = 40.0f;
constexpr int SelectionSweeps = 300;

// ---- baked yards (as in LeafWorldBench.cpp) ------------------------------------------------

using benchyards::BakedYard;
using benchyards::FrameSeconds;
using benchyards::RunningYard;
using benchyards::Yards;
using namespace benchyards::sizes;

// ---- the densest spot ----------------------------------------------------------------------

struct DenseSpot {
    Vector3 feet{0, 0, 0};
    LeafArea area = LeafArea::MenLang;
    int cellLeaves = 0;  // leaves of `area` in the densest cell
};

// The cell with the most leaves of a single area, and the mean position of those leaves.
DenseSpot FindDensestSpot(const LeafManager& m) {
    const game::LeafGridRuntime* grid = m.GridRuntime();
    const std::span<const LeafEntity> leaves = m.AllLeaves();
    constexpr int AreaSlots = 64;
    DenseSpot best;
    int bestCell = -1;
    for (std::size_t c = 0; c < grid->Cells().size(); ++c) {
        std::array<int, AreaSlots> counts{};
        for (const std::int32_t index : grid->Cells()[c].leafIndices) {
            const int area = static_cast<int>(leaves[static_cast<std::size_t>(index)].leafArea);
            if (area >= 0 && area < AreaSlots) ++counts[static_cast<std::size_t>(area)];
        }
        for (int a = 0; a < AreaSlots; ++a) {
            if (counts[static_cast<std::size_t>(a)] <= best.cellLeaves) continue;
            best.cellLeaves = counts[static_cast<std::size_t>(a)];
            best.area = static_cast<LeafArea>(a);
            bestCell = static_cast<int>(c);
        }
    }
    if (bestCell < 0) std::abort();
    Vector3 sum(0);
    for (const std::int32_t index : grid->Cells()[static_cast<std::size_t>(bestCell)].leafIndices) {
        const LeafEntity& leaf = leaves[static_cast<std::size_t>(index)];
        if (leaf.leafArea == best.area) sum += leaf.position;
    }
    best.feet = sum / static_cast<float>(best.cellLeaves);
    Vector3 ground, normal;
    if (grid->TrySampleHeight(best.feet, ground, normal)) best.feet.y = ground.y;
    return best;
}

// ---- a yard with the player at its densest spot --------------------------------------------

// The baked scene loaded into a world with a save file of its own and its first frame run; the
// player stands at the densest spot with the activation polygon and the selection, and the
// area of that spot is the active one.
class DenseYard : public RunningYard {
public:
    explicit DenseYard(int size, const std::string& saveName) : RunningYard(size, saveName) {
        if (!manager || !player || !camera || !manager->GridRuntime()) std::abort();
        spot = FindDensestSpot(*manager);
        static std::set<std::int64_t> reported;  // once per yard
        if (reported.insert(yard.leaves).second) {
            std::fprintf(stderr, "densest spot of %lld leaves: %d of %s in one cell, player at (%.2f, %.2f)\n",
                         static_cast<long long>(yard.leaves), spot.cellLeaves, engine::EnumName(spot.area).c_str(),
                         spot.feet.x, spot.feet.z);
        }
        game::EventSystemManager::OnActiveLeafAreaChanged.Invoke(spot.area, true, 0, 0);
        body = &player->GetTransform();
        area = manager->playerActivateArea.Get();
        selection = player->GetGameObject().GetComponent<game::PlayerLeafSelectionManager>();
        if (!area || !manager->physicalLeafPrefab || !selection || !selection->selectionCamera) {
            std::fprintf(stderr, "the yard's player rig is incomplete (activation polygon, leaf template or aim)\n");
            std::abort();
        }
        camera = selection->selectionCamera.Get();
        physics = &engine::PhysicsWorld::Of(*world);
        for (const LeafEntity& leaf : manager->AllLeaves()) {
            if (leaf.leafArea == spot.area) areaLeaves.push_back(leaf.runtimeIndex);
        }
        Place(spot.feet, 90.0f, 0.0f);
    }
    // The feet at `feet` facing `yaw`; the eyes above them looking `pitch` down.
    void Place(const Vector3& feet, float yaw, float pitch) {
        body->SetPositionAndRotation(feet, engine::math::Euler(0, yaw, 0));
        camera->GetTransform().SetLocalEulerAngles({pitch, 0, 0});
    }

    engine::Transform* body = nullptr;
    game::LeafSpawnArea* area = nullptr;
    game::PlayerLeafSelectionManager* selection = nullptr;
    engine::PhysicsWorld* physics = nullptr;
    DenseSpot spot;
    std::vector<std::int32_t> areaLeaves;  // every leaf of the active area, for the baselines
};

enum class Motion : int { Standing = 0, Walking = 1 };

// Moves the player one frame: standing still, or back and forth along x through the spot.
class Mover {
public:
    Mover(DenseYard& yard, Motion motion) : _yard(yard), _motion(motion) {}
    void Step() {
        _t += FrameSeconds;
        if (_motion == Motion::Standing) return;
        // A triangle wave: from -3 m through the spot to +3 m, and back again.
        const float period = 4 * WalkHalfLength / WalkSpeed;
        const float phase = std::fmod(_t, period) / period;
        const float s = phase < 0.5f ? WalkHalfLength * (4 * phase - 1) : WalkHalfLength * (3 - 4 * phase);
        const float yaw = phase < 0.5f ? 90.0f : -90.0f;
        Vector3 feet = _yard.spot.feet + Vector3(s, 0, 0);
        Vector3 ground, normal;
        if (_yard.manager->GridRuntime()->TrySampleHeight(feet, ground, normal)) feet.y = ground.y;
        _yard.Place(feet, yaw, 0.0f);
    }

private:
    DenseYard& _yard;
    Motion _motion;
    float _t = 0;
};

// The naive wake-up: every leaf of the active area tested against the polygon each frame,
// with the leaf world's own delays and Activate. Sleeping stays with UpdateActivePhysicalLeaves.
void WakeByTestingEveryLeaf(LeafManager& m, std::span<const std::int32_t> areaLeaves, float dt) {
    const std::span<LeafEntity> leaves = m.AllLeaves();
    for (const std::int32_t index : areaLeaves) {
        LeafEntity& leaf = leaves[static_cast<std::size_t>(index)];
        if (leaf.isCollected || leaf.isPhysical) continue;
        leaf.sleepDesireTimer = 0;
        if (!m.ShouldActivate(&leaf)) {
            leaf.activeDesireTimer = 0;
            continue;
        }
        leaf.activeDesireTimer += dt;
        if (leaf.activeDesireTimer > m.activateDelay) {
            m.Activate(&leaf);
            leaf.activeDesireTimer = 0;
        }
    }
}

enum class Waking { Grid, EveryLeaf };

// One frame of play as far as the physics leaves go: the activation step, then the physics.
// Returns the activation step's own time in seconds.
double ActivationFrame(DenseYard& yard, Waking waking) {
    engine::Time::BeginFrame(FrameSeconds);
    const float dt = engine::Time::DeltaTime();
    const auto started = std::chrono::steady_clock::now();
    if (waking == Waking::Grid) {
        yard.manager->UpdateLeafActivationWithGrid(dt);
    } else {
        yard.manager->UpdateActivePhysicalLeaves(dt);
        WakeByTestingEveryLeaf(*yard.manager, yard.areaLeaves, dt);
    }
    const auto stepped = std::chrono::steady_clock::now();
    yard.physics->Advance(dt);
    return std::chrono::duration<double>(stepped - started).count();
}

// ---- activation ----------------------------------------------------------------------------

void RunActivation(benchmark::State& state, Waking waking) {
    const auto motion = static_cast<Motion>(state.range(1));
    DenseYard yard(static_cast<int>(state.range(0)), waking == Waking::Grid ? "grid" : "every");
    Mover mover(yard, motion);
    // Frames first, so the pool has grown to the most leaves awake at once (the objects are
    // made on first need) and what is measured is the steady state: standing, the leaves under
    // the polygon are awake after the 4th frame; walking, two whole passes.
    const int warmUpFrames = motion == Motion::Standing ? 10 : 2 * PassFrames;
    for (int i = 0; i < warmUpFrames; ++i) {
        mover.Step();
        ActivationFrame(yard, waking);
    }
    const std::uint64_t refreshesBefore = yard.manager->ActivationCandidateRefreshes();
    double awake = 0;
    double tested = 0;
    double stepSeconds = 0;
    std::size_t mostAwake = 0;
    for (auto _ : state) {
        mover.Step();
        stepSeconds += ActivationFrame(yard, waking);
        const std::size_t now = yard.manager->ActivePhysicalLeaves().size();
        awake += static_cast<double>(now);
        mostAwake = std::max(mostAwake, now);
        tested += static_cast<double>(waking == Waking::Grid ? yard.manager->ActivationCandidates().size() : yard.areaLeaves.size());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["awake"] = awake / frames;
    state.counters["most_awake"] = static_cast<double>(mostAwake);
    state.counters["tested"] = tested / frames;
    state.counters["step_us"] = stepSeconds / frames * 1e6;
    state.counters["cell_leaves"] = yard.spot.cellLeaves;
    state.counters["area_leaves"] = static_cast<double>(yard.areaLeaves.size());
    state.counters["pool"] = static_cast<double>(yard.manager->PhysicalLeafObjectCount());
    if (waking == Waking::Grid) {
        state.counters["refreshes"] = static_cast<double>(yard.manager->ActivationCandidateRefreshes() - refreshesBefore) / frames;
    }
}

void BM_ActivationGrid(benchmark::State& state) { RunActivation(state, Waking::Grid); }
void BM_BaselineActivationEveryLeaf(benchmark::State& state) { RunActivation(state, Waking::EveryLeaf); }

// ---- target selection ----------------------------------------------------------------------

// The player stands at the spot with the leaves under the polygon awake; each sweep comes after
// a frame's turn of a ±35° sway of the view.
class SwayingView {
public:
    explicit SwayingView(DenseYard& yard) : _yard(yard) {
        for (int i = 0; i < 10; ++i) ActivationFrame(yard, Waking::Grid);
    }
    void Step() {
        _t += FrameSeconds;
        _yard.Place(_yard.spot.feet, 90.0f + 35.0f * std::sin(1.3f * _t), SelectionPitch);
    }

private:
    DenseYard& _yard;
    float _t = 0;
};

void BM_SelectionSweep(benchmark::State& state) {
    DenseYard yard(static_cast<int>(state.range(0)), "select");
    SwayingView view(yard);
    double selected = 0;
    for (auto _ : state) {
        view.Step();
        yard.selection->SelectLeavesFromCameraForward();
        selected += static_cast<double>(yard.selection->SelectedLeaves().size());
    }
    state.counters["selected"] = selected / static_cast<double>(state.iterations());
    state.counters["awake"] = static_cast<double>(yard.manager->ActivePhysicalLeaves().size());
}

// Every physical leaf tested against the view ray: within the selection radius of the segment
// of the selection's length, the nearest maxHits kept, and the best SelectableLeafCount of
// them by the selection's own score. It stops there (no outlines, no prompt).
void BM_BaselineSelectionEveryLeaf(benchmark::State& state) {
    DenseYard yard(static_cast<int>(state.range(0)), "select-every");
    SwayingView view(yard);
    const game::PlayerLeafSelectionManager& s = *yard.selection;
    const auto maxHits = static_cast<std::size_t>(std::max(s.maxHits, 1));
    const auto wanted = static_cast<std::size_t>(yard.player->SelectableLeafCount());
    struct Hit {
        float distance;
        PhysicalLeaf* leaf;
    };
    std::vector<Hit> hits;
    hits.reserve(yard.manager->PhysicalLeafObjectCount());
    std::vector<PhysicalLeaf*> chosen;
    chosen.reserve(wanted);
    double inReach = 0;
    double picked = 0;
    for (auto _ : state) {
        view.Step();
        const engine::Transform& eye = yard.camera->GetTransform();
        const Vector3 origin = eye.Position();
        const Vector3 forward = eye.Forward();
        const float radius2 = s.selectionRadius * s.selectionRadius;
        hits.clear();
        for (const std::int32_t index : yard.manager->ActivePhysicalLeaves()) {
            PhysicalLeaf* leaf = yard.manager->AllLeaves()[static_cast<std::size_t>(index)].physicalLeaf.Get();
            if (!leaf || leaf->IsCollecting()) continue;
            const Vector3 p = leaf->GetTransform().Position();
            const float along = std::clamp(glm::dot(p - origin, forward), 0.0f, s.selectionDistance);
            const Vector3 off = p - (origin + forward * along);
            if (glm::dot(off, off) <= radius2) hits.push_back({along, leaf});
        }
        inReach += static_cast<double>(hits.size());
        if (hits.size() > maxHits) {
            std::nth_element(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(maxHits), hits.end(),
                             [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
            hits.resize(maxHits);
        }
        chosen.clear();
        while (chosen.size() < wanted && !hits.empty()) {
            std::size_t best = hits.size();
            float bestScore = std::numeric_limits<float>::max();
            for (std::size_t i = 0; i < hits.size(); ++i) {
                const Vector3 p = hits[i].leaf->GetTransform().Position();
                const Vector3 viewport = yard.camera->WorldToViewportPoint(p);
                if (viewport.z <= 0) continue;
                const float dx = viewport.x - 0.5f;
                const float dy = viewport.y - 0.5f;
                const Vector3 toEye = p - origin;
                const float score = (dx * dx + dy * dy) * s.screenCenterWeight + s.playerDistanceWeight * glm::dot(toEye, toEye);
                if (score < bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
            if (best == hits.size()) break;
            chosen.push_back(hits[best].leaf);
            hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(best));
        }
        picked += static_cast<double>(chosen.size());
        benchmark::DoNotOptimize(chosen.data());
    }
    const double sweeps = static_cast<double>(state.iterations());
    state.counters["in_reach"] = inReach / sweeps;
    state.counters["selected"] = picked / sweeps;
    state.counters["awake"] = static_cast<double>(yard.manager->ActivePhysicalLeaves().size());
}

// Arguments: yard size, and for activation standing (0) or walking (1).
void ActivationArgs(benchmark::internal::Benchmark* b) {
    for (int size : {static_cast<int>(Shipped), static_cast<int>(Leaves1M)}) {
        for (int motion : {0, 1}) b->Args({size, motion});
    }
}
void Sizes(benchmark::internal::Benchmark* b) {
    for (int size : {static_cast<int>(Shipped), static_cast<int>(Leaves1M)}) b->Arg(size);
}

BENCHMARK(BM_ActivationGrid)->Apply(ActivationArgs)->Iterations(MeasuredFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineActivationEveryLeaf)->Apply(ActivationArgs)->Iterations(MeasuredFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectionSweep)->Apply(Sizes)->Iterations(SelectionSweeps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineSelectionEveryLeaf)->Apply(Sizes)->Iterations(SelectionSweeps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
