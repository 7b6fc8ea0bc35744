/*
 * Shows one ability's rank and next price and handles the click that raises it. Events and clicks
 * all end in Refresh, which reads the player state anew and leaves the row in one of three states:
 * at maximum, next step available, or no step known. Refresh also sets _canUpgradeByAd, and the
 * click handler relies on that flag to choose between the coin purchase and the video.
 */
#include "game/ui/RankItem.h"

#include "engine/core/GameObject.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/Skill.h"
#include "game/platform/AdManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/NumberFormat.h"

#include <algorithm>

namespace game {

void RankItem::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "rankItemNeedCoinText", rankItemNeedCoinText);
    engine::Visit(v, "rankItemImage", rankItemImage);
    engine::Visit(v, "videoIcon", videoIcon);
    engine::Visit(v, "upgradeButton", upgradeButton);
    engine::Visit(v, "canBuyColor", canBuyColor);
    engine::Visit(v, "dontBuyColor", dontBuyColor);
    engine::Visit(v, "rankItems", rankItems);
    engine::Visit(v, "rankType", rankType);
}

void RankItem::OnEnable() {
    if (engine::Button* button = upgradeButton.Get()) button->onClick.Add(this, &RankItem::OnUpgradeButtonClicked);
    EventSystemManager::OnCoinCountChanged.Add(this, &RankItem::OnCoinCountChanged);
    EventSystemManager::OnPlayerInfoLoaded.Add(this, &RankItem::OnPlayerInfoLoaded);
    EventSystemManager::OnRankUpgraded.Add(this, &RankItem::OnRankUpgraded);
    // Catches up with changes made while the row was disabled, when none of these events reached
    // it.
    Refresh();
}

void RankItem::OnDisable() {
    if (engine::Button* button = upgradeButton.Get()) button->onClick.Remove(this, &RankItem::OnUpgradeButtonClicked);
    EventSystemManager::OnCoinCountChanged.Remove(this, &RankItem::OnCoinCountChanged);
    EventSystemManager::OnPlayerInfoLoaded.Remove(this, &RankItem::OnPlayerInfoLoaded);
    EventSystemManager::OnRankUpgraded.Remove(this, &RankItem::OnRankUpgraded);
}

// The new balance decides between price and video, so the passed count is ignored and the whole
// row is read again.
void RankItem::OnCoinCountChanged(float) { Refresh(); }

void RankItem::OnPlayerInfoLoaded(PlayerInfo&) { Refresh(); }

void RankItem::OnRankUpgraded(RankType upgradedRankType, int) {
    if (upgradedRankType == rankType) Refresh();
}

// Without a player the row keeps what it last showed. Otherwise the flag and the icon are cleared
// first, because two of the three outcomes below don't touch them again.
void RankItem::Refresh() {
    const PlayerManager* player = PlayerManager::Instance();
    if (!player) return;
    _canUpgradeByAd = false;
    SetVideoIcon(false);
    currentRank = player->GetRank(rankType);
    maxRank = player->GetMaxRank(rankType);
    UpdateRankItems();
    // The test for at least 1 keeps an ability without ranks, where 0 >= 0 would hold, from being
    // shown as maxed; it falls through to "--" instead.
    if (maxRank >= 1 && currentRank >= maxRank) {
        coastCoin = 0;
        SetCostText(PlayerManager::MaxRankMessage);
        SetCanUpgrade(false);
        return;
    }
    const Skill* next = nullptr;
    if (maxRank >= 1 && player->TryGetNextSkill(rankType, next) && next) {
        // A negative price counts as 0. The button stays enabled even when the balance is short,
        // since the click then leads to the video.
        coastCoin = std::max(0.0f, next->coastCoinCount);
        _canUpgradeByAd = !player->CanAfford(coastCoin);
        SetCostText(NumberFormat::Format(coastCoin, "0.00"));
        SetVideoIcon(_canUpgradeByAd);
        SetCanUpgrade(true);
        return;
    }
    coastCoin = 0;
    SetCostText("--");
    SetCanUpgrade(false);
}

void RankItem::UpdateRankItems() {
    for (std::size_t i = 0; i < rankItems.size(); ++i) {
        RankUI* pip = rankItems[i].Get();
        if (!pip) continue;
        const int rank = static_cast<int>(i);
        // With currentRank 2 and maxRank 4, pips 0 and 1 are filled, 2 and 3 are shown unfilled,
        // and any from 4 on are hidden.
        pip->GetGameObject().SetActive(rank < maxRank);
        if (rank >= maxRank) continue;
        if (rank < currentRank) {
            pip->ActiveRank();
        } else {
            pip->DeactiveRank();
        }
    }
}

void RankItem::SetCostText(std::string_view text) {
    engine::Text* price = rankItemNeedCoinText.Get();
    if (!price) return;
    // Clearing keeps the string's buffer for the next refresh. The "$" goes before every text, the
    // maximum message and "--" included.
    _label.clear();
    _label += '$';
    _label += text;
    price->SetText(_label);
}

void RankItem::SetCanUpgrade(bool canUpgrade) {
    if (engine::Button* button = upgradeButton.Get()) button->interactable = canUpgrade;
    if (engine::Image* image = rankItemImage.Get()) image->SetColor(canUpgrade ? canBuyColor : dontBuyColor);
}

void RankItem::SetVideoIcon(bool visible) {
    if (engine::Image* icon = videoIcon.Get()) icon->GetGameObject().SetActive(visible);
}

void RankItem::OnUpgradeButtonClicked() {
    PlayerManager* player = PlayerManager::Instance();
    if (!player) return;
    // Follows the offer the row is showing, as set by the last Refresh, rather than comparing the
    // balance again.
    if (_canUpgradeByAd) {
        AdManager* ads = AdManager::instance();
        if (!ads) return;  // no bridge: no video, no reward
        const RankType type = rankType;
        // The callback runs later, so it holds a reference that can be tested instead of a bare
        // `this`, and a copy of the type so that the reward does not depend on the row.
        engine::Ref<RankItem> self(this);
        ads->ShowVideo([self, type] {
            // The row may be gone by the time the video ends; the reward is still the player's.
            if (PlayerManager* p = PlayerManager::Instance()) p->RewardUpgradeRank(type);
            if (RankItem* row = self.Get()) row->Refresh();
        });
        return;
    }
    bool isCoinNotEnough = false;
    player->TryUpgradeRank(rankType, isCoinNotEnough);
    // Runs whether or not the step was bought, because the outcome is read back from the player
    // state.
    Refresh();
}

}  // namespace game
