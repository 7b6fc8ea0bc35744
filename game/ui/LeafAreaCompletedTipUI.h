#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"

#include <string>

namespace game {

// The banner that names a cleared area: it drops in from above while fading in, stays a
// moment, then rises and fades out and is switched off. A second completion while one shows
// starts over with the newer area. The banner is a child object, so the component keeps
// listening while it is hidden.
class LeafAreaCompletedTipUI final : public engine::Component {
    ENGINE_COMPONENT(LeafAreaCompletedTipUI)

    // ---- settings from the scene
    engine::Ref<engine::GameObject> tipObject;     // the banner; the first child when empty
    engine::Ref<engine::RectTransform> tipRect;    // what moves; this object's rectangle when empty
    engine::Ref<engine::CanvasGroup> canvasGroup;  // what fades; the group on this object when empty
    engine::Ref<engine::Text> tipText;
    std::string messageFormat = "{0} 已落满了落叶";
    float hiddenTopOffset = 160;  // UI units above the laid-out place, at least 0
    float showDuration = 0.35f;   // seconds, at least 0
    float stayDuration = 1.2f;    // seconds, at least 0
    float hideDuration = 0.25f;   // seconds, at least 0
    engine::Ease showEase = engine::Ease::OutCubic;
    engine::Ease hideEase = engine::Ease::InCubic;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Hub handler of OnLeafAreaCompletedTipRequested.
    void ShowAreaCompletedTip(LeafArea area);
    void SetTipText(LeafArea area);
    // Stops the tip and hides the banner at once.
    void HideImmediate();
    void EnsureReferences();
    void KillTipSequence();

    engine::Vector2 ShownPosition() const { return shownPosition; }
    engine::Vector2 HiddenPosition() const { return shownPosition + engine::Vector2{0, hiddenTopOffset}; }
    bool IsShowing() const { return tipSequence.IsActive(); }

private:
    void ApplySettingLimits();

    engine::Vector2 shownPosition{0, 0};
    engine::Sequence tipSequence;
};

}  // namespace game
