/*
 * Turns a stored number into anchors for the fill and handle, and pointer positions back into that
 * number. Reads go through Clamped, so a change to the range fields counts from the next read.
 * Pointer input ends in SetValue, which stores, refreshes the visuals and then notifies.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"

#include <cmath>

namespace engine {

void Slider::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    Visit(v, "fillRect", fillRect);
    Visit(v, "handleRect", handleRect);
    Visit(v, "direction", direction);
    Visit(v, "minValue", minValue);
    Visit(v, "maxValue", maxValue);
    Visit(v, "wholeNumbers", wholeNumbers);
    Visit(v, "value", _value);
}

float Slider::Clamped(float value) const {
    // Sorted first, so a range given backwards, such as 10 to 0, still clamps.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float v = math::Clamp(value, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::Value() const { return Clamped(_value); }

void Slider::SetValueWithoutNotify(float value) {
    _value = Clamped(value);
    UpdateVisuals();
}

void Slider::SetValue(float value) {
    const float before = Value();
    SetValueWithoutNotify(value);
    // Both sides are clamped values: setting 5 on a 0..1 slider already at 1 calls nobody.
    if (Value() != before) onValueChanged.Invoke(Value());
}

float Slider::NormalizedValue() const {
    // An empty range has no share to measure, so it counts as 0.
    if (minValue == maxValue) return 0;
    return math::InverseLerp(minValue, maxValue, Value());
}

void Slider::SetNormalizedValue(float share) { SetValue(minValue + (maxValue - minValue) * math::Clamp01(share)); }

void Slider::UpdateVisuals() {
    Selectable::UpdateVisuals();
    const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const float share = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        // Only the anchors along the slider's axis are written. With a share of 0.25 the fill
        // spans 0 to 0.25, or 0.75 to 1 when reversed.
        fill->anchorMin[axis] = reversed ? 1.0f - share : 0.0f;
        fill->anchorMax[axis] = reversed ? 1.0f : share;
    }
    if (RectTransform* handle = handleRect.Get()) {
        const float at = reversed ? 1.0f - share : share;
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    // The pointer is measured against the parent, because the handle and fill themselves move with
    // the value.
    const RectTransform* moving = handleRect ? handleRect.Get() : fillRect.Get();
    const GameObject* area = moving ? moving->GetGameObject().Parent() : nullptr;
    if (!area) return;
    const RectFrame frame = RectTransform::FrameOf(*area);
    Vector2 local;
    if (!frame.ToLocal(eventData.position, local)) return;
    const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    const float size = frame.local.Size()[axis];
    if (size <= 0) return;
    // A pointer 30 units into an area 120 wide gives 0.25, which RightToLeft turns into 0.75
    // below.
    float share = math::Clamp01((local[axis] - frame.local.Min()[axis]) / size);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) share = 1.0f - share;
    SetNormalizedValue(share);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (eventData.button != PointerButton::Left || !IsInteractable()) return;
    SetFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left || !IsInteractable()) return;
    SetFromPointer(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

}  // namespace engine
