#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

// State colours are applied at once rather than faded: the game's buttons are pressed with
// a finger, where a fade only makes the answer look late, and it keeps controls free of a
// per-frame step of their own.

namespace engine {

namespace {
std::vector<Selectable*>& Registry() {
    static std::vector<Selectable*> selectables;
    return selectables;
}
}  // namespace

void Selectable::VisitFields(FieldVisitor& v) {
    Visit(v, "interactable", interactable);
    Visit(v, "transition", transition);
    Visit(v, "targetGraphic", targetGraphic);
    Visit(v, "colors", colors);
}

void Selectable::OnCreate() {
    if (targetGraphic.IsUnset()) targetGraphic = GetGameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    Registry().push_back(this);
    UpdateVisuals();
}

void Selectable::OnDisable() {
    std::erase(Registry(), this);
    // Pointers that were on it are no longer followed: a later enable starts afresh.
    _pointersDown = 0;
    _pointersInside = 0;
}

const std::vector<Selectable*>& Selectable::AllSelectables() { return Registry(); }

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(GetGameObject()); }

SelectionState Selectable::CurrentState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (IsPressed()) return SelectionState::Pressed;
    if (IsHighlighted()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::UpdateVisuals() {
    // A graphic added after the control (in code) is picked up here.
    if (targetGraphic.IsUnset()) targetGraphic = GetGameObject().GetComponent<Graphic>();
    Graphic* target = targetGraphic.Get();
    if (!target || transition == SelectableTransition::None) return;
    Color c = colors.normalColor;
    switch (CurrentState()) {
        case SelectionState::Normal: break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    const float m = colors.colorMultiplier;
    target->SetTint({c.r * m, c.g * m, c.b * m, c.a * m});
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left) ++_pointersDown;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left && _pointersDown > 0) --_pointersDown;
}

void Selectable::OnPointerEnter(PointerEventData&) { ++_pointersInside; }

void Selectable::OnPointerExit(PointerEventData&) {
    if (_pointersInside > 0) --_pointersInside;
}

}  // namespace engine
