#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One hit of a ray or sphere cast. The pointers stay valid for the rest of the frame.
struct RaycastHit {
    // Where the ray met the surface, or where the swept sphere touched it.
    Vector3 point{0, 0, 0};
    // Surface normal at the hit, facing back along the cast.
    Vector3 normal{0, 0, 0};
    // How far the ray (or the sphere's centre) travelled to the hit.
    float distance = 0;
    Collider* collider = nullptr;
    // The rigid body the collider belongs to, or none.
    Rigidbody* rigidbody = nullptr;
    // The collider's object.
    GameObject* gameObject = nullptr;
    // The rigid body's transform when there is a body, otherwise the collider's.
    Transform* transform = nullptr;
};

}  // namespace engine
