/*
 * Moves an upright capsule by handing each motion to the physics scene and keeping what comes
 * back: sides touched, grounded state and velocity. One move's grounded state is an input of the
 * next. Radius, height and centre changes are reported as shape changes, while the step, slope and
 * skin setters only store a clamped value.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!IsActiveAndEnabled()) return CollisionFlags::None;
    const Vector3 before = GetTransform().Position();
    bool grounded = false;
    _flags = PhysicsWorld::Of(World::Current()).Scene().MoveController(*this, motion, _isGrounded, grounded);
    _isGrounded = grounded;
    const float dt = Time::DeltaTime();
    // Measured from where the transform ended up, not from the motion asked for: 0.05 units
    // covered in a 0.02 s frame gives 2.5 per second.
    _velocity = dt > 0 ? (GetTransform().Position() - before) / dt : Vector3{0, 0, 0};
    return _flags;
}

void CharacterController::SetHeight(float height) {
    // Clamped before the comparison, so -1 on a height of 0 counts as no change.
    height = std::max(height, 0.0f);
    if (height == _height) return;
    _height = height;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    radius = std::max(radius, 0.0f);
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

void CharacterController::SetStepOffset(float offset) { _stepOffset = std::max(offset, 0.0f); }

void CharacterController::SetSlopeLimit(float degrees) { _slopeLimit = math::Clamp(degrees, 0.0f, 180.0f); }

void CharacterController::SetSkinWidth(float width) { _skinWidth = std::max(width, 0.0001f); }

void CharacterController::VisitFields(FieldVisitor& v) {
    Visit(v, "slopeLimit", _slopeLimit);
    Visit(v, "stepOffset", _stepOffset);
    Visit(v, "skinWidth", _skinWidth);
    Visit(v, "radius", _radius);
    Visit(v, "height", _height);
    Vector3 center = Center();
    Visit(v, "center", center);
    if (v.IsReading()) {
        _slopeLimit = math::Clamp(_slopeLimit, 0.0f, 180.0f);
        _stepOffset = std::max(_stepOffset, 0.0f);
        _skinWidth = std::max(_skinWidth, 0.0001f);
        _radius = std::max(_radius, 0.0f);
        _height = std::max(_height, 0.0f);
        SetCenter(center);
        // Needed besides SetCenter, which returns early on an equal centre even though radius or
        // height may just have been read.
        ShapeChanged();
    }
}

Collider::Shape CharacterController::DescribeShape() const {
    Shape shape;
    shape.kind = Shape::Kind::Capsule;
    shape.center = Center();
    shape.radius = _radius;
    shape.height = _height;
    shape.axis = 1;
    shape.upright = true;
    return shape;
}

}  // namespace engine
