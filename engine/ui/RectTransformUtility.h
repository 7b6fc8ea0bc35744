#pragma once

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;

// Screen points against UI rectangles, as touch controls test their fingers. Screen points
// are pixels with a bottom-left origin (as Input and pointer events report them). Every
// canvas is a screen overlay, so the camera an event names is always none and is accepted
// only to keep calls the same for any camera.
class RectTransformUtility {
public:
    // The point lies in the rectangle as laid out now (left and bottom edges included).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);
    // The point in the rectangle's local space (the pivot at 0, 0; canvas units); false when
    // the rectangle is scaled to nothing.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector2& localPoint);
};

}  // namespace engine
