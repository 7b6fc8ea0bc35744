#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"

namespace game {

// The rake line: a directed segment in its object's local horizontal plane (a local point
// (u, v) is the object-local point (u, 0, v)). Its end gives a rake stroke its direction; a
// LeafSpawnArea on the same object is kept as a small octagon around `areaOffset`, the rake's
// region, whose real size follows the object's scale.
class LeafMoveLine final : public engine::Component {
    ENGINE_COMPONENT(LeafMoveLine)

    // Squared local length a line needs to count as a line.
    static constexpr float MinimumSquaredLength = 0.0001f;

    engine::Vector2 localStart{-1, 0};
    engine::Vector2 localEnd{1, 0};
    engine::Vector2 areaOffset{0, 0};

    void VisitFields(engine::FieldVisitor& v) override;
    // Shapes the region on this object around the offset, as authoring would have left it.
    void OnCreate() override;

    engine::Vector2 AreaOffset() const { return areaOffset; }
    engine::Vector3 StartWorld() const { return LocalPointToWorld(localStart); }
    engine::Vector3 EndWorld() const { return LocalPointToWorld(localEnd); }

    // The ends lie more than sqrt(MinimumSquaredLength) apart in local units.
    bool IsValid() const;
    engine::Vector2 GetLocalStart() const { return localStart; }
    engine::Vector2 GetLocalEnd() const { return localEnd; }
    void SetLocalStart(const engine::Vector2& point) { localStart = point; }
    void SetLocalEnd(const engine::Vector2& point) { localEnd = point; }
    // Stores the offset and reshapes the region.
    void SetAreaOffset(const engine::Vector2& offset);
    // Resets a LeafSpawnArea on the same object to the octagon of local radius 1 around the
    // offset; nothing without one.
    void ApplyAreaOffset();
    // Back to (-1, 0) → (1, 0).
    void ResetLine();
    engine::Vector3 LocalPointToWorld(const engine::Vector2& localPoint) const;
    engine::Vector2 WorldPointToLocal2D(const engine::Vector3& worldPoint) const;
};

}  // namespace game
