#pragma once

// The Bullet world behind one PhysicsWorld, and the records mirroring the components.
// Internal to engine/physics.

#include "engine/core/Math.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/SceneQueries.h"
#include "engine/physics/ShapeFactory.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace engine::physics {

// How a Bullet object takes part in contacts, as the filters see it.
struct ObjectRole {
    int layer = 0;
    bool trigger = false;
    bool moving = false;    // a rigid body (kinematic or not), a body's trigger or a controller
    bool dynamic = false;   // a simulated, non-kinematic body
    const void* owner = nullptr;  // the body it belongs to, or its own record
    const GameObject* object = nullptr;
};

class PhysicsScene {
public:
    // Friction of every object; Bullet multiplies the two sides', so a pair meets with 0.6.
    static constexpr float Friction = 0.7746f;
    // Speeds (m/s and rad/s) below which a body counts as resting; after two seconds it sleeps.
    static constexpr float SleepLinearSpeed = 0.2f;
    static constexpr float SleepAngularSpeed = 0.2f;

    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // ---- components
    void EnableCollider(Collider& collider);
    void DisableCollider(Collider& collider,
                         ContactTracker::ExitNotice notice = ContactTracker::ExitNotice::Deliver);
    // Forgets the collider's record. From a destructor (no lifecycle) nobody is told.
    void ReleaseCollider(Collider& collider,
                         ContactTracker::ExitNotice notice = ContactTracker::ExitNotice::Deliver);
    void ColliderChanged(Collider& collider);
    void EnableBody(Rigidbody& body);
    void DisableBody(Rigidbody& body);
    void ReleaseBody(Rigidbody& body);
    void BodySettingsChanged(Rigidbody& body);
    // Applies settings changed since the last sync now, so a velocity set next is not reset
    // by a switch between kinematic and dynamic applied after it.
    void ApplyPendingSettings(Rigidbody& body);
    // The Bullet body of a component, or none while it has none.
    btRigidBody* BulletBody(const Rigidbody& body) const;
    BodyRecord* Record(const Rigidbody& body) const;
    ColliderRecord* Record(const Collider& collider) const;
    // Body-frame offset of the centre of mass as currently simulated.
    Vector3 SimulatedCenterOfMass(const Rigidbody& body) const;
    // The nearest active rigid body on the collider's object or a parent.
    static Rigidbody* FindAttachableBody(const Collider& collider);

    // ---- frame
    // Brings Bullet up to date with moved transforms and changed settings. Cheap when nothing
    // moved anywhere since the last call.
    void Sync();
    // One fixed step: kinematic moves, body triggers following their bodies, Bullet's step,
    // then the step's contacts.
    void Step(float seconds);
    // After the frame's steps: fresh bounds for queries, poses written back to transforms,
    // notifications delivered.
    void FinishSteps();

    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);

    // ---- controllers
    CollisionFlags MoveController(CharacterController& controller, const Vector3& motion, bool wasGrounded,
                                  bool& grounded);

    // ---- for the filters and queries
    static ObjectRole RoleOf(const btCollisionObject* object);
    // Whether two objects may touch at all (layers, triggers, static pairs, same body).
    static bool MayInteract(const ObjectRole& a, const ObjectRole& b);
    btDiscreteDynamicsWorld& Bullet() { return *_world; }
    SceneQueries& Queries() { return _queries; }
    ContactTracker& Contacts() { return _contacts; }

private:
    class PairFilter;
    class Dispatcher;

    ColliderRecord& NewRecord(Collider& collider);
    void UpdateCollider(ColliderRecord& record);
    void Attach(ColliderRecord& record, Placement placement, BodyRecord* body, bool trigger);
    void Detach(ColliderRecord& record);
    void UpdatePose(ColliderRecord& record);
    void EnsureObject(ColliderRecord& record);
    void AddBody(BodyRecord& body);
    void RemoveBody(BodyRecord& body);
    void ApplySettings(BodyRecord& body);
    void TeleportBody(BodyRecord& body);
    void UpdateMass(BodyRecord& body);
    // A body with one collider sitting on its centre of mass uses that collider's shape
    // directly; compounds cost more in every contact, and Bullet allocates for each new pair
    // of them.
    static btCollisionShape* WantedShape(const BodyRecord& body);
    void UseShape(BodyRecord& body, btCollisionShape* shape);
    void ApplyMove(BodyRecord& body);
    void FollowBody(BodyRecord& body);
    void WriteBack(BodyRecord& body);
    BodyRecord* FindBody(const Collider& collider) const;
    static btTransform ColliderPose(const ColliderRecord& record);
    static btTransform EngineFrame(const Transform& transform);
    static btTransform SimulatedFrame(const BodyRecord& body);
    void MarkSubtreeColliders(GameObject& root);

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<Dispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<PairFilter> _pairFilter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    ShapeFactory _shapes;
    ContactTracker _contacts;
    SceneQueries _queries;

    std::vector<std::unique_ptr<ColliderRecord>> _colliders;
    std::vector<std::unique_ptr<BodyRecord>> _bodies;
    std::vector<Collider*> _subtreeScratch;
    bool _dirty = true;
    std::uint64_t _syncedVersion = 0;
};

}  // namespace engine::physics
