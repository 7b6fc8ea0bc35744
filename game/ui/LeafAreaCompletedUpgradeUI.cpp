/*
 * Answers an area-cleared event by filling and opening the offer panel, then grants one picked
 * upgrade or, after a video, the whole set. Show writes the texts and calls RefreshCandidates,
 * which asks the player for the upgradable abilities and gives each to a pooled row with a
 * callback into OnUpgradeClicked. Both reward paths finish in RefreshCandidates, so rows and
 * buttons follow the new ranks. They share upgradeConsumed: Show clears it, a successful reward
 * sets it, and while it is set further picks are turned away.
 */
#include "game/ui/LeafAreaCompletedUpgradeUI.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/StringFormat.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/LeafAreaInfo.h"
#include "game/foundation/SkillInfo.h"
#include "game/platform/AdManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/PanelStack.h"

#include <algorithm>

// The outcome line is written by the free pick and by select-all, and RefreshCandidates runs
// right after both. When that pick took the last candidates, the refresh finds none left; the
// "nothing to upgrade" line is for an opening that had nothing to offer, so it is written only
// while nothing has been taken, and the outcome the player just caused stays readable.

namespace game {

void LeafAreaCompletedUpgradeUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "panelObject", panelObject);
    engine::Visit(v, "titleText", titleText);
    engine::Visit(v, "areaNameText", areaNameText);
    engine::Visit(v, "nextAreaText", nextAreaText);
    engine::Visit(v, "rewardMessageText", rewardMessageText);
    engine::Visit(v, "stateText", stateText);
    engine::Visit(v, "itemRoot", itemRoot);
    engine::Visit(v, "itemPrefab", itemPrefab);
    engine::Visit(v, "emptyObject", emptyObject);
    engine::Visit(v, "continueButton", continueButton);
    engine::Visit(v, "selectAllButton", selectAllButton);
    engine::Visit(v, "iconInfos", iconInfos);
    engine::Visit(v, "titleFormat", titleFormat);
    engine::Visit(v, "nextAreaFormat", nextAreaFormat);
    engine::Visit(v, "noNextAreaMessage", noNextAreaMessage);
    engine::Visit(v, "emptyMessage", emptyMessage);
    engine::Visit(v, "upgradedMessageFormat", upgradedMessageFormat);
    engine::Visit(v, "upgradedAllMessageFormat", upgradedAllMessageFormat);
    engine::Visit(v, "itemSpacing", itemSpacing);
    // Clamped on reading only; a negative spacing would otherwise count as 0 in EnsureItemPool
    // anyway, but the field itself keeps to its range.
    if (v.IsReading()) itemSpacing = std::max(itemSpacing, 0.0f);
}

void LeafAreaCompletedUpgradeUI::OnCreate() {
    if (!panelObject.Get() && !GetTransform().Children().empty()) {
        panelObject = &GetTransform().Children().front()->GetGameObject();
    }
    engine::GameObject* panel = panelObject.Get();
    // A panel that is this component's own object is left on: switching it off would disable the
    // component too, and OnDisable drops the hub subscription that Show depends on.
    if (panel && panel != &GetGameObject()) panel->SetActive(false);
}

void LeafAreaCompletedUpgradeUI::OnEnable() {
    // Each Add here has its matching Remove in OnDisable, so switching the component off and on
    // again does not leave a handler registered twice.
    EventSystemManager::OnLeafAreaCompletedTipRequested.Add(this, &LeafAreaCompletedUpgradeUI::Show);
    if (engine::Button* b = continueButton.Get()) b->onClick.Add(this, &LeafAreaCompletedUpgradeUI::Hide);
    if (engine::Button* b = selectAllButton.Get()) {
        b->onClick.Add(this, &LeafAreaCompletedUpgradeUI::OnSelectAllButtonClicked);
    }
}

void LeafAreaCompletedUpgradeUI::OnStart() { RememberEarlierCompletions(); }

void LeafAreaCompletedUpgradeUI::OnDisable() {
    // Switched off with its panel: it no longer counts as open (Escape, the cursor).
    PanelStack::Remove(*this);
    EventSystemManager::OnLeafAreaCompletedTipRequested.Remove(this, &LeafAreaCompletedUpgradeUI::Show);
    if (engine::Button* b = continueButton.Get()) b->onClick.Remove(this, &LeafAreaCompletedUpgradeUI::Hide);
    if (engine::Button* b = selectAllButton.Get()) {
        b->onClick.Remove(this, &LeafAreaCompletedUpgradeUI::OnSelectAllButtonClicked);
    }
}

// The areas whose reward the loaded record holds as claimed were cleared in an earlier run and
// had their offer then. Read once, before this run can clear anything.
void LeafAreaCompletedUpgradeUI::RememberEarlierCompletions() {
    if (_earlierCompletionsKnown) return;
    const PlayerManager* player = PlayerManager::Instance();
    if (!player) return;
    _earlierCompletionsKnown = true;
    for (const LeafArea area : engine::EnumValues<LeafArea>()) {
        // The WasOffered test keeps the list free of duplicates when Show has already recorded the
        // area before this runs.
        if (player->IsAreaRewardClaimed(area) && !WasOffered(area)) _offeredAreas.push_back(area);
    }
}

bool LeafAreaCompletedUpgradeUI::WasOffered(LeafArea area) const {
    return std::find(_offeredAreas.begin(), _offeredAreas.end(), area) != _offeredAreas.end();
}

bool LeafAreaCompletedUpgradeUI::IsPanelShown() const {
    const engine::GameObject* panel = panelObject.Get();
    return panel && panel->IsActiveSelf();
}

void LeafAreaCompletedUpgradeUI::Show(LeafArea area) {
    // Tested before the area is recorded, so a request that arrives without a player does not use
    // up that area's offer.
    if (!PlayerManager::Instance()) return;
    if (WasOffered(area)) return;
    _offeredAreas.push_back(area);
    // Must be cleared before RefreshCandidates, which reads it to enable the buttons and to choose
    // whether the empty message appears.
    upgradeConsumed = false;
    EventSystemManager::HideMessageEvent.Invoke();
    SetAreaInfo(area);
    // Wipes the outcome of the previous opening. It has to come before RefreshCandidates, which
    // may write the empty message into the same line.
    SetStateText("");
    SetPanelActive(true);
    RefreshCandidates();
}

void LeafAreaCompletedUpgradeUI::Hide() { SetPanelActive(false); }

void LeafAreaCompletedUpgradeUI::SetPanelActive(bool active) {
    engine::GameObject* panel = panelObject.Get();
    if (!panel) return;
    panel->SetActive(active);
    if (active) {
        // The stack's close callback captures a bare this, so the entry has to go when the
        // component is disabled; OnDisable sees to that.
        PanelStack::Push(*this, [this] { Hide(); });
    } else {
        PanelStack::Remove(*this);
    }
}

// Takes the name from the area table and falls back to the enum's own name when the table, the row
// or its text is missing, so the formatted lines do not end up with a gap.
std::string LeafAreaCompletedUpgradeUI::GetAreaName(LeafArea area) {
    if (const GameInfo* info = GameInfo::Instance()) {
        if (const LeafAreaInfo* row = info->GetAreaName(area); row && !row->areaName.empty()) return row->areaName;
    }
    return engine::EnumName(area);
}

void LeafAreaCompletedUpgradeUI::SetAreaInfo(LeafArea area) {
    const std::string name = GetAreaName(area);
    SetText(titleText.Get(), engine::Format(titleFormat, {name}));
    SetText(areaNameText.Get(), name);
    SetNextAreaText();
    const GameInfo* info = GameInfo::Instance();
    const LeafAreaInfo* row = info ? info->GetAreaName(area) : nullptr;
    // Without a row an empty string is written, which clears the reward message left by the area
    // shown before.
    SetText(rewardMessageText.Get(), row ? row->rewardMessage : std::string());
}

void LeafAreaCompletedUpgradeUI::SetNextAreaText() {
    const PlayerManager* player = PlayerManager::Instance();
    // Just a starting value for the out parameter; it is read only after TryGetActiveLeafArea has
    // returned true.
    LeafArea next = LeafArea::MenLang;
    if (!player || !player->TryGetActiveLeafArea(next)) {
        SetText(nextAreaText.Get(), noNextAreaMessage);
        return;
    }
    SetText(nextAreaText.Get(), engine::Format(nextAreaFormat, {GetAreaName(next)}));
}

void LeafAreaCompletedUpgradeUI::SetStateText(std::string_view value) { SetText(stateText.Get(), value); }

// Rebuilds the list and lays it over the pool by index: with 5 pooled rows and 3 candidates, rows
// 0 to 2 are filled and rows 3 and 4 are switched off for later use. Also sets the empty object
// and the select-all button, so it has to run after each change of upgradeConsumed.
void LeafAreaCompletedUpgradeUI::RefreshCandidates() {
    const PlayerManager* player = PlayerManager::Instance();
    if (player) {
        player->GetAreaCompletionFreeUpgradeCandidates(&candidates);
    } else {
        candidates.clear();
    }
    const int count = static_cast<int>(candidates.size());
    EnsureItemPool(count);
    for (std::size_t i = 0; i < itemPool.size(); ++i) {
        LeafAreaFreeUpgradeItemUI* row = itemPool[i].Get();
        if (!row) continue;
        const bool shown = static_cast<int>(i) < count;
        row->GetGameObject().SetActive(shown);
        if (!shown) continue;
        row->Refresh(candidates[i], GetIcon(candidates[i]), [this](RankType type) { OnUpgradeClicked(type); },
                     !upgradeConsumed);
    }
    if (engine::GameObject* empty = emptyObject.Get()) empty->SetActive(count == 0);
    if (engine::Button* b = selectAllButton.Get()) b->interactable = count > 0 && !upgradeConsumed;
    if (count == 0 && !upgradeConsumed) SetStateText(emptyMessage);
}

// Grows the pool to `count` and does not shrink it. Without a prefab or a root no row is added and
// the pool may stay shorter than `count`, which is why RefreshCandidates loops over the pool and
// not over the candidates.
void LeafAreaCompletedUpgradeUI::EnsureItemPool(int count) {
    const LeafAreaFreeUpgradeItemUI* prefab = itemPrefab.Get();
    engine::Transform* root = itemRoot.Get();
    while (static_cast<int>(itemPool.size()) < count && prefab && root) {
        LeafAreaFreeUpgradeItemUI* row = engine::Instantiate(*prefab, root);
        // A failed copy leaves the pool size unchanged, so going on would repeat the loop without
        // end.
        if (!row) break;
        if (engine::RectTransform* rect = row->GetGameObject().GetComponent<engine::RectTransform>(); rect && itemSpacing > 0) {
            // The pool size before the append is the new row's index: with a spacing of 80 the
            // first row stays in place and the third, at index 2, moves down by 160.
            const float offset = itemSpacing * static_cast<float>(itemPool.size());
            rect->SetAnchoredPosition(rect->AnchoredPosition() - engine::Vector2{0, offset});
        }
        itemPool.emplace_back(row);
    }
}

engine::AssetRef<engine::Sprite> LeafAreaCompletedUpgradeUI::GetIcon(RankType rankType) const {
    for (const LeafAreaFreeUpgradeIconInfo& info : iconInfos) {
        // An entry without an icon is passed over, so a later entry for the same ability can still
        // supply one. When none does, the empty result makes the row hide its image.
        if (info.rankType == rankType && info.icon) return info.icon;
    }
    return {};
}

void LeafAreaCompletedUpgradeUI::OnUpgradeClicked(RankType rankType) {
    PlayerManager* player = PlayerManager::Instance();
    if (upgradeConsumed || !player) return;
    // A refused upgrade leaves the free pick unspent and saves nothing; the refresh below then
    // shows what can still be chosen.
    if (player->RewardUpgradeRank(rankType)) {
        upgradeConsumed = true;
        player->SaveGame();
        SetStateText(engine::Format(upgradedMessageFormat, {GetRankName(rankType)}));
    }
    RefreshCandidates();
}

std::string LeafAreaCompletedUpgradeUI::GetRankName(RankType rankType) {
    const SkillInfo* entry = nullptr;
    if (const PlayerManager* player = PlayerManager::Instance();
        player && player->TryGetSkillInfo(rankType, entry) && entry && !entry->name.empty()) {
        return entry->name;
    }
    return engine::EnumName(rankType);
}

void LeafAreaCompletedUpgradeUI::OnSelectAllButtonClicked() {
    AdManager* ads = AdManager::instance();
    if (!ads) return;  // no bridge: no video, no reward
    // The video may finish after this component is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<LeafAreaCompletedUpgradeUI> self(this);
    ads->ShowVideo([self] {
        if (LeafAreaCompletedUpgradeUI* panel = self.Get()) panel->UpgradeAllCandidates();
    });
}

void LeafAreaCompletedUpgradeUI::UpgradeAllCandidates() {
    PlayerManager* player = PlayerManager::Instance();
    // Checked again here because the free pick may have been spent while the video was running.
    if (upgradeConsumed || !player) return;
    int upgraded = 0;
    // Works on a copy, so a rebuild of `candidates` during the upgrades could not disturb the
    // loop.
    const std::vector<RankType> offered = candidates;
    for (const RankType type : offered) {
        if (player->RewardUpgradeRank(type)) ++upgraded;
    }
    // Nothing was granted, so the opening stays unspent and no save is made.
    if (upgraded == 0) {
        RefreshCandidates();
        return;
    }
    upgradeConsumed = true;
    player->SaveGame();
    // Counts the upgrades that succeeded, not the ones tried: 5 offered with 1 refused reports 4.
    // The flag is already set by now, so the refresh that follows keeps this text even when no
    // candidates remain.
    SetStateText(engine::Format(upgradedAllMessageFormat, {std::to_string(upgraded)}));
    RefreshCandidates();
}

void LeafAreaCompletedUpgradeUI::SetText(engine::Text* widget, std::string_view value) {
    if (widget) widget->SetText(value);
}

}  // namespace game
