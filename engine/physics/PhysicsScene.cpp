#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ControllerMotor.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

// Mirroring. Components keep their settings; records keep what Bullet was last told, and
// Sync() compares the two. Transforms are compared by their change version, and the walk over
// the records is skipped while no transform anywhere has changed and no component asked for
// attention. Dynamic bodies write their poses back after the frame's steps and record the new
// versions, so the next sync does not mistake the simulation's own moves for teleports.
//
// Colliders are placed lazily: enabling a component only marks its record, and the next sync
// (before any step or query) puts it into the world, so a cascade of enables and disables in
// one frame costs one placement. Removal, though, is immediate: a disabled collider must stop
// blocking and being hit at once, and its memory may go at the end of the frame.
//
// Shapes of a body's solid colliders live in one compound shape expressed about the centre of
// mass (Bullet puts a body's origin there); a body whose only collider sits on its centre of
// mass uses that collider's shape as it is, the usual leaf. A trigger of a body is a separate
// object with no contact response, kept on the body's pose before every step, because
// Bullet's response switch is per object, not per child shape. Solid colliders of one body
// collide as one, under the layer of the body's object; queries still see each collider
// under its own layer.
//
// Filtering is done live, from the objects' current layers, by the broadphase pair filter (new
// pairs) and the dispatcher (every step, existing pairs too), so a layer change or a change of
// the collision matrix applies at once without re-inserting anything.

namespace engine::physics {

namespace {

constexpr int AllGroups = -1;

float DragToDamping(float drag) { return math::Clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); }

bool NearlySameScale(const Vector3& a, const Vector3& b) {
    const Vector3 d = glm::abs(a - b);
    const float tolerance = 1e-4f * std::max({std::abs(a.x), std::abs(a.y), std::abs(a.z), 1e-3f});
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

bool Recorded(const btCollisionObject* object) {
    return object->getUserIndex() == ColliderObject || object->getUserIndex() == BodyObject;
}

Rigidbody* ActiveBodyOn(const GameObject& object) {
    for (const auto& component : object.Components()) {
        auto* body = dynamic_cast<Rigidbody*>(component.get());
        if (body && body->IsActiveAndEnabled() && !body->IsDestroyRequested()) return body;
    }
    return nullptr;
}

}  // namespace

// New broadphase pairs, decided from the objects' current roles.
class PhysicsScene::PairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return MayInteract(RoleOf(static_cast<const btCollisionObject*>(p0->m_clientObject)),
                           RoleOf(static_cast<const btCollisionObject*>(p1->m_clientObject)));
    }
};

// Existing pairs, every step: layers may have changed since the pair was made.
class PhysicsScene::Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // Query shapes (not in the world, no record) are filtered by the query itself.
        if (!Recorded(a) || !Recorded(b)) return btCollisionDispatcher::needsCollision(a, b);
        return btCollisionDispatcher::needsCollision(a, b) && MayInteract(RoleOf(a), RoleOf(b));
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsResponse(a, b) && MayInteract(RoleOf(a), RoleOf(b));
    }
};

PhysicsScene::PhysicsScene()
    : _configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      _dispatcher(std::make_unique<Dispatcher>(_configuration.get())),
      _broadphase(std::make_unique<btDbvtBroadphase>()),
      _pairFilter(std::make_unique<PairFilter>()),
      _solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      _world(std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _configuration.get())),
      _queries(*_world) {
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_pairFilter.get());
    _world->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders get their bounds refreshed when they move, not every step.
    _world->setForceUpdateAllAabbs(false);
    _colliders.reserve(256);
    _bodies.reserve(64);
    _subtreeScratch.reserve(16);
}

PhysicsScene::~PhysicsScene() {
    // Everything leaves the Bullet world before anything is freed. Components still holding
    // records (their world is going away around them) forget them.
    for (auto& record : _colliders) {
        Detach(*record);
        record->collider->_record = nullptr;
    }
    for (auto& body : _bodies) {
        RemoveBody(*body);
        body->rigidbody->_record = nullptr;
    }
}

// ---- roles and filtering ---------------------------------------------------------------------

ObjectRole PhysicsScene::RoleOf(const btCollisionObject* object) {
    ObjectRole role;
    if (!object) return role;
    if (object->getUserIndex() == ColliderObject) {
        const auto* record = static_cast<const ColliderRecord*>(object->getUserPointer());
        const GameObject& owner = record->collider->GetGameObject();
        role.layer = owner.GetLayer();
        role.trigger = record->placedAsTrigger;
        role.object = &owner;
        if (record->placement == Placement::Follower) {
            role.moving = true;
            role.owner = record->body;
        } else {
            role.moving = record->isController;
            role.owner = record;
        }
    } else if (object->getUserIndex() == BodyObject) {
        const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
        const GameObject& owner = body->rigidbody->GetGameObject();
        role.layer = owner.GetLayer();
        role.moving = true;
        role.dynamic = !body->placedKinematic;
        role.owner = body;
        role.object = &owner;
    }
    return role;
}

bool PhysicsScene::MayInteract(const ObjectRole& a, const ObjectRole& b) {
    if (!a.owner || !b.owner || a.owner == b.owner || a.object == b.object) return false;
    if (!a.dynamic && !b.dynamic) {
        // Without a simulated body nothing is pushed; only a trigger with something that moves
        // has anything to report.
        if (!a.trigger && !b.trigger) return false;
        if (!a.moving && !b.moving) return false;
    }
    return (Physics::CollisionMask(a.layer) >> static_cast<unsigned>(b.layer) & 1u) != 0;
}

// ---- components -----------------------------------------------------------------------------

ColliderRecord& PhysicsScene::NewRecord(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    record->scene = this;
    record->collider = &collider;
    record->transform = &collider.GetTransform();
    record->isController = dynamic_cast<CharacterController*>(&collider) != nullptr;
    record->listIndex = _colliders.size();
    collider._record = record.get();
    _colliders.push_back(std::move(record));
    return *_colliders.back();
}

void PhysicsScene::EnableCollider(Collider& collider) {
    ColliderRecord& record = collider._record ? *collider._record : NewRecord(collider);
    record.enabled = true;
    record.dirty = true;
    _dirty = true;
}

void PhysicsScene::DisableCollider(Collider& collider, ContactTracker::ExitNotice notice) {
    ColliderRecord* record = collider._record;
    if (!record) return;
    Detach(*record);
    record->enabled = false;
    _contacts.ColliderRemoved(collider, notice);
}

void PhysicsScene::ReleaseCollider(Collider& collider, ContactTracker::ExitNotice notice) {
    ColliderRecord* record = collider._record;
    if (!record) return;
    if (record->enabled) DisableCollider(collider, notice);
    collider._record = nullptr;
    const std::size_t index = record->listIndex;
    if (index + 1 != _colliders.size()) {
        std::swap(_colliders[index], _colliders.back());
        _colliders[index]->listIndex = index;
    }
    _colliders.pop_back();
}

void PhysicsScene::ColliderChanged(Collider& collider) {
    if (!collider._record) return;
    collider._record->dirty = true;
    _dirty = true;
}

void PhysicsScene::EnableBody(Rigidbody& rigidbody) {
    BodyRecord* record = rigidbody._record;
    if (!record) {
        auto made = std::make_unique<BodyRecord>();
        record = made.get();
        record->scene = this;
        record->rigidbody = &rigidbody;
        record->transform = &rigidbody.GetTransform();
        record->listIndex = _bodies.size();
        record->compound = std::make_unique<btCompoundShape>(true);
        btRigidBody::btRigidBodyConstructionInfo info(rigidbody._mass, nullptr, record->compound.get(),
                                                      btVector3(1, 1, 1));
        info.m_friction = Friction;
        record->body = std::make_unique<btRigidBody>(info);
        record->body->setUserPointer(record);
        record->body->setUserIndex(BodyObject);
        rigidbody._record = record;
        _bodies.push_back(std::move(made));
    }
    record->enabled = true;
    record->settingsDirty = true;
    record->massDirty = true;
    // Colliders below that stood alone (or belonged to a body further up) move into this one.
    MarkSubtreeColliders(rigidbody.GetGameObject());
    _dirty = true;
}

void PhysicsScene::DisableBody(Rigidbody& rigidbody) {
    BodyRecord* record = rigidbody._record;
    if (!record) return;
    record->enabled = false;
    RemoveBody(*record);
    // A body switched off forgets its motion, as one taken from a pool should.
    record->body->setLinearVelocity(btVector3(0, 0, 0));
    record->body->setAngularVelocity(btVector3(0, 0, 0));
    record->body->clearForces();
    record->hasMovePosition = record->hasMoveRotation = false;
    _dirty = true;
}

void PhysicsScene::ReleaseBody(Rigidbody& rigidbody) {
    BodyRecord* record = rigidbody._record;
    if (!record) return;
    if (record->enabled) DisableBody(rigidbody);
    rigidbody._record = nullptr;
    const std::size_t index = record->listIndex;
    if (index + 1 != _bodies.size()) {
        std::swap(_bodies[index], _bodies.back());
        _bodies[index]->listIndex = index;
    }
    _bodies.pop_back();
}

void PhysicsScene::BodySettingsChanged(Rigidbody& rigidbody) {
    BodyRecord* record = rigidbody._record;
    if (!record) return;
    record->settingsDirty = true;
    record->massDirty = true;
    _dirty = true;
}

void PhysicsScene::ApplyPendingSettings(Rigidbody& rigidbody) {
    BodyRecord* record = rigidbody._record;
    if (record && record->enabled && record->inWorld && record->settingsDirty) ApplySettings(*record);
}

btRigidBody* PhysicsScene::BulletBody(const Rigidbody& rigidbody) const {
    return rigidbody._record ? rigidbody._record->body.get() : nullptr;
}

BodyRecord* PhysicsScene::Record(const Rigidbody& rigidbody) const { return rigidbody._record; }

ColliderRecord* PhysicsScene::Record(const Collider& collider) const { return collider._record; }

Vector3 PhysicsScene::SimulatedCenterOfMass(const Rigidbody& rigidbody) const {
    return rigidbody._record ? rigidbody._record->centerOfMass : Vector3{0, 0, 0};
}

Rigidbody* PhysicsScene::FindAttachableBody(const Collider& collider) {
    if (!collider.CanAttachToBody()) return nullptr;
    for (const GameObject* object = &collider.GetGameObject(); object; object = object->Parent()) {
        if (Rigidbody* body = ActiveBodyOn(*object)) return body;
    }
    return nullptr;
}

BodyRecord* PhysicsScene::FindBody(const Collider& collider) const {
    Rigidbody* body = FindAttachableBody(collider);
    if (!body || !body->_record || body->_record->scene != this || !body->_record->inWorld) return nullptr;
    return body->_record;
}

void PhysicsScene::MarkSubtreeColliders(GameObject& root) {
    _subtreeScratch.clear();
    root.GetComponentsInChildren(_subtreeScratch, IncludeInactive::No);
    for (Collider* collider : _subtreeScratch) {
        if (collider->_record) collider->_record->dirty = true;
    }
    _subtreeScratch.clear();
}

// ---- sync -----------------------------------------------------------------------------------

void PhysicsScene::Sync() {
    if (!_dirty && Transform::LatestChangeVersion() == _syncedVersion) return;
    _dirty = false;
    for (auto& entry : _bodies) {
        BodyRecord& body = *entry;
        if (!body.enabled) continue;
        if (!body.inWorld) {
            AddBody(body);
            continue;
        }
        if (body.settingsDirty) ApplySettings(body);
        if (body.transform->ChangeVersion() != body.seenVersion) TeleportBody(body);
    }
    for (auto& entry : _colliders) {
        ColliderRecord& record = *entry;
        if (!record.enabled) continue;
        if (record.dirty || record.transform->ChangeVersion() != record.seenVersion) UpdateCollider(record);
    }
    for (auto& entry : _bodies) {
        if (entry->inWorld && entry->massDirty) UpdateMass(*entry);
    }
    _syncedVersion = Transform::LatestChangeVersion();
}

void PhysicsScene::UpdateCollider(ColliderRecord& record) {
    Collider& collider = *record.collider;
    const Collider::Shape described = collider.DescribeShape();
    const Vector3 scale = record.transform->LossyScale();
    BodyRecord* body = FindBody(collider);
    const bool trigger = collider.IsTrigger() && !record.isController;
    const Placement wanted = body ? (trigger ? Placement::Follower : Placement::Compound) : Placement::Standalone;
    const bool rebuild = !(described == record.built) || !NearlySameScale(scale, record.builtScale) ||
                         (!record.shape && described.kind != Collider::Shape::Kind::Mesh);
    if (rebuild || wanted != record.placement || body != record.body || trigger != record.placedAsTrigger) {
        Detach(record);
        if (rebuild) {
            ShapeFactory::Built built = _shapes.Build(described, scale);
            record.shape.reset();
            record.mesh = std::move(built.mesh);
            record.shape = std::move(built.shape);
            record.volume = built.volume;
            record.built = described;
            record.builtScale = scale;
            if (record.shape) record.shape->setUserPointer(&record);
        }
        if (record.shape) Attach(record, wanted, body, trigger);
    } else {
        UpdatePose(record);
    }
    record.dirty = false;
    record.transform->LocalToWorldMatrix();  // clean, so later moves show in the version
    record.seenVersion = record.transform->ChangeVersion();
}

void PhysicsScene::EnsureObject(ColliderRecord& record) {
    if (record.object) return;
    record.object = std::make_unique<btCollisionObject>();
    record.object->setUserPointer(&record);
    record.object->setUserIndex(ColliderObject);
    record.object->setFriction(Friction);
}

void PhysicsScene::Attach(ColliderRecord& record, Placement placement, BodyRecord* body, bool trigger) {
    record.placedAsTrigger = trigger;
    switch (placement) {
        case Placement::None:
            return;
        case Placement::Standalone: {
            EnsureObject(record);
            btCollisionObject& object = *record.object;
            int flags = record.isController ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            object.setCollisionShape(record.shape.get());
            object.setCollisionFlags(flags);
            const btTransform pose = ColliderPose(record);
            object.setWorldTransform(pose);
            object.setInterpolationWorldTransform(pose);
            _world->addCollisionObject(&object, AllGroups, AllGroups);
            // Static objects sleep, so resting bodies next to them cost nothing; controllers
            // never do, so what they walk into always sees them.
            object.forceActivationState(record.isController ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            break;
        }
        case Placement::Follower: {
            EnsureObject(record);
            btCollisionObject& object = *record.object;
            object.setCollisionShape(record.shape.get());
            object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            record.localInBody = EngineFrame(*body->transform).inverse() * ColliderPose(record);
            const btTransform pose = SimulatedFrame(*body) * record.localInBody;
            object.setWorldTransform(pose);
            object.setInterpolationWorldTransform(pose);
            _world->addCollisionObject(&object, AllGroups, AllGroups);
            object.forceActivationState(DISABLE_DEACTIVATION);
            body->followers.push_back(&record);
            record.body = body;
            break;
        }
        case Placement::Compound: {
            record.localInBody = EngineFrame(*body->transform).inverse() * ColliderPose(record);
            body->compound->addChildShape(Translation(-body->centerOfMass) * record.localInBody, record.shape.get());
            record.childIndex = static_cast<int>(body->solids.size());
            body->solids.push_back(&record);
            body->massDirty = true;
            record.body = body;
            break;
        }
    }
    record.placement = placement;
}

void PhysicsScene::Detach(ColliderRecord& record) {
    switch (record.placement) {
        case Placement::None:
            return;
        case Placement::Standalone:
            _world->removeCollisionObject(record.object.get());
            break;
        case Placement::Follower: {
            _world->removeCollisionObject(record.object.get());
            std::erase(record.body->followers, &record);
            break;
        }
        case Placement::Compound: {
            BodyRecord& body = *record.body;
            // The body may be using this very shape on its own; it goes back to the compound
            // before the shape can go.
            if (body.body->getCollisionShape() == record.shape.get()) UseShape(body, body.compound.get());
            const auto index = static_cast<std::size_t>(record.childIndex);
            // Bullet moves the last child into the freed slot; the list follows suit.
            body.compound->removeChildShapeByIndex(record.childIndex);
            body.solids[index] = body.solids.back();
            body.solids[index]->childIndex = record.childIndex;
            body.solids.pop_back();
            body.massDirty = true;
            _dirty = true;
            break;
        }
    }
    record.placement = Placement::None;
    record.body = nullptr;
    record.childIndex = -1;
}

void PhysicsScene::UpdatePose(ColliderRecord& record) {
    switch (record.placement) {
        case Placement::None:
            return;
        case Placement::Standalone: {
            const btTransform pose = ColliderPose(record);
            btCollisionObject& object = *record.object;
            if (NearlySame(pose, object.getWorldTransform())) return;
            object.setWorldTransform(pose);
            object.setInterpolationWorldTransform(pose);
            _world->updateSingleAabb(&object);
            return;
        }
        case Placement::Follower:
        case Placement::Compound: {
            BodyRecord& body = *record.body;
            const btTransform local = EngineFrame(*body.transform).inverse() * ColliderPose(record);
            if (NearlySame(local, record.localInBody)) return;
            record.localInBody = local;
            if (record.placement == Placement::Compound) {
                body.compound->updateChildTransform(record.childIndex, Translation(-body.centerOfMass) * local);
                body.massDirty = true;
            } else {
                const btTransform pose = SimulatedFrame(body) * local;
                record.object->setWorldTransform(pose);
                record.object->setInterpolationWorldTransform(pose);
                _world->updateSingleAabb(record.object.get());
            }
            return;
        }
    }
}

btTransform PhysicsScene::ColliderPose(const ColliderRecord& record) {
    const Transform& t = *record.transform;
    if (record.isController) {
        // Upright whatever the rotation: the centre is offset along the world axes.
        return ToBullet(t.Position() + record.collider->Center() * t.LossyScale(), Quaternion{1, 0, 0, 0});
    }
    return ToBullet(t.TransformPoint(record.collider->Center()), t.Rotation());
}

btTransform PhysicsScene::EngineFrame(const Transform& transform) {
    return ToBullet(transform.Position(), transform.Rotation());
}

btTransform PhysicsScene::SimulatedFrame(const BodyRecord& body) {
    return body.body->getWorldTransform() * Translation(-body.centerOfMass);
}

// ---- bodies ---------------------------------------------------------------------------------

void PhysicsScene::AddBody(BodyRecord& body) {
    btRigidBody& rb = *body.body;
    body.placedKinematic = body.rigidbody->_isKinematic;
    ApplySettings(body);
    const btTransform pose = EngineFrame(*body.transform) * Translation(body.centerOfMass);
    rb.setCenterOfMassTransform(pose);
    _world->addRigidBody(&rb, AllGroups, AllGroups);
    rb.forceActivationState(body.placedKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.activate(true);
    body.inWorld = true;
    body.massDirty = true;
    body.transform->LocalToWorldMatrix();
    body.seenVersion = body.transform->ChangeVersion();
}

void PhysicsScene::RemoveBody(BodyRecord& body) {
    // Its colliders stay enabled: the next sync finds them a new place (alone, or in a body
    // further up).
    while (!body.solids.empty()) {
        ColliderRecord* record = body.solids.back();
        Detach(*record);
        record->dirty = true;
    }
    while (!body.followers.empty()) {
        ColliderRecord* record = body.followers.back();
        Detach(*record);
        record->dirty = true;
    }
    if (body.inWorld) _world->removeRigidBody(body.body.get());
    body.inWorld = false;
    body.movedThisFrame = false;
}

void PhysicsScene::ApplySettings(BodyRecord& body) {
    const Rigidbody& settings = *body.rigidbody;
    btRigidBody& rb = *body.body;
    const bool kinematic = settings._isKinematic;
    const bool switching = kinematic != body.placedKinematic;
    // Bullet keeps static, kinematic and dynamic bodies in different lists, chosen when a body
    // is added; switching kind means taking it out and putting it back.
    const bool reinsert = switching && body.inWorld;
    if (reinsert) _world->removeRigidBody(&rb);

    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    const float mass = kinematic ? 0.0f : std::max(settings._mass, 1e-4f);
    rb.setMassProps(mass, rb.getLocalInertia());
    if (switching) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    if (settings._useGravity && !kinematic) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(_world->getGravity());
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    rb.setDamping(DragToDamping(settings._drag), DragToDamping(settings._angularDrag));
    const RigidbodyConstraints c = settings._constraints;
    rb.setLinearFactor(btVector3(HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                                 HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                                 HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f));
    rb.setAngularFactor(btVector3(HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                                  HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                                  HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f));
    // Bullet applies the factors to forces and impulses only; a velocity already there keeps
    // its frozen parts unless they are taken out here.
    rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
    rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
    rb.setSleepingThresholds(SleepLinearSpeed, SleepAngularSpeed);

    if (reinsert) _world->addRigidBody(&rb, AllGroups, AllGroups);
    if (body.inWorld) {
        rb.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        rb.activate(true);
    }
    body.placedKinematic = kinematic;
    body.settingsDirty = false;
    body.massDirty = true;
}

void PhysicsScene::TeleportBody(BodyRecord& body) {
    btRigidBody& rb = *body.body;
    const btTransform pose = EngineFrame(*body.transform) * Translation(body.centerOfMass);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);  // a teleport: no velocity comes of it
    rb.activate(true);
    _world->updateSingleAabb(&rb);
    FollowBody(body);
    body.transform->LocalToWorldMatrix();
    body.seenVersion = body.transform->ChangeVersion();
}

void PhysicsScene::UpdateMass(BodyRecord& body) {
    body.massDirty = false;
    const Rigidbody& settings = *body.rigidbody;
    btRigidBody& rb = *body.body;

    float totalVolume = 0;
    btVector3 weighted(0, 0, 0);
    for (const ColliderRecord* record : body.solids) {
        const float volume = std::max(record->volume, 1e-9f);
        weighted += record->localInBody.getOrigin() * volume;
        totalVolume += volume;
    }
    Vector3 center = totalVolume > 0 ? FromBullet(weighted / totalVolume) : Vector3{0, 0, 0};
    if (!settings._automaticCenterOfMass) center = settings._centerOfMass;

    const btTransform frame = SimulatedFrame(body);
    body.centerOfMass = center;
    const btTransform shift = Translation(-center);
    for (std::size_t i = 0; i < body.solids.size(); ++i) {
        body.compound->updateChildTransform(static_cast<int>(i), shift * body.solids[i]->localInBody, false);
    }
    body.compound->recalculateLocalAabb();

    const float mass = body.placedKinematic ? 0.0f : std::max(settings._mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        if (body.solids.empty()) {
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube's
        } else {
            // Each collider's own inertia turned into the body's axes, moved to the common
            // centre of mass (parallel axes), summed; the diagonal is what Bullet takes.
            btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
            for (const ColliderRecord* record : body.solids) {
                const float share = mass * std::max(record->volume, 1e-9f) / totalVolume;
                btVector3 local;
                record->shape->calculateLocalInertia(share, local);
                const btMatrix3x3& r = record->localInBody.getBasis();
                const btMatrix3x3 own = r.scaled(local) * r.transpose();
                const btVector3 d = record->localInBody.getOrigin() - ToBullet(center);
                const btMatrix3x3 shifted(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                                          -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                                          -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
                for (int row = 0; row < 3; ++row) tensor[row] += own[row] + shifted[row] * share;
            }
            inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
        }
    }
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
    rb.setCenterOfMassTransform(frame * Translation(center));
    UseShape(body, WantedShape(body));
    _world->updateSingleAabb(&rb);
    FollowBody(body);
}

btCollisionShape* PhysicsScene::WantedShape(const BodyRecord& body) {
    if (body.solids.size() == 1) {
        const ColliderRecord& only = *body.solids.front();
        if (NearlySame(Translation(-body.centerOfMass) * only.localInBody, btTransform::getIdentity())) {
            return only.shape.get();
        }
    }
    return body.compound.get();
}

void PhysicsScene::UseShape(BodyRecord& body, btCollisionShape* shape) {
    btRigidBody& rb = *body.body;
    if (rb.getCollisionShape() == shape) return;
    // Bullet keeps per-pair algorithms made for the old shape: the body leaves the world and
    // comes back, so that its pairs are made afresh.
    if (body.inWorld) _world->removeRigidBody(&rb);
    rb.setCollisionShape(shape);
    if (body.inWorld) {
        _world->addRigidBody(&rb, AllGroups, AllGroups);
        if (body.placedKinematic) rb.forceActivationState(DISABLE_DEACTIVATION);
        rb.activate(true);
    }
}

void PhysicsScene::ApplyMove(BodyRecord& body) {
    btRigidBody& rb = *body.body;
    btTransform frame = SimulatedFrame(body);
    if (body.hasMovePosition) frame.setOrigin(ToBullet(body.movePosition));
    if (body.hasMoveRotation) frame.setRotation(ToBullet(glm::normalize(body.moveRotation)));
    body.hasMovePosition = body.hasMoveRotation = false;
    const btTransform target = frame * Translation(body.centerOfMass);
    rb.setWorldTransform(target);
    // A kinematic body keeps its previous pose as the interpolation start: Bullet derives the
    // sweep's velocity from the two, and that velocity is what pushes bodies in the way.
    if (!body.placedKinematic) rb.setInterpolationWorldTransform(target);
    rb.activate(true);
    body.movedThisFrame = true;
}

void PhysicsScene::FollowBody(BodyRecord& body) {
    if (body.followers.empty()) return;
    const btTransform frame = SimulatedFrame(body);
    for (ColliderRecord* record : body.followers) {
        const btTransform pose = frame * record->localInBody;
        record->object->setWorldTransform(pose);
        record->object->setInterpolationWorldTransform(pose);
    }
}

void PhysicsScene::WriteBack(BodyRecord& body) {
    const btTransform frame = SimulatedFrame(body);
    body.transform->SetPositionAndRotation(FromBullet(frame.getOrigin()), FromBullet(frame.getRotation()));
    body.transform->LocalToWorldMatrix();
    body.seenVersion = body.transform->ChangeVersion();
    // The colliders riding on the body moved with it; that is not a move of theirs.
    for (ColliderRecord* record : body.solids) {
        record->transform->LocalToWorldMatrix();
        record->seenVersion = record->transform->ChangeVersion();
    }
    for (ColliderRecord* record : body.followers) {
        record->transform->LocalToWorldMatrix();
        record->seenVersion = record->transform->ChangeVersion();
    }
}

// ---- stepping -------------------------------------------------------------------------------

void PhysicsScene::Step(float seconds) {
    for (auto& entry : _bodies) {
        BodyRecord& body = *entry;
        if (!body.inWorld) continue;
        btRigidBody& rb = *body.body;
        if (body.hasMovePosition || body.hasMoveRotation) ApplyMove(body);
        if (!body.placedKinematic && rb.isActive()) body.movedThisFrame = true;
        body.stepStartVelocity = FromBullet(rb.getLinearVelocity());
        if (rb.isActive()) FollowBody(body);
    }
    _world->stepSimulation(seconds, 0, seconds);
    _contacts.Collect(*_dispatcher);
}

void PhysicsScene::FinishSteps() {
    for (auto& entry : _bodies) {
        if (entry->inWorld && entry->movedThisFrame) FollowBody(*entry);
    }
    // Bullet refreshes bounds at the start of a step; queries until the next one need the
    // bounds of where bodies are now.
    _world->updateAabbs();
    for (auto& entry : _bodies) {
        BodyRecord& body = *entry;
        if (!body.inWorld || !body.movedThisFrame) continue;
        body.movedThisFrame = false;
        WriteBack(body);
    }
    _contacts.Dispatch();
}

Vector3 PhysicsScene::Gravity() const { return FromBullet(_world->getGravity()); }

void PhysicsScene::SetGravity(const Vector3& gravity) {
    _world->setGravity(ToBullet(gravity));
    // Bullet passes the new value on to awake bodies only; sleeping ones get it here (and
    // wake, as their pull has changed). Bodies without gravity keep none.
    for (auto& entry : _bodies) {
        btRigidBody& rb = *entry->body;
        if (!entry->inWorld || entry->placedKinematic || (rb.getFlags() & BT_DISABLE_WORLD_GRAVITY) != 0) continue;
        rb.setGravity(ToBullet(gravity));
        rb.activate(true);
    }
}

// ---- controllers ----------------------------------------------------------------------------

CollisionFlags PhysicsScene::MoveController(CharacterController& controller, const Vector3& motion, bool wasGrounded,
                                            bool& grounded) {
    Sync();
    ColliderRecord* record = controller._record;
    grounded = false;
    Transform& transform = controller.GetTransform();
    if (!record || record->placement != Placement::Standalone || !record->object) {
        // Not in the world (no usable shape): a plain move.
        transform.SetPosition(transform.Position() + motion);
        return CollisionFlags::None;
    }
    ControllerMotor motor(_queries, *record, controller);
    const Vector3 start = FromBullet(record->object->getWorldTransform().getOrigin());
    const ControllerMotor::Result result = motor.Move(start, motion, wasGrounded);
    grounded = result.grounded;

    const Vector3 offset = start - transform.Position();
    transform.SetPosition(result.center - offset);
    btCollisionObject& object = *record->object;
    const btTransform pose = ColliderPose(*record);
    object.setWorldTransform(pose);
    object.setInterpolationWorldTransform(pose);
    _world->updateSingleAabb(&object);
    transform.LocalToWorldMatrix();
    record->seenVersion = transform.ChangeVersion();
    return result.flags;
}

}  // namespace engine::physics
