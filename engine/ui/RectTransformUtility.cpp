/*
 * Tests a screen point against a UI rectangle by working out the rectangle's frame afresh on each
 * call and converting the point through it.
 */
#include "engine/ui/RectTransformUtility.h"

namespace engine {

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera*) {
    const RectFrame frame = rect.ComputeFrame();
    Vector2 local;
    // ToLocal comes first: local is only meaningful once it succeeds.
    return frame.ToLocal(screenPoint, local) && frame.local.Contains(local);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera*, Vector2& localPoint) {
    return rect.ComputeFrame().ToLocal(screenPoint, localPoint);
}

}  // namespace engine
