#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

namespace physics {
struct BodyRecord;
class PhysicsScene;
}  // namespace physics

// Axes a rigid body may not move along or turn about, in world space. Values can be combined.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) &
                                             static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) != 0;
}

// How AddForce and AddTorque read their argument.
enum class ForceMode {
    Force,           // newtons over the next step, scaled by mass
    Acceleration,    // metres per second squared over the next step, whatever the mass
    Impulse,         // newton-seconds, applied at once
    VelocityChange,  // metres per second added at once, whatever the mass
};

// A simulated body. The colliders on its object and on its children (those without a body of
// their own) make up its shape; in the collision matrix they count under the layer of the
// body's object (queries still judge each by its own layer). Dynamic bodies are moved by the simulation, which writes their
// pose into the transform after each frame's steps; setting the transform from game code
// teleports the body there (its velocity is kept). Kinematic bodies are moved only by game
// code: by their transform (a teleport) or by MovePosition/MoveRotation (a sweep that pushes
// dynamic bodies in the way). Angular values are in degrees, like every angle in the engine.
class Rigidbody final : public Component {
    ENGINE_COMPONENT(Rigidbody)

    ~Rigidbody() override;

    // Kilograms; at least 1e-4.
    float Mass() const { return _mass; }
    void SetMass(float mass);
    // Linear damping per second: 0 none; velocity falls to 1/e per second at 1.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    // Kinematic bodies ignore forces and gravity and are not pushed by anything.
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints Constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    // Centre of mass as an offset from the object's origin along its own (unscaled) axes.
    // Worked out from the colliders' volumes until it is set; ResetCenterOfMass goes back.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(const Vector3& offset);
    void ResetCenterOfMass();

    // Metres per second, of the centre of mass.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Degrees per second about each world axis.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& degreesPerSecond);

    // World pose of the body as last simulated (the transform follows after the frame's steps).
    Vector3 Position() const;
    Quaternion Rotation() const;

    // Pushes the centre of mass; see ForceMode for the units.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Turns the body; torque in newton-metres (ForceMode::Force), the others as for AddForce.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Moves the body to a pose at the next step: kinematic bodies sweep there with the velocity
    // it takes and push what is in the way; dynamic bodies are placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // A body at rest for a while sleeps: it costs nothing until something touches or moves it.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void VisitFields(FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class physics::PhysicsScene;

    void SettingsChanged();

    physics::BodyRecord* _record = nullptr;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    bool _automaticCenterOfMass = true;
    Vector3 _centerOfMass{0, 0, 0};
};

}  // namespace engine
