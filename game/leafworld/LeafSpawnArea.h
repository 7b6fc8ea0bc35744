#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/foundation/GameEnums.h"

#include <cstdint>
#include <vector>

namespace game {

// A flat polygon in its object's local horizontal plane: a local point (u, v) stands for the
// object-local point (u, 0, v), so the polygon moves, turns and scales with its object and
// reaches infinitely far along the object's local up axis. The yard uses it for its areas
// (each reports its leaf total and tells when the player walks in), for the player's
// activation region, for the rake's region and for the leaf placer's regions.
class LeafSpawnArea final : public engine::Component {
    ENGINE_COMPONENT(LeafSpawnArea)

    // An axis-aligned rectangle in the polygon's local plane.
    struct Bounds2D {
        engine::Vector2 min{0, 0};
        engine::Vector2 max{0, 0};

        Bounds2D() = default;
        Bounds2D(const engine::Vector2& minimum, const engine::Vector2& maximum) : min(minimum), max(maximum) {}
    };

    // Points closer than this to an edge count as inside, in local units.
    static constexpr float EdgeTolerance = 0.001f;
    // A polygon needs more local area than this to contain anything.
    static constexpr float MinimumValidArea = 0.001f;
    // Tries of the random point before it gives up (a thin polygon may miss every time).
    static constexpr int RandomPointAttempts = 60;
    static constexpr float MinimumCircleRadius = 0.01f;

    LeafArea leafArea = LeafArea::MenLang;
    std::vector<engine::Vector2> localPoints;
    std::int32_t leafCount = 300;
    bool notifyWhenPlayerEnter = true;
    // The transform whose position is tested; empty: the player state's.
    engine::Ref<engine::Transform> playerTransform;

    void VisitFields(engine::FieldVisitor& v) override;
    // Reports the area's leaf count to the player state as a lower bound of its total.
    void OnEnable() override;
    // Tells the player state and the hub when the player walks in or out.
    void OnUpdate() override;

    // Number of corner points.
    int PointCount() const { return static_cast<int>(localPoints.size()); }
    // `leafCount`, never below 0.
    int LeafCount() const { return leafCount < 0 ? 0 : leafCount; }

    // ---- geometry
    // More than 2 points and a local area above MinimumValidArea.
    bool IsValid() const;
    // Area in local units (either winding); 0 with fewer than 3 points.
    float GetLocalArea() const;
    // The polygon's area in world units: local area × |world scale x × world scale z|.
    float GetAreaWeight() const;
    // Inside the outline seen from above along the object's up axis (height ignored).
    bool ContainsWorldPoint(const engine::Vector3& worldPoint) const;
    // Inside in the local plane: within EdgeTolerance of an edge, or by the even-odd rule.
    bool ContainsLocalPoint(const engine::Vector2& point) const;
    // Distance in the local plane from `point` to the segment a–b.
    static float DistanceToSegment(const engine::Vector2& point, const engine::Vector2& a, const engine::Vector2& b);
    // The smallest rectangle around the points; needs at least one point.
    Bounds2D GetLocalBounds() const;
    // Box around the points mapped to world; a zero box at the object without points.
    engine::Bounds GetWorldBounds() const;
    // A uniformly random world point inside the polygon from the shared random numbers, or
    // false (and the zero vector) when the polygon is invalid or every try missed.
    bool TryGetRandomWorldPoint(engine::Vector3& worldPoint) const;
    // The same from a given stream (the leaf placer's seeded one).
    bool TryGetRandomWorldPoint(engine::Vector3& worldPoint, engine::RandomStream& random) const;
    // The object's world height: where the placer's ground rays start from (plus its offset).
    float GetRaycastStartHeight() const;
    engine::Vector3 LocalPointToWorld(const engine::Vector2& localPoint) const;
    engine::Vector2 WorldPointToLocal2D(const engine::Vector3& worldPoint) const;

    // ---- editing
    engine::Vector2 GetLocalPoint(int index) const { return localPoints[static_cast<std::size_t>(index)]; }
    void SetLocalPoint(int index, const engine::Vector2& point) { localPoints[static_cast<std::size_t>(index)] = point; }
    // Inserts at `index` clamped to 0..PointCount.
    void InsertLocalPoint(int index, const engine::Vector2& point);
    // Removes one point, but only when the polygon has more than 3, so it never drops below 3.
    void RemoveLocalPointAt(int index);
    void AddLocalPoint(const engine::Vector2& point) { localPoints.push_back(point); }
    // Flips the winding.
    void ReversePoints();
    // The 10 × 10 square around the origin.
    void ResetToSquare();
    // A regular polygon of max(3, segmentCount) points at radius max(0.01, radius), the first
    // on the local +u axis, counter-clockwise.
    void ResetToCircle(float radius = 2.0f, int segmentCount = 16);
    void ResetToCircle(float radius, int segmentCount, const engine::Vector2& centerOffset);

    // The per-frame player check; public for tests that drive it without frames.
    void CheckPlayerAreaChanged();
    bool WasPlayerInside() const { return _wasPlayerInside; }

private:
    bool _wasPlayerInside = false;
};

}  // namespace game
