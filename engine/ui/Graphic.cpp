/*
 * Passes a graphic's colour and raycast flag to field visitors, leaving the tint out, and combines
 * colour, tint and group alpha, which scales only the alpha channel.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"

namespace engine {

void Graphic::VisitFields(FieldVisitor& v) {
    Visit(v, "color", color);
    Visit(v, "raycastTarget", raycastTarget);
}

Color Graphic::FinalColor(float groupAlpha) const {
    return {color.r * _tint.r, color.g * _tint.g, color.b * _tint.b, color.a * _tint.a * groupAlpha};
}

RectTransform* Graphic::GetRectTransform() const { return GetGameObject().GetComponent<RectTransform>(); }

}  // namespace engine
