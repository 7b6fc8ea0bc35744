#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <utility>
#include <vector>

// One physics per engine world, kept in a small table: a world is made rarely and there is
// normally one. The world's destroyed callback, which runs after all its objects (and with them
// every physics component) are gone, drops the entry.

namespace engine {

namespace {

struct Entry {
    const World* world;
    std::unique_ptr<PhysicsWorld> physics;
};

std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}

// A step counts as due this close to its full length, so frames that are a whole number of
// steps long (1/30 s at 1/60 s steps) always take the same number despite float rounding.
constexpr double StepTolerance = 1e-4;

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : _world(world), _scene(std::make_unique<physics::PhysicsScene>()) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* found = Find(world)) return *found;
    auto& table = Table();
    table.push_back(Entry{&world, std::unique_ptr<PhysicsWorld>(new PhysicsWorld(world))});
    PhysicsWorld& made = *table.back().physics;
    world.AddFrameHook(FramePhase::Physics, [&made] { made.Advance(Time::DeltaTime()); });
    const World* key = &world;
    world.AddDestroyedCallback([key] {
        std::erase_if(Table(), [key](const Entry& e) { return e.world == key; });
    });
    return made;
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
    for (const Entry& e : Table()) {
        if (e.world == &world) return e.physics.get();
    }
    return nullptr;
}

Vector3 PhysicsWorld::Gravity() const { return _scene->Gravity(); }

void PhysicsWorld::SetGravity(const Vector3& gravity) { _scene->SetGravity(gravity); }

void PhysicsWorld::SyncTransforms() { _scene->Sync(); }

std::size_t PhysicsWorld::OpenTriggerContacts() const { return _scene->Contacts().OpenTriggerContacts(); }

void PhysicsWorld::Advance(float gameSeconds) {
    _scene->Sync();
    const double step = Time::FixedDeltaTime();
    _accumulator += std::max(gameSeconds, 0.0f);
    int steps = 0;
    while (_accumulator >= step * (1.0 - StepTolerance) && steps < MaxStepsPerFrame) {
        _scene->Step(static_cast<float>(step));
        _accumulator -= step;
        ++steps;
    }
    // Past the limit the backlog is dropped: the simulation runs slow rather than falling
    // further behind every frame.
    if (steps == MaxStepsPerFrame) _accumulator = std::min(_accumulator, step * StepTolerance);
    _accumulator = std::max(_accumulator, 0.0);
    _stepsLastAdvance = steps;
    if (steps > 0) _scene->FinishSteps();
}

}  // namespace engine
