#include "game/handling/HoldRakeButton.h"

#include "engine/core/Time.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>

// As with the other hold buttons, a press belongs to the pointers holding the button: it starts
// with the first and ends when the last lets go or leaves, so R and a finger together make one
// press. A press that ends by leaving the button is cancelled and its release is no tap.
//
// Ending a press drops the stroke queued behind a running one, so letting go stops the raking
// at once. A tap is therefore requested after the press is cancelled: requested first, it
// would be queued and then dropped by its own release.
//
// A button switched off (collect mode hides it) ends its press and drops the queued stroke:
// its pointers' releases will never reach it, and a press left standing would rake on its own
// the moment it shows again.

namespace game {

void HoldRakeButton::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "leafManager", leafManager);
    engine::Visit(v, "rakeCooldown", rakeCooldown);
    engine::Visit(v, "minStrengthMultiplier", minStrengthMultiplier);
    engine::Visit(v, "maxStrengthMultiplier", maxStrengthMultiplier);
    engine::Visit(v, "strengthStartSpeed", strengthStartSpeed);
    engine::Visit(v, "strengthAcceleration", strengthAcceleration);
    engine::Visit(v, "holdFirstTriggerDelay", holdFirstTriggerDelay);
    engine::Visit(v, "holdFirstTriggerStrengthMultiplier", holdFirstTriggerStrengthMultiplier);
    engine::Visit(v, "useUnscaledTime", useUnscaledTime);
    engine::Visit(v, "cooldownImage", cooldownImage);
    engine::Visit(v, "notOwnedMessage", notOwnedMessage);
    if (v.IsReading()) ClampSettings();
}

void HoldRakeButton::ClampSettings() {
    rakeCooldown = std::max(MinimumCooldown, rakeCooldown);
    minStrengthMultiplier = std::max(MinimumStrength, minStrengthMultiplier);
    maxStrengthMultiplier = std::max(minStrengthMultiplier, maxStrengthMultiplier);
    strengthStartSpeed = std::max(0.0f, strengthStartSpeed);
    strengthAcceleration = std::max(0.0f, strengthAcceleration);
    holdFirstTriggerDelay = std::max(0.0f, holdFirstTriggerDelay);
    holdFirstTriggerStrengthMultiplier =
        std::clamp(holdFirstTriggerStrengthMultiplier, minStrengthMultiplier, maxStrengthMultiplier);
}

void HoldRakeButton::OnCreate() { ClampSettings(); }

void HoldRakeButton::OnDisable() {
    _pointers.Clear();
    CancelPress();
    _cooldownFill.Reset(cooldownImage.Get());
}

bool HoldRakeButton::IsUsable() {
    const PlayerManager* player = PlayerManager::Instance();
    return player && player->IsToolOwned(ToolType::Rake);
}

double HoldRakeButton::Now() const { return useUnscaledTime ? engine::Time::UnscaledTime() : engine::Time::GameTime(); }

LeafManager* HoldRakeButton::Receiver() const {
    if (LeafManager* manager = leafManager.Get()) return manager;
    return leafManager.IsUnset() ? LeafManager::Instance() : nullptr;
}

float HoldRakeButton::StrengthAt(double heldSeconds) const {
    const float t = static_cast<float>(std::max(heldSeconds, 0.0));
    const float s = minStrengthMultiplier + strengthStartSpeed * t + strengthAcceleration * t * t;
    return std::clamp(s, minStrengthMultiplier, maxStrengthMultiplier);
}

bool HoldRakeButton::Request(double now, float strength) {
    LeafManager* manager = Receiver();
    if (!IsUsable() || !manager || !manager->RequestDirectionalLeafMove(strength)) return false;
    _hasRakedThisPress = true;
    _nextRakeTime = now + rakeCooldown;
    return true;
}

void HoldRakeButton::CancelPress() {
    _isPressing = false;
    if (LeafManager* manager = Receiver()) manager->CancelPendingDirectionalLeafMove();
}

void HoldRakeButton::OnPointerDown(engine::PointerEventData& eventData) {
    if (!IsUsable()) {
        if (PlayerManager::Instance() && !notOwnedMessage.empty()) EventSystemManager::ShowMessageEvent.Invoke(notOwnedMessage);
        return;
    }
    _pointers.Press(eventData.pointerId);
    // Another pointer joining a running press does not restart it.
    if (_isPressing) return;
    _isPressing = true;
    _hasRakedThisPress = false;
    _pressStartTime = Now();
}

void HoldRakeButton::OnPointerUp(engine::PointerEventData& eventData) {
    if (!_pointers.Release(eventData.pointerId) || !_isPressing) return;
    const double now = Now();
    const bool tap = !_hasRakedThisPress && now - _pressStartTime < holdFirstTriggerDelay && now >= _nextRakeTime;
    CancelPress();
    if (tap) Request(now, minStrengthMultiplier);
}

void HoldRakeButton::OnPointerExit(engine::PointerEventData& eventData) {
    if (_pointers.Release(eventData.pointerId)) CancelPress();
}

void HoldRakeButton::OnUpdate() {
    if (!IsUsable()) {
        if (_isPressing) {
            _pointers.Clear();
            CancelPress();
        }
        return;
    }
    const double now = Now();
    if (_isPressing && Receiver() && now >= _pressStartTime + holdFirstTriggerDelay && now >= _nextRakeTime) {
        float strength = StrengthAt(now - _pressStartTime);
        if (!_hasRakedThisPress) strength = std::max(strength, holdFirstTriggerStrengthMultiplier);
        Request(now, strength);
    }
    const bool running = now < _nextRakeTime;
    const float progress =
        static_cast<float>(std::clamp((now - (_nextRakeTime - rakeCooldown)) / rakeCooldown, 0.0, 1.0));
    _cooldownFill.Step(cooldownImage.Get(), running, progress);
}

}  // namespace game
