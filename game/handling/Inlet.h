#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Ease.h"
#include "game/foundation/GameEnums.h"

#include <cstdint>
#include <vector>

namespace game {

class PhysicalLeaf;

// A collector in the yard that swallows leaves on its own: physics leaves that enter (or stay
// in) its trigger volume, and dormant leaves of the active area lying inside it (looked for on
// a short timer, a few at a time), fly into its collect point. Each leaf that arrives is
// collected in the leaf world and counts for its area. The inlet pays in waves: once a burst
// of leaves has arrived and none has come for `waveSettleDelay`, it pays the whole burst and
// saves. The player never carries these leaves.
class Inlet final : public engine::Component {
    ENGINE_COMPONENT(Inlet)

    static constexpr float MinimumDormantCollectInterval = 0.01f;

    // ---- settings from the scene
    engine::Ref<engine::Transform> collectTarget;  // end of the flights; the inlet itself when empty
    float collectDuration = 0.35f;                 // seconds of each flight
    engine::Ease collectEase = engine::Ease::InCubic;
    float waveSettleDelay = 0.25f;       // quiet seconds after the last accepted leaf before a wave pays
    bool collectOnStay = true;           // also leaves that stay in the volume, not only entering ones
    bool collectDormantLeaves = true;    // scan for dormant leaves inside the volume
    float dormantCollectInterval = 0.1f;  // seconds between scans (at least 0.01 is used)
    std::int32_t maxDormantLeavesPerScan = 8;
    float dormantCollectBoundsPadding = 0;  // growth of the scan box on every side
    bool countAreaProgress = true;
    bool rewardCoins = true;
    bool saveAfterWaveReward = true;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Where the leaves fly: collectTarget's position, or the inlet's own.
    engine::Vector3 CollectPosition() const;
    // Flights started and not yet arrived.
    int ActiveFlyCount() const { return _activeFlyCount; }
    // Leaves arrived since the last payment.
    int CompletedLeafCountInWave() const { return _completedLeafCountInWave; }
    bool IsWaveWatchRunning() const { return _waveWatchRunning; }
    // Looks for dormant leaves in the volume and sends up to maxDormantLeavesPerScan flying.
    void ScanDormantLeaves();
    // Tries to send a physics leaf in the volume flying; true when it flies to this inlet.
    bool TryCollectPhysicalLeaf(PhysicalLeaf* leaf);

private:
    void BeginFlight();
    void PhysicalLeafArrived(PhysicalLeaf& leaf);
    void DormantLeafArrived(LeafArea area, bool completed);
    void CompleteCollectedLeaf(LeafArea area);
    void StartWaveWatch();
    engine::Routine WatchWave();
    void ForgetStaying(const engine::Collider* collider);

    engine::Ref<engine::Collider> _collectCollider;
    std::vector<engine::Ref<PhysicalLeaf>> _collectingLeaves;   // flying to this inlet
    std::vector<engine::Ref<engine::Collider>> _stayingColliders;  // entered and not left
    int _activeFlyCount = 0;
    int _completedLeafCountInWave = 0;
    double _lastAcceptedTime = 0;
    double _nextDormantCollectTime = 0;
    bool _waveWatchRunning = false;
    engine::RoutineHandle _waveWatch;
};

}  // namespace game
