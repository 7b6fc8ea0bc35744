#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

// The one place where the game's short messages appear: the prompt of what the player aims
// at, refusals such as "金币不足", reward texts. ShowMessageEvent puts a message up (fading the
// tip in) and it stays until HideMessageEvent fades it out; there is no timer. A new message
// while one shows replaces its text at once.
class PopTipsUI final : public engine::Component {
    ENGINE_COMPONENT(PopTipsUI)

    // ---- settings from the scene
    engine::Ref<engine::Text> messageText;          // the message; may be empty
    engine::Ref<engine::CanvasGroup> canvasGroup;   // fades the tip; without it show and hide are immediate
    // Switched on to show, off once hidden; may be empty. A child of this component's object, so
    // switching it off leaves the tip listening.
    engine::Ref<engine::GameObject> popTipsObject;
    float showDuration = 0.2f;                      // fade-in seconds, at least 0
    float hideDuration = 0.2f;                      // fade-out seconds, at least 0
    engine::Ease showEase = engine::Ease::OutCubic;
    engine::Ease hideEase = engine::Ease::InCubic;

    // Where the fade stands.
    enum class Fade { None, In, Out };

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Hub handler of ShowMessageEvent.
    void ShowMessage(const std::string& message);
    // Hub handler of HideMessageEvent.
    void HideMessage();
    // Stops the running fade where it is, without completing it.
    void KillFadeTween();

    Fade RunningFade() const { return _fadeTween.IsActive() ? _fade : Fade::None; }

private:
    void ApplySettingLimits();
    void FinishHide();

    engine::Tween _fadeTween;
    Fade _fade = Fade::None;
};

}  // namespace game
