#pragma once

// Ray casts, sphere casts and overlap tests against one Bullet world, with the layer and
// trigger rules of Physics.h, and the sweeps character controllers move by. Internal to
// engine/physics.

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace engine::physics {

struct ColliderRecord;

// Who a query looks at.
struct QueryFilter {
    std::uint32_t layerMask = Physics::AllLayers;
    bool hitTriggers = false;
};

class SceneQueries {
public:
    // A controller sweep's first blocking contact.
    struct SweepHit {
        float distance = 0;
        Vector3 point{0, 0, 0};
        Vector3 normal{0, 0, 0};
    };
    // How far and which way a controller must move to leave something it overlaps.
    struct Push {
        Vector3 direction{0, 0, 0};
        float depth = 0;
    };
    // Overlaps one controller recovery pass looks at.
    static constexpr std::size_t MaxPushes = 8;

    explicit SceneQueries(btCollisionWorld& world);

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, const QueryFilter& filter,
                 RaycastHit* hit);
    // Nearest hits, one per collider, sorted; `all` grows to hold every hit when given.
    int RaycastMany(const Vector3& origin, const Vector3& direction, float maxDistance, const QueryFilter& filter,
                    std::span<RaycastHit> buffer, std::vector<RaycastHit>* all);
    int SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                   const QueryFilter& filter, std::span<RaycastHit> buffer);
    int OverlapSphere(const Vector3& position, float radius, const QueryFilter& filter, std::span<Collider*> out);
    int OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                   const QueryFilter& filter, std::span<Collider*> out);

    // The first solid thing a controller's shape meets moving from `from` to `to` (centres),
    // facing the motion; what the controller's layer does not collide with is passed through.
    bool SweepController(const ColliderRecord& controller, const Vector3& from, const Vector3& to, SweepHit& hit);
    // Solid things closer than `gap` to the controller (at its object's current pose), with
    // the push that restores the gap.
    int ControllerOverlaps(const ColliderRecord& controller, float gap, std::span<Push> out);

    // Whether a query with `filter` sees the collider.
    static bool Accepts(const ColliderRecord* record, const QueryFilter& filter);
    static void Fill(RaycastHit& hit, const ColliderRecord& record, const Vector3& point, const Vector3& normal,
                     float distance);

private:
    int StartOverlaps(const Vector3& origin, float radius, const QueryFilter& filter, std::span<RaycastHit> buffer);

    btCollisionWorld& _world;
    btSphereShape _querySphere;
    btBoxShape _queryBox;
    btCollisionObject _queryObject;
};

}  // namespace engine::physics
