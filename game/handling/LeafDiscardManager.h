#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace game {

class PlayerLeafSelectionManager;

// Turns carried leaves into coins. A throw takes the leaves off the carried count at once,
// shows them as small leaves flying in an arc from the player to the aimed bin (or ahead of
// the player when no bin is needed), and pays the whole batch when its last leaf lands. Also
// keeps the HUD's carried-leaf counter (a number and a fill bar) up to date.
//
// A save taken while batches fly stores them as paid: the player state asks this component to
// settle first (see OnBeforeSave in PlayerManager), and a settled batch pays nothing when it
// lands. Quitting lands every flying leaf at once.
class LeafDiscardManager final : public engine::Component {
    ENGINE_COMPONENT(LeafDiscardManager)

    // ---- settings from the scene
    engine::Ref<engine::Text> collectedLeafCountText;    // the carried count; may be empty
    engine::Ref<engine::Image> collectedLeafCountImage;  // fill = carried / capacity; may be empty
    engine::Ref<PlayerLeafSelectionManager> raycastSelectionManager;  // whether and where a bin is aimed at
    bool requireTrashBinToDiscard = true;
    engine::Ref<engine::GameObject> discardLeafPrefab;  // the flying leaf; none: nothing shown, paid at once
    engine::Ref<engine::Transform> discardStartRoot;    // start of the flights; this object when empty
    engine::Ref<engine::Transform> discardTargetRoot;   // end without an aimed bin; ahead of this object when empty
    std::int32_t discardPoolSize = 16;                  // flying leaves made in advance, at least 0
    float discardDuration = 0.6f;                       // seconds from the start of the curve, at least 0.01
    float discardMaxHeight = 5.0f;                      // numerator of the arc height
    float discardMinHeight = 0.5f;                      // at least 0
    float discardHeightClamp = 8.0f;                    // at least discardMinHeight
    float discardForwardDistance = 2.0f;                // at least 0
    float discardSideOffset = 0.5f;                     // largest sideways bulge, at least 0
    engine::Ease discardRotateEase = engine::Ease::Linear;
    engine::Ref<engine::AudioSource> coinAudioSource;   // no coin sound when empty
    engine::AssetRef<engine::AudioClip> coinAudioClip;
    engine::AssetRef<engine::AudioClip> coinAudioClip2;

    static constexpr float MinimumDiscardDuration = 0.01f;
    // Start-to-target distances on the ground at or below this (squared) throw along this
    // object's forward for the sideways bulge.
    static constexpr float SideDirectionEpsilon = 0.001f;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // Throws up to `count` carried leaves as one batch; returns how many were thrown (0 without
    // a player state, with no carried leaves, or when a bin is required and none is aimed at).
    int DiscardCollectedLeaves(int count);
    // Throws every carried leaf (for a scene control).
    int DiscardCollectedLeaves();

    // Handler of OnCollectedLeafCountChanged; reads the player state rather than the arguments.
    void UpdateCollectedCountText(int current, int max);
    // Shows the carried count and the fill of the player state, when there is one.
    void UpdateCollectedCountText();

    // Pays every batch still in the air now, so that a save taken this moment holds its coins;
    // the leaves fly on and their landing pays nothing more. Returns the leaves paid.
    int SettleFlyingBatches();
    // Lands every flying leaf at once (each batch pays if it has not yet).
    void FinishFlyingBatches();
    // Handler of PlayerManager::OnBeforeSave.
    void SettleBeforeSave();

    // ---- the throw curve, as the flights use it
    // Arc height for a throw from `start` to `target`.
    float ArcHeight(const engine::Vector3& start, const engine::Vector3& target) const;
    // Sideways bulge direction of a throw, not yet scaled by the random offset.
    engine::Vector3 SideDirection(const engine::Vector3& start, const engine::Vector3& target) const;
    // The point at curve parameter t: the straight line, lifted by sin(πt)·height, bulged by
    // sin(πt)·side; exactly `target` at t = 1.
    static engine::Vector3 CurvePoint(const engine::Vector3& start, const engine::Vector3& target, float height,
                                      const engine::Vector3& side, float t);
    // Where on the curve leaf `index` of a batch of `count` starts.
    static float StartParameter(int index, int count);
    // Start and target a throw made now would use.
    engine::Vector3 ThrowStart() const;
    engine::Vector3 ThrowTarget() const;

    // ---- state, for the HUD and tests
    std::size_t FlyingBatchCount() const { return _batches.size(); }
    std::size_t FlyingLeafCount() const { return _flying.size(); }
    // Leaves thrown whose batch has not been paid yet.
    int UnpaidLeafCount() const;
    std::size_t PooledLeafCount() const { return _pool.size(); }

private:
    struct Batch {
        int size = 0;
        int landed = 0;
        bool paid = false;
    };
    struct Flight {
        std::uint32_t id = 0;
        engine::Ref<engine::GameObject> leaf;
        engine::Tween path;  // its end is the landing; the tumble ends with it
        std::shared_ptr<Batch> batch;
    };

    void ThrowLeaf(int index, int count, const std::shared_ptr<Batch>& batch, const engine::Vector3& start,
                   const engine::Vector3& target, float height, const engine::Vector3& side);
    void LandLeaf(std::uint32_t flightId, const std::shared_ptr<Batch>& batch);
    void LandBatchLeaf(const std::shared_ptr<Batch>& batch);
    static void PayBatch(Batch& batch);
    void PlayCoinSound();
    engine::GameObject* TakeLeaf();
    void GiveBackLeaf(engine::GameObject& leaf);
    engine::GameObject* MakeLeaf();
    void ClampSettings();

    std::deque<engine::Ref<engine::GameObject>> _pool;  // idle flying leaves, inactive
    // Room made once for what is in the air at a time: a held discard button throws at most
    // 20 leaves a press in a few batches, and a batch is down within discardDuration. More
    // grows the lists (a scene control throwing a full bag at once), which then stay grown.
    static constexpr std::size_t ReservedBatches = 16;
    static constexpr std::size_t ReservedFlights = 64;
    std::vector<std::shared_ptr<Batch>> _batches;       // thrown, not every leaf landed
    std::vector<Flight> _flying;                        // leaves in the air
    std::uint32_t _nextFlightId = 0;
    char _countText[16] = {};
};

}  // namespace game
