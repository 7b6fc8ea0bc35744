#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <functional>
#include <vector>

namespace game {

// The reward chest: the player taps the chest to fill its bar against a steady drain; at 95 %
// the chest closes and a reward video is asked for, whose answer grants the reward the chest
// was offered with. The close button gives the chest up without a reward. Each offer is a
// fresh copy of the chest template (the ad bridge makes it), and a closed chest destroys
// itself.
class BoxManager final : public engine::Component {
    ENGINE_COMPONENT(BoxManager)

    // Fill drained per second of game time.
    static constexpr float DrainPerSecond = 0.3f;
    // The fill at which the chest opens its video.
    static constexpr float OpenAt = 0.95f;

    // ---- settings from the scene
    engine::Ref<engine::Transform> tapTarget;     // punched on every tap (the chest picture)
    engine::Ref<engine::GameObject> boxObj;       // the visible chest, active only while offered
    std::vector<engine::AssetRef<engine::Sprite>> sprites;  // chest pictures, one drawn at random
    engine::Ref<engine::Image> boxImg;            // shows the chosen picture
    float clickAddValue = 0.1f;                   // fill added per tap
    engine::Ref<engine::Image> fillImg;           // shows the fill (0..1)
    engine::Ref<engine::Button> btn;              // the tap button
    engine::Ref<engine::Button> closeBtn;         // gives the chest up

    // ---- state
    float filledValue = 0;  // current fill, 0..1 (a copy starts empty)
    bool isShowBox = false; // true while offered

    void VisitFields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // Offers the chest with its reward.
    void ShowADBox(std::function<void()> reward);
    // One tap on the chest.
    void OnClick();
    // Closes the chest without its reward; the chest object is destroyed.
    void HideBox();

    // True while a reward waits for the fill.
    bool HasReward() const { return static_cast<bool>(callback); }
    // The picture drawn for this chest (an index of sprites), or -1 before the first frame.
    int ChosenSprite() const { return _chosenSprite; }

private:
    std::function<void()> callback;  // the reward to grant
    engine::Tween _tapTween;
    int _chosenSprite = -1;
};

}  // namespace game
