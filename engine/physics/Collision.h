#pragma once

#include "engine/core/Math.h"

#include <array>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

// One point where two colliders touch.
struct ContactPoint {
    Vector3 point{0, 0, 0};
    // Points from the other collider towards this one.
    Vector3 normal{0, 0, 0};
    // Negative while the shapes overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter is told: the other side of a contact that has just begun, seen from the
// component's own side. Valid during the call only.
struct Collision {
    // A contact holds at most this many points.
    static constexpr int MaxContacts = 4;

    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body, or none
    GameObject* gameObject = nullptr;  // the other collider's object
    // Velocity of the other side minus that of this side, as they met (before the push apart).
    Vector3 relativeVelocity{0, 0, 0};
    // Total push the contact gave this side during the step, in newton-seconds.
    Vector3 impulse{0, 0, 0};
    std::array<ContactPoint, MaxContacts> contacts{};
    int contactCount = 0;

    const ContactPoint& GetContact(int index) const { return contacts[static_cast<std::size_t>(index)]; }
};

}  // namespace engine
