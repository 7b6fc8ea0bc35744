#include "game/ui/LeafAreaCompletedTipUI.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/LeafAreaInfo.h"

#include <algorithm>

// Two choices differ from the plainest reading of the banner's settings:
// - Without a tip object set, the banner is the first child. Taking this component's own object
//   instead would switch the component off with the banner at creation, and it would never hear
//   a completion again.
// - A tip cut short because the component goes inactive (the HUD hidden, a scene change) is put
//   away at once. Killing the sequence alone would leave the banner half faded wherever it
//   stopped, and with nothing left to finish it, it would stay on screen.

namespace game {

void LeafAreaCompletedTipUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "tipObject", tipObject);
    engine::Visit(v, "tipRect", tipRect);
    engine::Visit(v, "canvasGroup", canvasGroup);
    engine::Visit(v, "tipText", tipText);
    engine::Visit(v, "messageFormat", messageFormat);
    engine::Visit(v, "hiddenTopOffset", hiddenTopOffset);
    engine::Visit(v, "showDuration", showDuration);
    engine::Visit(v, "stayDuration", stayDuration);
    engine::Visit(v, "hideDuration", hideDuration);
    engine::Visit(v, "showEase", showEase);
    engine::Visit(v, "hideEase", hideEase);
    if (v.IsReading()) ApplySettingLimits();
}

void LeafAreaCompletedTipUI::ApplySettingLimits() {
    hiddenTopOffset = std::max(hiddenTopOffset, 0.0f);
    showDuration = std::max(showDuration, 0.0f);
    stayDuration = std::max(stayDuration, 0.0f);
    hideDuration = std::max(hideDuration, 0.0f);
}

void LeafAreaCompletedTipUI::EnsureReferences() {
    if (!tipObject.Get() && !GetTransform().Children().empty()) {
        tipObject = &GetTransform().Children().front()->GetGameObject();
    }
    if (!tipRect.Get()) {
        if (engine::RectTransform* own = GetGameObject().GetComponent<engine::RectTransform>()) tipRect = own;
    }
    if (!canvasGroup.Get()) {
        if (engine::CanvasGroup* own = GetGameObject().GetComponent<engine::CanvasGroup>()) canvasGroup = own;
    }
}

void LeafAreaCompletedTipUI::OnCreate() {
    ApplySettingLimits();
    EnsureReferences();
    if (const engine::RectTransform* rect = tipRect.Get()) shownPosition = rect->AnchoredPosition();
    HideImmediate();
}

void LeafAreaCompletedTipUI::OnEnable() {
    EventSystemManager::OnLeafAreaCompletedTipRequested.Add(this, &LeafAreaCompletedTipUI::ShowAreaCompletedTip);
}

void LeafAreaCompletedTipUI::OnDisable() {
    EventSystemManager::OnLeafAreaCompletedTipRequested.Remove(this, &LeafAreaCompletedTipUI::ShowAreaCompletedTip);
    if (IsShowing()) HideImmediate();
}

void LeafAreaCompletedTipUI::KillTipSequence() {
    tipSequence.Kill();
    tipSequence = {};
}

void LeafAreaCompletedTipUI::HideImmediate() {
    KillTipSequence();
    if (engine::RectTransform* rect = tipRect.Get()) rect->SetAnchoredPosition(HiddenPosition());
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(0);
    engine::GameObject* banner = tipObject.Get();
    if (banner && banner != &GetGameObject()) banner->SetActive(false);
}

void LeafAreaCompletedTipUI::SetTipText(LeafArea area) {
    engine::Text* text = tipText.Get();
    if (!text) return;
    std::string name = engine::EnumName(area);
    if (const GameInfo* info = GameInfo::Instance()) {
        if (const LeafAreaInfo* row = info->GetAreaName(area); row && !row->areaName.empty()) name = row->areaName;
    }
    text->SetText(engine::Format(messageFormat, {name}));
}

void LeafAreaCompletedTipUI::ShowAreaCompletedTip(LeafArea area) {
    engine::RectTransform* rect = tipRect.Get();
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!rect || !group) return;
    KillTipSequence();
    SetTipText(area);
    if (engine::GameObject* banner = tipObject.Get()) banner->SetActive(true);
    rect->SetAnchoredPosition(HiddenPosition());
    group->SetAlpha(0);
    group->blocksRaycasts = false;
    group->interactable = false;

    engine::Sequence s = engine::Tweens::Sequence();
    s.Append(engine::Tweens::DoAnchorPos(*rect, shownPosition, showDuration).SetEase(showEase))
        .Join(engine::Tweens::DoFade(*group, 1, showDuration))
        .AppendInterval(stayDuration)
        .Append(engine::Tweens::DoAnchorPos(*rect, HiddenPosition(), hideDuration).SetEase(hideEase))
        .Join(engine::Tweens::DoFade(*group, 0, hideDuration))
        .SetTarget(*this)
        .OnComplete([this] {
            engine::GameObject* banner = tipObject.Get();
            if (banner && banner != &GetGameObject()) banner->SetActive(false);
            tipSequence = {};
        });
    tipSequence = s;
}

}  // namespace game
