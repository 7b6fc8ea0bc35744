/*
 * Lays out a string in screen pixels and hands one quad per glyph to the draw list. Populate uses
 * the layout lent by the draw context and copies its quads out straight away, as the next layout
 * replaces them. PreferredWidth measures with a layout of its own, so it can run without a draw
 * context.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    Visit(v, "text", text);
    Visit(v, "fontSize", fontSize);
    Visit(v, "alignment", alignment);
    Visit(v, "horizontalOverflow", horizontalOverflow);
    Visit(v, "verticalOverflow", verticalOverflow);
    Visit(v, "lineSpacing", lineSpacing);
}

int Text::PixelSizeFor(float canvasScale) const {
    // A font size of 14 at scale 1.5 gives 21 pixels; the absolute value lets a negative scale
    // still yield a usable size.
    const float pixels = std::round(fontSize * std::abs(canvasScale));
    return std::clamp(static_cast<int>(pixels), Font::MinPixelSize, Font::MaxPixelSize);
}

float Text::PreferredWidth() const {
    Font* font = Font::Default();
    if (!font) return 0;
    const RectTransform* rect = GetRectTransform();
    const Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    TextLayout layout;
    // Measured in pixels, then divided by the same scale to return to canvas units.
    return layout.PreferredWidth(*font, text, PixelSizeFor(scale)) / scale;
}

void Text::Populate(const UiDrawContext& context) {
    if (text.empty() || !context.textLayout) return;
    const Color c = FinalColor(context.alpha);
    if (c.a <= 0) return;
    Font* font = Font::Default();
    if (!font) return;
    // Laid out as if the objects above were unscaled, then stretched about the pivot by the
    // scale they add; without such a scale the glyphs stay on whole pixels.
    const float canvasScale = context.canvasScale > 0 ? context.canvasScale : 1.0f;
    RectFrame unscaled = context.frame;
    unscaled.scale = {canvasScale, canvasScale};
    TextSettings settings;
    settings.pixelSize = PixelSizeFor(canvasScale);
    settings.rect = unscaled.ScreenRect();
    settings.alignment = alignment;
    settings.horizontalOverflow = horizontalOverflow;
    settings.verticalOverflow = verticalOverflow;
    settings.lineSpacing = lineSpacing;
    context.textLayout->Layout(*font, text, settings);

    // What the objects add beyond the canvas: a frame scale of 2.2 on a canvas scale of 2 leaves a
    // stretch of 1.1.
    const Vector2 stretch = context.frame.scale / canvasScale;
    const bool stretched = stretch.x != 1.0f || stretch.y != 1.0f;
    const Vector2 origin = context.frame.origin;
    for (const GlyphQuad& q : context.textLayout->Quads()) {
        UiTextureRef page;
        page.atlasPage = q.page;
        Rect screen = q.screen;
        if (stretched) {
            // With the origin at x 100 and a stretch of 1.1, an edge at 120 moves to 122.
            screen = Rect::MinMax(origin + (q.screen.Min() - origin) * stretch, origin + (q.screen.Max() - origin) * stretch);
        }
        context.list->AddQuad(page, screen, q.uvMin, q.uvMax, c);
    }
}

}  // namespace engine
