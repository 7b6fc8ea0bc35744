#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere around the centre. Under non-uniform scale the largest axis scale sets the radius.
class SphereCollider final : public Collider {
    ENGINE_COMPONENT(SphereCollider)

    // Radius in local space (before the transform's scale).
    float Radius() const { return _radius; }
    void SetRadius(float radius);

    void VisitFields(FieldVisitor& v) override;
    Shape DescribeShape() const override;

private:
    float _radius = 0.5f;
};

}  // namespace engine
