/*
 * Turns an image into quads or triangles in the frame's draw list. Populate settles the colour,
 * the screen rectangle and the texture coordinates in that order, then either adds one quad, cuts
 * the quad along an axis, or hands over to AddRadial. The rectangle and its texture coordinates
 * are cut by the same share, so a partial fill uncovers the picture instead of squeezing it.
 * Nothing is kept between frames.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiDrawList.h"

#include <array>
#include <cmath>

// Radial fills are a fan of triangles from the rectangle's centre to points on its edge.
// Between two points on the same side of the rectangle the edge is straight, so the fan only
// needs the start and end of the sweep and the corners it passes: at most six triangles, and
// the filled shape is exact at any size.

namespace engine {

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    Visit(v, "sprite", sprite);
    Visit(v, "type", type);
    Visit(v, "fillMethod", fillMethod);
    Visit(v, "fillAmount", fillAmount);
    Visit(v, "fillClockwise", fillClockwise);
    Visit(v, "fillOrigin", fillOrigin);
    Visit(v, "preserveAspect", preserveAspect);
}

void Image::SetFillAmount(float amount) { fillAmount = math::Clamp01(amount); }

void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* rect = GetRectTransform()) {
        // Both anchors must meet at one point for sizeDelta to be the whole size; left apart, the
        // parent's stretch would be added to it.
        rect->anchorMax = rect->anchorMin;
        rect->sizeDelta = {sprite->Rect().z, sprite->Rect().w};
    }
}

void Image::Populate(const UiDrawContext& context) {
    const Color c = FinalColor(context.alpha);
    if (c.a <= 0) return;
    Rect rect = context.frame.ScreenRect();
    // A negative object scale gives a negative width or height here, so a mirrored image draws
    // nothing.
    if (rect.width <= 0 || rect.height <= 0) return;

    UiTextureRef texture = context.list->PlainTexture();
    // Both corners start at the same plain-colour point. An image with no sprite, or whose texture
    // is absent or has no size, keeps them and draws as a flat rectangle.
    Vector2 uvMin = context.list->PlainUv(), uvMax = uvMin;
    if (const Sprite* s = sprite.Get()) {
        const Texture* t = s->GetTexture().Get();
        if (t && t->Width() > 0 && t->Height() > 0) {
            texture = UiTextureRef{};
            texture.texture = t;
            const Vector4& r = s->Rect();  // texels, from the top left
            const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
            // Sprite rectangles count down from the top while v runs up, hence the flip: a sprite
            // 64 texels high at the top of a 256-texel texture gets v from 0.75 to 1.
            uvMin = {r.x / w, 1.0f - (r.y + r.w) / h};
            uvMax = {(r.x + r.z) / w, 1.0f - r.y / h};
            if (preserveAspect && r.z > 0 && r.w > 0) {
                const float spriteAspect = r.z / r.w;
                // The longer side is trimmed and the rest split evenly: a square sprite in a 200 ×
                // 100 rectangle becomes 100 wide and moves right by 50. Fills are then cut from
                // this smaller rectangle.
                if (rect.width / rect.height > spriteAspect) {
                    const float width = rect.height * spriteAspect;
                    rect.x += (rect.width - width) * 0.5f;
                    rect.width = width;
                } else {
                    const float height = rect.width / spriteAspect;
                    rect.y += (rect.height - height) * 0.5f;
                    rect.height = height;
                }
            }
        }
    }

    // Clamped again because fillAmount is a public field that can be set without SetFillAmount.
    const float amount = math::Clamp01(fillAmount);
    if (type == ImageType::Simple || amount >= 1) {
        context.list->AddQuad(texture, rect, uvMin, uvMax, c);
        return;
    }
    if (amount <= 0) return;
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            Rect part = rect;
            part.width = rect.width * amount;
            Vector2 lo = uvMin, hi = uvMax;
            // With u from 0.2 to 0.6 and an amount of 0.25, the visible strip is 0.1 wide in u. An
            // origin other than OriginRight fills from the left.
            const float uvWidth = (uvMax.x - uvMin.x) * amount;
            if (fillOrigin == OriginRight) {
                part.x = rect.XMax() - part.width;
                lo.x = uvMax.x - uvWidth;
            } else {
                hi.x = uvMin.x + uvWidth;
            }
            context.list->AddQuad(texture, part, lo, hi, c);
            break;
        }
        case FillMethod::Vertical: {
            Rect part = rect;
            part.height = rect.height * amount;
            Vector2 lo = uvMin, hi = uvMax;
            const float uvHeight = (uvMax.y - uvMin.y) * amount;
            if (fillOrigin == OriginTop) {
                part.y = rect.YMax() - part.height;
                lo.y = uvMax.y - uvHeight;
            } else {
                hi.y = uvMin.y + uvHeight;
            }
            context.list->AddQuad(texture, part, lo, hi, c);
            break;
        }
        case FillMethod::Radial360: AddRadial(context, texture, rect, uvMin, uvMax, c); break;
    }
}

void Image::AddRadial(const UiDrawContext& context, const UiTextureRef& texture, const Rect& rect, Vector2 uvMin,
                      Vector2 uvMax, const Color& c) const {
    // Angles in degrees, counter-clockwise from +x, in the rectangle's normalised square.
    constexpr float StartAngles[4] = {270, 0, 90, 180};  // bottom, right, top, left
    const float start = StartAngles[fillOrigin >= 0 && fillOrigin < 4 ? fillOrigin : 0];
    const float direction = fillClockwise ? -1.0f : 1.0f;
    const float sweep = math::Clamp01(fillAmount) * 360.0f;

    // Offsets along the sweep: its start, the corners it passes, its end.
    std::array<float, 6> offsets{};
    // Six slots are enough for the start, at most four corners and the end.
    std::size_t count = 0;
    offsets[count++] = 0;
    std::array<float, 4> corners{};
    std::size_t cornerCount = 0;
    for (int n = 0; n < 4; ++n) {
        const float corner = 45.0f + 90.0f * static_cast<float>(n);
        // Distance from the start to this corner in the sweep's direction, wrapped to one turn.
        // Clockwise from the bottom (270) the corners give 225, 135, 45 and 315; a half fill
        // sweeps 180 and keeps 135 and 45.
        const float offset = math::Repeat(fillClockwise ? start - corner : corner - start, 360.0f);
        if (offset > 0 && offset < sweep) {
            // Insertion sort: clockwise offsets do not arrive in ascending order, and the fan
            // needs them so or its triangles would overlap.
            std::size_t at = cornerCount++;
            while (at > 0 && corners[at - 1] > offset) {
                corners[at] = corners[at - 1];
                --at;
            }
            corners[at] = offset;
        }
    }
    for (std::size_t i = 0; i < cornerCount; ++i) offsets[count++] = corners[i];
    offsets[count++] = sweep;

    const Vector2 centre = rect.Center();
    const Vector2 half = rect.Size() * 0.5f;
    const Vector2 uvCentre = (uvMin + uvMax) * 0.5f;
    const Vector2 uvHalf = (uvMax - uvMin) * 0.5f;
    auto edgePoint = [&](float offset) {
        const float angle = (start + direction * offset) * math::Deg2Rad;
        Vector2 d{std::cos(angle), std::sin(angle)};
        // Dividing by the larger component moves the point from the unit circle to the square: 45
        // degrees, about (0.71, 0.71), becomes the corner (1, 1). Scaling by half then fits it to
        // the rectangle, so corners stay at 45 degrees whatever its proportions.
        d /= std::max(std::abs(d.x), std::abs(d.y));  // onto the square's edge
        return UiDrawList::MakeVertex(centre + d * half, uvCentre + d * uvHalf, c);
    };
    const UiVertex middle = UiDrawList::MakeVertex(centre, uvCentre, c);
    UiVertex previous = edgePoint(offsets[0]);
    for (std::size_t i = 1; i < count; ++i) {
        const UiVertex next = edgePoint(offsets[i]);
        context.list->AddTriangle(texture, middle, previous, next);
        previous = next;
    }
}

}  // namespace engine
