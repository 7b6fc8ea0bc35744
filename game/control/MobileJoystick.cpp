#include "game/control/MobileJoystick.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/control/MobilePointerPosition.h"
#include "game/control/MobileTouchPointerRegistry.h"

#include <algorithm>

// The stick follows its finger through the raw touch list rather than the drag notifications:
// the UI only tells the object a drag started on, and says nothing in a frame in which the
// finger stood still, while the stick must report its deflection every frame until the finger
// is lifted.

namespace game {

void MobileJoystick::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "handle", handle);
    engine::Visit(v, "radius", radius);
}

void MobileJoystick::OnCreate() { _rectTransform = GetGameObject().GetComponent<engine::RectTransform>(); }

bool MobileJoystick::TryClaimPointer(const engine::PointerEventData& eventData) {
    if (IsPressed()) return false;
    const engine::RectTransform* rect = _rectTransform.Get();
    if (!rect || !engine::RectTransformUtility::RectangleContainsScreenPoint(*rect, eventData.position,
                                                                            eventData.pressEventCamera)) {
        return false;
    }
    if (!MobileTouchPointerRegistry::TryClaim(eventData.pointerId, MobileTouchPointerOwner::Joystick)) return false;
    pointerId = eventData.pointerId;
    eventCamera = eventData.pressEventCamera;
    return true;
}

void MobileJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    // Dragging starts with the first movement, so the stick never lags behind the finger.
    eventData.useDragThreshold = false;
    if (TryClaimPointer(eventData)) UpdateStick(eventData.position);
}

void MobileJoystick::OnInitializePotentialDrag(engine::PointerEventData& eventData) { eventData.useDragThreshold = false; }

void MobileJoystick::OnBeginDrag(engine::PointerEventData& eventData) { TryClaimPointer(eventData); }

void MobileJoystick::OnDrag(engine::PointerEventData&) {}

void MobileJoystick::OnPointerUp(engine::PointerEventData& eventData) {
    if (IsPressed() && eventData.pointerId == pointerId) ResetStick();
}

void MobileJoystick::OnUpdate() {
    if (!IsPressed()) return;
    engine::Vector2 position;
    if (MobilePointerPosition::TryGet(pointerId, position)) {
        UpdateStick(position);
    } else {
        ResetStick();
    }
}

void MobileJoystick::OnDisable() {
    // A stick hidden or destroyed under a finger lets the finger go, so the other control
    // can take it and the stick starts afresh when it shows again.
    if (IsPressed()) ResetStick();
}

void MobileJoystick::UpdateStick(engine::Vector2 screenPosition) {
    const engine::RectTransform* rect = _rectTransform.Get();
    engine::Vector2 local{0, 0};
    if (!rect || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPosition,
                                                                                  eventCamera.Get(), local)) {
        return;
    }
    const float reach = std::max(radius, 0.0f);
    const float length = glm::length(local);
    if (length > reach) local = length > 0 ? local * (reach / length) : engine::Vector2{0, 0};
    direction = radius > 0 ? local / radius : engine::Vector2{0, 0};
    if (engine::RectTransform* knob = handle.Get()) knob->SetAnchoredPosition(local);
}

void MobileJoystick::ResetStick() {
    MobileTouchPointerRegistry::Release(pointerId, MobileTouchPointerOwner::Joystick);
    eventCamera = nullptr;
    pointerId = engine::PointerEventData::NoPointerId;
    direction = {0, 0};
    if (engine::RectTransform* knob = handle.Get()) knob->SetAnchoredPosition({0, 0});
}

}  // namespace game
