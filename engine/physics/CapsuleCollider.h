#pragma once

#include "engine/core/EnumInfo.h"
#include "engine/physics/Collider.h"

namespace engine {

// The local axis a capsule runs along.
ENGINE_ENUM(CapsuleDirection, XAxis, YAxis, ZAxis)

// A capsule: a cylinder with half-sphere ends, `height` from end to end (never less than the
// diameter). The axis scale stretches the height; the larger of the other two scales the radius.
class CapsuleCollider final : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)

    // Radius in local space (before the transform's scale).
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    // Length from end to end, ends included.
    float Height() const { return _height; }
    void SetHeight(float height);
    CapsuleDirection Direction() const { return _direction; }
    void SetDirection(CapsuleDirection direction);

    void VisitFields(FieldVisitor& v) override;
    Shape DescribeShape() const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    CapsuleDirection _direction = CapsuleDirection::YAxis;
};

}  // namespace engine
