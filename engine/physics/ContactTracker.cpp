#include "engine/physics/ContactTracker.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

// Contacts are read from Bullet's contact manifolds after every step: each manifold point names
// its two objects and, for a rigid body's compound shape, the child (the collider) it lies on.
// The pairs found are sorted and compared with those of the previous step; what is new is an
// enter, what is gone is a trigger exit. Sleeping bodies keep their manifolds untouched, so a
// sleeping body inside a trigger stays inside.
//
// Notifications wait in a queue until the frame's steps are done, then go out in order. A
// handler may disable or destroy colliders: the exits that causes are queued and delivered in
// the same run (the cursor is shared), so when the engine frees a collider at the end of the
// frame nothing queued still points at it.

namespace engine::physics {

ContactTracker::ContactTracker() {
    _open.reserve(ReservedContacts);
    _found.reserve(ReservedContacts);
    _queue.reserve(ReservedEvents);
    _payloads.reserve(ReservedEvents);
}

bool ContactTracker::Less(const Pair& x, const Pair& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    return x.kind < y.kind;
}

bool ContactTracker::Same(const Pair& x, const Pair& y) { return x.a == y.a && x.b == y.b && x.kind == y.kind; }

void ContactTracker::Collect(btDispatcher& dispatcher) {
    _found.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const ObjectRole r0 = PhysicsScene::RoleOf(o0);
        const ObjectRole r1 = PhysicsScene::RoleOf(o1);
        if (!PhysicsScene::MayInteract(r0, r1)) continue;
        const bool trigger = r0.trigger || r1.trigger;
        if (!trigger && !r0.dynamic && !r1.dynamic) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            if (point.getDistance() > TouchDistance) continue;
            const ColliderRecord* c0 = ColliderOf(o0, point.m_index0);
            const ColliderRecord* c1 = ColliderOf(o1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Pair pair{c0->collider, c1->collider, trigger ? Kind::Trigger : Kind::Touch, manifold, false};
            if (pair.b < pair.a) {
                std::swap(pair.a, pair.b);
                pair.swapped = true;
            }
            _found.push_back(pair);
        }
    }
    std::sort(_found.begin(), _found.end(), Less);
    _found.erase(std::unique(_found.begin(), _found.end(), Same), _found.end());

    // Walk both sorted lists together.
    std::size_t i = 0, j = 0;
    while (i < _found.size() || j < _open.size()) {
        if (j == _open.size() || (i < _found.size() && Less(_found[i], _open[j]))) {
            const Pair& began = _found[i++];
            if (began.kind == Kind::Trigger) {
                _queue.push_back(Event{EventType::TriggerEnter, began.a, began.b, -1});
            } else {
                _queue.push_back(Event{EventType::CollisionEnter, began.a, began.b, MakePayload(began)});
            }
        } else if (i == _found.size() || Less(_open[j], _found[i])) {
            const Pair& ended = _open[j++];
            if (ended.kind == Kind::Trigger) _queue.push_back(Event{EventType::TriggerExit, ended.a, ended.b, -1});
        } else {
            ++i;
            ++j;
        }
    }
    _open.swap(_found);
}

int ContactTracker::MakePayload(const Pair& pair) {
    Payload payload;
    const btPersistentManifold& manifold = *pair.manifold;
    const btCollisionObject* objectA = pair.swapped ? manifold.getBody1() : manifold.getBody0();
    const btCollisionObject* objectB = pair.swapped ? manifold.getBody0() : manifold.getBody1();
    if (const BodyRecord* body = BodyOf(objectA)) payload.velocityA = body->stepStartVelocity;
    if (const BodyRecord* body = BodyOf(objectB)) payload.velocityB = body->stepStartVelocity;
    // Bullet's normal points from body 1 towards body 0; the impulse pushes body 0 along it.
    const float towardA = pair.swapped ? -1.0f : 1.0f;
    for (int j = 0; j < manifold.getNumContacts() && payload.count < Collision::MaxContacts; ++j) {
        const btManifoldPoint& point = manifold.getContactPoint(j);
        if (point.getDistance() > TouchDistance) continue;
        const ColliderRecord* c0 = ColliderOf(manifold.getBody0(), point.m_index0);
        const ColliderRecord* c1 = ColliderOf(manifold.getBody1(), point.m_index1);
        if (!c0 || !c1) continue;
        const Collider* a = pair.swapped ? c1->collider : c0->collider;
        const Collider* b = pair.swapped ? c0->collider : c1->collider;
        if (a != pair.a || b != pair.b) continue;
        const auto k = static_cast<std::size_t>(payload.count++);
        const Vector3 normal = FromBullet(point.m_normalWorldOnB) * towardA;
        payload.points[k] = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
        payload.normalsTowardA[k] = normal;
        payload.separations[k] = point.getDistance();
        payload.impulseOnA += normal * point.getAppliedImpulse();
    }
    _payloads.push_back(payload);
    return static_cast<int>(_payloads.size()) - 1;
}

void ContactTracker::ColliderRemoved(const Collider& collider, ExitNotice notice) {
    const std::size_t before = _queue.size();
    std::erase_if(_open, [&](const Pair& pair) {
        if (pair.a != &collider && pair.b != &collider) return false;
        if (pair.kind == Kind::Trigger && notice == ExitNotice::Deliver) {
            _queue.push_back(Event{EventType::TriggerExit, pair.a, pair.b, -1});
        }
        return true;
    });
    if (notice == ExitNotice::Drop) {
        // Nothing queued may point at it any more.
        for (std::size_t i = _next; i < _queue.size(); ++i) {
            if (_queue[i].a == &collider || _queue[i].b == &collider) _queue[i].type = EventType::None;
        }
    }
    if (_queue.size() != before) Dispatch();
}

std::size_t ContactTracker::OpenTriggerContacts() const {
    return static_cast<std::size_t>(
        std::count_if(_open.begin(), _open.end(), [](const Pair& pair) { return pair.kind == Kind::Trigger; }));
}

void ContactTracker::Dispatch() {
    ++_dispatchDepth;
    while (_next < _queue.size()) {
        const Event event = _queue[_next++];  // a copy: handlers may make the queue grow
        Deliver(event);
    }
    if (--_dispatchDepth == 0) {
        _queue.clear();
        _payloads.clear();
        _next = 0;
    }
}

template <class Fn>
void ContactTracker::NotifyObject(GameObject& object, Fn& fn) {
    // By index: handlers may add components to the object.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        Component& component = *object.Components()[i];
        if (!component.IsActiveAndEnabled() || component.IsDestroyRequested()) continue;
        try {
            fn(component);
        } catch (const std::exception& e) {
            Log::Error("A physics notification to " + std::string(component.TypeName()) + " on '" + object.GetName() +
                       "' failed: " + e.what());
        } catch (...) {
            Log::Error("A physics notification to " + std::string(component.TypeName()) + " on '" + object.GetName() +
                       "' failed");
        }
    }
}

template <class Fn>
void ContactTracker::Notify(Collider& self, Fn&& fn) {
    GameObject& object = self.GetGameObject();
    NotifyObject(object, fn);
    if (Rigidbody* body = self.AttachedRigidbody(); body && &body->GetGameObject() != &object) {
        NotifyObject(body->GetGameObject(), fn);
    }
}

Collision ContactTracker::CollisionFor(const Payload& payload, Collider& self, Collider& other, bool selfIsA) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.AttachedRigidbody();
    collision.gameObject = &other.GetGameObject();
    const float sign = selfIsA ? 1.0f : -1.0f;
    collision.relativeVelocity = (payload.velocityB - payload.velocityA) * sign;
    collision.impulse = payload.impulseOnA * sign;
    collision.contactCount = payload.count;
    for (int k = 0; k < payload.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        collision.contacts[i] = ContactPoint{payload.points[i], payload.normalsTowardA[i] * sign, payload.separations[i],
                                             &self, &other};
    }
    return collision;
}

void ContactTracker::Deliver(const Event& event) {
    Collider& a = *event.a;
    Collider& b = *event.b;
    switch (event.type) {
        case EventType::None:
            break;
        case EventType::TriggerEnter:
            Notify(a, [&](Component& c) { c.OnTriggerEnter(b); });
            Notify(b, [&](Component& c) { c.OnTriggerEnter(a); });
            break;
        case EventType::TriggerExit:
            Notify(a, [&](Component& c) { c.OnTriggerExit(b); });
            Notify(b, [&](Component& c) { c.OnTriggerExit(a); });
            break;
        case EventType::CollisionEnter: {
            // Copied: a handler may queue more and move the payloads.
            const Payload payload = _payloads[static_cast<std::size_t>(event.payload)];
            const Collision forA = CollisionFor(payload, a, b, true);
            Notify(a, [&](Component& c) { c.OnCollisionEnter(forA); });
            const Collision forB = CollisionFor(payload, b, a, false);
            Notify(b, [&](Component& c) { c.OnCollisionEnter(forB); });
            break;
        }
    }
}

}  // namespace engine::physics
