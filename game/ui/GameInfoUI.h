#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"

#include <string>

namespace game {

// The area display of the HUD: the name of the area the player stands in, the share of its
// leaves already collected (a percentage text and a slider whose range the scene sets to
// 0..100) and the picture and text of the area's completion reward. It shows what the last
// OnLeafAreaChanged said; an area without a row in the area table leaves it as it is.
class GameInfoUI final : public engine::Component {
    ENGINE_COMPONENT(GameInfoUI)

    // ---- settings from the scene (all expected; a missing one is skipped)
    engine::Ref<engine::Text> areaNameText;
    engine::Ref<engine::Text> areaProgressText;
    engine::Ref<engine::Slider> areaCollectSlider;
    engine::Ref<engine::Image> areaRewardImage;
    engine::Ref<engine::Text> areaRewardText;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Hub handler of OnLeafAreaChanged: shows `leafArea` with `collectedCount` of `leafCount`.
    void AreaChanged(LeafArea leafArea, int collectedCount, int leafCount);

    // The share shown for `collectedCount` of `leafCount`, in percent; 0 without leaves.
    static float Percent(int collectedCount, int leafCount);

private:
    std::string _label;  // reused for the percentage text
};

}  // namespace game
