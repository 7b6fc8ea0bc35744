#pragma once

// Trigger and collision contacts between colliders, step by step, and the notifications they
// give. Internal to engine/physics.

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class Component;
class GameObject;
}  // namespace engine

namespace engine::physics {

class ContactTracker {
public:
    // Contact points closer than this count as touching (or, for triggers, as inside).
    static constexpr float TouchDistance = 0.005f;
    // Room reserved up front for one frame's contacts and notifications; more grows the lists.
    static constexpr std::size_t ReservedContacts = 512;
    static constexpr std::size_t ReservedEvents = 256;

    ContactTracker();

    // Reads the contacts of the step just taken and queues what began and ended.
    void Collect(btDispatcher& dispatcher);
    // Delivers the queued notifications in order. A delivery that leads to another (a
    // collider disabled from a handler) delivers that one too before returning.
    void Dispatch();
    // Whether the end of a collider's contacts is told to anyone.
    enum class ExitNotice { Deliver, Drop };

    // A collider left the world: its trigger contacts end now, with their exits delivered
    // (or, for a collider being freed outside the lifecycle, dropped).
    void ColliderRemoved(const Collider& collider, ExitNotice notice);
    // Trigger contacts currently open, for tests and diagnostics.
    std::size_t OpenTriggerContacts() const;

private:
    enum class Kind : std::uint8_t { Trigger, Touch };
    enum class EventType : std::uint8_t { None, TriggerEnter, TriggerExit, CollisionEnter };

    // A pair of colliders, `a` the lower address; in the manifold `a` is body 1 when swapped.
    struct Pair {
        Collider* a = nullptr;
        Collider* b = nullptr;
        Kind kind = Kind::Trigger;
        const btPersistentManifold* manifold = nullptr;  // valid within Collect only
        bool swapped = false;
    };
    // What a new touch looked like, from a's side.
    struct Payload {
        Vector3 velocityA{0, 0, 0};
        Vector3 velocityB{0, 0, 0};
        Vector3 impulseOnA{0, 0, 0};
        std::array<Vector3, Collision::MaxContacts> points{};
        std::array<Vector3, Collision::MaxContacts> normalsTowardA{};
        std::array<float, Collision::MaxContacts> separations{};
        int count = 0;
    };
    struct Event {
        EventType type;
        Collider* a;
        Collider* b;
        int payload;
    };

    static bool Less(const Pair& x, const Pair& y);
    static bool Same(const Pair& x, const Pair& y);
    int MakePayload(const Pair& pair);
    void Deliver(const Event& event);
    static Collision CollisionFor(const Payload& payload, Collider& self, Collider& other, bool selfIsA);
    template <class Fn>
    static void Notify(Collider& self, Fn&& fn);
    template <class Fn>
    static void NotifyObject(GameObject& object, Fn& fn);

    std::vector<Pair> _open;   // contacts as of the last step, sorted
    std::vector<Pair> _found;  // the step being read
    std::vector<Event> _queue;
    std::vector<Payload> _payloads;
    std::size_t _next = 0;     // next event to deliver
    int _dispatchDepth = 0;
};

}  // namespace engine::physics
