#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class Mesh;
class Rigidbody;

namespace physics {
struct ColliderRecord;
class PhysicsScene;
}  // namespace physics

// A volume the physics world knows: it blocks rigid bodies and character controllers, is hit
// by ray and sphere casts and reports trigger contacts. A collider under a Rigidbody (on the
// same object or a child) becomes part of that body; one without a body is static, and when
// game code moves its transform it simply sits at the new place (nothing is swept or pushed).
//
// The transform's world scale, non-uniform included, applies to the shape. Settings take
// effect at the next physics step or query. Disabling the component or deactivating its
// object takes it out of the physics world at once; trigger contacts it had end with
// OnTriggerExit on the other side (see Physics.h for who is told what).
class Collider : public Component {
    ENGINE_COMPONENT(Collider)

    // What a collider's shape is built from, in the collider's local space (before scale).
    struct Shape {
        enum class Kind { Box, Sphere, Capsule, Mesh };
        Kind kind = Kind::Box;
        Vector3 center{0, 0, 0};
        Vector3 size{1, 1, 1};   // box
        float radius = 0.5f;     // sphere, capsule
        float height = 2.0f;     // capsule, end to end
        int axis = 1;            // capsule: 0 x, 1 y, 2 z
        const Mesh* mesh = nullptr;
        std::uint64_t meshVersion = 0;
        Bounds meshBounds;       // local bounds of the mesh
        bool upright = false;    // keeps world up whatever the transform's rotation (controllers)
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    ~Collider() override;

    // A trigger blocks nothing; it only reports what enters and leaves it.
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // Centre of the shape in the object's local space.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);

    // World-space box around the collider as it stands now (rotation and scale applied); a
    // zero-size box at the object's position while the collider is disabled or inactive.
    Bounds GetBounds() const;
    // The rigid body this collider moves with: the nearest active Rigidbody on its object or
    // a parent. None for static colliders, mesh colliders and character controllers.
    Rigidbody* AttachedRigidbody() const;

    void VisitFields(FieldVisitor& v) override;

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

    // The shape this collider stands for, read by the physics world.
    virtual Shape DescribeShape() const = 0;
    // Whether this kind may join a rigid body (mesh colliders and controllers stand alone).
    virtual bool CanAttachToBody() const { return true; }

protected:
    // Subclasses call this after any setting that changes the shape.
    void ShapeChanged();

private:
    friend class physics::PhysicsScene;

    physics::ColliderRecord* _record = nullptr;
    Vector3 _center{0, 0, 0};
    bool _isTrigger = false;
};

}  // namespace engine
