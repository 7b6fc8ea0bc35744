#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace game {

// The on-screen look area: a finger (or the left mouse button) dragged over it turns the view.
// The pointer is claimed from the pointer registry when it goes down (or starts a drag) inside
// the area, then followed through the raw input every frame; its movement, scaled by
// `sensitivity`, adds up in a look delta that the input hub takes once per frame.
class MobileLookArea final : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IInitializePotentialDragHandler,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IPointerUpHandler {
    ENGINE_COMPONENT(MobileLookArea)

    // ---- settings from the scene
    float sensitivity = 0.05f;        // look units per screen pixel of drag
    bool invertY = false;             // negate the vertical look
    float maxDeltaMagnitude = 120;    // largest drag in pixels taken from one frame

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

    // A pointer is tracked.
    bool IsPressed() const { return pointerId != engine::PointerEventData::NoPointerId; }
    // The tracked pointer, or PointerEventData::NoPointerId.
    int PointerId() const { return pointerId; }
    // The look amount gathered since the last call; empties it.
    engine::Vector2 ConsumeLookDelta();

    // UI pointer notifications: a press or a drag start inside claims the pointer, its
    // release lets it go; the drag itself is followed through the raw input.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

private:
    void TryClaimPointer(const engine::PointerEventData& eventData);
    void AddMovement(engine::Vector2 movement);
    void ResetLook();

    engine::Ref<engine::RectTransform> _rectTransform;  // the area's own rectangle
    engine::Ref<engine::Camera> eventCamera;            // camera of the event that claimed the pointer
    int pointerId = engine::PointerEventData::NoPointerId;
    engine::Vector2 lastPosition{0, 0};                 // pointer position at the last frame, pixels
    engine::Vector2 lookDelta{0, 0};
    bool skipNextDelta = false;                         // drop the first movement after a claim
};

}  // namespace game
