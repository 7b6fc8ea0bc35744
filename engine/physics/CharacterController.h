#pragma once

#include "engine/physics/Collider.h"

#include <cstdint>

namespace engine {

// Which sides a character controller's last move touched something on.
enum class CollisionFlags : std::uint32_t {
    None = 0,
    Sides = 1,   // walls, and slopes too steep to walk
    Above = 2,   // a ceiling
    Below = 4,   // walkable ground (a slope within the slope limit)
};
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool HasAny(CollisionFlags set, CollisionFlags flags) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) != 0;
}

// An upright capsule moved by game code with collision: it slides along walls, climbs steps
// up to stepOffset, walks slopes up to slopeLimit, slides down steeper ones and keeps to the
// ground when walking down small steps. It is not simulated; rigid bodies bump into it, and it
// takes part in triggers like a kinematic body. It keeps skinWidth of clearance from what it
// touches. The capsule ignores the transform's rotation (its centre is offset along the world
// axes); the transform's scale stretches it (y the height, the larger of x and z the radius). Other colliders on its own object, triggers
// and layers the collision matrix excludes do not stop it.
class CharacterController final : public Collider {
    ENGINE_COMPONENT(CharacterController)

    // Moves by `motion` (world units, this frame's share), sliding along what it hits, and
    // moves the transform there. Returns the sides touched, also kept in Flags().
    CollisionFlags Move(const Vector3& motion);

    // Standing on walkable ground after the last move.
    bool IsGrounded() const { return _isGrounded; }
    CollisionFlags Flags() const { return _flags; }
    // Distance actually covered by the last move over the frame's time, in units per second.
    Vector3 Velocity() const { return _velocity; }

    float Height() const { return _height; }
    void SetHeight(float height);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    // Highest ledge climbed without jumping.
    float StepOffset() const { return _stepOffset; }
    void SetStepOffset(float offset);
    // Steepest walkable slope in degrees.
    float SlopeLimit() const { return _slopeLimit; }
    void SetSlopeLimit(float degrees);
    // Clearance kept from everything touched.
    float SkinWidth() const { return _skinWidth; }
    void SetSkinWidth(float width);

    void VisitFields(FieldVisitor& v) override;
    Shape DescribeShape() const override;
    bool CanAttachToBody() const override { return false; }

private:
    float _height = 2.0f;
    float _radius = 0.5f;
    float _stepOffset = 0.3f;
    float _slopeLimit = 45.0f;
    float _skinWidth = 0.08f;
    bool _isGrounded = false;
    CollisionFlags _flags = CollisionFlags::None;
    Vector3 _velocity{0, 0, 0};
};

}  // namespace engine
