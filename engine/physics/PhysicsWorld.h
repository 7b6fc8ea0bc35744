#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <memory>

namespace engine {

class World;

namespace physics {
class PhysicsScene;
}

// The physics of one engine world. Made the first time a physics component of that world is
// enabled (or a setting is changed), stepped in the world's Physics frame phase, and gone with
// the world. Each frame it first brings the simulation up to date with transforms game code
// moved, then runs fixed steps of Time::FixedDeltaTime() for the game time that passed (at most
// MaxStepsPerFrame of them; a longer stall slows the simulation down instead of snowballing),
// writes the poses of moving bodies back into their transforms and finally delivers the
// trigger and collision notifications of those steps.
class PhysicsWorld {
public:
    // Fixed steps run in one frame at most.
    static constexpr int MaxStepsPerFrame = 5;

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of `world`, made on first use.
    static PhysicsWorld& Of(World& world);
    // The physics of `world` when it has been made, otherwise none.
    static PhysicsWorld* Find(const World& world);

    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);

    // Advances by `gameSeconds` of game time: the frame hook calls it with the frame's delta.
    void Advance(float gameSeconds);
    // Fixed steps taken by the last Advance.
    int StepsLastAdvance() const { return _stepsLastAdvance; }
    // Brings the simulation up to date with moved transforms and changed settings.
    void SyncTransforms();
    // Trigger contacts open now (entered and not yet left), for diagnostics and tests.
    std::size_t OpenTriggerContacts() const;

    physics::PhysicsScene& Scene() { return *_scene; }

private:
    explicit PhysicsWorld(World& world);

    World& _world;
    std::unique_ptr<physics::PhysicsScene> _scene;
    double _accumulator = 0;
    int _stepsLastAdvance = 0;
};

}  // namespace engine
