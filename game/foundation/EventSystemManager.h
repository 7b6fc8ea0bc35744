#pragma once

// The game's notification hub. Components that care about a change subscribe a handler when
// they become active and remove exactly that handler when they become inactive:
//
//     void OnEnable() override { EventSystemManager::OnCoinCountChanged.Add(this, &CoinCountUI::UpdateCoinCount); }
//     void OnDisable() override { EventSystemManager::OnCoinCountChanged.Remove(this, &CoinCountUI::UpdateCoinCount); }
//
// and whoever makes the change raises the channel with Invoke. Invoke on a channel without
// subscribers does nothing (and OnSceneToolRewardRequested then yields no result), so raisers
// need no check of their own. A raise reaches the subscribers present when it begins, in
// subscription order; see engine/core/Delegate.h for the full rules.
//
// The channels are program-wide: they start empty, are never reset and survive scene loads.
// The hub has no instance state and no scene component; nothing needs one.

#include "engine/core/Delegate.h"
#include "game/foundation/GameEnums.h"

#include <string>

namespace game {

class SceneTool;
class PlayerInfo;

class EventSystemManager {
public:
    EventSystemManager() = delete;

    // 1. A physical leaf has just become selected (highlight on).
    static inline engine::MulticastDelegate<void()> OnLeafSelected;
    // 2. One leaf of `area` was taken by the player; counts towards the area's progress.
    static inline engine::MulticastDelegate<void(LeafArea area)> OnLeafCollected;
    // 3. A leaf's collect flight ended: the player carries one more leaf.
    static inline engine::MulticastDelegate<void()> OnLeafCollectCompleted;
    // 4. One carried leaf was thrown towards the bin (once per leaf).
    static inline engine::MulticastDelegate<void()> OnLeafDiscarded;
    // 5. The coin balance changed; the argument is the new balance.
    static inline engine::MulticastDelegate<void(float coinCount)> OnCoinCountChanged;
    // 6. A rake stroke starts with this strength multiplier.
    static inline engine::MulticastDelegate<void(float strength)> OnRakeLeafButtonPressed;
    // 7. The player chose to inspect a tool placed in the yard.
    static inline engine::MulticastDelegate<void(SceneTool* sceneTool)> OnSceneToolSelected;
    // 8. Leave tool inspection: the camera is to return to the player.
    static inline engine::MulticastDelegate<void()> OnSceneToolCameraRestoreRequested;
    // 9. The camera is back with the player.
    static inline engine::MulticastDelegate<void()> OnSceneToolCameraRestored;
    // 10. The player asks to buy a tool for `cost` coins.
    static inline engine::MulticastDelegate<void(ToolType toolType, float cost)> OnSceneToolBuyRequested;
    // 11. A tool became owned (bought or granted).
    static inline engine::MulticastDelegate<void(ToolType toolType)> OnSceneToolPurchased;
    // 12. A purchase or grant was refused (already owned, or not enough coins).
    static inline engine::MulticastDelegate<void(ToolType toolType)> OnSceneToolPurchaseFailed;
    // 13. The carried leaf count or the carrying capacity changed.
    static inline engine::MulticastDelegate<void(int current, int max)> OnCollectedLeafCountChanged;
    // 14. The player record was loaded or re-announced; listeners re-read what they show.
    static inline engine::MulticastDelegate<void(PlayerInfo& info)> OnPlayerInfoLoaded;
    // 15. An ability was upgraded; `newRank` is its rank afterwards.
    static inline engine::MulticastDelegate<void(RankType rankType, int newRank)> OnRankUpgraded;
    // 16. An upgrade was refused.
    static inline engine::MulticastDelegate<void(RankType rankType)> OnRankUpgradeFailed;
    // 17. The completion reward of `area` was applied.
    static inline engine::MulticastDelegate<void(LeafArea area, AreaRewardType rewardType)> OnAreaRewardClaimed;
    // 18. The movement speed bonus changed.
    static inline engine::MulticastDelegate<void()> OnPlayerMoveStatsChanged;
    // 19. Progress of the area the player stands in: collected leaves and total.
    static inline engine::MulticastDelegate<void(LeafArea leafArea, int collectedCount, int leafCount)> OnLeafAreaChanged;
    // 20. The active area or its progress changed. Without an active area the arguments are
    //     (MenLang, false, 0, 0): listeners look at the flag, not at the area.
    static inline engine::MulticastDelegate<void(LeafArea area, bool hasActiveArea, int collectedCount, int totalCount)>
        OnActiveLeafAreaChanged;
    // 21. `area` has just been completed: show the completion tip and the free-upgrade panel.
    static inline engine::MulticastDelegate<void(LeafArea area)> OnLeafAreaCompletedTipRequested;
    // 22. Show a short message in the pop-up tip.
    static inline engine::MulticastDelegate<void(const std::string& message)> ShowMessageEvent;
    // 23. Hide the pop-up tip.
    static inline engine::MulticastDelegate<void()> HideMessageEvent;
    // 24. Grant a tool without payment (after a reward video). Invoke yields the last
    //     subscriber's result (true when granted), or none without subscribers.
    static inline engine::MulticastDelegate<bool(ToolType toolType)> OnSceneToolRewardRequested;
};

}  // namespace game
