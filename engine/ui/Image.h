#pragma once

#include "engine/core/Asset.h"
#include "engine/core/EnumInfo.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>

namespace engine {

// Simple stretches the sprite over the rectangle; Filled shows only the fillAmount share of
// it, cut as fillMethod says.
ENGINE_ENUM(ImageType, Simple, Filled)
ENGINE_ENUM(FillMethod, Horizontal, Vertical, Radial360)

// A sprite (or, without one, plain colour) drawn in the object's rectangle.
//
// Filled images show fillAmount (0..1) of the picture:
//   Horizontal grows from the left (fillOrigin 0) or the right (1);
//   Vertical grows from the bottom (0) or the top (1);
//   Radial360 sweeps round the centre starting at the bottom (0), right (1), top (2) or
//   left (3) edge, clockwise on screen when fillClockwise is set. The sweep covers the whole
//   rectangle, corners included, so a round sprite shows as a pie.
class Image final : public Graphic {
    ENGINE_COMPONENT(Image)

    static constexpr std::int32_t OriginLeft = 0, OriginRight = 1;    // Horizontal
    static constexpr std::int32_t OriginBottom = 0, OriginTop = 1;    // Vertical
    static constexpr std::int32_t OriginRadialBottom = 0, OriginRadialRight = 1, OriginRadialTop = 2,
                                  OriginRadialLeft = 3;               // Radial360

    AssetRef<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    bool fillClockwise = true;
    std::int32_t fillOrigin = 0;
    // Keeps the sprite's width-to-height ratio, centred in the rectangle.
    bool preserveAspect = false;

    void VisitFields(FieldVisitor& v) override;

    float FillAmount() const { return fillAmount; }
    // Kept within 0..1.
    void SetFillAmount(float amount);
    // Sizes the rectangle to the sprite's size in texels (one canvas unit per texel).
    void SetNativeSize();

    void Populate(const UiDrawContext& context) override;

private:
    void AddRadial(const UiDrawContext& context, const UiTextureRef& texture, const Rect& rect, Vector2 uvMin,
                   Vector2 uvMax, const Color& c) const;
};

}  // namespace engine
