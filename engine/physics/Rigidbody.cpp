/*
 * Keeps a body's settings in plain fields and passes each change to the physics scene, which
 * reaches the Bullet body through the record the component points to. Setters store first and then
 * notify the scene, so settings hold even with no record. Velocity, force and sleep calls act on
 * the Bullet body directly and are dropped when there is none. Nothing here assigns the record
 * pointer, so code that follows it must test it first.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

namespace {

// Folds two cases into one null: no record, and a record that holds no Bullet body. Callers then
// need a single test before touching either.
btRigidBody* BodyOf(physics::BodyRecord* record) { return record ? record->body.get() : nullptr; }

}  // namespace

// Covers a component destroyed while its record is still set, for example when OnDestroy did not
// run.
Rigidbody::~Rigidbody() {
    if (_record) _record->scene->ReleaseBody(*this);
}

// The Bullet body may still hold the old values when this returns; SetVelocity and
// SetAngularVelocity therefore ask the scene to apply pending settings first.
void Rigidbody::SettingsChanged() {
    if (_record) _record->scene->BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float mass) {
    // Clamped before the comparison, so setting 0 on a body already at 1e-4 counts as no change.
    // Mass must stay above zero because Bullet treats a body of zero mass as static.
    mass = std::max(mass, 1e-4f);
    if (mass == _mass) return;
    _mass = mass;
    SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
    drag = std::max(drag, 0.0f);
    if (drag == _drag) return;
    _drag = drag;
    SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
    drag = std::max(drag, 0.0f);
    if (drag == _angularDrag) return;
    _angularDrag = drag;
    SettingsChanged();
}

void Rigidbody::SetUseGravity(bool use) {
    if (use == _useGravity) return;
    _useGravity = use;
    SettingsChanged();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == _isKinematic) return;
    _isKinematic = kinematic;
    SettingsChanged();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    if (constraints == _constraints) return;
    _constraints = constraints;
    SettingsChanged();
}

// The stored offset counts only once it has been set by hand. In automatic mode the scene supplies
// the value, and without a record the answer is zero.
Vector3 Rigidbody::CenterOfMass() const {
    if (!_automaticCenterOfMass) return _centerOfMass;
    return _record ? _record->scene->SimulatedCenterOfMass(*this) : Vector3{0, 0, 0};
}

void Rigidbody::SetCenterOfMass(const Vector3& offset) {
    // There is no test for an equal value here: even the offset already stored has to end the
    // automatic mode.
    _automaticCenterOfMass = false;
    _centerOfMass = offset;
    SettingsChanged();
}

void Rigidbody::ResetCenterOfMass() {
    _automaticCenterOfMass = true;
    SettingsChanged();
}

Vector3 Rigidbody::Velocity() const {
    const btRigidBody* body = BodyOf(_record);
    return body ? physics::FromBullet(body->getLinearVelocity()) : Vector3{0, 0, 0};
}

// A body switched between kinematic and dynamic drops its velocity when the switch is applied;
// it is applied here first, so a velocity given right after the switch (a bag thrown out of
// the hand) is the one the body moves with.
void Rigidbody::SetVelocity(const Vector3& velocity) {
    btRigidBody* body = BodyOf(_record);
    if (!body) return;
    _record->scene->ApplyPendingSettings(*this);
    // Frozen axes stay frozen: Bullet itself only filters forces and impulses.
    body->setLinearVelocity(physics::ToBullet(velocity) * body->getLinearFactor());
    // Setting a velocity does not wake a sleeping Bullet body, so a non-zero one must activate it.
    // A zero velocity lets a sleeper sleep on.
    if (velocity != Vector3{0, 0, 0}) body->activate(true);
}

Vector3 Rigidbody::AngularVelocity() const {
    const btRigidBody* body = BodyOf(_record);
    return body ? physics::FromBullet(body->getAngularVelocity()) * math::Rad2Deg : Vector3{0, 0, 0};
}

void Rigidbody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    btRigidBody* body = BodyOf(_record);
    if (!body) return;
    _record->scene->ApplyPendingSettings(*this);
    // Bullet works in radians: 180 degrees per second goes in as about 3.14. The angular factor
    // zeroes the frozen axes, as the linear one does in SetVelocity.
    body->setAngularVelocity(physics::ToBullet(degreesPerSecond * math::Deg2Rad) * body->getAngularFactor());
    if (degreesPerSecond != Vector3{0, 0, 0}) body->activate(true);
}

Vector3 Rigidbody::Position() const {
    if (!_record || !_record->inWorld) return GetTransform().Position();
    // Bullet places a body by its centre of mass, so the offset is taken off again, along the
    // body's own axes, to reach the object's origin. With an offset of (0, 1, 0), no rotation and
    // Bullet's origin at (0, 3, 0), the position is (0, 2, 0).
    const btTransform frame = _record->body->getWorldTransform() * physics::Translation(-_record->centerOfMass);
    return physics::FromBullet(frame.getOrigin());
}

Quaternion Rigidbody::Rotation() const {
    if (!_record || !_record->inWorld) return GetTransform().Rotation();
    return physics::FromBullet(_record->body->getWorldTransform().getRotation());
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* body = BodyOf(_record);
    if (!body || _isKinematic) return;
    const btVector3 f = physics::ToBullet(force);
    switch (mode) {
        case ForceMode::Force: body->applyCentralForce(f); break;
        // Bullet divides forces by the mass, so multiplying by it first cancels out: 3 m/s² on a 2
        // kg body is passed as 6 N.
        case ForceMode::Acceleration: body->applyCentralForce(f * _mass); break;
        case ForceMode::Impulse: body->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: body->applyCentralImpulse(f * _mass); break;
    }
    body->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* body = BodyOf(_record);
    if (!body || _isKinematic) return;
    const btVector3 t = physics::ToBullet(torque);
    // Acceleration and velocity change are angular rates (degrees); the body's inertia turns
    // them into torque.
    const btMatrix3x3 inertia = body->getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceMode::Force: body->applyTorque(t); break;
        // Bullet multiplies torque by the inverse inertia, which this product cancels. 90 degrees
        // per second squared thus becomes about 1.57 radians per second squared whatever the
        // body's shape.
        case ForceMode::Acceleration: body->applyTorque(inertia * (t * math::Deg2Rad)); break;
        case ForceMode::Impulse: body->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: body->applyTorqueImpulse(inertia * (t * math::Deg2Rad)); break;
    }
    body->activate(true);
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!_record) return;
    // Only notes the target; a second call before the scene uses it replaces the first. Position
    // and rotation have separate flags, so either can be given alone.
    _record->hasMovePosition = true;
    _record->movePosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!_record) return;
    _record->hasMoveRotation = true;
    _record->moveRotation = rotation;
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* body = BodyOf(_record);
    return body && _record->inWorld && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = BodyOf(_record)) body->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* body = BodyOf(_record);
    if (!body || _isKinematic) return;
    // Cleared so that the body does not move off at its old speed when something wakes it.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::VisitFields(FieldVisitor& v) {
    Visit(v, "mass", _mass);
    Visit(v, "drag", _drag);
    Visit(v, "angularDrag", _angularDrag);
    Visit(v, "useGravity", _useGravity);
    Visit(v, "isKinematic", _isKinematic);
    // The flags travel through a local integer, so a value that was read reaches the field only in
    // the reading branch below.
    auto constraints = static_cast<std::int32_t>(_constraints);
    Visit(v, "constraints", constraints);
    Visit(v, "automaticCenterOfMass", _automaticCenterOfMass);
    Visit(v, "centerOfMass", _centerOfMass);
    // Reading writes the fields directly and bypasses the setters, so their limits are applied
    // again here. The mask drops bits outside the six axis flags: 130 (128 + 2) becomes 2,
    // FreezePositionX.
    if (v.IsReading()) {
        _constraints = static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(constraints)) &
                       RigidbodyConstraints::FreezeAll;
        _mass = std::max(_mass, 1e-4f);
        _drag = std::max(_drag, 0.0f);
        _angularDrag = std::max(_angularDrag, 0.0f);
        SettingsChanged();
    }
}

// Goes through the current world because there may be no record yet. Disabling and releasing use
// the scene named in the record, whichever world is current by then.
void Rigidbody::OnEnable() { PhysicsWorld::Of(World::Current()).Scene().EnableBody(*this); }

void Rigidbody::OnDisable() {
    if (_record) _record->scene->DisableBody(*this);
}

void Rigidbody::OnDestroy() {
    if (_record) _record->scene->ReleaseBody(*this);
}

}  // namespace engine
