#pragma once

#include "engine/core/Delegate.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

ENGINE_ENUM(SliderDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom)

// A value between minValue and maxValue shown by a fill rectangle (its anchors are set to
// cover the value's share of its parent along the direction) and an optional handle (placed
// at that share). Used as a progress bar it needs no pointer at all, so it is not
// interactable and keeps its colours (no state tint) unless the scene says so; when interactable, pressing or dragging inside the
// fill's (or the handle's) parent rectangle sets the value.
class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    ENGINE_COMPONENT(Slider)

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;

    // Called with the new value whenever it changes.
    MulticastDelegate<void(float)> onValueChanged;

    Slider() {
        interactable = false;
        transition = SelectableTransition::None;
    }

    void VisitFields(FieldVisitor& v) override;

    // The value, kept within the range (and whole when wholeNumbers is set).
    float Value() const;
    void SetValue(float value);
    // The same without the change notification.
    void SetValueWithoutNotify(float value);
    // The value's share of the range, 0..1.
    float NormalizedValue() const;
    void SetNormalizedValue(float share);

    // Tint as any control, and the fill and handle anchors for the value.
    void UpdateVisuals() override;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

private:
    float Clamped(float value) const;
    void SetFromPointer(const PointerEventData& eventData);
    float _value = 0;
};

}  // namespace engine
