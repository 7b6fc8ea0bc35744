#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameEnums.h"
#include "game/foundation/IPlayerRaycastTarget.h"

#include <cstdint>

namespace game {

// A tied bag of leaves: a physics object lying in the yard that remembers how many leaves it
// holds. The player picks it up (it glides into the hold point and rides there, kinematic),
// drops it or throws it; when it touches the trash bin while not held it pays its leaves at
// once and is gone. States: lying → held → lying → recycled; a recycled bag refuses every call.
class LeafBag final : public engine::Component, public IPlayerRaycastTarget {
    ENGINE_COMPONENT(LeafBag)

    // ---- settings from the template
    engine::Ref<engine::OutlineHighlight> highlightEffect;  // found among the children when empty
    engine::Ref<engine::Rigidbody> rb;                      // found on the bag's object when empty
    engine::Ref<engine::Collider> bagCollider;              // found among the children when empty
    std::int32_t containedLeafCount = 0;                    // at least 0
    float pickMoveDuration = 0.25f;                         // seconds of the glide into the hand, at least 0
    engine::Ease pickMoveEase = engine::Ease::OutCubic;
    bool recycleOnTouchTrashBin = true;
    bool destroyOnRecycle = true;  // destroyed when recycled, else only deactivated
    // Low, so the bag lands bottom-down.
    engine::Vector3 centerOfMassOffset{0, -0.3f, 0};
    bool freezePitchAndRoll = true;  // the bag never tips over

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    std::int32_t ContainedLeafCount() const { return containedLeafCount; }
    bool IsHeld() const { return _isHeld; }
    bool IsRecycled() const { return _isRecycled; }
    // The glide into the hold point runs.
    bool IsGliding() const { return _moveTween.IsActive(); }

    // A fresh bag of max(leafCount, 0) leaves, lying.
    void Initialize(int leafCount);
    // Into the hand: a kinematic child of `holdRoot` that glides to it. Nothing without a hold
    // point or once recycled.
    void PickTo(engine::Transform* holdRoot);
    // Out of the hand where it is; it drops.
    void Release();
    // Out of the hand with this velocity.
    void Throw(const engine::Vector3& velocity);

    // ---- IPlayerRaycastTarget
    PlayerRaycastTargetType TargetType() const override { return PlayerRaycastTargetType::LeafBag; }
    void SetHighlighted(bool highlighted) override;

private:
    void FindMissingReferences();
    void SetUpRigidbody();
    void DetachFromHold();
    void StopGlide();
    void Touched(engine::Collider* other);
    void Recycle();

    bool _isHeld = false;
    bool _isRecycled = false;
    engine::Tween _moveTween;  // the glide into the hand
};

}  // namespace game
