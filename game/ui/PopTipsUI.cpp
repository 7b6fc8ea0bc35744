#include "game/ui/PopTipsUI.h"

#include "engine/tween/Tweens.h"
#include "game/foundation/EventSystemManager.h"

#include <algorithm>

// A hide that arrives while the tip is already fading out leaves that fade running instead of
// starting it again from where it stands. The target selection asks to hide the tip on each of
// its sweeps while nothing is aimed at, and its sweeps come faster than a fade-out lasts;
// restarting the fade each time would keep the tip forever on its way out, never switched off
// and its text never cleared. A show always restarts from the current alpha, so the newest
// message is what stays.

namespace game {

void PopTipsUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "messageText", messageText);
    engine::Visit(v, "canvasGroup", canvasGroup);
    engine::Visit(v, "popTipsObject", popTipsObject);
    engine::Visit(v, "showDuration", showDuration);
    engine::Visit(v, "hideDuration", hideDuration);
    engine::Visit(v, "showEase", showEase);
    engine::Visit(v, "hideEase", hideEase);
    if (v.IsReading()) ApplySettingLimits();
}

void PopTipsUI::ApplySettingLimits() {
    showDuration = std::max(showDuration, 0.0f);
    hideDuration = std::max(hideDuration, 0.0f);
}

void PopTipsUI::OnEnable() {
    EventSystemManager::ShowMessageEvent.Add(this, &PopTipsUI::ShowMessage);
    EventSystemManager::HideMessageEvent.Add(this, &PopTipsUI::HideMessage);
}

void PopTipsUI::OnDisable() {
    EventSystemManager::ShowMessageEvent.Remove(this, &PopTipsUI::ShowMessage);
    EventSystemManager::HideMessageEvent.Remove(this, &PopTipsUI::HideMessage);
    KillFadeTween();
}

void PopTipsUI::ShowMessage(const std::string& message) {
    KillFadeTween();
    if (engine::GameObject* tip = popTipsObject.Get()) tip->SetActive(true);
    if (engine::Text* text = messageText.Get()) text->SetText(message);
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!group) return;
    group->SetAlpha(std::clamp(group->Alpha(), 0.0f, 1.0f));
    _fade = Fade::In;
    _fadeTween = engine::Tweens::DoFade(*group, 1, showDuration).SetEase(showEase).OnComplete([this] {
        _fadeTween = {};
        _fade = Fade::None;
    });
}

void PopTipsUI::HideMessage() {
    if (RunningFade() == Fade::Out) return;
    KillFadeTween();
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!group) {
        FinishHide();
        return;
    }
    _fade = Fade::Out;
    _fadeTween = engine::Tweens::DoFade(*group, 0, hideDuration).SetEase(hideEase).OnComplete([this] {
        _fadeTween = {};
        _fade = Fade::None;
        FinishHide();
    });
}

void PopTipsUI::FinishHide() {
    if (engine::Text* text = messageText.Get()) text->SetText("");
    if (engine::GameObject* tip = popTipsObject.Get()) tip->SetActive(false);
}

void PopTipsUI::KillFadeTween() {
    _fadeTween.Kill();
    _fadeTween = {};
    _fade = Fade::None;
}

}  // namespace game
