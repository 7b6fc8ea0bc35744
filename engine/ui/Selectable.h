#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"

#include <string_view>
#include <vector>

namespace engine {

// The look of a control in each state, multiplied into its target graphic's colour.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Scales the state colours (brightens past white when above 1).
    float colorMultiplier = 1;

    void VisitFields(FieldVisitor& v) {
        Visit(v, "normalColor", normalColor);
        Visit(v, "highlightedColor", highlightedColor);
        Visit(v, "pressedColor", pressedColor);
        Visit(v, "disabledColor", disabledColor);
        Visit(v, "colorMultiplier", colorMultiplier);
    }
};

ENGINE_ENUM(SelectionState, Normal, Highlighted, Pressed, Disabled)
// ColorTint tints the target graphic with the state's colour; None leaves it alone.
ENGINE_ENUM(SelectableTransition, None, ColorTint)

// A control the player presses: the base of Button and Slider. It is Disabled when its own
// interactable flag or an enclosing canvas group says so; otherwise Pressed while a pointer
// that went down on it with the left button (or a finger) is held, Highlighted while a
// pointer is over it, else Normal. With the ColorTint transition the state's colour is set
// on the target graphic (by default the first graphic on the same object) as its tint, at
// once, in every UI frame.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    static constexpr std::string_view StaticTypeName() { return "Selectable"; }

    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    void VisitFields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Its own flag and every enclosing canvas group allow interaction.
    bool IsInteractable() const;
    bool IsPressed() const { return _pointersDown > 0; }
    bool IsHighlighted() const { return _pointersInside > 0; }
    SelectionState CurrentState() const;
    // Puts the current state's tint on the target graphic; the UI runs it every frame.
    virtual void UpdateVisuals();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    // Enabled controls of the live scenes.
    static const std::vector<Selectable*>& AllSelectables();

private:
    int _pointersDown = 0;
    int _pointersInside = 0;
};

}  // namespace engine
