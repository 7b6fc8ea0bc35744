#include "game/handling/HoldTieLeafBagButton.h"

#include "engine/core/Time.h"
#include "engine/core/Math.h"
#include "game/foundation/EventSystemManager.h"
#include "game/handling/PlayerLeafBagManager.h"

#include <algorithm>

// Like the other hold buttons, a press belongs to the pointers holding the button: F and a
// finger together make one hold, which ends only when the last of them lets go. The hold ends
// on its own once the bag is tied or the load stops being full, and when the button is
// switched off (it hides while no full load can be tied): the release of its pointers will
// not reach it then.

namespace game {

void HoldTieLeafBagButton::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "leafBagManager", leafBagManager);
    engine::Visit(v, "progressImage", progressImage);
    engine::Visit(v, "tieDuration", tieDuration);
    engine::Visit(v, "useUnscaledTime", useUnscaledTime);
    engine::Visit(v, "showNotFullMessage", showNotFullMessage);
    engine::Visit(v, "notFullMessage", notFullMessage);
    if (v.IsReading()) tieDuration = std::max(tieDuration, MinimumTieDuration);
}

void HoldTieLeafBagButton::OnCreate() { tieDuration = std::max(tieDuration, MinimumTieDuration); }

void HoldTieLeafBagButton::OnDisable() {
    _pointers.Clear();
    EndPress();
}

double HoldTieLeafBagButton::Now() const {
    return useUnscaledTime ? engine::Time::UnscaledTime() : engine::Time::GameTime();
}

void HoldTieLeafBagButton::SetProgress(float progress) {
    if (engine::Image* image = progressImage.Get()) image->fillAmount = progress;
}

void HoldTieLeafBagButton::OnPointerDown(engine::PointerEventData& eventData) {
    const bool first = _pointers.Press(eventData.pointerId);
    // Another pointer joining a running hold does not restart it.
    if (!first && _isPressing) return;
    const PlayerLeafBagManager* manager = leafBagManager.Get();
    if (manager && manager->CanTieFullBag()) {
        _isPressing = true;
        _hasTiedThisPress = false;
        _pressStartTime = Now();
    } else if (showNotFullMessage) {
        EventSystemManager::ShowMessageEvent.Invoke(notFullMessage);
    }
    SetProgress(0);
}

void HoldTieLeafBagButton::OnPointerUp(engine::PointerEventData& eventData) { EndPointer(eventData.pointerId); }

void HoldTieLeafBagButton::OnPointerExit(engine::PointerEventData& eventData) { EndPointer(eventData.pointerId); }

void HoldTieLeafBagButton::EndPointer(int pointerId) {
    if (_pointers.Release(pointerId)) EndPress();
}

void HoldTieLeafBagButton::EndPress() {
    _isPressing = false;
    SetProgress(0);
}

void HoldTieLeafBagButton::OnUpdate() {
    if (!_isPressing || _hasTiedThisPress) return;
    PlayerLeafBagManager* manager = leafBagManager.Get();
    if (manager && manager->CanTieFullBag()) {
        const float progress = engine::math::Clamp01(static_cast<float>((Now() - _pressStartTime) / tieDuration));
        SetProgress(progress);
        if (progress < 1.0f) return;
        _hasTiedThisPress = true;
        manager->TryTieFullBag();
    }
    EndPress();
}

}  // namespace game
