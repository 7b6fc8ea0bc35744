#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"

namespace engine {

// How a canvas maps its units to pixels: ConstantPixelSize uses scaleFactor as it is;
// ScaleWithScreenSize fits the reference resolution to the screen.
ENGINE_ENUM(CanvasScaleMode, ConstantPixelSize, ScaleWithScreenSize)

// The scale settings of the canvas on the same object. With ScaleWithScreenSize the factor
// is 2 ^ lerp(log2(screen width / reference width), log2(screen height / reference height),
// matchWidthOrHeight): 0 keeps the reference width across the screen, 1 the reference
// height, values between blend the two in log space so halving one and doubling the other
// cancel out at 0.5.
class CanvasScaler final : public Component {
    ENGINE_COMPONENT(CanvasScaler)

    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0;
    // Used by ConstantPixelSize.
    float scaleFactor = 1;

    void VisitFields(FieldVisitor& v) override;

    // Canvas units to pixels for a screen of this pixel size.
    float ScaleFactorFor(Vector2 screenSize) const;
};

}  // namespace engine
