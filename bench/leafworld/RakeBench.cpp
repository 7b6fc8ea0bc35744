// Rake strokes at the densest spot of the shipped yard (its own 38,000 leaves) and of the
// 1,000,000-leaf stress yard, each against a simple baseline in the same run:
// - a stroke as the leaf world makes it: its preparation a slice of the grid's candidates
//   round the line per frame (the yard's 512 leaves and 256 ground samples a frame), then its
//   animation, every moved leaf posed from the one elapsed time per frame;
// - the baseline examines every leaf of the active area instead of the grid's candidates, in
//   slices of the same size, with the same per-leaf work (the band test, push, ground fit and
//   climb stop, the turn and the new pose).
// Each iteration is one stroke of strength 1; the reported time is the mean frame of its
// preparation, with the slowest preparation frame, the animation's mean and slowest frame,
// the frames of each phase and the leaves examined and moved per stroke as counters.
//
// The densest spot is the grid cell with the most leaves of one area; that area is made the
// active one, the player (the yard's own rig: its rake line, the rake's region and the aim
// through its camera) stands on the mean position of those leaves, in rake mode (no leaf
// wakes), looking 35° down so the stroke starts about 2.3 m ahead. The yards are baked when
// first needed into a temp folder removed at exit; everything runs in a real world with real
// physics, without a renderer.

#include "bench/leafworld/BenchYards.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Time.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/leafworld/LeafManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using benchyards::FrameSeconds;
using benchyards::RunningYard;
using engine::Vector3;
using game::LeafArea;
using game::LeafEntity;
using game::LeafManager;
using namespace benchyards::sizes;

constexpr float ViewPitch = 35.0f;
constexpr int Strokes = 20;

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The player at the densest spot of the yard, in rake mode.
class RakeYard : public RunningYard {
public:
    explicit RakeYard(int size, const char* save) : RunningYard(size, save) {
        if (!manager || !player || !manager->GridRuntime()) std::abort();
        const game::LeafGridRuntime* grid = manager->GridRuntime();
        const std::span<const LeafEntity> leaves = manager->AllLeaves();
        constexpr int AreaSlots = 64;
        int bestCell = -1;
        int best = 0;
        for (std::size_t c = 0; c < grid->Cells().size(); ++c) {
            std::array<int, AreaSlots> counts{};
            for (const std::int32_t index : grid->Cells()[c].leafIndices) {
                const int a = static_cast<int>(leaves[static_cast<std::size_t>(index)].leafArea);
                if (a >= 0 && a < AreaSlots && ++counts[static_cast<std::size_t>(a)] > best) {
                    best = counts[static_cast<std::size_t>(a)];
                    area = static_cast<LeafArea>(a);
                    bestCell = static_cast<int>(c);
                }
            }
        }
        if (bestCell < 0) std::abort();
        Vector3 feet(0);
        for (const std::int32_t index : grid->Cells()[static_cast<std::size_t>(bestCell)].leafIndices) {
            if (leaves[static_cast<std::size_t>(index)].leafArea == area) feet += leaves[static_cast<std::size_t>(index)].position;
        }
        feet /= static_cast<float>(best);
        Vector3 ground, normal;
        if (grid->TrySampleHeight(feet, ground, normal)) feet.y = ground.y;
        MakeActive(area);
        manager->enablePhysicalLeafActivation = false;
        for (const LeafEntity& leaf : leaves) {
            if (leaf.leafArea == area && !leaf.isCollected) areaLeaves.push_back(leaf.runtimeIndex);
        }
        auto* aim = player->GetGameObject().GetComponent<game::PlayerLeafSelectionManager>();
        if (!aim || !aim->selectionCamera || !manager->CanStartDirectionalLeafMove()) {
            std::fprintf(stderr, "the yard's rake rig is incomplete (line, region or aim)\n");
            std::abort();
        }
        // Facing +x, the way the densest spots of the layout run. No frame runs after this
        // (the mover would take the view back): the strokes are driven directly.
        world->RunFrame(FrameSeconds);
        player->GetTransform().SetPositionAndRotation(feet, engine::math::Euler(0, 90, 0));
        aim->selectionCamera->GetTransform().SetLocalEulerAngles({ViewPitch, 0, 0});
        static std::set<std::int64_t> reported;
        if (reported.insert(yard.leaves).second) {
            std::fprintf(stderr, "densest spot of %lld leaves: %d of %s in one cell, %zu in the area, player at (%.2f, %.2f)\n",
                         static_cast<long long>(yard.leaves), best, engine::EnumName(area).c_str(), areaLeaves.size(),
                         feet.x, feet.z);
        }
    }

    LeafArea area = LeafArea::MenLang;
    std::vector<std::int32_t> areaLeaves;
};

struct StrokeFigures {
    double prepareSeconds = 0;
    double slowestPrepare = 0;
    double animateSeconds = 0;
    double slowestAnimate = 0;
    double prepareFrames = 0;
    double animateFrames = 0;
    double examined = 0;
    double moved = 0;

    void Prepared(double s) {
        prepareSeconds += s;
        slowestPrepare = std::max(slowestPrepare, s);
        ++prepareFrames;
    }
    void Animated(double s) {
        animateSeconds += s;
        slowestAnimate = std::max(slowestAnimate, s);
        ++animateFrames;
    }
};

// The stroke's animation, frame by frame as its tween would drive it, then its completion.
void Animate(LeafManager& m, StrokeFigures& f) {
    float end = 0;
    for (const std::int32_t index : m.DirectionalMovingLeaves()) {
        const LeafEntity& leaf = m.AllLeaves()[static_cast<std::size_t>(index)];
        end = std::max(end, leaf.moveDelay + leaf.moveDuration);
    }
    for (float t = FrameSeconds; t < end + FrameSeconds; t += FrameSeconds) {
        const auto started = std::chrono::steady_clock::now();
        m.UpdateDirectionalMoveAnimation(std::min(t, end));
        f.Animated(Seconds(started));
    }
    m.KillDirectionalMoveTween(LeafManager::CompleteMove::Yes);
}

void Report(benchmark::State& state, const StrokeFigures& f, const RakeYard& yard) {
    const double strokes = static_cast<double>(state.iterations());
    state.counters["prepare_frames"] = f.prepareFrames / strokes;
    state.counters["slowest_prepare_us"] = f.slowestPrepare * 1e6;
    state.counters["animate_frames"] = f.animateFrames / strokes;
    state.counters["animate_us"] = f.animateFrames > 0 ? f.animateSeconds / f.animateFrames * 1e6 : 0;
    state.counters["slowest_animate_us"] = f.slowestAnimate * 1e6;
    state.counters["examined"] = f.examined / strokes;
    state.counters["moved"] = f.moved / strokes;
    state.counters["area_leaves"] = static_cast<double>(yard.areaLeaves.size());
}

void BM_RakeStroke(benchmark::State& state) {
    RakeYard yard(static_cast<int>(state.range(0)), "rake");
    LeafManager& m = *yard.manager;
    StrokeFigures f;
    for (auto _ : state) {
        engine::Time::BeginFrame(FrameSeconds);
        auto started = std::chrono::steady_clock::now();
        if (!m.RequestDirectionalLeafMove(1.0f)) std::abort();
        double frames = Seconds(started);
        f.Prepared(frames);
        while (m.IsDirectionalMovePreparing()) {
            engine::Time::BeginFrame(FrameSeconds);
            started = std::chrono::steady_clock::now();
            m.UpdateDirectionalLeafMove(m.directionalMoveMaxLeavesPerFrame);
            const double s = Seconds(started);
            f.Prepared(s);
            frames += s;
        }
        f.examined += static_cast<double>(m.GetRakeCounters().lastStrokeExamined);
        f.moved += static_cast<double>(m.GetRakeCounters().lastStrokeMoved);
        state.SetIterationTime(frames / static_cast<double>(m.GetRakeCounters().lastStrokeFrames + 1));
        Animate(m, f);
    }
    Report(state, f, yard);
}

// The same per-leaf work over every leaf of the active area, a slice a frame.
void BM_BaselineRakeEveryAreaLeaf(benchmark::State& state) {
    RakeYard yard(static_cast<int>(state.range(0)), "rake-every");
    LeafManager& m = *yard.manager;
    const int slice = m.directionalMoveMaxLeavesPerFrame;
    // No sample budget: the baseline never defers a leaf.
    m.directionalMoveMaxGroundSamplesPerFrame = 1 << 30;
    StrokeFigures f;
    for (auto _ : state) {
        // A real stroke caches the line and the strength; it examines one leaf itself.
        m.directionalMoveMaxLeavesPerFrame = 1;
        engine::Time::BeginFrame(FrameSeconds);
        auto started = std::chrono::steady_clock::now();
        if (!m.RequestDirectionalLeafMove(1.0f)) std::abort();
        m.directionalMoveMaxLeavesPerFrame = slice;
        double frames = Seconds(started);
        double count = 1;
        f.Prepared(frames);
        const std::uint64_t movedBefore = m.GetRakeCounters().leavesMoved;
        const std::span<LeafEntity> leaves = m.AllLeaves();
        for (std::size_t from = 0; from < yard.areaLeaves.size(); from += static_cast<std::size_t>(slice)) {
            engine::Time::BeginFrame(FrameSeconds);
            started = std::chrono::steady_clock::now();
            const std::size_t to = std::min(yard.areaLeaves.size(), from + static_cast<std::size_t>(slice));
            for (std::size_t i = from; i < to; ++i) {
                const std::int32_t index = yard.areaLeaves[i];
                m.TryMoveLeafByDirection(&leaves[static_cast<std::size_t>(index)], index);
            }
            const double s = Seconds(started);
            f.Prepared(s);
            frames += s;
            ++count;
        }
        f.examined += static_cast<double>(yard.areaLeaves.size());
        f.moved += static_cast<double>(m.GetRakeCounters().leavesMoved - movedBefore);
        state.SetIterationTime(frames / count);
        Animate(m, f);
    }
    Report(state, f, yard);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int size : {Shipped, Leaves1M}) b->Arg(size);
}

BENCHMARK(BM_RakeStroke)->Apply(Sizes)->Iterations(Strokes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineRakeEveryAreaLeaf)->Apply(Sizes)->Iterations(Strokes)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
