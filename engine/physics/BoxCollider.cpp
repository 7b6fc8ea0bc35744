/*
 * Keeps a box size in local space, reports real changes through ShapeChanged, and leaves the
 * transform's scale and rotation to Collider::GetBounds.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::SetSize(const Vector3& size) {
    if (size == _size) return;
    _size = size;
    ShapeChanged();
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    Visit(v, "size", _size);
    Collider::VisitFields(v);
}

Collider::Shape BoxCollider::DescribeShape() const {
    Shape shape;
    shape.kind = Shape::Kind::Box;
    shape.center = Center();
    shape.size = _size;
    return shape;
}

}  // namespace engine
