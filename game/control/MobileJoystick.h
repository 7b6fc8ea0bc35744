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

// The on-screen movement stick. A finger (or the left mouse button) that goes down inside
// the stick's rectangle is claimed from the pointer registry and followed through the raw
// touch list every frame; the knob follows it up to `radius` from the centre, and Direction
// is the deflection with full length at the rim.
class MobileJoystick final : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IInitializePotentialDragHandler,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IPointerUpHandler {
    ENGINE_COMPONENT(MobileJoystick)

    // ---- settings from the scene
    engine::Ref<engine::RectTransform> handle;  // the knob; may be empty
    float radius = 100;  // largest knob displacement in the stick's local UI units

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

    // Current deflection: each axis within [-1, 1], length at most 1.
    engine::Vector2 Direction() const { return direction; }
    // A pointer is tracked.
    bool IsPressed() const { return pointerId != engine::PointerEventData::NoPointerId; }
    // The tracked pointer, or PointerEventData::NoPointerId.
    int PointerId() const { return pointerId; }

    // UI pointer notifications: a press or a drag start inside claims the pointer, its
    // release lets it go; the drag itself is followed through the raw input.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

private:
    bool TryClaimPointer(const engine::PointerEventData& eventData);
    void UpdateStick(engine::Vector2 screenPosition);
    void ResetStick();

    engine::Ref<engine::RectTransform> _rectTransform;  // the stick's own rectangle; its pivot is the centre
    engine::Ref<engine::Camera> eventCamera;            // camera of the event that claimed the pointer
    engine::Vector2 direction{0, 0};
    int pointerId = engine::PointerEventData::NoPointerId;
};

}  // namespace game
