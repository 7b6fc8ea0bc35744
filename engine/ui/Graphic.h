#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

#include <string_view>

namespace engine {

class TextLayout;
class UiDrawList;

// What a widget is given to draw itself.
struct UiDrawContext {
    RectFrame frame;                 // the widget's rectangle on the screen
    float canvasScale = 1;           // its canvas's units to pixels, without object scales
    float alpha = 1;                 // the alpha groups above it, combined
    UiDrawList* list = nullptr;      // where its triangles go
    TextLayout* textLayout = nullptr;  // shared line-breaking scratch for text
};

// A widget that draws something in its rectangle and can catch pointers there: images and
// texts. The colour is multiplied by the tint a button or slider sets on its target graphic
// and by the alpha of the groups above.
class Graphic : public Component {
public:
    static constexpr std::string_view StaticTypeName() { return "Graphic"; }

    Color color = Color::White();
    // Catches pointers over its rectangle (and so stops them reaching what lies below).
    bool raycastTarget = true;

    void VisitFields(FieldVisitor& v) override;

    // Accessors tweens animate through.
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // The multiplier buttons and sliders set for their state colours.
    const Color& Tint() const { return _tint; }
    void SetTint(const Color& tint) { _tint = tint; }
    // Colour × tint × group alpha.
    Color FinalColor(float groupAlpha) const;

    RectTransform* GetRectTransform() const;

    // Adds its triangles for this frame.
    virtual void Populate(const UiDrawContext& context) = 0;

private:
    Color _tint = Color::White();
};

}  // namespace engine
