#include "game/control/MobileLookArea.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/control/MobilePointerPosition.h"
#include "game/control/MobileTouchPointerRegistry.h"

#include <algorithm>

// The movement between the claim and the next frame is dropped: a claim made on drag begin
// comes after the pointer has already travelled the UI's drag threshold, and turning the view
// by that jump would make every look start with a snap.

namespace game {

void MobileLookArea::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "sensitivity", sensitivity);
    engine::Visit(v, "invertY", invertY);
    engine::Visit(v, "maxDeltaMagnitude", maxDeltaMagnitude);
}

void MobileLookArea::OnCreate() { _rectTransform = GetGameObject().GetComponent<engine::RectTransform>(); }

engine::Vector2 MobileLookArea::ConsumeLookDelta() {
    const engine::Vector2 delta = lookDelta;
    lookDelta = {0, 0};
    return delta;
}

void MobileLookArea::TryClaimPointer(const engine::PointerEventData& eventData) {
    if (IsPressed()) return;
    const engine::RectTransform* rect = _rectTransform.Get();
    if (!rect || !engine::RectTransformUtility::RectangleContainsScreenPoint(*rect, eventData.position,
                                                                            eventData.pressEventCamera)) {
        return;
    }
    if (!MobileTouchPointerRegistry::TryClaim(eventData.pointerId, MobileTouchPointerOwner::Look)) return;
    pointerId = eventData.pointerId;
    eventCamera = eventData.pressEventCamera;
    lastPosition = eventData.position;
    skipNextDelta = true;
}

void MobileLookArea::OnPointerDown(engine::PointerEventData& eventData) {
    eventData.useDragThreshold = false;
    TryClaimPointer(eventData);
}

void MobileLookArea::OnInitializePotentialDrag(engine::PointerEventData& eventData) { eventData.useDragThreshold = false; }

void MobileLookArea::OnBeginDrag(engine::PointerEventData& eventData) { TryClaimPointer(eventData); }

void MobileLookArea::OnDrag(engine::PointerEventData&) {}

void MobileLookArea::OnPointerUp(engine::PointerEventData& eventData) {
    if (IsPressed() && eventData.pointerId == pointerId) ResetLook();
}

void MobileLookArea::OnUpdate() {
    if (!IsPressed()) return;
    engine::Vector2 position;
    if (!MobilePointerPosition::TryGet(pointerId, position)) {
        ResetLook();
        return;
    }
    const engine::Vector2 movement = position - lastPosition;
    lastPosition = position;
    if (skipNextDelta) {
        skipNextDelta = false;
        return;
    }
    AddMovement(movement);
}

void MobileLookArea::OnDisable() {
    // An area hidden or destroyed under a finger lets the finger go (the gathered look stays
    // for the hub to take).
    if (IsPressed()) ResetLook();
}

void MobileLookArea::AddMovement(engine::Vector2 movement) {
    const float limit = std::max(maxDeltaMagnitude, 0.0f);
    const float length = glm::length(movement);
    if (length > limit) movement *= limit / length;
    lookDelta.x += movement.x * sensitivity;
    lookDelta.y += (invertY ? -movement.y : movement.y) * sensitivity;
}

void MobileLookArea::ResetLook() {
    MobileTouchPointerRegistry::Release(pointerId, MobileTouchPointerOwner::Look);
    eventCamera = nullptr;
    pointerId = engine::PointerEventData::NoPointerId;
    skipNextDelta = false;
}

}  // namespace game
