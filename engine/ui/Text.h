#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <string_view>

namespace engine {

// A UTF-8 string drawn in the object's rectangle with the UI font (see Font::Default), in
// the colour of the widget. fontSize is in canvas units: the glyphs are rasterised at
// fontSize × the canvas's scale factor pixels, so text stays sharp at any screen size.
// Object scales (a button's press animation) stretch the laid-out glyphs instead of
// rasterising new sizes, so an animation never fills the glyph atlas with passing sizes.
class Text final : public Graphic {
    ENGINE_COMPONENT(Text)

    std::string text;
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Baseline-to-baseline distance as a share of the font's own.
    float lineSpacing = 1;

    void VisitFields(FieldVisitor& v) override;

    const std::string& GetText() const { return text; }
    void SetText(std::string_view value) { text.assign(value); }

    // The text's width on one line, canvas units; 0 without a font.
    float PreferredWidth() const;
    // The pixel size the glyphs are rasterised at on a canvas of this scale factor.
    int PixelSizeFor(float canvasScale) const;

    void Populate(const UiDrawContext& context) override;
};

}  // namespace engine
