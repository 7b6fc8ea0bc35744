#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameEnums.h"
#include "game/foundation/LeafAreaInfo.h"
#include "game/foundation/PlayerSkill.h"
#include "game/player/PlayerInfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The one owner of the player's economy and progress: coins, carried leaves and capacity, the
// collect flights, area progress and rewards, ability ranks, tools and the stored record. Other
// components reach it through Instance() and hear about its changes on the event hub.
class PlayerManager final : public engine::Component {
    ENGINE_COMPONENT(PlayerManager)

    // Whether an operation raises its change event, and whether it saves afterwards.
    enum class Notify { No, Yes };
    enum class Save { No, Yes };
    // Whether a lookup makes a missing progress or tool entry.
    enum class Create { No, Yes };

    // Storage key of the player record.
    static constexpr std::string_view PlayerInfoPrefsKey = "Quillmoor.PlayerInfo.v1";
    // Where an unreadable stored record is kept before anything overwrites it.
    static constexpr std::string_view UnreadablePlayerInfoPrefsKey = "Quillmoor.PlayerInfo.v1.unreadable";
    // Coins are 32-bit floats and many small payments drift below the exact sum (a hundred
    // payments of 0.01 make 0.9999993). A balance this close below a price pays it.
    static constexpr float CoinTolerance = 0.005f;
    // Capacity used when a setting or a record gives none.
    static constexpr std::int32_t DefaultMaxCollectedLeafCount = 50;
    static constexpr float MinimumCollectCooldown = 0.01f;
    // Capacities the two leaf bags guarantee.
    static constexpr std::int32_t MediumLeafBagCapacity = 200;
    static constexpr std::int32_t HighLeafBagCapacity = 500;

    // The player-visible refusals.
    static constexpr std::string_view NotEnoughCoinsMessage = "金币不足";
    static constexpr std::string_view AlreadyOwnedMessage = "已拥有";
    static constexpr std::string_view MaxRankMessage = "已满级";
    static constexpr std::string_view MissingUpgradeMessage = "升级配置缺失";

    // ---- settings from the scene
    engine::AssetRef<PlayerSkill> skill;     // the upgrade tables
    bool loadOnAwake = true;                 // load the saved record at creation
    bool saveOnApplicationPause = true;      // save when the window loses focus
    bool saveOnApplicationQuit = true;       // save when the game closes
    std::vector<LeafArea> activeLeafAreaOrder;  // clearing order; empty: spawn areas, GameInfo, numeric
    bool logAreaRewardDebug = false;
    LeafArea debugRewardArea = LeafArea::MenLang;
    bool debugIgnoreRewardClaimed = false;
    engine::Ref<engine::Transform> collectLeafRoot;  // where collected leaves fly to
    float collectLeafDuration = 0.35f;               // seconds per flight
    engine::Ease collectLeafEase = engine::Ease::InQuad;

    // The player state of the running scene, or none.
    static PlayerManager* Instance();

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // ---- read-only state
    std::int32_t MaxCollectedLeafCount() const { return maxCollectedLeafCount; }
    engine::Transform* CollectLeafRoot() const { return collectLeafRoot.Get(); }
    // The player record; none only before creation.
    PlayerInfo* GetPlayerInfo() { return _playerInfo ? &*_playerInfo : nullptr; }
    const PlayerInfo* GetPlayerInfo() const { return _playerInfo ? &*_playerInfo : nullptr; }
    std::int32_t CollectedLeafCount() const { return collectedLeafCount; }
    float CoinCount() const { return coinCount; }
    float DefaultLeafGloat() const { return defaultLeafGloat; }
    std::int32_t SelectableLeafCount() const;
    float CollectCooldown() const;
    // Leaves whose collect flight has started and not ended; they occupy capacity already.
    std::int32_t CollectingLeafCount() const { return _collectingLeafCount; }
    bool EnableHoldAutoCollect() const;
    bool CanCreateLeafbag() const;
    bool CanDash() const;
    float MoveSpeedBonus() const;
    bool HasToolShedKey() const;
    bool HasActiveLeafArea() const { return _hasActiveLeafArea; }
    LeafArea ActiveLeafArea() const { return _activeLeafArea; }
    bool HasCurrentLeafArea() const { return _hasCurrentLeafArea; }
    LeafArea CurrentLeafArea() const { return _currentLeafArea; }
    std::int32_t CurrentLeafAreaTotalCount() const { return _currentLeafAreaTotalCount; }
    std::int32_t RemainingLeafCapacity() const;
    bool CanCollectLeaf() const;

    // ---- coins
    // Adds a positive amount and announces the balance; nothing for 0 or less.
    void AddCoin(float amount);
    // Pays `leafCount` leaves at the current leaf value.
    void AddCoinByLeafCount(int leafCount);
    // True when the balance pays max(0, amount), allowing CoinTolerance below it.
    bool CanAfford(float amount) const;
    // Spends max(0, amount) when affordable (the balance never goes below 0).
    bool TrySpendCoin(float amount, Save save = Save::No);
    // Sets the balance to max(0, value).
    void SetCoin(float value, Notify notify = Notify::Yes, Save save = Save::No);

    // ---- carried leaves and capacity
    // Every change of the carried count goes through here; clamped to [0, capacity].
    void SetCollectedLeafCount(int count, Notify notify = Notify::Yes, Save save = Save::No);
    void AddCollectedLeaf(int count = 1, Save save = Save::No);
    // Handler of OnLeafCollectCompleted: one more leaf carried.
    void AddOneCollectedLeaf();
    // Removes up to `count` carried leaves; returns how many were removed.
    int RemoveCollectedLeaves(int count, Save save = Save::No);
    void ClearCollectedLeaves(Save save = Save::No);
    // Raises the capacity to at least `value` (it never shrinks) and announces the count.
    void ApplyMaxCollectedLeafCount(int value);

    // ---- collect flight
    // Starts the flight of `leaf` to the collect root, reserving one leaf of capacity until
    // the flight ends in any way; `onComplete` (may be empty) runs when it arrives.
    bool TryCollectLeaf(engine::GameObject* leaf, std::function<void()> onComplete);
    void CollectLeaf(engine::GameObject* leaf, std::function<void()> onComplete);
    // Ends every running collect flight at once, as if it had arrived (before the save on quit).
    void CompleteCollectFlights();

    // Announces the whole state: carried count, the record, the active area.
    void RefreshPlayerInfoEvents();

    // ---- area progress
    // The area's progress entry (made when missing and `create` says so), or none. The
    // pointer is good until the next entry is made.
    AreaProgressInfo* GetAreaProgress(LeafArea area, Create create);
    int GetAreaTotalCount(LeafArea area) const;
    int GetAreaCollectedCount(LeafArea area) const;
    // Grows the area's total to at least `totalCount` (spawn areas report it this way).
    void SetAreaTotalCount(LeafArea area, int totalCount, Save save = Save::No);
    // Sets the area's total exactly (the leaf world's own count at start-up).
    void SetAreaTotalCountExact(LeafArea area, int totalCount, Save save = Save::No);
    bool IsAreaCompleted(LeafArea area) const;
    bool IsAreaRewardClaimed(LeafArea area) const;

    // ---- active area (the one being cleared) and current area (the one stood in)
    bool IsActiveLeafArea(LeafArea area) const { return _hasActiveLeafArea && _activeLeafArea == area; }
    // `area` gets the active area (its last value even without one); the result is whether
    // there is one.
    bool TryGetActiveLeafArea(LeafArea& area) const;
    // Recomputes the active area from the record's progress.
    void RefreshActiveLeafAreaFromProgress(Notify notify);
    // Raises OnActiveLeafAreaChanged for the active area, or (MenLang, false, 0, 0).
    void NotifyActiveLeafAreaChanged();
    // Clearing order: the setting, else the spawn areas, else GameInfo's rows, else numeric.
    std::vector<LeafArea> GetLeafAreaOrder() const;
    // The first area in order that has a total and is not complete.
    bool TryFindNextIncompleteArea(LeafArea& area) const;
    // Moves the active area on when `completedArea` is it.
    void AdvanceActiveLeafAreaAfterCompleted(LeafArea completedArea);
    // The player walked into `area`, whose spawn area holds `totalCount` leaves.
    void SetCurrentLeafArea(LeafArea area, int totalCount);
    void SetCurrentLeafArea(LeafArea area);
    // The player walked out of `area`.
    void ClearCurrentLeafArea(LeafArea area);

    // ---- progress and rewards
    // Handler of OnLeafCollected: counts one collected leaf of `area`, completing it when its
    // total is reached (reward, next area, tip request, save).
    void RecordAreaLeafCollected(LeafArea area);
    // Grants the area's reward once; `progress` is the area's entry. True when granted.
    bool TryClaimAreaReward(LeafArea area, AreaProgressInfo& progress);
    void ApplyAreaReward(const LeafAreaInfo& areaInfo);
    // Grants the reward of every complete area whose reward was never claimed (no tip, no
    // panel), so a reward missed by an interrupted completion is not lost for good.
    void ClaimMissedAreaRewards();
    // Called by the leaf world once it has reported the exact total of every area at
    // start-up: missed rewards, then the active area recomputed and announced.
    void OnLeafWorldAreaTotalsSynchronized();

    // ---- debug commands
    void DebugClaimAreaReward();
    void DebugCompleteActiveLeafArea();
    void DebugCompleteRewardArea();
    void DebugPrintAreaProgress();
    void DebugCompleteLeafArea(LeafArea area);

    // ---- ranks
    // Stored rank of an ability; 0 for a value outside the enumeration.
    int GetRank(RankType rankType) const;
    // Number of configured steps.
    int GetMaxRank(RankType rankType) const;
    // The ability's table entry: hand, then rake, then blower abilities, first match.
    bool TryGetSkillInfo(RankType rankType, const SkillInfo*& skillInfo) const;
    static bool TryGetSkillInfoFromList(const std::vector<SkillInfo>* list, RankType rankType,
                                        const SkillInfo*& skillInfo);
    // The step the next upgrade takes.
    bool TryGetNextSkill(RankType rankType, const Skill*& nextSkill) const;
    bool IsRankUpgradeable(RankType rankType) const;
    float GetCurrentRankValue(RankType rankType) const;
    bool TryGetCurrentRankValue(RankType rankType, float& value) const;
    float GetAppliedOrDefaultRankValue(RankType rankType, float defaultValue) const;
    float GetDefaultRankValue(RankType rankType, float defaultValue) const;
    // Takes the next step for its price; `isCoinNotEnough` tells a refusal for want of coins.
    bool TryUpgradeRank(RankType rankType, bool& isCoinNotEnough);
    // Takes the next step without payment.
    bool RewardUpgradeRank(RankType rankType);
    void IncreaseRank(RankType rankType);
    void ApplyRankValues(RankType rankType, const std::vector<float>& rankValues);
    void ApplySavedRank(RankType rankType);
    void ApplySavedRanks();
    // The abilities offered for a free upgrade after an area is completed.
    void GetAreaCompletionFreeUpgradeCandidates(std::vector<RankType>* results) const;
    void AddFreeUpgradeCandidate(std::vector<RankType>& results, RankType rankType) const;

    // ---- tools
    bool IsToolOwned(ToolType toolType) const;
    // The tool's entry (made when missing and `create` says so), or none.
    ToolSaveInfo* GetToolSaveInfo(ToolType toolType, Create create);
    // Handler of OnSceneToolBuyRequested.
    void OnSceneToolBuyRequested(ToolType toolType, float cost);
    bool TryBuySceneTool(ToolType toolType, float cost);
    // Handler of OnSceneToolRewardRequested: grants the tool without payment.
    bool TryRewardSceneTool(ToolType toolType);
    void ApplyToolPurchased(ToolType toolType, ToolSaveInfo& info);
    // Re-applies every owned tool of a loaded record.
    void ApplySavedTools(PlayerInfo& info);

    // ---- the stored record
    bool HasSave() const;
    // Writes the player record and the leaf world's records, then flushes once.
    void SaveGame();
    // Raised by SaveGame before it takes the record: a component holding player value outside
    // the player state for a moment (thrown leaves not yet paid) settles it into the state here.
    static inline engine::MulticastDelegate<void()> OnBeforeSave;
    // Loads the stored record, or makes a fresh one, and applies it.
    void LoadGame();
    // Removes the stored records; the running game keeps its state.
    void DeleteSave();
    // A fresh record from the component's current settings and the player object's pose.
    PlayerInfo CreateDefaultPlayerInfo() const;
    // Copies the live values into the record.
    void CapturePlayerInfo();
    static std::string SerializePlayerInfo(const PlayerInfo& info);
    // None for text that reads as JSON null. Throws for unreadable text: engine::JsonError
    // for malformed JSON, engine::FieldError for a wrong kind or an unknown map key.
    static std::optional<PlayerInfo> DeserializePlayerInfo(std::string_view json);
    // Copies a record into the component.
    void ApplyPlayerInfo(PlayerInfo& info, Notify notify);

private:
    // Raises the rank one step, applies the step's value and announces the new rank.
    void TakeUpgradeStep(RankType rankType, const Skill& step);
    struct CollectFlight;
    PlayerInfo& EnsurePlayerInfo();
    const AreaProgressInfo* FindAreaProgress(LeafArea area) const;
    std::int32_t* RankMember(RankType rankType);
    bool FindUpgradeStep(RankType rankType, const Skill*& step, std::string_view& refusal) const;
    void RefuseUpgrade(RankType rankType, std::string_view message);
    void RefuseTool(ToolType toolType, std::string_view message);
    void CompleteArea(LeafArea area);
    void TellAreaDisplay(LeafArea area, bool wasActive, bool completed, int total);
    void KeepUnreadableRecord(const std::string& text, std::string_view reason);
    void EndCollectFlight();

    // Settings that are also live state: described for the scene under these names, changed
    // at run time only through the operations above so their ranges and events hold.
    float coinCount = 0.0f;                 // never negative
    float defaultLeafGloat = 0.01f;         // coins per leaf, never negative
    std::int32_t collectedLeafCount = 0;    // 0..maxCollectedLeafCount
    std::int32_t maxCollectedLeafCount = DefaultMaxCollectedLeafCount;  // never shrinks in play
    std::int32_t selectableLeafCount = 3;   // leaves per collect action
    float collectCooldown = 0.25f;          // seconds, at least MinimumCollectCooldown

    std::optional<PlayerInfo> _playerInfo;
    std::int32_t _collectingLeafCount = 0;
    std::vector<engine::Tween> _collectFlights;  // running collect flights (some may have ended)
    LeafArea _currentLeafArea = LeafArea::MenLang;
    std::int32_t _currentLeafAreaTotalCount = 0;
    bool _hasCurrentLeafArea = false;
    LeafArea _activeLeafArea = LeafArea::MenLang;
    bool _hasActiveLeafArea = false;
};

}  // namespace game
