/*
 * Static front door to the physics of the current world. A query asks QueryScene for a scene with
 * moved transforms already applied, packs the layer mask and trigger choice into a filter, and
 * passes both to the scene's query object; with no scene it reports false or 0. The layer matrix
 * lives here, outside any world, and the scene's pair filtering reads it back through
 * CollisionMask. Gravity belongs to a world instead, so it is looked up on each call.
 */
#include "engine/physics/Physics.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <array>

// The static queries run against the current world's physics; a world without any physics
// component has nothing to hit, and no physics is made just to answer a query.

namespace engine {

namespace {

// One mask per layer, built on first use so that static initialisation order cannot matter. Bit b
// of masks[a] must equal bit a of masks[b]: the scene's MayInteract tests only one side of a pair.
std::array<std::uint32_t, Layers::Count>& LayerMasks() {
    static std::array<std::uint32_t, Layers::Count> masks = [] {
        std::array<std::uint32_t, Layers::Count> m;
        m.fill(Physics::AllLayers);
        return m;
    }();
    return masks;
}

// Guards both the array index and the shift by a layer number.
bool ValidLayer(int layer) { return layer >= 0 && layer < Layers::Count; }

// The current world's physics, synced for a query; none when there is nothing to query.
physics::PhysicsScene* QueryScene() {
    World* world = World::TryCurrent();
    PhysicsWorld* physicsWorld = world ? PhysicsWorld::Find(*world) : nullptr;
    if (!physicsWorld) return nullptr;
    // Must come before the query, or colliders moved since the last sync would be hit at their old
    // poses.
    physicsWorld->SyncTransforms();
    return &physicsWorld->Scene();
}

physics::QueryFilter Filter(std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    return physics::QueryFilter{layerMask, triggers == QueryTriggerInteraction::Collide};
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    physics::PhysicsScene* scene = QueryScene();
    return scene && scene->Queries().Raycast(origin, direction, maxDistance, Filter(layerMask, triggers), nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Cleared before the scene lookup, so a miss or an absent world leaves no result from an
    // earlier call. `origin` and `direction` are references and must not refer into `hit`.
    hit = RaycastHit{};
    physics::PhysicsScene* scene = QueryScene();
    return scene && scene->Queries().Raycast(origin, direction, maxDistance, Filter(layerMask, triggers), &hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    physics::PhysicsScene* scene = QueryScene();
    // The buffer is not touched here, so callers may read only as many entries as the returned
    // count.
    if (!scene) return 0;
    return scene->Queries().RaycastMany(origin, direction, maxDistance, Filter(layerMask, triggers), results, nullptr);
}

int Physics::RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& results,
                        float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Clearing keeps the vector's capacity, so reusing one vector between calls saves allocations.
    results.clear();
    physics::PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    return scene->Queries().RaycastMany(origin, direction, maxDistance, Filter(layerMask, triggers), {}, &results);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    physics::PhysicsScene* scene = QueryScene();
    if (!scene) return false;
    // The hit serves as a buffer of length one; buffer queries keep the nearest hits, so the one
    // that stays is the nearest.
    return scene->Queries().SphereCast(origin, radius, direction, maxDistance, Filter(layerMask, triggers),
                                       std::span<RaycastHit>(&hit, 1)) > 0;
}

int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                std::span<RaycastHit> results, float maxDistance, std::uint32_t layerMask,
                                QueryTriggerInteraction triggers) {
    physics::PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    return scene->Queries().SphereCast(origin, radius, direction, maxDistance, Filter(layerMask, triggers), results);
}

int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                   std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    physics::PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    return scene->Queries().OverlapSphere(position, radius, Filter(layerMask, triggers), results);
}

int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation, std::uint32_t layerMask,
                                QueryTriggerInteraction triggers) {
    physics::PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    return scene->Queries().OverlapBox(center, halfExtents, orientation, Filter(layerMask, triggers), results);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    auto& masks = LayerMasks();
    // From full masks, ignoring layers 2 and 5 gives bitA 0x04 and bitB 0x20: masks[2] becomes
    // 0xFFFFFFDF and masks[5] 0xFFFFFFFB. With equal layers both references name one mask and the
    // second update changes nothing.
    const std::uint32_t bitA = 1u << static_cast<unsigned>(layerA);
    const std::uint32_t bitB = 1u << static_cast<unsigned>(layerB);
    auto& a = masks[static_cast<std::size_t>(layerA)];
    auto& b = masks[static_cast<std::size_t>(layerB)];
    if (ignore) {
        a &= ~bitB;
        b &= ~bitA;
    } else {
        a |= bitB;
        b |= bitA;
    }
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    // Needed because CollisionMask gives 0 for an invalid layer, which would otherwise read as
    // ignored.
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    // The shift binds before the mask: 0xFFFFFFDF >> 5 ends in a 0 bit, so that pair is ignored.
    return (CollisionMask(layerA) >> static_cast<unsigned>(layerB) & 1u) == 0;
}

std::uint32_t Physics::CollisionMask(int layer) {
    // An empty mask makes an out-of-range layer collide with nothing.
    return ValidLayer(layer) ? LayerMasks()[static_cast<std::size_t>(layer)] : 0;
}

void Physics::ResetLayerCollisions() { LayerMasks().fill(AllLayers); }

Vector3 Physics::Gravity() {
    World* world = World::TryCurrent();
    PhysicsWorld* physicsWorld = world ? PhysicsWorld::Find(*world) : nullptr;
    // The fallback equals what the PhysicsScene constructor sets, so the answer stays the same
    // once physics exists; change the two together.
    return physicsWorld ? physicsWorld->Gravity() : Vector3{0, -9.81f, 0};
}

void Physics::SetGravity(const Vector3& gravity) {
    // Without a current world the value is dropped, not kept for a later one.
    if (World* world = World::TryCurrent()) PhysicsWorld::Of(*world).SetGravity(gravity);
}

void Physics::SyncTransforms() {
    World* world = World::TryCurrent();
    if (PhysicsWorld* physicsWorld = world ? PhysicsWorld::Find(*world) : nullptr) physicsWorld->SyncTransforms();
}

}  // namespace engine
