/*
 * Keeps a capsule's radius, height and axis as unscaled local values; a setter that really changes
 * one calls ShapeChanged, and DescribeShape hands all three on for the transform to be applied
 * later.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (height == _height) return;
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    if (direction == _direction) return;
    _direction = direction;
    ShapeChanged();
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Visit(v, "radius", _radius);
    Visit(v, "height", _height);
    Visit(v, "direction", _direction);
    Collider::VisitFields(v);
}

Collider::Shape CapsuleCollider::DescribeShape() const {
    Shape shape;
    shape.kind = Shape::Kind::Capsule;
    shape.center = Center();
    shape.radius = _radius;
    shape.height = _height;
    // GetBounds uses this number as a vector component index, so the order of the enum's names
    // matters.
    shape.axis = static_cast<int>(_direction);
    return shape;
}

}  // namespace engine
