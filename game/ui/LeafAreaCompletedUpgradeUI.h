#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"
#include "game/ui/LeafAreaFreeUpgradeIconInfo.h"
#include "game/ui/LeafAreaFreeUpgradeItemUI.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The panel that opens when an area is cleared: it names the area and the one unlocked next,
// repeats the area's reward and offers every ability that can still be upgraded, one of them for
// free or all of them for a reward video, once per opening. Continue (or Escape) closes it.
//
// The component listens while its panel is hidden, so the panel is a child object. Each
// cleared area is offered once: leaves of a finished area that are counted later (a flight
// that lands after the last leaf) raise the completion again, and the areas cleared in earlier
// runs had their offer then.
class LeafAreaCompletedUpgradeUI final : public engine::Component {
    ENGINE_COMPONENT(LeafAreaCompletedUpgradeUI)

    // ---- settings from the scene
    engine::Ref<engine::GameObject> panelObject;  // the visible panel; the first child when empty
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> areaNameText;
    engine::Ref<engine::Text> nextAreaText;
    engine::Ref<engine::Text> rewardMessageText;
    engine::Ref<engine::Text> stateText;          // the outcome line
    engine::Ref<engine::Transform> itemRoot;      // parent of the rows
    engine::Ref<LeafAreaFreeUpgradeItemUI> itemPrefab;  // the row copied for each candidate
    engine::Ref<engine::GameObject> emptyObject;  // shown when nothing can be upgraded
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Button> selectAllButton;
    std::vector<LeafAreaFreeUpgradeIconInfo> iconInfos;
    std::string titleFormat = "{0} 清扫完成";
    std::string nextAreaFormat = "下一区域已解锁：{0}";
    std::string noNextAreaMessage = "所有区域已清扫完成";
    std::string emptyMessage = "暂无可免费升级的能力";
    std::string upgradedMessageFormat = "已免费升级：{0}";
    std::string upgradedAllMessageFormat = "已免费升级全部奖励：{0} 项";
    // Rows are stacked downwards from where the template lays its row out, this many UI units
    // apart; 0 leaves every row where the template puts it (a layout of the scene's own).
    float itemSpacing = 0;

    // ---- state of this opening
    std::vector<RankType> candidates;
    std::vector<engine::Ref<LeafAreaFreeUpgradeItemUI>> itemPool;
    bool upgradeConsumed = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    // Hub handler of OnLeafAreaCompletedTipRequested: opens the offer for `area` (once per area).
    void Show(LeafArea area);
    // The continue button: closes the panel.
    void Hide();
    void SetAreaInfo(LeafArea area);
    void SetNextAreaText();
    void SetStateText(std::string_view value);
    void SetPanelActive(bool active);
    void RefreshCandidates();
    void EnsureItemPool(int count);
    engine::AssetRef<engine::Sprite> GetIcon(RankType rankType) const;
    // A row's button: the one free upgrade of this opening.
    void OnUpgradeClicked(RankType rankType);
    // The select-all button: every candidate, after a reward video.
    void OnSelectAllButtonClicked();
    static std::string GetRankName(RankType rankType);
    static std::string GetAreaName(LeafArea area);

    bool IsPanelShown() const;
    // Whether the offer of `area` has been made (this run, or an earlier one).
    bool WasOffered(LeafArea area) const;

private:
    static void SetText(engine::Text* widget, std::string_view value);
    void RememberEarlierCompletions();
    // Runs the select-all reward; the video's callback.
    void UpgradeAllCandidates();

    std::vector<LeafArea> _offeredAreas;
    bool _earlierCompletionsKnown = false;
};

}  // namespace game
