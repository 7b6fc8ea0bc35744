#pragma once

#include "engine/core/EnumInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace engine {

class Collider;

// Whether a query reports trigger colliders. Queries ignore them unless told otherwise.
ENGINE_ENUM(QueryTriggerInteraction, Ignore, Collide)

// Scene queries and world-wide physics settings, for the current world.
//
// Queries see every enabled collider as it stands right now: transforms moved earlier in the
// frame are taken into account before the query runs. A collider is considered when the bit of
// its object's layer is set in `layerMask` (all layers by default) and, for triggers, when the
// query collides with triggers. A ray or sphere that starts inside a collider:
// - rays ignore the collider they start in (they only report surfaces they enter through);
// - sphere casts report every collider the sphere overlaps at its start with distance 0, the
//   normal facing back along the cast and the point at the sphere's centre, and do not report
//   those colliders again further along.
// Buffer queries fill at most the buffer's length and return the count; they keep the nearest
// hits, sorted nearest first, and allocate nothing.
//
// Notifications (Component::OnTriggerEnter / OnTriggerExit / OnCollisionEnter) are delivered
// on the main thread after the frame's physics steps, to every enabled component of both
// objects involved, and also to the object of the rigid body a collider belongs to:
// - a trigger reports a collider entering it once, and leaving it once: when they separate,
//   when either side is disabled, deactivated or destroyed (at that moment), or when layers
//   stop colliding. One side must be a rigid body (kinematic ones included) or a character
//   controller; two static colliders never report each other;
// - OnCollisionEnter comes once when two solid colliders start touching, one of them on a
//   dynamic (non-kinematic) body.
class Physics {
public:
    static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Longer casts (an infinite one included) are cut here: the yard is far smaller, and hit
    // distances keep their precision.
    static constexpr float MaxQueryDistance = 10000.0f;

    // ---- rays
    // True when the ray hits anything.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        std::uint32_t layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // The nearest hit of the ray.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, std::uint32_t layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // The same, with the distance before the hit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                        std::uint32_t layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) {
        return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    }
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        std::uint32_t layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Every collider the ray passes into (one hit each, nearest first), up to the buffer's size.
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                               float maxDistance = Infinity, std::uint32_t layerMask = AllLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Every collider the ray passes into, nearest first; `results` is cleared and refilled.
    static int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& results,
                          float maxDistance = Infinity, std::uint32_t layerMask = AllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // ---- sphere casts
    // The nearest collider a sphere of `radius` touches when swept from `origin`.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, std::uint32_t layerMask = AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Every collider the swept sphere touches (one hit each, nearest first), up to the buffer's size.
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                  std::span<RaycastHit> results, float maxDistance = Infinity,
                                  std::uint32_t layerMask = AllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // ---- overlaps
    // Colliders touching or inside the sphere, in no particular order, up to the buffer's size.
    static int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                     std::uint32_t layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Colliders touching or inside the box, in no particular order, up to the buffer's size.
    static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                  const Quaternion& orientation = Quaternion{1, 0, 0, 0},
                                  std::uint32_t layerMask = AllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // ---- layers
    // The collision matrix, shared by every world: whether objects on two layers collide (and
    // trigger). Both directions change together. Changes apply at once, contacts included.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // The layers `layer` collides with, one bit each.
    static std::uint32_t CollisionMask(int layer);
    // Every layer collides with every other again.
    static void ResetLayerCollisions();

    // ---- world settings
    // Acceleration of bodies that use gravity, in the current world; (0, -9.81, 0) at first.
    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
    // Brings the physics world up to date with moved transforms now (queries and steps do it
    // on their own).
    static void SyncTransforms();
};

}  // namespace engine
