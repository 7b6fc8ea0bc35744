#pragma once

#include "engine/core/EnumInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <climits>

namespace engine {

class Camera;

// The button a pointer event is about. Touches are always Left.
ENGINE_ENUM(PointerButton, Left, Right, Middle)

// One pointer as the event system tracks it: a finger or one mouse button. The same record
// is handed to every notification of the pointer, from its press to its release, so a
// handler may change the settings below (useDragThreshold) for the rest of the gesture.
struct PointerEventData {
    // Pointer ids: touches are 0 and up (the finger id Input reports); the mouse is negative.
    static constexpr int MouseLeftId = -1;
    static constexpr int MouseRightId = -2;
    static constexpr int MouseMiddleId = -3;
    // Stands for "no pointer" in controls that track one.
    static constexpr int NoPointerId = INT_MIN;

    int pointerId = NoPointerId;
    PointerButton button = PointerButton::Left;
    // Screen pixels, bottom-left origin, y up (as Input reports them).
    Vector2 position{0, 0};
    // Movement since the previous frame, pixels.
    Vector2 delta{0, 0};
    // Where the pointer went down.
    Vector2 pressPosition{0, 0};

    // The topmost raycast target under the pointer in this frame; none off the UI.
    Ref<GameObject> pointerCurrentRaycast;
    // The raycast target the press landed on.
    Ref<GameObject> pointerPressRaycast;
    // The object the pointer is over, as enter and exit notifications last said.
    Ref<GameObject> pointerEnter;
    // The object that handled the press (its down handler, else its click handler); it gets
    // the release. None while nothing is pressed.
    Ref<GameObject> pointerPress;
    // The raycast target under the press, whether or not anything handled it.
    Ref<GameObject> rawPointerPress;
    // The object that takes the click, found when the press began.
    Ref<GameObject> pointerClick;
    // The object that gets the drag notifications, found when the press began.
    Ref<GameObject> pointerDrag;

    // Every canvas is a screen overlay, so no camera takes part in its events: these stay
    // none. Controls pass them on to the rectangle helpers, which accept none.
    Camera* pressEventCamera = nullptr;
    Camera* enterEventCamera = nullptr;

    // A press counts as a click when released over the object that took it.
    bool eligibleForClick = false;
    // Between begin drag and end drag.
    bool dragging = false;
    // Dragging starts once the pointer is the event system's threshold away from the press;
    // a handler (pointer down, potential drag) may switch that off for this gesture so the
    // first movement starts the drag.
    bool useDragThreshold = true;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool IsTouch() const { return pointerId >= 0; }
};

}  // namespace engine
