#include "game/handling/PhysicalLeaf.h"

// Trade-offs:
// - The pulse animates a factor, not the scale itself. The leaf world puts every awake physics
//   leaf back onto its record's pose each frame, scale included, and records have their own
//   scales: a pulse towards a fixed scale (the object's scale when it was made) would blow a
//   small leaf up to the template's size, and one the leaf world overwrites each frame would
//   never show. So the pulse runs a factor from 1 up to PulsePeakScale and back, applies it to
//   the resting scale itself, and the leaf world multiplies the record's scale by it too.
// - The record is named by its index in the owner's leaves rather than by a pointer: a
//   reference that reads as none once the leaf world is gone, like every other reference here.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <utility>

namespace game {

void PhysicalLeaf::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "duration", duration);
    engine::Visit(v, "ease", ease);
    engine::Visit(v, "highlightEffect", highlightEffect);
    engine::Visit(v, "meshRenderer", meshRenderer);
    if (v.IsReading()) duration = std::max(duration, 0.0f);
}

void PhysicalLeaf::OnCreate() { _originalScale = GetTransform().LocalScale(); }

void PhysicalLeaf::OnEnable() {
    _isSelected = false;
    _isCollecting = false;
    _isFound = false;
}

LeafEntity* PhysicalLeaf::LinkedEntity() const {
    LeafManager* manager = owner.Get();
    if (!manager || linkedLeafIndex < 0) return nullptr;
    const std::span<LeafEntity> leaves = manager->AllLeaves();
    if (static_cast<std::size_t>(linkedLeafIndex) >= leaves.size()) return nullptr;
    return &leaves[static_cast<std::size_t>(linkedLeafIndex)];
}

engine::Vector3 PhysicalLeaf::BaseScale() const {
    const LeafEntity* entity = LinkedEntity();
    return entity ? engine::Vector3(entity->scale) : _originalScale;
}

// ---- selection -----------------------------------------------------------------------------

void PhysicalLeaf::OnSelectionLeaf() {
    StopPulse();
    // From the current factor, so selecting again mid-pulse restarts it without a jump.
    _scaleTween = engine::Tweens::To<float>([this] { return _pulseScale; }, [this](float s) { SetPulseScale(s); },
                                            PulsePeakScale, duration)
                      .SetEase(ease)
                      .SetTarget(*this)
                      .OnComplete([this] {
                          _scaleTween = engine::Tweens::To<float>([this] { return _pulseScale; },
                                                                  [this](float s) { SetPulseScale(s); }, 1.0f, duration)
                                            .SetEase(ease)
                                            .SetTarget(*this);
                      });
    SetHighlighted(true);
    _isSelected = true;
    EventSystemManager::OnLeafSelected.Invoke();
}

void PhysicalLeaf::OnDeSelectLeaf() {
    SetHighlighted(_isFound);
    _isSelected = false;
}

void PhysicalLeaf::SetFound(bool found) {
    if (_isCollecting) found = false;
    if (_isFound == found) return;
    _isFound = found;
    SetHighlighted(_isFound || _isSelected);
}

void PhysicalLeaf::SetHighlighted(bool highlighted) {
    if (engine::OutlineHighlight* highlight = highlightEffect.Get()) highlight->SetHighlighted(highlighted);
}

void PhysicalLeaf::StopPulse() {
    _scaleTween.Kill();
    _scaleTween = {};
}

void PhysicalLeaf::SetPulseScale(float scale) {
    _pulseScale = scale;
    GetTransform().SetLocalScale(BaseScale() * scale);
}

// ---- collecting ----------------------------------------------------------------------------

bool PhysicalLeaf::TryCollectLeaf() {
    if (_isCollecting) return false;
    PlayerManager* player = PlayerManager::Instance();
    if (!player || !player->CanCollectLeaf()) return false;
    const engine::Ref<PhysicalLeaf> self(this);
    if (!player->TryCollectLeaf(&GetGameObject(), [self] {
            if (PhysicalLeaf* leaf = self.Get()) leaf->OnCollectComplete();
        })) {
        return false;
    }
    LeafEntity* entity = LinkedEntity();
    if (LeafManager* manager = owner.Get(); manager && entity) manager->StopSyncPhysicalLeafForCollect(entity);
    _isCollecting = true;
    if (_isFound) {
        _isFound = false;
        SetHighlighted(_isSelected);
    }
    // The area counts the leaf as it leaves, not when it arrives.
    if (entity) EventSystemManager::OnLeafCollected.Invoke(entity->leafArea);
    return true;
}

void PhysicalLeaf::OnCollectComplete() {
    if (LeafManager* manager = owner.Get()) manager->CompleteCollectLeaf(LinkedEntity(), this);
    EventSystemManager::OnLeafCollectCompleted.Invoke();
}

bool PhysicalLeaf::TryCollectToTarget(const engine::Vector3& targetPosition, float moveDuration, engine::Ease moveEase,
                                      std::function<void(PhysicalLeaf&)> onComplete) {
    LeafManager* manager = owner.Get();
    if (_isCollecting || !manager) return false;
    LeafEntity* entity = LinkedEntity();
    if (!entity || entity->isCollected) return false;
    _isSelected = false;
    _isCollecting = true;
    _isFound = false;
    SetHighlighted(false);
    StopPulse();
    engine::Tweens::KillAll(GetTransform());
    manager->StopSyncPhysicalLeafForCollect(entity);
    const engine::Ref<PhysicalLeaf> self(this);
    engine::Tweens::DoMove(GetTransform(), targetPosition, std::max(moveDuration, MinimumFlightDuration))
        .SetEase(moveEase)
        .OnComplete([self, callback = std::move(onComplete)] {
            PhysicalLeaf* leaf = self.Get();
            if (leaf && callback) callback(*leaf);
        });
    return true;
}

void PhysicalLeaf::ReturnToPool() {
    _isSelected = false;
    _isCollecting = false;
    _isFound = false;
    // A pooled object keeps its outline switch: the next leaf it stands for would show up
    // outlined without being selected.
    SetHighlighted(false);
    StopPulse();
    _pulseScale = 1.0f;
    GetGameObject().SetActive(false);
}

}  // namespace game
