/*
 * Keeps a segment in an object's local plane and shapes the polygon of a LeafSpawnArea on the same
 * object. Creation and SetAreaOffset both end in ApplyAreaOffset, which replaces that polygon's
 * points, so edits made to them by hand are lost. Writing areaOffset directly changes no polygon
 * until ApplyAreaOffset runs.
 */
#include "game/leafworld/LeafMoveLine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/leafworld/LeafSpawnArea.h"

namespace game {

namespace {
// The rake's region: an octagon of local radius 1.
constexpr float RegionRadius = 1.0f;
constexpr int RegionSegments = 8;
}  // namespace

void LeafMoveLine::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "localStart", localStart);
    engine::Visit(v, "localEnd", localEnd);
    engine::Visit(v, "areaOffset", areaOffset);
}

void LeafMoveLine::OnCreate() { ApplyAreaOffset(); }

bool LeafMoveLine::IsValid() const {
    // The default ends give d = (2, 0) and 4 > 0.0001, while ends 0.005 apart give 0.000025 and
    // fail.
    const engine::Vector2 d = localEnd - localStart;
    return glm::dot(d, d) > MinimumSquaredLength;
}

void LeafMoveLine::SetAreaOffset(const engine::Vector2& offset) {
    areaOffset = offset;
    ApplyAreaOffset();
}

void LeafMoveLine::ApplyAreaOffset() {
    if (LeafSpawnArea* area = GetGameObject().GetComponent<LeafSpawnArea>()) {
        area->ResetToCircle(RegionRadius, RegionSegments, areaOffset);
    }
}

void LeafMoveLine::ResetLine() {
    localStart = {-1, 0};
    localEnd = {1, 0};
}

engine::Vector3 LeafMoveLine::LocalPointToWorld(const engine::Vector2& localPoint) const {
    return GetTransform().TransformPoint(engine::Vector3(localPoint.x, 0.0f, localPoint.y));
}

engine::Vector2 LeafMoveLine::WorldPointToLocal2D(const engine::Vector3& worldPoint) const {
    const engine::Vector3 local = GetTransform().InverseTransformPoint(worldPoint);
    return {local.x, local.z};
}

}  // namespace game
