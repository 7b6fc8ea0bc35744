/*
 * Fills the detail view for one chosen ability and keeps its texts in step with the player state.
 * An icon click, a rank change or a loaded record leads to ShowRankInfo, which remembers the
 * ability and writes its texts; a coin change touches the balance only. The values now and after
 * the next step are computed as strings, with "--" standing for a value that does not exist. Icon
 * callbacks are added on enable and removed on disable through stored tokens.
 */
#include "game/ui/RankItemInfoUI.h"

#include "game/foundation/EventSystemManager.h"
#include "game/foundation/Skill.h"
#include "game/foundation/SkillInfo.h"
#include "game/player/PlayerManager.h"
#include "game/ui/NumberFormat.h"

#include <algorithm>

namespace game {

namespace {
// Doubles as a marker: ShowRankInfo compares the current value with it to decide whether the value
// pair is visible.
constexpr std::string_view Missing = "--";
}

void RankItemInfoUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "coinText", coinText);
    engine::Visit(v, "rankName", rankName);
    engine::Visit(v, "rankDescription", rankDescription);
    engine::Visit(v, "upgradeName", upgradeName);
    engine::Visit(v, "upgradeValue", upgradeValue);
    engine::Visit(v, "preValue", preValue);
    engine::Visit(v, "arrowObject", arrowObject);
    engine::Visit(v, "rankInfos", rankInfos);
}

void RankItemInfoUI::OnEnable() {
    RegisterIconButtons();
    EventSystemManager::OnRankUpgraded.Add(this, &RankItemInfoUI::OnRankUpgraded);
    EventSystemManager::OnPlayerInfoLoaded.Add(this, &RankItemInfoUI::OnPlayerInfoLoaded);
    EventSystemManager::OnCoinCountChanged.Add(this, &RankItemInfoUI::OnCoinCountChanged);
    RefreshCoinText();
    // The choice outlives a disable, so reopening the view returns to the same ability.
    if (hasCurrentRankType) {
        ShowRankInfo(currentRankType);
        return;
    }
    // The first entry that is there; a view without any leaves its texts as laid out.
    for (const RankInfo& info : rankInfos) {
        // Skips an entry whose button was assigned but can't be found now. An entry that never had
        // a button assigned still counts and may be the one shown.
        if (!info.iconButton.IsUnset() && !info.iconButton.Get()) continue;
        ShowRankInfo(info.rankType);
        return;
    }
}

void RankItemInfoUI::OnDisable() {
    UnregisterIconButtons();
    EventSystemManager::OnRankUpgraded.Remove(this, &RankItemInfoUI::OnRankUpgraded);
    EventSystemManager::OnPlayerInfoLoaded.Remove(this, &RankItemInfoUI::OnPlayerInfoLoaded);
    EventSystemManager::OnCoinCountChanged.Remove(this, &RankItemInfoUI::OnCoinCountChanged);
}

void RankItemInfoUI::RegisterIconButtons() {
    // Dropping earlier registrations first keeps a repeated call from adding a second callback to
    // the same button.
    UnregisterIconButtons();
    for (const RankInfo& info : rankInfos) {
        engine::Button* button = info.iconButton.Get();
        if (!button) continue;
        // Copied so that the callback does not refer to the loop's entry.
        const RankType type = info.rankType;
        engine::DelegateToken token = button->onClick.Add([this, type] { ShowRankInfo(type); });
        // A lambda can't be named again for removal, so its token is kept together with the button
        // it belongs to.
        buttonActions.emplace_back(engine::Ref<engine::Button>(button), token);
    }
}

void RankItemInfoUI::UnregisterIconButtons() {
    for (auto& [button, token] : buttonActions) {
        // A button that no longer exists is passed over; its pair still leaves the list below.
        if (engine::Button* b = button.Get()) b->onClick.Remove(token);
    }
    buttonActions.clear();
}

void RankItemInfoUI::OnCoinCountChanged(float) { RefreshCoinText(); }

void RankItemInfoUI::OnRankUpgraded(RankType rankType, int) {
    // Upgrades of other abilities don't change what is on display.
    if (hasCurrentRankType && currentRankType == rankType) ShowRankInfo(rankType);
}

void RankItemInfoUI::OnPlayerInfoLoaded(PlayerInfo&) {
    if (hasCurrentRankType) ShowRankInfo(currentRankType);
}

void RankItemInfoUI::ShowRankInfo(RankType rankType) {
    // The choice is stored before the lookup, so an ability that has no data yet is tried again
    // when a player record loads.
    currentRankType = rankType;
    hasCurrentRankType = true;
    const PlayerManager* player = PlayerManager::Instance();
    const SkillInfo* entry = nullptr;
    if (!player || !player->TryGetSkillInfo(rankType, entry) || !entry) {
        SetEmptyInfo();
        return;
    }
    SetText(rankName.Get(), entry->name);
    SetText(rankDescription.Get(), entry->description);
    SetText(upgradeName.Get(), GetUpgradeName(*entry));
    const std::string current = GetCurrentValue(rankType, *entry);
    SetText(preValue.Get(), current);
    SetText(upgradeValue.Get(), GetNextValue(rankType, *entry));
    // The two values and the arrow appear or vanish together. An ability at rank 0 without a base
    // value has "--" as its current value, so its next value is hidden too, even though
    // GetNextValue finds one.
    const bool shown = current != Missing;
    if (engine::Text* t = preValue.Get()) t->GetGameObject().SetActive(shown);
    if (engine::Text* t = upgradeValue.Get()) t->GetGameObject().SetActive(shown);
    if (engine::GameObject* arrow = arrowObject.Get()) arrow->SetActive(shown);
}

void RankItemInfoUI::SetEmptyInfo() {
    SetText(rankName.Get(), Missing);
    SetText(rankDescription.Get(), "暂无信息");
    SetText(upgradeName.Get(), Missing);
    SetText(upgradeValue.Get(), Missing);
    SetText(preValue.Get(), Missing);
}

void RankItemInfoUI::RefreshCoinText() {
    const PlayerManager* player = PlayerManager::Instance();
    engine::Text* text = coinText.Get();
    // The balance keeps its last text while there is no player.
    if (!text || !player) return;
    std::string label(1, '$');
    NumberFormat::AppendTo(label, player->CoinCount(), "0.00");
    SetText(text, label);
}

std::string RankItemInfoUI::GetUpgradeName(const SkillInfo& entry) {
    // Only the first label is used; an empty list or an empty first label gives "--".
    if (!entry.upgradeName.empty() && !entry.upgradeName.front().empty()) return entry.upgradeName.front();
    return std::string(Missing);
}

// Rank r has its value at skill[r - 1], because rank 0 means no step taken. Only two abilities
// have a base value to show at rank 0.
std::string RankItemInfoUI::GetCurrentValue(RankType rankType, const SkillInfo& entry) {
    const PlayerManager* player = PlayerManager::Instance();
    if (!player) return std::string(Missing);
    const int rank = player->GetRank(rankType);
    const int steps = static_cast<int>(entry.skill.size());
    // A rank beyond the list uses the last step: with 3 steps, rank 2 reads skill[1] and rank 5
    // reads skill[2]. The check on steps prevents an index of -1 for an empty list.
    if (rank > 0) return steps > 0 ? GetSkillValueText(&entry.skill[static_cast<std::size_t>(std::min(rank, steps) - 1)])
                                   : std::string(Missing);
    if (rank < 0) return std::string(Missing);
    if (rankType == RankType::CollectTime) {
        // The shown cooldown never falls below the player's minimum.
        return NumberFormat::Format(std::max(PlayerManager::MinimumCollectCooldown, player->CollectCooldown()), "0.00");
    }
    if (rankType == RankType::CollectLeafCount) return NumberFormat::Format(player->SelectableLeafCount(), "0.00");
    return std::string(Missing);
}

std::string RankItemInfoUI::GetNextValue(RankType rankType, const SkillInfo& entry) {
    const PlayerManager* player = PlayerManager::Instance();
    if (!player) return std::string(Missing);
    const int rank = player->GetRank(rankType);
    const int maxRank = player->GetMaxRank(rankType);
    // Tested before the list, so a maxed ability shows the maximum message even if the list holds
    // further steps.
    if (maxRank > 0 && rank >= maxRank) return std::string(PlayerManager::MaxRankMessage);
    if (rank >= 0 && rank < static_cast<int>(entry.skill.size())) {
        // The step after rank r sits at skill[r]: at rank 2 the current value comes from skill[1]
        // and the next from skill[2].
        return GetSkillValueText(&entry.skill[static_cast<std::size_t>(rank)]);
    }
    return std::string(Missing);
}

std::string RankItemInfoUI::GetSkillValueText(const Skill* step) {
    if (!step || step->rankValue.empty()) return std::string(Missing);
    return NumberFormat::Format(step->rankValue.front(), "0.##");
}

// Accepts null, so callers can pass Get() straight in for a text the scene leaves empty.
void RankItemInfoUI::SetText(engine::Text* widget, std::string_view value) {
    if (widget) widget->SetText(value);
}

}  // namespace game
