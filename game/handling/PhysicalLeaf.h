#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameEnums.h"
#include "game/foundation/IPlayerRaycastTarget.h"

#include <cstdint>
#include <functional>

namespace game {

class LeafManager;
struct LeafEntity;

// The component of each pooled physics leaf. The leaf world wakes one for a dormant leaf near
// the player, links it to the leaf's record and puts it back in its pool when the leaf sleeps
// again or has been collected. While awake the selection can select it (it pulses once and is
// outlined) and collect it: it then flies to the player's collect point through the player
// state, counts towards the area's progress when it leaves and as carried when it arrives. An
// inlet can send it to its own collect point instead.
class PhysicalLeaf final : public engine::Component, public IPlayerRaycastTarget {
    ENGINE_COMPONENT(PhysicalLeaf)

    // Peak of the selection pulse, relative to the leaf's resting scale.
    static constexpr float PulsePeakScale = 1.2f;
    // Shortest flight to an inlet, in seconds.
    static constexpr float MinimumFlightDuration = 0.01f;

    // ---- settings from the template
    float duration = 0.618f;                     // seconds of each half of the pulse
    engine::Ease ease = engine::Ease::InOutCubic;
    engine::Ref<engine::OutlineHighlight> highlightEffect;  // switched on while selected
    engine::Ref<engine::MeshRenderer> meshRenderer;         // takes the mesh and materials of the leaf's type

    // ---- set by the leaf world on activation
    engine::Ref<LeafManager> owner;
    std::int32_t linkedLeafIndex = -1;  // the record this object stands for, in the owner's leaves

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;

    // Local scale when the object was made, and the pulse's peak for a leaf without a record.
    const engine::Vector3& OriginalScale() const { return _originalScale; }
    engine::Vector3 TargetScale() const { return _originalScale * PulsePeakScale; }
    // The leaf record this object stands for, or none (not linked, or the leaf world is gone).
    LeafEntity* LinkedEntity() const;
    // The resting scale: the record's scale when linked, else the original scale.
    engine::Vector3 BaseScale() const;
    // Where the pulse stands: 1 at rest, PulsePeakScale at its peak. The leaf world multiplies
    // the record's scale by it whenever it re-poses the object.
    float PulseScale() const { return _pulseScale; }

    bool IsSelected() const { return _isSelected; }
    // Pointed out by the finder as one of an area's last leaves: outlined while found, also
    // when not selected. A flight or the pool ends it.
    void SetFound(bool found);
    bool IsFound() const { return _isFound; }
    bool IsCollecting() const { return _isCollecting; }

    // Selected by the selection: one pulse, highlight on, OnLeafSelected raised.
    void OnSelectionLeaf();
    // Deselected: highlight off (unless found). A running pulse finishes.
    void OnDeSelectLeaf();
    // Starts the flight to the player; false when flying already, without a player state or
    // room, or when the player state refuses.
    bool TryCollectLeaf();
    void CollectLeaf() { TryCollectLeaf(); }
    // Starts a flight to an inlet's point; `onComplete` gets this leaf on arrival. False when
    // flying already, unlinked, or the record is collected.
    bool TryCollectToTarget(const engine::Vector3& targetPosition, float moveDuration, engine::Ease moveEase,
                            std::function<void(PhysicalLeaf&)> onComplete);
    // Back to the pool: not selected, not flying, highlight off, pulse stopped, object inactive.
    void ReturnToPool();

    // ---- IPlayerRaycastTarget
    PlayerRaycastTargetType TargetType() const override { return PlayerRaycastTargetType::Leaf; }
    void SetHighlighted(bool highlighted) override;

private:
    void OnCollectComplete();
    void StopPulse();
    void SetPulseScale(float scale);

    engine::Vector3 _originalScale{1, 1, 1};
    engine::Tween _scaleTween;  // the running half of the pulse
    float _pulseScale = 1.0f;
    bool _isSelected = false;
    bool _isCollecting = false;
    bool _isFound = false;
};

}  // namespace game
