/*
 * Answers ray, sphere, box and controller queries against a Bullet collision world and maps what
 * Bullet finds back to engine colliders. Casts run Bullet's ray and sweep tests with callbacks
 * that filter and collect hits; overlaps run closest-point algorithms on the objects whose
 * bounding boxes are near. Ray, sphere and box queries judge single colliders with Accepts, while
 * controller queries judge whole objects with Blocks. Sphere and box queries share one query
 * object and its shapes, resized on each call, so one such query must finish before another starts
 * on the same instance.
 */
#include "engine/physics/SceneQueries.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

// Bullet reports hits per object; a rigid body's object holds all its solid colliders as child
// shapes, so the filters first let a body's object through and then judge each child hit by
// its own collider (layer, trigger flag). Buffered queries keep the nearest hit per collider
// in a sorted buffer and tell Bullet to stop looking beyond the farthest one kept once the
// buffer is full.

namespace engine::physics {

namespace {

// Bullet's collision world stores the collision object in the proxy's untyped client pointer,
// which is what makes this cast valid.
const btCollisionObject* ObjectOf(const btBroadphaseProxy* proxy) {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject);
}

// Object-level filter: a collider's own object is judged now, a body's object per child later.
bool MayHold(const btCollisionObject* object, const QueryFilter& filter) {
    // The user index tells the kinds of object apart, and -1 asks for the collider of the object
    // as a whole. Objects with any other index are never tested.
    if (object->getUserIndex() == ColliderObject) return SceneQueries::Accepts(ColliderOf(object, -1), filter);
    return object->getUserIndex() == BodyObject;
}

// Bullet passes a compound's child index through m_triangleIndex. Without shape info there is no
// child, which -1 expresses.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Bullet reports some normals in the object's own axes. Only the rotation is applied to those,
// since a direction must not be shifted by the object's position.
btVector3 WorldNormal(const btVector3& normal, bool inWorld, const btCollisionObject* object) {
    return inWorld ? normal : object->getWorldTransform().getBasis() * normal;
}

// A sorted run of hits, one per collider, nearest first: the caller's buffer, or a growing list.
class HitList {
public:
    // A non-null list selects the growing mode, in which the buffer is ignored.
    HitList(std::span<RaycastHit> buffer, std::vector<RaycastHit>* all) : _buffer(buffer), _all(all) {}

    // _count serves the buffer mode only and stays 0 when a list is used.
    int Count() const { return _all ? static_cast<int>(_all->size()) : _count; }
    // A growing list is never full, so the callbacks never shorten a cast that fills one.
    bool Full() const { return !_all && _count == static_cast<int>(_buffer.size()); }
    // The run is sorted, so its last entry is the farthest. This is meaningful in buffer mode
    // only; with a list it returns 0.
    float Farthest() const { return _count > 0 ? _buffer[static_cast<std::size_t>(_count - 1)].distance : 0; }
    // Keeps the run sorted with one entry per collider. With hits at 3 and 5 in a buffer of two, a
    // new collider at 4 passes the full test, takes the last place and pushes out the 5, while one
    // at 6 is refused.
    void Offer(const ColliderRecord& record, const Vector3& point, const Vector3& normal, float distance) {
        for (int i = 0; i < Count(); ++i) {
            if (At(i).collider != record.collider) continue;
            // A nearer hit on the same collider is removed and inserted afresh rather than
            // overwritten, because its place in the order may change.
            if (At(i).distance <= distance) return;
            Erase(i);
            break;
        }
        RaycastHit hit;
        SceneQueries::Fill(hit, record, point, normal, distance);
        if (_all) {
            // Equal distances go after those already present, the same tie rule as the strict
            // comparison in the buffer's shifting loop.
            auto at = std::upper_bound(_all->begin(), _all->end(), distance,
                                       [](float d, const RaycastHit& h) { return d < h.distance; });
            _all->insert(at, hit);
            return;
        }
        if (_buffer.empty() || (Full() && distance >= Farthest())) return;
        // The search starts at the first free place, or at the last place when the buffer is full,
        // whose hit is then overwritten.
        int at = std::min(_count, static_cast<int>(_buffer.size()) - 1);
        if (_count < static_cast<int>(_buffer.size())) ++_count;
        // Shift farther hits down one place (dropping the last when full).
        while (at > 0 && _buffer[static_cast<std::size_t>(at - 1)].distance > distance) {
            _buffer[static_cast<std::size_t>(at)] = _buffer[static_cast<std::size_t>(at - 1)];
            --at;
        }
        _buffer[static_cast<std::size_t>(at)] = hit;
    }

private:
    RaycastHit& At(int i) { return _all ? (*_all)[static_cast<std::size_t>(i)] : _buffer[static_cast<std::size_t>(i)]; }
    const RaycastHit& At(int i) const {
        return _all ? (*_all)[static_cast<std::size_t>(i)] : _buffer[static_cast<std::size_t>(i)];
    }
    void Erase(int i) {
        if (_all) {
            _all->erase(_all->begin() + i);
            return;
        }
        // Closes the hole by moving later hits up one place, which preserves the order Farthest
        // relies on.
        for (int j = i; j + 1 < _count; ++j) _buffer[static_cast<std::size_t>(j)] = _buffer[static_cast<std::size_t>(j + 1)];
        --_count;
    }

    std::span<RaycastHit> _buffer;
    std::vector<RaycastHit>* _all;
    int _count = 0;
};

struct FilteredRay : btCollisionWorld::RayResultCallback {
    explicit FilteredRay(const QueryFilter& f) : filter(f) {
        // Mesh faces are hit from the front only; convex shapes get the exact cast.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayHold(ObjectOf(proxy), filter); }
    QueryFilter filter;
};

struct NearestRay final : FilteredRay {
    using FilteredRay::FilteredRay;
    // Hit fractions run from 0 at the start of the ray to 1 at its end, and the value returned
    // tells Bullet how far it still has to look. Each accepted hit lowers that limit, so the last
    // one kept is the nearest.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        ColliderRecord* found = ColliderOf(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
        // A refused hit leaves the limit as it was; otherwise an ignored trigger would hide the
        // colliders behind it.
        if (!SceneQueries::Accepts(found, filter) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        record = found;
        normal = WorldNormal(r.m_hitNormalLocal, normalInWorld, r.m_collisionObject);
        return r.m_hitFraction;
    }
    // Stays null until a hit is accepted, which is how Raycast recognises a miss.
    ColliderRecord* record = nullptr;
    btVector3 normal{0, 0, 0};
};

struct ManyRays final : FilteredRay {
    ManyRays(const QueryFilter& f, HitList& l, const btVector3& a, const btVector3& b, float len)
        : FilteredRay(f), list(l), from(a), to(b), length(len) {}
    // Unlike NearestRay, this does not lower the limit on every hit, since farther colliders are
    // wanted too. Only a full buffer shortens the ray: with a length of 20 and the farthest kept
    // hit at 5, the limit becomes 0.25.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        ColliderRecord* found = ColliderOf(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
        if (!SceneQueries::Accepts(found, filter)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        // Bullet reports only the fraction for a ray, so the point is worked out from the two
        // ends.
        const btVector3 point = from.lerp(to, r.m_hitFraction);
        list.Offer(*found, FromBullet(point), FromBullet(WorldNormal(r.m_hitNormalLocal, normalInWorld, r.m_collisionObject)),
                   r.m_hitFraction * length);
        // Once the buffer is full nothing beyond its farthest hit can get in.
        if (list.Full()) m_closestHitFraction = list.Farthest() / length;
        return m_closestHitFraction;
    }
    // Held by reference: the list must outlive the callback, and the caller reads the results from
    // it.
    HitList& list;
    btVector3 from, to;
    float length;
};

struct ManySweeps final : btCollisionWorld::ConvexResultCallback {
    ManySweeps(const QueryFilter& f, HitList& l, float len) : filter(f), list(l), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayHold(ObjectOf(proxy), filter); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        ColliderRecord* found = ColliderOf(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
        if (!SceneQueries::Accepts(found, filter)) return m_closestHitFraction;
        // In spite of its name, m_hitPointLocal is used as a world position, as Bullet's own
        // closest-hit sweep callback does. The distance is the path of the sphere's centre, not
        // the distance to the point.
        list.Offer(*found, FromBullet(r.m_hitPointLocal),
                   FromBullet(WorldNormal(r.m_hitNormalLocal, normalInWorld, r.m_hitCollisionObject).normalized()),
                   r.m_hitFraction * length);
        if (list.Full()) m_closestHitFraction = list.Farthest() / length;
        return m_closestHitFraction;
    }
    QueryFilter filter;
    HitList& list;
    float length;
};

// Receives the closest points of one pair; the query is body A of the wrappers it is given.
template <class Take>
class PointResult final : public btManifoldResult {
public:
    PointResult(const btCollisionObjectWrapper* query, const btCollisionObjectWrapper* other, Take& take)
        : btManifoldResult(query, other), _take(take) {}
    // The depth is a signed distance: positive for a gap, negative when the shapes overlap.
    void addContactPoint(const btVector3& normalOnB, const btVector3&, btScalar depth) override {
        if (depth > m_closestPointDistanceThreshold) return;
        // Bullet's normal points from the manifold's second body towards its first; the
        // algorithm may have made the manifold the other way round.
        const bool swapped = m_manifoldPtr && m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
        // After the flip the normal points from the other object towards the query, which the
        // callers' push directions depend on.
        _take(swapped ? -normalOnB : normalOnB, depth);
    }

private:
    Take& _take;
};

// Calls take(object, child, normal towards the query, distance) for every point where the
// query object's shape at `pose` comes within `threshold` of an object `accept` lets through.
// A body's compound shape is tested child by child: a fresh compound algorithm per query would
// allocate its child list every time.
template <class Accept, class Take>
void ForEachContact(btCollisionWorld& world, btCollisionObject& query, const btTransform& pose, float threshold,
                    Accept& accept, Take& take) {
    // This moves the object that was passed in, so callers hand over either the shared query
    // object or an object with its own current pose.
    query.setWorldTransform(pose);
    const btCollisionShape& shape = *query.getCollisionShape();
    btVector3 lo, hi;
    shape.getAabb(pose, lo, hi);
    // The box grows by the threshold on all sides; otherwise the broadphase would miss objects
    // that are near but whose boxes do not touch.
    const btVector3 reach(threshold, threshold, threshold);
    lo -= reach;
    hi += reach;
    // The -1 values mean the query is not a part or child of a larger shape.
    const btCollisionObjectWrapper queryWrap(nullptr, &shape, &query, pose, -1, -1);
    btDispatcher& dispatcher = *world.getDispatcher();
    const btDispatcherInfo& info = world.getDispatchInfo();

    auto testPair = [&](const btCollisionObject* object, const btCollisionShape* otherShape, const btTransform& otherPose,
                        int child) {
        const btCollisionObjectWrapper otherWrap(nullptr, otherShape, object, otherPose, -1, child);
        // Closest-point algorithms also report shapes that are still apart, which a positive
        // threshold needs. No manifold is supplied, so the algorithm has to provide its own.
        btCollisionAlgorithm* algorithm =
            dispatcher.findAlgorithm(&queryWrap, &otherWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (!algorithm) return;
        auto report = [&](const btVector3& towardQuery, btScalar distance) { take(object, child, towardQuery, distance); };
        PointResult<decltype(report)> result(&queryWrap, &otherWrap, report);
        result.m_closestPointDistanceThreshold = threshold;
        algorithm->processCollision(&queryWrap, &otherWrap, info, &result);
        // The algorithm lives in memory handed out by the dispatcher, so it is destroyed by hand
        // and the memory given back; a plain delete would not match that allocation.
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
    };

    struct Visit final : btBroadphaseAabbCallback {
        Visit(const btCollisionObject& q, const btVector3& l, const btVector3& h, Accept& a, decltype(testPair)& t)
            : query(q), lo(l), hi(h), accept(a), test(t) {}
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // A controller is queried with its own object, which must not be tested against
            // itself.
            if (object == &query || !accept(object)) return true;
            const btCollisionShape* other = object->getCollisionShape();
            if (!other->isCompound()) {
                test(object, other, object->getWorldTransform(), -1);
                return true;
            }
            const auto* compound = static_cast<const btCompoundShape*>(other);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                // Child transforms are relative to the compound, so the object's pose comes first
                // in the product.
                const btTransform childPose = object->getWorldTransform() * compound->getChildTransform(i);
                btVector3 childLo, childHi;
                compound->getChildShape(i)->getAabb(childPose, childLo, childHi);
                // Compares each child's own box with the grown query box, which spares the costly
                // closest-point test for distant children of a large body.
                if (TestAabbAgainstAabb2(childLo, childHi, lo, hi)) test(object, compound->getChildShape(i), childPose, i);
            }
            return true;
        }
        const btCollisionObject& query;
        btVector3 lo, hi;
        Accept& accept;
        decltype(testPair)& test;
    } visit(query, lo, hi, accept, testPair);
    world.getBroadphase()->aabbTest(lo, hi, visit);
}

// Gives `sink` each collider a query shape overlaps (as often as Bullet finds points on it).
template <class Sink>
void CollectOverlaps(btCollisionWorld& world, btCollisionObject& query, const btTransform& pose,
                     const QueryFilter& filter, Sink& sink) {
    auto accept = [&](const btCollisionObject* object) { return MayHold(object, filter); };
    auto take = [&](const btCollisionObject* object, int child, const btVector3&, btScalar distance) {
        // Positive distances are gaps, so shapes that just touch, at distance 0, still count as
        // overlapping.
        if (distance > 0) return;
        // MayHold let body objects through unjudged, so the layer and trigger rules are applied
        // here, to the child that was found.
        const ColliderRecord* found = ColliderOf(object, child);
        if (SceneQueries::Accepts(found, filter)) sink(*found);
    };
    ForEachContact(world, query, pose, 0.0f, accept, take);
}

// Keeps each collider once in a caller's buffer.
struct ColliderSink {
    std::span<Collider*> out;
    int count = 0;
    void operator()(const ColliderRecord& record) {
        const auto end = out.begin() + count;
        // Bullet may report several points on one collider, hence the search. Once the buffer is
        // full, further colliders are dropped in the order Bullet finds them, not by distance.
        if (std::find(out.begin(), end, record.collider) != end || count == static_cast<int>(out.size())) return;
        out[static_cast<std::size_t>(count++)] = record.collider;
    }
};

// Returns false for casts that cannot be run, and callers then report no hits.
bool CastParameters(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& unit, float& length) {
    unit = math::Normalized(direction);
    // The cap keeps the end point finite even when the caller asks for an infinite distance.
    length = std::min(maxDistance, Physics::MaxQueryDistance);
    // A usable direction has a squared length near 1 after normalizing, so 0.5 separates it from a
    // zero result. NaN fails these comparisons as well, and one bad coordinate makes the whole sum
    // non-finite.
    return math::SqrMagnitude(unit) > 0.5f && length > 0 && std::isfinite(origin.x + origin.y + origin.z);
}

}  // namespace

// The box has half extents of 0.5, so its edges are 1 long and a scaling equals the full size
// wanted; OverlapBox relies on this.
SceneQueries::SceneQueries(btCollisionWorld& world)
    : _world(world), _querySphere(1.0f), _queryBox(btVector3(0.5f, 0.5f, 0.5f)) {
    _queryBox.setMargin(0);
    _queryObject.setCollisionShape(&_querySphere);
}

// The shared test for a single collider. A null record, meaning no collider was found, is refused
// like a disabled one.
bool SceneQueries::Accepts(const ColliderRecord* record, const QueryFilter& filter) {
    if (!record || !record->enabled) return false;
    const Collider& collider = *record->collider;
    // A collider can be marked for destruction while Bullet still holds its shape; queries already
    // treat it as gone.
    if (collider.IsDestroyRequested()) return false;
    // Bit n of the mask stands for layer n: with mask 8, layer 3 passes (8 >> 3 is 1) and layer 2
    // does not (8 >> 2 is 2, whose lowest bit is 0).
    if ((filter.layerMask >> static_cast<unsigned>(collider.GetGameObject().GetLayer()) & 1u) == 0) return false;
    return filter.hitTriggers || !record->placedAsTrigger;
}

void SceneQueries::Fill(RaycastHit& hit, const ColliderRecord& record, const Vector3& point, const Vector3& normal,
                        float distance) {
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = record.collider;
    hit.rigidbody = record.body ? record.body->rigidbody : nullptr;
    hit.gameObject = &record.collider->GetGameObject();
    // This can belong to another object than hit.gameObject: for a collider on a child of a body,
    // gameObject is the child and transform is the body's.
    hit.transform = hit.rigidbody ? &hit.rigidbody->GetTransform() : &record.collider->GetTransform();
}

// `hit` may be null when only yes or no is wanted, and it is left untouched on a miss.
bool SceneQueries::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           const QueryFilter& filter, RaycastHit* hit) {
    Vector3 unit;
    float length;
    if (!CastParameters(origin, direction, maxDistance, unit, length)) return false;
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * length);
    NearestRay callback(filter);
    _world.rayTest(from, to, callback);
    if (!callback.record) return false;
    if (hit) {
        // The fraction gives both values: 0.25 of a 40 m ray is a point a quarter of the way
        // along, at distance 10.
        Fill(*hit, *callback.record, FromBullet(from.lerp(to, callback.m_closestHitFraction)),
             FromBullet(callback.normal.normalized()), callback.m_closestHitFraction * length);
    }
    return true;
}

int SceneQueries::RaycastMany(const Vector3& origin, const Vector3& direction, float maxDistance,
                              const QueryFilter& filter, std::span<RaycastHit> buffer, std::vector<RaycastHit>* all) {
    // Cleared before the parameters are checked, so a rejected cast does not leave an earlier
    // query's hits in the list.
    if (all) all->clear();
    Vector3 unit;
    float length;
    if (!CastParameters(origin, direction, maxDistance, unit, length)) return 0;
    // An empty buffer would count as full from the start, with nothing in it to take a farthest
    // distance from.
    if (!all && buffer.empty()) return 0;
    HitList list(buffer, all);
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * length);
    ManyRays callback(filter, list, from, to, length);
    _world.rayTest(from, to, callback);
    return list.Count();
}

int SceneQueries::StartOverlaps(const Vector3& origin, float radius, const QueryFilter& filter,
                                std::span<RaycastHit> buffer) {
    // Each overlapped collider once, at distance 0 and at the sphere's centre.
    struct HitSink {
        std::span<RaycastHit> buffer;
        Vector3 origin;
        int count = 0;
        void operator()(const ColliderRecord& record) {
            // A collider can be reported at several points, so entries already written are
            // searched before another is added.
            for (int i = 0; i < count; ++i) {
                if (buffer[static_cast<std::size_t>(i)].collider == record.collider) return;
            }
            if (count < static_cast<int>(buffer.size())) {
                // The zero normal is a placeholder that SphereCast replaces with the reversed cast
                // direction.
                Fill(buffer[static_cast<std::size_t>(count++)], record, origin, {0, 0, 0}, 0.0f);
            }
        }
    } sink{buffer, origin};
    _querySphere.setUnscaledRadius(radius);
    _queryObject.setCollisionShape(&_querySphere);
    CollectOverlaps(_world, _queryObject, btTransform(btQuaternion::getIdentity(), ToBullet(origin)), filter, sink);
    return sink.count;
}

// Works in two passes: colliders the sphere already overlaps at the start, then those met by the
// sweep. Both share the caller's buffer, with the first group in front.
int SceneQueries::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                             const QueryFilter& filter, std::span<RaycastHit> buffer) {
    Vector3 unit;
    float length;
    // The tiny minimum lets a cast of zero or negative distance pass the length check, so it still
    // reports what the sphere overlaps at its start.
    if (buffer.empty() || !CastParameters(origin, direction, std::max(maxDistance, 1e-6f), unit, length)) return 0;
    radius = std::max(radius, 1e-4f);
    // Colliders the sphere starts in: distance 0, facing back along the cast.
    const int overlapping = StartOverlaps(origin, radius, filter, buffer);
    for (int i = 0; i < overlapping; ++i) buffer[static_cast<std::size_t>(i)].normal = -unit;
    // Hits at distance 0 are the nearest possible, so a buffer full of them cannot be improved by
    // sweeping. A cast with no distance to cover ends here too.
    if (overlapping == static_cast<int>(buffer.size()) || maxDistance <= 0) return overlapping;

    // The sweep gets only the rest of the buffer. Its distances are not negative, so the whole
    // buffer ends up ordered nearest first.
    HitList list(buffer.subspan(static_cast<std::size_t>(overlapping)), nullptr);
    // Those are already reported; the sweep skips them by looking at the whole buffer.
    struct SkipStarted {
        std::span<RaycastHit> started;
        bool operator()(const Collider* c) const {
            for (const RaycastHit& h : started) {
                if (h.collider == c) return true;
            }
            return false;
        }
    } skip{buffer.first(static_cast<std::size_t>(overlapping))};

    // Wraps ManySweeps to add the check for colliders already reported, leaving the filtering and
    // sorting to the inner callback.
    struct Sweeps final : btCollisionWorld::ConvexResultCallback {
        Sweeps(const QueryFilter& f, HitList& l, float len, const SkipStarted& s) : inner(f, l, len), skip(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return inner.needsCollision(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            const ColliderRecord* found = ColliderOf(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
            // The limit stays unchanged here, so a collider the sphere starts in does not shorten
            // the sweep for the others.
            if (found && skip(found->collider)) return m_closestHitFraction;
            inner.addSingleResult(r, normalInWorld);
            // Bullet reads the limit from the outer callback, so a shortening made by the inner
            // one has to be copied out.
            m_closestHitFraction = inner.m_closestHitFraction;
            return m_closestHitFraction;
        }
        ManySweeps inner;
        const SkipStarted& skip;
    } callback(filter, list, length, skip);

    _querySphere.setUnscaledRadius(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBullet(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBullet(origin + unit * length));
    _world.convexSweepTest(&_querySphere, from, to, callback, 0);
    return overlapping + list.Count();
}

int SceneQueries::OverlapSphere(const Vector3& position, float radius, const QueryFilter& filter,
                                std::span<Collider*> out) {
    if (out.empty()) return 0;
    // A zero or negative radius becomes a tiny sphere, which makes the query act almost like a
    // point test.
    _querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
    _queryObject.setCollisionShape(&_querySphere);
    ColliderSink sink{out};
    CollectOverlaps(_world, _queryObject, btTransform(btQuaternion::getIdentity(), ToBullet(position)), filter, sink);
    return sink.count;
}

int SceneQueries::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                             const QueryFilter& filter, std::span<Collider*> out) {
    if (out.empty()) return 0;
    // Negative extents count by their size, and flat boxes keep a minimal thickness on each axis.
    const Vector3 half = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
    // The unscaled half extent is 0.5, so a wanted half size of 3 needs a scaling of 6.
    _queryBox.setLocalScaling(ToBullet(half * 2.0f));
    _queryObject.setCollisionShape(&_queryBox);
    ColliderSink sink{out};
    CollectOverlaps(_world, _queryObject, ToBullet(center, glm::normalize(orientation)), filter, sink);
    _queryObject.setCollisionShape(&_querySphere);
    return sink.count;
}

// ---- controllers ----------------------------------------------------------------------------

namespace {

// What stops a controller: solid objects its layer collides with, other than its own object's.
bool Blocks(const btCollisionObject* object, const ColliderRecord& controller) {
    // Objects without contact response, such as triggers, do not push back and so never block.
    if (object == controller.object.get() || !object->hasContactResponse()) return false;
    const ObjectRole role = PhysicsScene::RoleOf(object);
    // Leaving out everything that belongs to the controller's own object keeps it from being
    // stopped by itself.
    if (!role.owner || role.object == &controller.collider->GetGameObject()) return false;
    const int layer = controller.collider->GetGameObject().GetLayer();
    // The decision uses the layer of the whole object, not that of each child collider as in
    // Accepts.
    return (Physics::CollisionMask(layer) >> static_cast<unsigned>(role.layer) & 1u) != 0;
}

}  // namespace

bool SceneQueries::SweepController(const ColliderRecord& controller, const Vector3& from, const Vector3& to,
                                   SweepHit& hit) {
    const Vector3 delta = to - from;
    const float length = math::Magnitude(delta);
    // A very short move has no reliable direction to divide out below, and Bullet can sweep convex
    // shapes only. In these cases `hit` is left unwritten.
    if (length < 1e-6f || !controller.shape || !controller.shape->isConvex()) return false;
    struct Sweep final : btCollisionWorld::ConvexResultCallback {
        Sweep(const ColliderRecord& c, const btVector3& d) : controller(c), direction(d) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return Blocks(ObjectOf(proxy), controller); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            // Both vectors have unit length, so their dot product is the cosine of the angle
            // between them. Moving along +x, a floor with normal (0, 1, 0) gives 0 and is ignored,
            // while a wall with normal (-1, 0, 0) gives -1 and stops the sweep.
            const btVector3 n = WorldNormal(r.m_hitNormalLocal, normalInWorld, r.m_hitCollisionObject).normalized();
            // Surfaces the motion leaves or runs along do not stop it.
            if (n.dot(direction) > -1e-3f || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            normal = n;
            point = r.m_hitPointLocal;
            return r.m_hitFraction;
        }
        const ColliderRecord& controller;
        btVector3 direction;
        btVector3 normal{0, 0, 0};
        btVector3 point{0, 0, 0};
    } callback(controller, ToBullet(delta / length));
    const auto* shape = static_cast<const btConvexShape*>(controller.shape.get());
    // Both ends use the identity rotation, so the shape is swept unturned whatever the rotation of
    // the controller's object.
    _world.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), ToBullet(from)),
                           btTransform(btQuaternion::getIdentity(), ToBullet(to)), callback, 0);
    // Bullet counts a hit as a limit below 1, and the callback lowers the limit only for surfaces
    // that oppose the motion.
    if (!callback.hasHit()) return false;
    hit.distance = callback.m_closestHitFraction * length;
    hit.normal = FromBullet(callback.normal);
    hit.point = FromBullet(callback.point);
    return true;
}

// Reports how far, and in which direction, the controller must move to regain the wanted gap. One
// object can yield several pushes, one for each point found.
int SceneQueries::ControllerOverlaps(const ColliderRecord& controller, float gap, std::span<Push> out) {
    // Gaps this much under the wanted one are left alone (float noise).
    constexpr float tolerance = 1e-3f;
    int count = 0;
    auto accept = [&](const btCollisionObject* object) { return Blocks(object, controller); };
    auto take = [&](const btCollisionObject*, int, const btVector3& towardController, btScalar distance) {
        // With a gap of 0.08, a surface 0.05 away yields a push of 0.03 and one penetrated by 0.02
        // yields 0.1, while one at 0.0795 falls within the tolerance. Points found once `out` is
        // full are dropped.
        if (distance >= gap - tolerance || count == static_cast<int>(out.size())) return;
        out[static_cast<std::size_t>(count++)] = Push{FromBullet(towardController), gap - distance};
    };
    btCollisionObject& self = *controller.object;
    // Because the object's own pose is passed in, the move at the start of ForEachContact leaves
    // the controller where it is.
    const btTransform pose = self.getWorldTransform();
    // The gap serves as the threshold, so surfaces that are too close but not yet touching are
    // found as well.
    ForEachContact(_world, self, pose, gap, accept, take);
    return count;
}

}  // namespace engine::physics
