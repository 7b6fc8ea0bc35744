#include "game/handling/Inlet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/foundation/EventSystemManager.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/leafworld/LeafEntity.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>

// Every flight the inlet starts ends in exactly one arrival, whether the leaf world completes
// the leaf or refuses it (collected meanwhile by other means): the flight count always drops,
// and only completed leaves are counted and paid. Were a refused leaf to keep its flight
// counted, the wave could never settle and the inlet would pay nothing more for the session.
//
// The wave watch is a routine, which stops when the inlet's object becomes inactive. The
// inlet then forgets it and, on becoming active again with flights out or leaves unpaid,
// starts a new one; a watch remembered as running would keep any new one from starting.
//
// The engine reports a collider entering and leaving the volume; the leaves staying inside it
// are kept in a list between the two and offered again every frame.

namespace game {

void Inlet::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "collectTarget", collectTarget);
    engine::Visit(v, "collectDuration", collectDuration);
    engine::Visit(v, "collectEase", collectEase);
    engine::Visit(v, "waveSettleDelay", waveSettleDelay);
    engine::Visit(v, "collectOnStay", collectOnStay);
    engine::Visit(v, "collectDormantLeaves", collectDormantLeaves);
    engine::Visit(v, "dormantCollectInterval", dormantCollectInterval);
    engine::Visit(v, "maxDormantLeavesPerScan", maxDormantLeavesPerScan);
    engine::Visit(v, "dormantCollectBoundsPadding", dormantCollectBoundsPadding);
    engine::Visit(v, "countAreaProgress", countAreaProgress);
    engine::Visit(v, "rewardCoins", rewardCoins);
    engine::Visit(v, "saveAfterWaveReward", saveAfterWaveReward);
}

void Inlet::OnCreate() { _collectCollider = GetGameObject().GetComponent<engine::Collider>(); }

void Inlet::OnEnable() {
    if (!_waveWatchRunning && (_activeFlyCount > 0 || _completedLeafCountInWave > 0)) StartWaveWatch();
}

void Inlet::OnDisable() {
    // The engine stops the routine with the object.
    _waveWatchRunning = false;
    _waveWatch = {};
    _stayingColliders.clear();
}

engine::Vector3 Inlet::CollectPosition() const {
    if (const engine::Transform* target = collectTarget.Get()) return target->Position();
    return GetTransform().Position();
}

// ---- per frame -----------------------------------------------------------------------------

void Inlet::OnUpdate() {
    const double now = engine::Time::GameTime();
    if (collectDormantLeaves && LeafManager::Instance() && now >= _nextDormantCollectTime) {
        _nextDormantCollectTime = now + std::max(dormantCollectInterval, MinimumDormantCollectInterval);
        ScanDormantLeaves();
    }
    if (!collectOnStay) return;
    for (std::size_t i = _stayingColliders.size(); i-- > 0;) {
        engine::Collider* collider = _stayingColliders[i].Get();
        if (!collider || !collider->IsActiveAndEnabled()) {
            _stayingColliders.erase(_stayingColliders.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        TryCollectPhysicalLeaf(collider->GetGameObject().GetComponentInParent<PhysicalLeaf>());
    }
}

void Inlet::ScanDormantLeaves() {
    LeafManager* world = LeafManager::Instance();
    if (!world) return;
    engine::Bounds box;
    if (const engine::Collider* collider = _collectCollider.Get()) {
        box = collider->GetBounds();
    } else {
        box = engine::Bounds(GetTransform().Position(), {1, 1, 1});
    }
    if (dormantCollectBoundsPadding > 0) box.extents += engine::Vector3(dormantCollectBoundsPadding);
    const engine::Ref<Inlet> self(this);
    const int sent = world->CollectDormantLeavesInBounds(box, CollectPosition(), collectDuration, collectEase,
                                                          maxDormantLeavesPerScan, [self](LeafArea area, bool completed) {
                                                              if (Inlet* inlet = self.Get()) inlet->DormantLeafArrived(area, completed);
                                                          });
    for (int i = 0; i < sent; ++i) BeginFlight();
}

// ---- the volume ----------------------------------------------------------------------------

void Inlet::OnTriggerEnter(engine::Collider& other) {
    if (collectOnStay && std::none_of(_stayingColliders.begin(), _stayingColliders.end(),
                                      [&other](const engine::Ref<engine::Collider>& c) { return c.Get() == &other; })) {
        _stayingColliders.emplace_back(&other);
    }
    TryCollectPhysicalLeaf(other.GetGameObject().GetComponentInParent<PhysicalLeaf>());
}

void Inlet::OnTriggerExit(engine::Collider& other) { ForgetStaying(&other); }

void Inlet::ForgetStaying(const engine::Collider* collider) {
    const auto found = std::find_if(_stayingColliders.begin(), _stayingColliders.end(),
                                    [collider](const engine::Ref<engine::Collider>& c) { return c.Get() == collider; });
    if (found != _stayingColliders.end()) _stayingColliders.erase(found);
}

bool Inlet::TryCollectPhysicalLeaf(PhysicalLeaf* leaf) {
    if (!leaf || leaf->IsCollecting() || !leaf->owner) return false;
    if (std::any_of(_collectingLeaves.begin(), _collectingLeaves.end(),
                    [leaf](const engine::Ref<PhysicalLeaf>& l) { return l.Get() == leaf; })) {
        return false;
    }
    const LeafEntity* record = leaf->LinkedEntity();
    if (!record || record->isCollected) return false;
    const engine::Ref<Inlet> self(this);
    if (!leaf->TryCollectToTarget(CollectPosition(), collectDuration, collectEase, [self](PhysicalLeaf& arrived) {
            if (Inlet* inlet = self.Get()) inlet->PhysicalLeafArrived(arrived);
        })) {
        return false;
    }
    _collectingLeaves.emplace_back(leaf);
    BeginFlight();
    return true;
}

// ---- flights and arrivals ------------------------------------------------------------------

void Inlet::BeginFlight() {
    ++_activeFlyCount;
    _lastAcceptedTime = engine::Time::GameTime();
    if (!_waveWatchRunning) StartWaveWatch();
}

void Inlet::PhysicalLeafArrived(PhysicalLeaf& leaf) {
    const auto found = std::find_if(_collectingLeaves.begin(), _collectingLeaves.end(),
                                    [&leaf](const engine::Ref<PhysicalLeaf>& l) { return l.Get() == &leaf; });
    if (found != _collectingLeaves.end()) _collectingLeaves.erase(found);
    _activeFlyCount = std::max(_activeFlyCount - 1, 0);
    LeafManager* owner = leaf.owner.Get();
    LeafEntity* record = leaf.LinkedEntity();
    if (!owner || !record) return;
    const LeafArea area = record->leafArea;
    if (owner->TryCompleteCollectLeaf(record, &leaf)) CompleteCollectedLeaf(area);
}

void Inlet::DormantLeafArrived(LeafArea area, bool completed) {
    _activeFlyCount = std::max(_activeFlyCount - 1, 0);
    if (completed) CompleteCollectedLeaf(area);
}

void Inlet::CompleteCollectedLeaf(LeafArea area) {
    if (countAreaProgress) EventSystemManager::OnLeafCollected.Invoke(area);
    ++_completedLeafCountInWave;
}

// ---- the wave ------------------------------------------------------------------------------

void Inlet::StartWaveWatch() {
    if (!GetGameObject().IsActiveInHierarchy()) return;  // started again when it becomes active
    _waveWatchRunning = true;
    _waveWatch = StartRoutine(WatchWave());
}

engine::Routine Inlet::WatchWave() {
    for (;;) {
        if (_activeFlyCount <= 0 && engine::Time::GameTime() >= _lastAcceptedTime + waveSettleDelay) {
            const int count = _completedLeafCountInWave;
            _completedLeafCountInWave = 0;
            _waveWatchRunning = false;
            _waveWatch = {};
            PlayerManager* player = PlayerManager::Instance();
            if (count > 0 && rewardCoins && player) {
                player->AddCoinByLeafCount(count);
                if (saveAfterWaveReward) player->SaveGame();
            }
            co_return;
        }
        co_await engine::WaitForNextFrame{};
    }
}

}  // namespace game
