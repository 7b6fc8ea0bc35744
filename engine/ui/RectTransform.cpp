/*
 * Computes where UI rectangles sit on the screen by walking from an object up to its root canvas
 * and applying each level's layout on the way back down. FrameOf does the walk, CanvasFrame gives
 * the starting frame and ChildFrame adds one level. The rectangle getters all go through it and
 * nothing is cached, so each call reflects the current fields and costs a full climb.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::VisitFields(FieldVisitor& v) {
    Visit(v, "anchorMin", anchorMin);
    Visit(v, "anchorMax", anchorMax);
    Visit(v, "pivot", pivot);
    Visit(v, "anchoredPosition", anchoredPosition);
    Visit(v, "sizeDelta", sizeDelta);
}

RectFrame RectTransform::CanvasFrame(Vector2 screenSize, float scaleFactor) {
    RectFrame frame;
    const float s = scaleFactor > 0 ? scaleFactor : 1.0f;
    frame.origin = screenSize * 0.5f;
    frame.scale = {s, s};
    // The canvas's pivot is the screen's centre: 1920 × 1080 pixels at scale 2 give a local
    // rectangle of 960 × 540 starting at (-480, -270).
    frame.local = {-screenSize.x * 0.5f / s, -screenSize.y * 0.5f / s, screenSize.x / s, screenSize.y / s};
    return frame;
}

RectFrame RectTransform::ChildFrame(const RectFrame& parent, const RectTransform* rect, const Transform& transform) {
    const Vector3 localScale = transform.LocalScale();
    RectFrame frame;
    if (!rect) {
        frame = parent;
        frame.scale = parent.scale * Vector2{localScale.x, localScale.y};
        // Scaling about the pivot: the rectangle keeps its place in the parent's units.
        return frame;
    }
    const Rect& p = parent.local;
    const Vector2 anchorLo = p.Min() + rect->anchorMin * p.Size();
    const Vector2 anchorHi = p.Min() + rect->anchorMax * p.Size();
    const Vector2 size = (anchorHi - anchorLo) + rect->sizeDelta;
    // In that 960 × 540 parent, anchors (0, 0) and (1, 1) with sizeDelta (-20, -20) give a size of
    // 940 × 520, and a centred pivot lands at (0, 0).
    const Vector2 pivotInParent = anchorLo + (anchorHi - anchorLo) * rect->pivot + rect->anchoredPosition;
    frame.origin = parent.ToScreen(pivotInParent);
    // The object's own scale is left out of the origin above, so scaling it never moves its pivot.
    frame.scale = parent.scale * Vector2{localScale.x, localScale.y};
    frame.local = {-rect->pivot.x * size.x, -rect->pivot.y * size.y, size.x, size.y};
    return frame;
}

RectFrame RectTransform::FrameOf(const GameObject& object) {
    // A root canvas ends the climb; a nested one is laid out like an ordinary child.
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        return CanvasFrame({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())},
                           canvas->ScaleFactor());
    }
    const GameObject* parent = object.Parent();
    RectFrame parentFrame;
    if (parent) {
        parentFrame = FrameOf(*parent);
    } else {
        parentFrame.local = {0, 0, 0, 0};
    }
    return ChildFrame(parentFrame, object.GetComponent<RectTransform>(), object.GetTransform());
}

RectFrame RectTransform::ComputeFrame() const { return FrameOf(GetGameObject()); }

Rect RectTransform::LocalRect() const { return ComputeFrame().local; }

Rect RectTransform::ScreenRect() const { return ComputeFrame().ScreenRect(); }

Rect RectTransform::CanvasRect() const {
    const Rect screen = ScreenRect();
    const Canvas* canvas = RootCanvas();
    const float s = canvas ? canvas->ScaleFactor() : 1.0f;
    return {screen.x / s, screen.y / s, screen.width / s, screen.height / s};
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // Starts at the object itself and keeps overwriting the result, so the outermost canvas wins
    // over nested ones.
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent()) {
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    }
    return found;
}

}  // namespace engine
