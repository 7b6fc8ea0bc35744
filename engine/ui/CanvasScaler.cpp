/*
 * Turns a screen size into the canvas's units-to-pixels factor, either fixed or fitted to a
 * reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace engine {

void CanvasScaler::VisitFields(FieldVisitor& v) {
    Visit(v, "uiScaleMode", uiScaleMode);
    Visit(v, "referenceResolution", referenceResolution);
    Visit(v, "matchWidthOrHeight", matchWidthOrHeight);
    Visit(v, "scaleFactor", scaleFactor);
}

float CanvasScaler::ScaleFactorFor(Vector2 screenSize) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // log2 needs positive ratios, so an empty screen or reference yields 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0) return 1.0f;
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    const float match = math::Clamp01(matchWidthOrHeight);
    // Reference 1920x1080 on a 3840x1080 screen at match 0.5: logs 1 and 0 blend to 0.5, giving
    // about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace engine
