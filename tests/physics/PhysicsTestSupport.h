/*
 * Gives each physics test its own world and short builders for the objects in it. A test derives
 * from the fixture, builds its scene, advances it with RunFrames and then reads transforms,
 * queries or a Recorder. The layer matrix, the log and the frame counter are global and outlive a
 * world, so the fixture resets them around each test. The builders run no frame themselves; a test
 * that needs one to pass has to ask for it.
 */
#pragma once

// Shared pieces of the physics tests: a fresh world per test with its physics, stepped like
// the game (1/30 s frames, two 1/60 s physics steps each), object builders and a component
// that records the notifications its object gets.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace glm {
// These sit in glm's own namespace because GoogleTest finds PrintTo through the namespace of the
// printed type. Declared elsewhere they would be missed, and failures would not show these
// readable values.
inline void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const quat& q, std::ostream* os) {
    *os << "quat(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ")";
}
}  // namespace glm

namespace physicstest {

// Compares axis by axis, not by distance, so a point off by the full tolerance on all three axes
// still passes. A NaN in any component fails, because its comparison is false.
inline ::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                       float tolerance = 1e-3f) {
    const engine::Vector3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance
                                         << " of " << ::testing::PrintToString(expected);
}

// What one object was told, in order.
class Recorder : public engine::Component {
    ENGINE_COMPONENT(Recorder)

    struct Entry {
        std::string what;   // "enter", "exit" or "collision"
        std::string other;  // the other collider's object
        int frame;
    };

    void OnTriggerEnter(engine::Collider& other) override { Add("enter", other); }
    void OnTriggerExit(engine::Collider& other) override { Add("exit", other); }
    void OnCollisionEnter(const engine::Collision& collision) override {
        Add("collision", *collision.collider);
        // Stored together with the "collision" entry, so the n-th element here belongs to the n-th
        // entry of that kind.
        collisions.push_back(collision);
    }

    // An empty `other` counts the events of that kind with any object.
    int Count(const std::string& what, const std::string& other = "") const {
        int n = 0;
        for (const Entry& e : entries) n += e.what == what && (other.empty() || e.other == other) ? 1 : 0;
        return n;
    }

    std::vector<Entry> entries;
    std::vector<engine::Collision> collisions;
    // Shared by all recorders. RunFrames raises it before each frame, so the first frame is 1 and
    // 0 means before any frame.
    static inline int frame = 0;

private:
    void Add(const std::string& what, engine::Collider& other) {
        // The name is stored as text, so the entry stays readable after the other object is
        // destroyed.
        entries.push_back(Entry{what, other.GetGameObject().GetName(), frame});
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 30.0f;

    PhysicsFixture() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::Physics::ResetLayerCollisions();
        Recorder::frame = 0;
        world = std::make_unique<engine::World>();
    }
    ~PhysicsFixture() override {
        // The world goes explicitly here; left to the member's own destruction it would outlive
        // the reset of the matrix below.
        world.reset();
        engine::Physics::ResetLayerCollisions();
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            ++Recorder::frame;
            world->RunFrame(Frame);
        }
    }

    engine::GameObject& Make(const std::string& name, const engine::Vector3& position, int layer = 0) {
        engine::GameObject& g = *world->CreateGameObject(name);
        g.GetTransform().SetPosition(position);
        g.SetLayer(layer);
        return g;
    }

    engine::BoxCollider& Box(const std::string& name, const engine::Vector3& position, const engine::Vector3& size,
                             int layer = 0) {
        auto* box = Make(name, position, layer).AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return *box;
    }

    engine::SphereCollider& Sphere(const std::string& name, const engine::Vector3& position, float radius,
                                   int layer = 0) {
        auto* sphere = Make(name, position, layer).AddComponent<engine::SphereCollider>();
        sphere->SetRadius(radius);
        return *sphere;
    }

    // A 100 m square slab whose top is at height `top`.
    engine::BoxCollider& Ground(float top = 0, int layer = 0) {
        // The box is placed by its centre, half its 1 m thickness below the top: for a top at 0
        // the centre is at -0.5.
        return Box("Ground", {0, top - 0.5f, 0}, {100, 1, 100}, layer);
    }

    engine::Rigidbody& DynamicBox(const std::string& name, const engine::Vector3& position,
                                  const engine::Vector3& size = {1, 1, 1}, int layer = 0) {
        engine::BoxCollider& box = Box(name, position, size, layer);
        // The body goes on the same object as the collider, so the box is the body's own shape.
        return *box.GetGameObject().AddComponent<engine::Rigidbody>();
    }

    std::unique_ptr<engine::World> world;
};

}  // namespace physicstest
