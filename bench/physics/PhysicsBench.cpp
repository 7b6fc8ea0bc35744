#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The camera's target sweep: a 0.3 m sphere swept 5 m through a yard of 1,000 colliders (boxes
// and spheres scattered over a 100 m square), as SphereCastNonAlloc does it, against the plain
// way of doing without a broadphase: a slab test of the sweep against every collider's box
// grown by the radius (which finds candidates only; the real query also tests the shapes). And
// one fixed step of 200 awake boxes in a heap, the most leaves the game wakes at once.

namespace {

using namespace engine;

constexpr int Colliders = 1000;
constexpr float YardSize = 100.0f;
constexpr float SweepRadius = 0.3f;
constexpr float SweepLength = 5.0f;
constexpr int Sweeps = 256;  // distinct sweeps cycled through, so no one path stays warm

struct Sweep {
    Vector3 origin;
    Vector3 direction;
};

struct Yard {
    std::unique_ptr<World> world;
    std::vector<Bounds> bounds;
    std::vector<Sweep> sweeps;

    Yard() {
        Log::SetEcho(false);
        world = std::make_unique<World>();
        RandomStream random(7);
        for (int i = 0; i < Colliders; ++i) {
            GameObject& g = *world->CreateGameObject("Thing" + std::to_string(i));
            g.GetTransform().SetPosition({random.Range(-YardSize / 2, YardSize / 2), random.Range(0.0f, 2.0f),
                                          random.Range(-YardSize / 2, YardSize / 2)});
            g.GetTransform().SetEulerAngles({0, random.Range(0.0f, 360.0f), 0});
            if (i % 2 == 0) {
                g.AddComponent<BoxCollider>()->SetSize(
                    {random.Range(0.2f, 1.5f), random.Range(0.2f, 1.5f), random.Range(0.2f, 1.5f)});
            } else {
                g.AddComponent<SphereCollider>()->SetRadius(random.Range(0.1f, 0.75f));
            }
        }
        world->RunFrame(1.0f / 30);
        std::vector<Collider*> all;
        world->FindObjectsOfType(all);
        for (const Collider* c : all) bounds.push_back(c->GetBounds());
        for (int i = 0; i < Sweeps; ++i) {
            const float angle = random.Range(0.0f, 2 * math::Pi);
            sweeps.push_back({{random.Range(-YardSize / 2, YardSize / 2), random.Range(0.2f, 1.8f),
                               random.Range(-YardSize / 2, YardSize / 2)},
                              {std::cos(angle), random.Range(-0.1f, 0.1f), std::sin(angle)}});
        }
    }
};

Yard& SharedYard() {
    static Yard yard;
    return yard;
}

void BM_SphereCastNonAlloc(benchmark::State& state) {
    Yard& yard = SharedYard();
    std::array<RaycastHit, 16> hits;
    std::size_t next = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        const Sweep& s = yard.sweeps[next++ % yard.sweeps.size()];
        found += Physics::SphereCastNonAlloc(s.origin, SweepRadius, s.direction, hits, SweepLength);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits/sweep"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SphereCastNonAlloc);

// The segment against every box grown by the radius, nearest first into a buffer.
int BruteForceSweep(const std::vector<Bounds>& bounds, const Sweep& s, std::array<float, 16>& distances) {
    const Vector3 direction = math::Normalized(s.direction);
    const Vector3 inverse{1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z};
    int count = 0;
    for (const Bounds& b : bounds) {
        const Vector3 lo = b.Min() - Vector3(SweepRadius) - s.origin;
        const Vector3 hi = b.Max() + Vector3(SweepRadius) - s.origin;
        const Vector3 t0 = lo * inverse;
        const Vector3 t1 = hi * inverse;
        const Vector3 near = glm::min(t0, t1);
        const Vector3 far = glm::max(t0, t1);
        const float enter = std::max({near.x, near.y, near.z, 0.0f});
        const float leave = std::min({far.x, far.y, far.z, SweepLength});
        if (enter > leave) continue;
        if (count < static_cast<int>(distances.size())) distances[static_cast<std::size_t>(count++)] = enter;
    }
    std::sort(distances.begin(), distances.begin() + count);
    return count;
}

void BM_BruteForceBoundsSweep(benchmark::State& state) {
    Yard& yard = SharedYard();
    std::array<float, 16> distances{};
    std::size_t next = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        const Sweep& s = yard.sweeps[next++ % yard.sweeps.size()];
        found += BruteForceSweep(yard.bounds, s, distances);
        benchmark::DoNotOptimize(distances);
    }
    state.counters["hits/sweep"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BruteForceBoundsSweep);

void BM_RaycastNearest(benchmark::State& state) {
    Yard& yard = SharedYard();
    std::size_t next = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Sweep& s = yard.sweeps[next++ % yard.sweeps.size()];
        benchmark::DoNotOptimize(Physics::Raycast(s.origin, s.direction, hit, SweepLength));
    }
}
BENCHMARK(BM_RaycastNearest);

// 200 boxes dropped into a heap on the ground, all kept awake: one fixed step each iteration.
void BM_FixedStep200AwakeBoxes(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    RandomStream random(11);
    GameObject& ground = *world.CreateGameObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    std::vector<Rigidbody*> boxes;
    for (int i = 0; i < 200; ++i) {
        GameObject& g = *world.CreateGameObject("Box" + std::to_string(i));
        g.GetTransform().SetPositionAndRotation(
            {random.Range(-3.0f, 3.0f), 0.5f + 0.4f * static_cast<float>(i / 10), random.Range(-3.0f, 3.0f)},
            math::Euler(random.Range(0.0f, 90.0f), random.Range(0.0f, 90.0f), 0));
        g.AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
        boxes.push_back(g.AddComponent<Rigidbody>());
    }
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    const float step = Time::FixedDeltaTime();
    for (int i = 0; i < 120; ++i) physics.Advance(step);  // two seconds: the heap forms
    int awake = 0;
    for (auto _ : state) {
        for (Rigidbody* box : boxes) box->WakeUp();
        physics.Advance(step);
    }
    for (Rigidbody* box : boxes) awake += box->IsSleeping() ? 0 : 1;
    state.counters["awake"] = awake;
}
BENCHMARK(BM_FixedStep200AwakeBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
