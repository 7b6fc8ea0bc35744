#include "game/handling/HoldDiscardButton.h"

#include "engine/core/Time.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/handling/LeafDiscardManager.h"

#include <algorithm>
#include <cmath>

// A press belongs to the pointers holding the button, not to the last notification: a second
// finger, or Q while a finger rests there, joins the running press (no fresh batch, no fresh
// cap) and the press ends only when the last of them lets go. Otherwise a hover leaving the
// button, or the first of two fingers lifting, would cut a hold short.
//
// The button hides by its canvas group unless a separate root object is named. A root that is
// the button's own object or one of its parents is not switched off: the button would stop
// with it and never show again.

namespace game {

void HoldDiscardButton::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "discardManager", discardManager);
    engine::Visit(v, "selectionManager", selectionManager);
    engine::Visit(v, "buttonRoot", buttonRoot);
    engine::Visit(v, "canvasGroup", canvasGroup);
    engine::Visit(v, "discardStartSpeed", discardStartSpeed);
    engine::Visit(v, "discardAcceleration", discardAcceleration);
    engine::Visit(v, "discardInterval", discardInterval);
    engine::Visit(v, "minDiscardCount", minDiscardCount);
    engine::Visit(v, "maxDiscardCount", maxDiscardCount);
    if (v.IsReading()) ClampSettings();
}

void HoldDiscardButton::ClampSettings() {
    discardStartSpeed = std::max(0.0f, discardStartSpeed);
    discardAcceleration = std::max(0.0f, discardAcceleration);
    discardInterval = std::max(MinimumDiscardInterval, discardInterval);
    minDiscardCount = std::max(1, minDiscardCount);
    maxDiscardCount = std::max(minDiscardCount, maxDiscardCount);
}

void HoldDiscardButton::OnCreate() {
    ClampSettings();
    if (canvasGroup.IsUnset()) canvasGroup = GetGameObject().GetComponent<engine::CanvasGroup>();
}

void HoldDiscardButton::OnStart() { RefreshVisibility(); }

// A button switched off lets go of its pointers: their release will not reach it.
void HoldDiscardButton::OnDisable() {
    _pointers.Clear();
    _isPressing = false;
}

bool HoldDiscardButton::IsVisible() const {
    if (const PlayerLeafSelectionManager* selection = selectionManager.Get()) return selection->HasTrashBin();
    return static_cast<bool>(discardManager);
}

bool HoldDiscardButton::RootIsUsable() const {
    const engine::GameObject* root = buttonRoot.Get();
    return root && !GetTransform().IsChildOf(root->GetTransform());
}

void HoldDiscardButton::RefreshVisibility() {
    const bool visible = IsVisible();
    if (RootIsUsable()) {
        engine::GameObject* root = buttonRoot.Get();
        if (root->IsActiveSelf() != visible) root->SetActive(visible);
        return;
    }
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetAlpha(visible ? 1.0f : 0.0f);
        group->blocksRaycasts = visible;
        group->interactable = visible;
    }
}

void HoldDiscardButton::OnPointerDown(engine::PointerEventData& eventData) {
    if (!IsVisible()) return;
    _pointers.Press(eventData.pointerId);
    // Another finger joining a running press neither restarts its growth nor its cap.
    if (_isPressing) return;
    const double now = engine::Time::UnscaledTime();
    _isPressing = true;
    _pressStartTime = now;
    _nextDiscardTime = now;
    _discardedCount = 0;
    ThrowBatch(now);
}

void HoldDiscardButton::OnPointerUp(engine::PointerEventData& eventData) { EndPointer(eventData.pointerId); }

void HoldDiscardButton::OnPointerExit(engine::PointerEventData& eventData) { EndPointer(eventData.pointerId); }

void HoldDiscardButton::EndPointer(int pointerId) {
    if (_pointers.Release(pointerId)) _isPressing = false;
}

void HoldDiscardButton::OnUpdate() {
    RefreshVisibility();
    if (!IsVisible()) {
        // Looking away ends the press; looking back needs a new one.
        _pointers.Clear();
        _isPressing = false;
        return;
    }
    const double now = engine::Time::UnscaledTime();
    if (_isPressing && discardManager && _discardedCount < maxDiscardCount && now >= _nextDiscardTime) ThrowBatch(now);
}

int HoldDiscardButton::BatchSize(float heldSeconds, int alreadyThrown) const {
    const float t = heldSeconds;
    int size = minDiscardCount + static_cast<int>(std::floor(discardStartSpeed * t + discardAcceleration * t * t));
    if (size < minDiscardCount) {
        size = minDiscardCount;
    } else if (size > maxDiscardCount - alreadyThrown) {
        size = maxDiscardCount - alreadyThrown;
    }
    return size;
}

void HoldDiscardButton::ThrowBatch(double now) {
    const int size = BatchSize(static_cast<float>(now - _pressStartTime), _discardedCount);
    LeafDiscardManager* manager = discardManager.Get();
    const int thrown = manager ? manager->DiscardCollectedLeaves(size) : 0;
    _discardedCount += thrown;
    if (thrown > 0 && _discardedCount < maxDiscardCount) {
        _nextDiscardTime = now + discardInterval;
    } else {
        _isPressing = false;
    }
}

}  // namespace game
