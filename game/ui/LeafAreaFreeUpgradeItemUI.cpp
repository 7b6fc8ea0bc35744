/*
 * Fills one row from the player's ranks and the ability's table entry, and passes a button press
 * on to whoever filled it. Refresh stores the ability and the callback first, then writes the
 * texts; the click handler and GetCurrentValueText both read the stored rankType, so it must be
 * set before either is used.
 */
#include "game/ui/LeafAreaFreeUpgradeItemUI.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/StringFormat.h"
#include "game/foundation/Skill.h"
#include "game/foundation/SkillInfo.h"
#include "game/player/PlayerManager.h"
#include "game/ui/NumberFormat.h"

#include <algorithm>
#include <utility>

namespace game {

namespace {
constexpr std::string_view Missing = "--";
}

void LeafAreaFreeUpgradeItemUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "iconImage", iconImage);
    engine::Visit(v, "nameText", nameText);
    engine::Visit(v, "descriptionText", descriptionText);
    engine::Visit(v, "levelText", levelText);
    engine::Visit(v, "currentValueText", currentValueText);
    engine::Visit(v, "nextValueText", nextValueText);
    engine::Visit(v, "upgradeButton", upgradeButton);
    engine::Visit(v, "rankType", rankType);
}

void LeafAreaFreeUpgradeItemUI::OnEnable() {
    // The button is bound to the row's own handler, so Refresh can swap the stored callback
    // without touching the listener list.
    if (engine::Button* b = upgradeButton.Get()) b->onClick.Add(this, &LeafAreaFreeUpgradeItemUI::OnUpgradeButtonClicked);
}

void LeafAreaFreeUpgradeItemUI::OnDisable() {
    if (engine::Button* b = upgradeButton.Get()) b->onClick.Remove(this, &LeafAreaFreeUpgradeItemUI::OnUpgradeButtonClicked);
}

void LeafAreaFreeUpgradeItemUI::OnUpgradeButtonClicked() {
    // A row that has not been filled yet has an empty callback, and calling an empty std::function
    // throws.
    if (onUpgradeClicked) onUpgradeClicked(rankType);
}

void LeafAreaFreeUpgradeItemUI::SetIcon(const engine::AssetRef<engine::Sprite>& icon) {
    engine::Image* image = iconImage.Get();
    if (!image) return;
    image->sprite = icon;
    // Without an icon the image's whole object is switched off, so a reused row shows no picture
    // from its previous ability.
    image->GetGameObject().SetActive(static_cast<bool>(icon));
}

void LeafAreaFreeUpgradeItemUI::Refresh(RankType type, const engine::AssetRef<engine::Sprite>& icon,
                                        UpgradeClicked upgradeClicked, bool canUpgrade) {
    rankType = type;
    onUpgradeClicked = std::move(upgradeClicked);
    SetIcon(icon);
    if (engine::Button* b = upgradeButton.Get()) b->interactable = canUpgrade;
    const PlayerManager* player = PlayerManager::Instance();
    const SkillInfo* entry = nullptr;
    // With no entry, every text is overwritten so that nothing remains from the ability shown
    // before. The button keeps the state set above.
    if (!player || !player->TryGetSkillInfo(rankType, entry) || !entry) {
        SetText(nameText.Get(), Missing);
        SetText(descriptionText.Get(), "暂无信息");
        SetText(levelText.Get(), Missing);
        SetText(currentValueText.Get(), Missing);
        SetText(nextValueText.Get(), Missing);
        return;
    }
    const int rank = player->GetRank(rankType);
    const int maxRank = player->GetMaxRank(rankType);
    SetText(nameText.Get(), entry->name.empty() ? engine::EnumName(rankType) : entry->name);
    SetText(descriptionText.Get(), entry->description);
    SetText(levelText.Get(), engine::Format("等级.{0}/{1}", {std::to_string(rank), std::to_string(maxRank)}));
    SetText(currentValueText.Get(), GetCurrentValueText(rank, *entry));
    SetText(nextValueText.Get(), GetNextValueText(rank, maxRank, *entry));
}

// Prefers the value the player reports. The fallback reads the table, where rank n sits at index n
// - 1: with 5 steps, rank 3 reads index 2 and rank 7 is held at index 4. Rank 0 has no step and
// gives the dashes.
std::string LeafAreaFreeUpgradeItemUI::GetCurrentValueText(int currentRank, const SkillInfo& skillInfo) const {
    float value = 0;
    if (const PlayerManager* player = PlayerManager::Instance(); player && player->TryGetCurrentRankValue(rankType, value)) {
        return NumberFormat::Format(value, "0.##");
    }
    const int steps = static_cast<int>(skillInfo.skill.size());
    if (currentRank > 0 && steps > 0) {
        return GetSkillValueText(&skillInfo.skill[static_cast<std::size_t>(std::min(currentRank, steps) - 1)]);
    }
    return std::string(Missing);
}

// The current rank is itself the index of the next step: at rank 2 of 5, index 2 holds the value
// of rank 3, and at rank 5 the maximum message is returned. A maxRank of 0 or less skips that
// test, leaving the table's length as the limit.
std::string LeafAreaFreeUpgradeItemUI::GetNextValueText(int currentRank, int maxRank, const SkillInfo& skillInfo) {
    if (maxRank > 0 && currentRank >= maxRank) return std::string(PlayerManager::MaxRankMessage);
    if (currentRank >= 0 && currentRank < static_cast<int>(skillInfo.skill.size())) {
        return GetSkillValueText(&skillInfo.skill[static_cast<std::size_t>(currentRank)]);
    }
    return std::string(Missing);
}

std::string LeafAreaFreeUpgradeItemUI::GetSkillValueText(const Skill* skill) {
    if (!skill || skill->rankValue.empty()) return std::string(Missing);
    return NumberFormat::Format(skill->rankValue.front(), "0.##");
}

void LeafAreaFreeUpgradeItemUI::SetText(engine::Text* widget, std::string_view value) {
    if (widget) widget->SetText(value);
}

}  // namespace game
