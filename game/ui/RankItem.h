#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"
#include "game/ui/RankUI.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class PlayerInfo;

// One ability row of the upgrade panel: the rank as pips, the price of the next step and the
// upgrade button. A step the balance pays is bought; one it does not pay is offered for a
// reward video (the video icon shows) and granted when the video has been watched. The row
// holds nothing of its own: it re-reads the player state whenever coins, the record or its
// ability's rank change. Neither path saves; the next save of the game takes the new rank.
class RankItem final : public engine::Component {
    ENGINE_COMPONENT(RankItem)

    // ---- settings from the scene
    engine::Ref<engine::Text> rankItemNeedCoinText;  // the price
    engine::Ref<engine::Image> rankItemImage;        // row background, tinted by upgradability
    engine::Ref<engine::Image> videoIcon;            // shown when the step is offered for a video
    engine::Ref<engine::Button> upgradeButton;
    engine::Color canBuyColor{1, 1, 1, 1};           // tint while a step can be taken (paid or video)
    engine::Color dontBuyColor{0.5f, 0.5f, 0.5f, 1}; // tint while none can
    std::vector<engine::Ref<RankUI>> rankItems;      // the pips, in rank order
    RankType rankType = RankType::ContinuesCollect;

    // ---- shown state, as of the last refresh
    std::int32_t currentRank = 0;
    std::int32_t maxRank = 0;
    float coastCoin = 0;  // price of the next step; 0 when there is none

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsMaxRank() const { return maxRank > 0 && currentRank >= maxRank; }
    // The next step is offered for a video because the balance is below its price.
    bool CanUpgradeByAd() const { return _canUpgradeByAd; }

    // Hub handlers.
    void OnCoinCountChanged(float coinCount);
    void OnPlayerInfoLoaded(PlayerInfo& info);
    void OnRankUpgraded(RankType upgradedRankType, int newRank);

    // The upgrade button: buys the step, or asks for a video when the balance is short.
    void OnUpgradeButtonClicked();
    // Re-reads rank, maximum and price and shows them.
    void Refresh();
    // Shows the pips of `currentRank` out of `maxRank`; surplus pips are hidden.
    void UpdateRankItems();
    // The price text: "$" and `text`.
    void SetCostText(std::string_view text);
    // Button interactable and background tint.
    void SetCanUpgrade(bool canUpgrade);
    void SetVideoIcon(bool visible);

private:
    bool _canUpgradeByAd = false;
    std::string _label;  // reused for the price text
};

}  // namespace game
