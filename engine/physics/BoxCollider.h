#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box, `size` along the object's local axes around the centre.
class BoxCollider final : public Collider {
    ENGINE_COMPONENT(BoxCollider)

    // Edge lengths in local space (before the transform's scale).
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size);

    void VisitFields(FieldVisitor& v) override;
    Shape DescribeShape() const override;

private:
    Vector3 _size{1, 1, 1};
};

}  // namespace engine
