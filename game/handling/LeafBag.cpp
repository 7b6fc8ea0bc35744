#include "game/handling/LeafBag.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "game/handling/TrashBin.h"
#include "game/player/PlayerManager.h"

#include <algorithm>

// The glide into the hand runs in the hold point's own space: the bag becomes its child first
// and then its local position goes to zero and its local rotation to identity. A glide aimed
// at the hold point's world pose as it stood when the bag was picked would end where the hold
// point was, not where it is, whenever the player walks or turns during the glide.
//
// While held the bag's collider is off. The hold point is in front of the camera, inside the
// reach of the player's own body: a solid bag there would stop the player walking forward, and
// a held bag may not touch the bin anyway.

namespace game {

namespace {

// The rotation about the vertical axis only that faces where `rotation` faces.
engine::Quaternion Upright(const engine::Quaternion& rotation) {
    engine::Vector3 facing = rotation * engine::math::Forward;
    facing.y = 0;
    if (engine::math::SqrMagnitude(facing) < 1e-6f) {
        facing = rotation * engine::math::Up;  // looking straight down: the top points ahead
        facing.y = 0;
    }
    if (engine::math::SqrMagnitude(facing) < 1e-6f) return engine::Quaternion{1, 0, 0, 0};
    return engine::math::LookRotation(engine::math::Normalized(facing), engine::math::Up);
}

}  // namespace

void LeafBag::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "highlightEffect", highlightEffect);
    engine::Visit(v, "rb", rb);
    engine::Visit(v, "bagCollider", bagCollider);
    engine::Visit(v, "containedLeafCount", containedLeafCount);
    engine::Visit(v, "pickMoveDuration", pickMoveDuration);
    engine::Visit(v, "pickMoveEase", pickMoveEase);
    engine::Visit(v, "recycleOnTouchTrashBin", recycleOnTouchTrashBin);
    engine::Visit(v, "destroyOnRecycle", destroyOnRecycle);
    engine::Visit(v, "centerOfMassOffset", centerOfMassOffset);
    engine::Visit(v, "freezePitchAndRoll", freezePitchAndRoll);
    if (v.IsReading()) {
        containedLeafCount = std::max(containedLeafCount, 0);
        pickMoveDuration = std::max(pickMoveDuration, 0.0f);
    }
}

void LeafBag::OnCreate() {
    FindMissingReferences();
    SetUpRigidbody();
}

void LeafBag::OnDisable() { StopGlide(); }

void LeafBag::FindMissingReferences() {
    engine::GameObject& self = GetGameObject();
    if (highlightEffect.IsNone()) {
        highlightEffect = self.GetComponentInChildren<engine::OutlineHighlight>(engine::IncludeInactive::Yes);
    }
    if (rb.IsNone()) rb = self.GetComponent<engine::Rigidbody>();
    if (bagCollider.IsNone()) bagCollider = self.GetComponentInChildren<engine::Collider>(engine::IncludeInactive::Yes);
}

void LeafBag::SetUpRigidbody() {
    engine::Rigidbody* body = rb.Get();
    if (!body) return;
    body->SetCenterOfMass(centerOfMassOffset);
    if (freezePitchAndRoll) {
        body->SetConstraints(body->Constraints() | engine::RigidbodyConstraints::FreezeRotationX |
                             engine::RigidbodyConstraints::FreezeRotationZ);
    }
}

void LeafBag::Initialize(int leafCount) {
    containedLeafCount = std::max(leafCount, 0);
    _isHeld = false;
    _isRecycled = false;
    FindMissingReferences();
    SetUpRigidbody();
}

void LeafBag::StopGlide() {
    _moveTween.Kill();
    _moveTween = {};
}

void LeafBag::PickTo(engine::Transform* holdRoot) {
    if (!holdRoot || _isRecycled) return;
    FindMissingReferences();
    StopGlide();
    _isHeld = true;
    engine::Transform& self = GetTransform();
    self.SetParent(holdRoot, engine::WorldPositionStays::Yes);
    if (engine::Rigidbody* body = rb.Get()) {
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
        body->SetIsKinematic(true);
    }
    if (engine::Collider* collider = bagCollider.Get()) collider->SetEnabled(false);
    if (pickMoveDuration <= 0.0f) {
        self.SetLocalPositionAndRotation({0, 0, 0}, engine::Quaternion{1, 0, 0, 0});
        return;
    }
    const engine::Ref<LeafBag> bag(this);
    engine::Sequence glide = engine::Tweens::Sequence();
    glide.Append(engine::Tweens::DoLocalMove(self, {0, 0, 0}, pickMoveDuration).SetEase(pickMoveEase))
        .Join(engine::Tweens::DoLocalRotateQuaternion(self, engine::Quaternion{1, 0, 0, 0}, pickMoveDuration)
                  .SetEase(pickMoveEase))
        .SetTarget(self)
        .OnComplete([bag] {
            if (LeafBag* b = bag.Get()) b->_moveTween = {};
        });
    _moveTween = glide;
}

void LeafBag::DetachFromHold() {
    FindMissingReferences();
    StopGlide();
    _isHeld = false;
    engine::Transform& self = GetTransform();
    self.SetParent(nullptr, engine::WorldPositionStays::Yes);
    // In the hand the bag leans with the view; let go, it stands up again about its facing.
    // Its pitch and roll are frozen, so a bag dropped while looking down would lean forever.
    if (freezePitchAndRoll) self.SetRotation(Upright(self.Rotation()));
    if (engine::Collider* collider = bagCollider.Get()) collider->SetEnabled(true);
    if (engine::Rigidbody* body = rb.Get()) {
        SetUpRigidbody();
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        body->SetAngularVelocity({0, 0, 0});
    }
}

void LeafBag::Release() {
    if (_isRecycled) return;
    DetachFromHold();
}

void LeafBag::Throw(const engine::Vector3& velocity) {
    if (_isRecycled) return;
    DetachFromHold();
    if (engine::Rigidbody* body = rb.Get()) {
        body->SetVelocity(velocity);
        body->SetAngularVelocity({0, 0, 0});
    }
}

void LeafBag::SetHighlighted(bool highlighted) {
    if (engine::OutlineHighlight* highlight = highlightEffect.Get()) highlight->SetHighlighted(highlighted);
}

void LeafBag::OnTriggerEnter(engine::Collider& other) { Touched(&other); }

void LeafBag::OnCollisionEnter(const engine::Collision& collision) { Touched(collision.collider); }

void LeafBag::Touched(engine::Collider* other) {
    if (!recycleOnTouchTrashBin || _isHeld || _isRecycled || !other) return;
    const engine::GameObject& object = other->GetGameObject();
    if (!object.GetComponentInParent<TrashBin>(engine::IncludeInactive::Yes) && !object.CompareTag(TrashBin::Tag)) return;
    Recycle();
}

// Pays the leaves once: a second contact, even in the same step, finds the bag recycled.
void LeafBag::Recycle() {
    if (_isRecycled) return;
    _isRecycled = true;
    StopGlide();
    SetHighlighted(false);
    if (PlayerManager* player = PlayerManager::Instance()) player->AddCoinByLeafCount(containedLeafCount);
    if (destroyOnRecycle) {
        engine::Destroy(GetGameObject());
    } else {
        GetGameObject().SetActive(false);
    }
}

}  // namespace game
