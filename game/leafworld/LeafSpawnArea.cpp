/*
 * Measures a flat polygon, tests points against it, picks random points in it and reports when a
 * target walks in or out. World points are first taken into the local plane, where the tests work
 * on localPoints alone. IsValid guards both the world containment test and the random points, so a
 * degenerate outline contains no world point. On update the target's position goes through that
 * same test, and _wasPlayerInside keeps the last result so that only a change is reported.
 */
#include "game/leafworld/LeafSpawnArea.h"

// Containment tests the edges first with a small tolerance, so points on an edge or a corner
// count as inside whatever the even-odd crossing count says about them there; the crossing
// rule then decides the rest, which makes a self-crossing outline (a star drawn in one go)
// hollow in the middle. Height never matters: the test runs in the local plane after the
// inverse transform, so rotation and scale of the object are taken into account for free.

#include "engine/core/GameObject.h"
#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

void LeafSpawnArea::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "leafArea", leafArea);
    engine::Visit(v, "localPoints", localPoints);
    engine::Visit(v, "leafCount", leafCount);
    engine::Visit(v, "notifyWhenPlayerEnter", notifyWhenPlayerEnter);
    engine::Visit(v, "playerTransform", playerTransform);
}

void LeafSpawnArea::OnEnable() {
    if (PlayerManager* player = PlayerManager::Instance()) {
        player->SetAreaTotalCount(leafArea, leafCount, PlayerManager::Save::No);
    }
}

void LeafSpawnArea::OnUpdate() { CheckPlayerAreaChanged(); }

// ---- geometry ------------------------------------------------------------------------------

bool LeafSpawnArea::IsValid() const { return localPoints.size() > 2 && GetLocalArea() > MinimumValidArea; }

float LeafSpawnArea::GetLocalArea() const {
    const std::size_t n = localPoints.size();
    if (n < 3) return 0.0f;
    // Shoelace sum: twice the signed area, negative for clockwise outlines. The points of
    // ResetToSquare add -50 per edge, so -200 in all and an area of 100. Loops of opposite winding
    // cancel, so a symmetric figure eight comes to about 0 and fails IsValid.
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vector2& a = localPoints[i];
        const engine::Vector2& b = localPoints[(i + 1) % n];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    }
    return static_cast<float>(std::abs(sum) * 0.5);
}

float LeafSpawnArea::GetAreaWeight() const {
    const engine::Vector3 scale = GetTransform().LossyScale();
    // The y scale has no part in this because the polygon is flat: a 100-unit outline under scale
    // (2, 3, 2) weighs 400.
    return GetLocalArea() * std::abs(scale.x * scale.z);
}

bool LeafSpawnArea::ContainsWorldPoint(const engine::Vector3& worldPoint) const {
    if (!IsValid()) return false;
    return ContainsLocalPoint(WorldPointToLocal2D(worldPoint));
}

bool LeafSpawnArea::ContainsLocalPoint(const engine::Vector2& point) const {
    const std::size_t n = localPoints.size();
    if (n <= 2) return false;
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo closes the outline by joining the last point to the first.
        if (DistanceToSegment(point, localPoints[i], localPoints[(i + 1) % n]) <= EdgeTolerance) return true;
    }
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const engine::Vector2& pi = localPoints[i];
        const engine::Vector2& pj = localPoints[j];
        // Counts the edges crossed to the right of the point. One strict and one non-strict side
        // make a corner at exactly the point's height count consistently, and skip level edges, so
        // the division never sees pj.y == pi.y. In the ResetToSquare outline, (0, 0) has only the
        // edge at x = 5 to its right: one flip, inside.
        if ((pi.y > point.y) != (pj.y > point.y) &&
            point.x < pi.x + (point.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y)) {
            inside = !inside;
        }
    }
    return inside;
}

float LeafSpawnArea::DistanceToSegment(const engine::Vector2& point, const engine::Vector2& a, const engine::Vector2& b) {
    const engine::Vector2 d = b - a;
    const float lengthSquared = glm::dot(d, d);
    // Two equal neighbouring points make an edge without length; this avoids dividing by zero and
    // measures to the point itself.
    if (lengthSquared <= std::numeric_limits<float>::min()) return glm::length(point - a);
    // Clamping keeps the nearest point on the segment. From (6, 0) to the edge (0, 0)–(4, 0), 24 /
    // 16 = 1.5 becomes 1 and the distance is 2.
    const float t = engine::math::Clamp01(glm::dot(point - a, d) / lengthSquared);
    return glm::length(point - (a + t * d));
}

LeafSpawnArea::Bounds2D LeafSpawnArea::GetLocalBounds() const {
    // Starts from a real corner, because starting from zero would stretch the rectangle to the
    // local origin.
    Bounds2D bounds(localPoints.front(), localPoints.front());
    for (const engine::Vector2& p : localPoints) {
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
    return bounds;
}

engine::Bounds LeafSpawnArea::GetWorldBounds() const {
    if (localPoints.empty()) return engine::Bounds(GetTransform().Position(), engine::Vector3(0));
    const engine::Matrix4& toWorld = GetTransform().LocalToWorldMatrix();
    const auto mapped = [&](const engine::Vector2& p) {
        return engine::math::MultiplyPoint(toWorld, engine::Vector3(p.x, 0.0f, p.y));
    };
    // Corners are mapped one by one, so the box fits the outline as turned and scaled. It has no
    // height while the object stands level.
    engine::Bounds bounds(mapped(localPoints.front()), engine::Vector3(0));
    for (std::size_t i = 1; i < localPoints.size(); ++i) bounds.Encapsulate(mapped(localPoints[i]));
    return bounds;
}

bool LeafSpawnArea::TryGetRandomWorldPoint(engine::Vector3& worldPoint) const {
    return TryGetRandomWorldPoint(worldPoint, engine::Random::Shared());
}

bool LeafSpawnArea::TryGetRandomWorldPoint(engine::Vector3& worldPoint, engine::RandomStream& random) const {
    worldPoint = engine::Vector3(0);
    if (!IsValid()) return false;
    const Bounds2D bounds = GetLocalBounds();
    // Draws from the bounding rectangle and rejects misses, which keeps the points uniform over
    // the polygon. An outline filling half its rectangle practically never fails, but one filling
    // 1% misses all 60 tries about 55 times in 100.
    for (int attempt = 0; attempt < RandomPointAttempts; ++attempt) {
        const engine::Vector2 p(random.Range(bounds.min.x, bounds.max.x), random.Range(bounds.min.y, bounds.max.y));
        if (ContainsLocalPoint(p)) {
            worldPoint = LocalPointToWorld(p);
            return true;
        }
    }
    return false;
}

float LeafSpawnArea::GetRaycastStartHeight() const { return GetTransform().Position().y; }

engine::Vector3 LeafSpawnArea::LocalPointToWorld(const engine::Vector2& localPoint) const {
    return GetTransform().TransformPoint(engine::Vector3(localPoint.x, 0.0f, localPoint.y));
}

engine::Vector2 LeafSpawnArea::WorldPointToLocal2D(const engine::Vector3& worldPoint) const {
    const engine::Vector3 local = GetTransform().InverseTransformPoint(worldPoint);
    return {local.x, local.z};
}

// ---- editing -------------------------------------------------------------------------------

void LeafSpawnArea::InsertLocalPoint(int index, const engine::Vector2& point) {
    const int at = std::clamp(index, 0, PointCount());
    localPoints.insert(localPoints.begin() + at, point);
}

void LeafSpawnArea::RemoveLocalPointAt(int index) {
    if (localPoints.size() <= 3 || index < 0 || index >= PointCount()) return;
    localPoints.erase(localPoints.begin() + index);
}

void LeafSpawnArea::ReversePoints() { std::reverse(localPoints.begin(), localPoints.end()); }

void LeafSpawnArea::ResetToSquare() { localPoints = {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}; }

void LeafSpawnArea::ResetToCircle(float radius, int segmentCount) { ResetToCircle(radius, segmentCount, {0, 0}); }

void LeafSpawnArea::ResetToCircle(float radius, int segmentCount, const engine::Vector2& centerOffset) {
    const int n = std::max(3, segmentCount);
    const float r = std::max(radius, MinimumCircleRadius);
    // Built aside and moved in at the end, so centerOffset stays readable even if it refers to one
    // of the current localPoints.
    std::vector<engine::Vector2> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Stops one step short of the full turn, so the first point isn't repeated: with 8
        // segments the steps are 45 degrees and the last lies at 315.
        const float angle = 2.0f * engine::math::Pi * static_cast<float>(i) / static_cast<float>(n);
        points.push_back(centerOffset + r * engine::Vector2(std::cos(angle), std::sin(angle)));
    }
    localPoints = std::move(points);
}

// ---- the player walking in and out ---------------------------------------------------------

void LeafSpawnArea::CheckPlayerAreaChanged() {
    // While this is off, _wasPlayerInside keeps its old value, so a crossing made meanwhile is
    // reported at the first check after it is switched on again.
    if (!notifyWhenPlayerEnter) return;
    PlayerManager* player = PlayerManager::Instance();
    engine::Transform* target = playerTransform.Get();
    if (!target && player) target = &player->GetTransform();
    // Without a target the last state also stands, and nobody is reported as leaving.
    if (!target) return;

    // An invalid outline reads as outside, so a polygon that becomes invalid around the player
    // counts as leaving.
    const bool inside = ContainsWorldPoint(target->Position());
    if (inside && !_wasPlayerInside) {
        int collected = 0;
        if (player) {
            // The player state gets the new area before the event goes out, so listeners run after
            // that call. Without a player state the event still fires, with 0 collected.
            player->SetCurrentLeafArea(leafArea, leafCount);
            collected = player->GetAreaCollectedCount(leafArea);
        }
        EventSystemManager::OnLeafAreaChanged.Invoke(leafArea, collected, leafCount);
    } else if (!inside && _wasPlayerInside && player) {
        // Leaving is told to the player state alone; the event is raised on entry only.
        player->ClearCurrentLeafArea(leafArea);
    }
    _wasPlayerInside = inside;
}

}  // namespace game
