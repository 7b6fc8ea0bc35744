/*
 * Ties a collider component to its record in the physics scene and works out its world bounds.
 * Enabling goes through the current world's scene; later changes, disabling and release go through
 * the scene the record points to, and do nothing without a record. Bounds are computed from
 * DescribeShape and the transform, without asking the scene.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

// World box around a local box mapped by `m` (rotation, scale and skew all taken into account).
Bounds MapBox(const Matrix4& m, const Vector3& center, const Vector3& extents) {
    const Vector3 c = math::MultiplyPoint(m, center);
    const glm::mat3 basis(m);
    Vector3 e{0, 0, 0};
    // Summing the absolute scaled axes gives the tightest axis-aligned box: half extents of 1
    // turned 45 degrees about z become about 1.41 in x and y, and stay 1 in z.
    for (int axis = 0; axis < 3; ++axis) e += glm::abs(basis[axis] * extents[axis]);
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

}  // namespace

Collider::~Collider() {
    // Normally released in OnDestroy; a collider freed without it (its world going away around
    // it) still must not leave its record behind.
    if (_record) _record->scene->ReleaseCollider(*this, physics::ContactTracker::ExitNotice::Drop);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
    if (center == _center) return;
    _center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (_record) _record->scene->ColliderChanged(*this);
}

void Collider::VisitFields(FieldVisitor& v) {
    Visit(v, "isTrigger", _isTrigger);
    Visit(v, "center", _center);
    // Reading writes the fields directly, past the setters. Box and capsule colliders visit their
    // own fields before calling this, so one notice covers those too.
    if (v.IsReading()) ShapeChanged();
}

void Collider::OnEnable() { PhysicsWorld::Of(World::Current()).Scene().EnableCollider(*this); }

void Collider::OnDisable() {
    if (_record) _record->scene->DisableCollider(*this);
}

void Collider::OnDestroy() {
    if (_record) _record->scene->ReleaseCollider(*this);
}

Rigidbody* Collider::AttachedRigidbody() const { return physics::PhysicsScene::FindAttachableBody(*this); }

Bounds Collider::GetBounds() const {
    const Transform& t = GetTransform();
    if (!IsActiveAndEnabled()) {
        Bounds none;
        none.center = t.Position();
        return none;
    }
    const Shape shape = DescribeShape();
    const Matrix4& m = t.LocalToWorldMatrix();
    const Vector3 scale = glm::abs(t.LossyScale());
    // An upright shape's offset is scaled but not rotated: (0, 1, 0) at scale 2 stays 2 above the
    // position however the object turns.
    const Vector3 center = shape.upright ? t.Position() + shape.center * t.LossyScale()
                                        : math::MultiplyPoint(m, shape.center);
    switch (shape.kind) {
        case Shape::Kind::Box:
            return MapBox(m, shape.center, glm::abs(shape.size) * 0.5f);
        case Shape::Kind::Sphere: {
            // A sphere stays round under uneven scale by taking the largest: radius 0.5 at scale
            // (1, 3, 2) gives 1.5.
            const float r = std::abs(shape.radius) * std::max({scale.x, scale.y, scale.z});
            Bounds b;
            b.center = center;
            b.extents = Vector3(r);
            return b;
        }
        case Shape::Kind::Capsule: {
            const int axis = std::clamp(shape.axis, 0, 2);
            const float r = std::abs(shape.radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            // Distance from the centre to each end sphere's centre: height 2 and radius 0.5 give
            // 0.5. The floor of 0 turns a height below the diameter into a plain sphere.
            const float half = std::max(shape.height * scale[axis] * 0.5f - r, 0.0f);
            Vector3 along{0, 0, 0};
            if (shape.upright) {
                along.y = half;
            } else {
                Vector3 unit{0, 0, 0};
                unit[axis] = 1;
                along = t.Rotation() * unit * half;
            }
            Bounds b;
            b.center = center;
            b.extents = glm::abs(along) + Vector3(r);
            return b;
        }
        case Shape::Kind::Mesh: {
            if (!shape.mesh) {
                Bounds b;
                b.center = center;
                return b;
            }
            // The centre offset is added before the matrix, so it turns and scales with the mesh.
            return MapBox(m, shape.meshBounds.center + shape.center, shape.meshBounds.extents);
        }
    }
    return {};
}

}  // namespace engine
