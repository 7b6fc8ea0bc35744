#pragma once

// What the physics scene keeps per collider and per rigid body. Internal to engine/physics.
//
// Bullet objects carry a user pointer back to their record and a user index saying which kind
// of record it is; compound child shapes carry a pointer to their collider's record.

#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace engine::physics {

class PhysicsScene;
struct BodyRecord;
struct MeshShapeEntry;

// The user index of Bullet objects.
enum ObjectKind : int { ColliderObject = 1, BodyObject = 2 };

// How a collider is present in the Bullet world.
enum class Placement {
    None,        // not in the world (disabled, or waiting for the next sync)
    Standalone,  // its own static (or controller) object
    Compound,    // a child shape of its rigid body
    Follower,    // a trigger of a rigid body: its own object, kept on the body's pose
};

struct ColliderRecord {
    PhysicsScene* scene = nullptr;
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    bool isController = false;

    // The shape and what it was built from.
    Collider::Shape built;
    Vector3 builtScale{0, 0, 0};
    std::shared_ptr<MeshShapeEntry> mesh;  // before the shape: the shape points into it
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0;  // for the body's mass spread

    // Where it is.
    Placement placement = Placement::None;
    std::unique_ptr<btCollisionObject> object;  // standalone and follower placements
    BodyRecord* body = nullptr;                 // compound and follower placements
    int childIndex = -1;                        // compound placement
    btTransform localInBody = btTransform::getIdentity();  // pose in the body's frame (unscaled)
    bool placedAsTrigger = false;

    bool enabled = false;            // its component is active and enabled
    bool dirty = true;               // shape or placement to be checked at the next sync
    std::uint64_t seenVersion = 0;   // transform version last mirrored
    std::size_t listIndex = 0;       // place in the scene's list
};

struct BodyRecord {
    PhysicsScene* scene = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> solids;     // compound children, in child order
    std::vector<ColliderRecord*> followers;  // its triggers
    Vector3 centerOfMass{0, 0, 0};           // in the body's frame

    bool enabled = false;
    bool inWorld = false;
    bool massDirty = true;
    bool settingsDirty = true;
    bool placedKinematic = false;
    std::uint64_t seenVersion = 0;
    std::size_t listIndex = 0;

    // Kinematic moves asked for by MovePosition/MoveRotation, applied at the next step.
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vector3 movePosition{0, 0, 0};
    Quaternion moveRotation{1, 0, 0, 0};

    // Per frame: whether the simulation may have moved it (so its pose is written back), and
    // its velocity at the start of the current step (contacts report it as they began).
    bool movedThisFrame = false;
    Vector3 stepStartVelocity{0, 0, 0};
};

// The collider a Bullet object (and compound child index) stands for, or none.
inline ColliderRecord* ColliderOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (object->getUserIndex() == ColliderObject) return static_cast<ColliderRecord*>(object->getUserPointer());
    if (object->getUserIndex() == BodyObject) {
        auto* body = static_cast<BodyRecord*>(object->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(body->solids.size())) {
            return body->solids[static_cast<std::size_t>(childIndex)];
        }
        return body->solids.size() == 1 ? body->solids.front() : nullptr;
    }
    return nullptr;
}

inline BodyRecord* BodyOf(const btCollisionObject* object) {
    return object && object->getUserIndex() == BodyObject ? static_cast<BodyRecord*>(object->getUserPointer())
                                                          : nullptr;
}

}  // namespace engine::physics
