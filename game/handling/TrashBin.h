#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/OutlineHighlight.h"
#include "game/foundation/GameEnums.h"
#include "game/foundation/IPlayerRaycastTarget.h"

namespace game {

// Marks the trash bin: a target of the selection (found through a collider tagged "TrashBin"
// with this component on the same object), outlined while aimed at, and the point carried
// leaves are thrown at.
class TrashBin final : public engine::Component, public IPlayerRaycastTarget {
    ENGINE_COMPONENT(TrashBin)

    // The tag of the bin's collider.
    static constexpr const char* Tag = "TrashBin";

    // ---- settings from the scene
    engine::Ref<engine::OutlineHighlight> highlightEffect;  // found among the children when empty
    engine::Ref<engine::Transform> root;                    // where leaves are thrown; this object when empty

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    // The point leaves are thrown at: `root`, else the bin's own transform.
    engine::Transform& TargetTransform() const;

    // ---- IPlayerRaycastTarget
    PlayerRaycastTargetType TargetType() const override { return PlayerRaycastTargetType::TrashBin; }
    void SetHighlighted(bool highlighted) override;
};

}  // namespace game
