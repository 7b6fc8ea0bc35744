/*
 * Stores a local-space radius, visits it ahead of the base collider's fields and describes itself
 * as a sphere; a changed radius is announced through ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Visit(v, "radius", _radius);
    Collider::VisitFields(v);
}

Collider::Shape SphereCollider::DescribeShape() const {
    Shape shape;
    shape.kind = Shape::Kind::Sphere;
    shape.center = Center();
    shape.radius = _radius;
    return shape;
}

}  // namespace engine
