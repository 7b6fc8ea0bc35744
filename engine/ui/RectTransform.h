#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

#include <string_view>

namespace engine {

class Canvas;
class GameObject;

// Where a UI object's local space sits on the screen: a point of its local space maps to
// origin + scale · point pixels. The local space has the object's pivot at (0, 0) and holds
// the object's rectangle.
struct RectFrame {
    Vector2 origin{0, 0};    // the pivot, screen pixels
    Vector2 scale{1, 1};     // pixels per local unit
    Rect local;              // the rectangle in local units, relative to the pivot

    Rect ScreenRect() const {
        return {origin.x + scale.x * local.x, origin.y + scale.y * local.y, scale.x * local.width,
                scale.y * local.height};
    }
    Vector2 ToScreen(Vector2 localPoint) const { return origin + scale * localPoint; }
    // False when the frame has no extent (a zero scale) and so no inverse.
    bool ToLocal(Vector2 screenPoint, Vector2& localPoint) const {
        if (scale.x == 0 || scale.y == 0) return false;
        localPoint = (screenPoint - origin) / scale;
        return true;
    }
};

// The 2D layout of a UI object: a rectangle placed relative to its parent's rectangle.
// The anchors are fractions of the parent's rectangle (0, 0 its bottom-left, 1, 1 its
// top-right); with both anchors at one point the size is sizeDelta, with them apart each axis
// stretches with the parent and sizeDelta is added to the stretch. The pivot, a fraction of
// the own rectangle, is the point anchoredPosition moves from the anchors' reference point
// (the anchors blended by the pivot); it is also where the object's scale and its children's
// local space are centred. Units are canvas units: the canvas's scale factor turns them into
// pixels.
//
// The object's Transform stays: its local scale (x and y) scales the rectangle and its
// children about the pivot. Its position and rotation are not used for UI objects.
// A UI object without this component takes its parent's rectangle as it is.
class RectTransform final : public Component {
    ENGINE_COMPONENT(RectTransform)

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    void VisitFields(FieldVisitor& v) override;

    // Accessors tweens animate through.
    Vector2 AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(Vector2 position) { anchoredPosition = position; }
    Vector2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vector2 size) { sizeDelta = size; }
    // Sets both anchors (at one point: a fixed size; apart: a stretch).
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    // The rectangle in its own local units, relative to the pivot (x, y negative for a
    // centred pivot), as laid out now.
    Rect LocalRect() const;
    // The rectangle in canvas units, from the canvas's bottom-left corner.
    Rect CanvasRect() const;
    // The rectangle in screen pixels, bottom-left origin.
    Rect ScreenRect() const;
    // Where the local space sits on the screen now (see RectFrame).
    RectFrame ComputeFrame() const;
    // The canvas whose tree holds this object, or none.
    Canvas* RootCanvas() const;

    // The frame of any object of a UI tree, laid out now: a root canvas covers the screen; a
    // child follows its RectTransform, or takes its parent's frame when it has none. An object
    // outside every canvas is laid out against a zero-size parent at the screen's origin.
    static RectFrame FrameOf(const GameObject& object);
    // A child's frame inside its parent's frame: its RectTransform (none: the parent's frame as
    // it is) and its Transform's local scale.
    static RectFrame ChildFrame(const RectFrame& parent, const RectTransform* rect, const Transform& transform);
    // The frame of a root canvas covering a screen of the given pixel size.
    static RectFrame CanvasFrame(Vector2 screenSize, float scaleFactor);
};

}  // namespace engine
