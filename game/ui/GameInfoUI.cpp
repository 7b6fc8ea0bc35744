/*
 * Fills the area display from one hub event. AreaChanged looks up the area's row in the game's
 * area table, takes name and reward from it and works out the progress from the two counts that
 * came with the event. The component keeps no copy of the area, so between events the widgets
 * themselves hold what is shown.
 */
#include "game/ui/GameInfoUI.h"

#include "game/foundation/EventSystemManager.h"
#include "game/foundation/GameInfo.h"
#include "game/ui/NumberFormat.h"

// The reward image is drawn only while it has a picture: a row without one (and the display
// before its first area) would otherwise show the image as a plain white square.

namespace game {

namespace {
constexpr std::string_view PercentFormat = "00.00";
}

void GameInfoUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "areaNameText", areaNameText);
    engine::Visit(v, "areaProgressText", areaProgressText);
    engine::Visit(v, "areaCollectSlider", areaCollectSlider);
    engine::Visit(v, "areaRewardImage", areaRewardImage);
    engine::Visit(v, "areaRewardText", areaRewardText);
}

void GameInfoUI::OnEnable() { EventSystemManager::OnLeafAreaChanged.Add(this, &GameInfoUI::AreaChanged); }

void GameInfoUI::OnDisable() { EventSystemManager::OnLeafAreaChanged.Remove(this, &GameInfoUI::AreaChanged); }

float GameInfoUI::Percent(int collectedCount, int leafCount) {
    if (leafCount <= 0) return 0;
    // Divided as doubles, since integer division would give 0 until the last leaf: 25 of 200 is
    // 0.125, returned as 12.5.
    return static_cast<float>(static_cast<double>(collectedCount) / static_cast<double>(leafCount) * 100.0);
}

void GameInfoUI::AreaChanged(LeafArea leafArea, int collectedCount, int leafCount) {
    const GameInfo* info = GameInfo::Instance();
    const LeafAreaInfo* row = info ? info->GetAreaName(leafArea) : nullptr;
    // Leaving before the first widget is touched keeps the name, reward and progress of one area
    // together.
    if (!row) return;

    if (engine::Text* text = areaRewardText.Get()) text->SetText(row->rewardMessage);
    if (engine::Image* image = areaRewardImage.Get()) {
        image->sprite = row->rewardSprite;
        // Set both ways, so a row with a picture brings the image back after one without.
        image->SetEnabled(static_cast<bool>(row->rewardSprite));
    }
    const float percent = Percent(collectedCount, leafCount);
    if (engine::Text* text = areaProgressText.Get()) {
        _label.clear();
        NumberFormat::AppendTo(_label, percent, PercentFormat);
        _label += '%';
        text->SetText(_label);
    }
    if (engine::Text* text = areaNameText.Get()) text->SetText(row->areaName);
    if (engine::Slider* slider = areaCollectSlider.Get()) slider->SetValue(percent);
}

}  // namespace game
