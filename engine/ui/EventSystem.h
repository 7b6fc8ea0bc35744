#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Rect.h"

#include <array>
#include <vector>

namespace engine {

// A widget that catches pointers this frame, with its rectangle on the screen.
struct RaycastEntry {
    GameObject* object = nullptr;
    Rect screen;
};

// Turns the mouse and the fingers Input reports into pointer notifications for UI objects
// (see EventInterfaces.h), once per frame. Every pointer keeps its own state: each finger by
// its id and each mouse button (ids -1 left, -2 right, -3 middle), so two fingers and the
// mouse can press, drag and release different objects at the same time.
//
// Routing:
// - A pointer hits the topmost raycast target under it: the last one drawn, over all
//   canvases. Inactive objects, disabled widgets, widgets with raycastTarget off and widgets
//   under a canvas group that does not block raycasts are passed through.
// - Down goes to the hit object or its nearest parent with a down handler. That object (or,
//   when nobody handles down, the nearest with a click handler) is the pressed object: up
//   goes to it on release wherever the pointer is then, and click too when the pointer is
//   released over the object that handles clicks for it.
// - Enter and exit follow the object under the pointer: moving from A to B, A and its parents
//   up to the first parent they share with B get exit, then B and its parents up to there get
//   enter. The mouse's hover is followed for the left-button pointer; a finger enters where it
//   goes down and exits everything when it is lifted.
// - Drag notifications go to the nearest object at or above the hit with a drag handler,
//   found at the press (which also tells it of the potential drag). Dragging begins when the
//   pointer has moved pixelDragThreshold pixels from the press (at once when a handler
//   switched the threshold off); if the drag object is not the pressed one, the press is
//   released then and no click follows. The mouse does not drag while the cursor is locked.
// - A cancelled touch is released without a click.
//
// While the cursor is locked for mouse look, the mouse pointer is at the screen centre (as
// Input reports it), so a crosshair can still aim at and click buttons.
//
// Game code asks whether the UI took a pointer before treating it as a world click: a
// pointer counts as consumed in a frame when it went down or came up over the UI, or is held
// from a press that began on the UI.
class EventSystem {
public:
    static constexpr float DefaultDragThreshold = 10;
    // Every finger Input can track has a state of its own.
    static constexpr int MaxTouchPointers = Input::MaxTouches;

    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The event system of the installed UI, or none.
    static EventSystem* Current();

    // Pixels a pressed pointer moves before a drag begins.
    float pixelDragThreshold = DefaultDragThreshold;

    // Routes one frame of input against this frame's raycast targets (topmost last).
    void Process(const std::vector<RaycastEntry>& targets);
    // Forgets every pointer without notifying anyone (a world going away).
    void Reset();

    // The pointer is over a UI raycast target in this frame; for the mouse any of its ids
    // answers for the pointer's position. A finger not down in this frame is over nothing.
    bool IsPointerOverGameObject(int pointerId) const;
    // The same for the mouse.
    bool IsPointerOverGameObject() const { return IsPointerOverGameObject(PointerEventData::MouseLeftId); }
    // The UI took the pointer in this frame (see the class comment).
    bool UiConsumedPointer(int pointerId) const;
    // The UI took any mouse button in this frame.
    bool UiConsumedMouse() const;
    // The pointer's state as of this frame, or none for a pointer not present.
    const PointerEventData* FindPointer(int pointerId) const;

private:
    struct PointerState {
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;  // objects that got enter and not yet exit
        bool inUse = false;        // a finger is tracked (touch states)
        bool seen = false;         // reported in this frame (touch states)
        bool hasPosition = false;  // the mouse has been sampled
        bool pressed = false;      // a press of this pointer was seen and not yet released
        bool pressedOnUi = false;  // ... and it landed on a raycast target
        bool consumed = false;
    };
    enum class ClickRule { Allow, Suppress };

    GameObject* Raycast(Vector2 screenPoint) const;
    void ProcessMouse();
    void ProcessTouches();
    PointerState* TouchState(int fingerId, bool create);
    void Press(PointerState& s, GameObject* over);
    void Release(PointerState& s, GameObject* over, ClickRule rule);
    void Drag(PointerState& s);
    void UpdateHover(PointerState& s, GameObject* target);
    static void InitState(PointerState& s, int pointerId, PointerButton button);

    const std::vector<RaycastEntry>* _targets = nullptr;
    std::array<PointerState, 3> _mouse;
    std::array<PointerState, MaxTouchPointers> _touches;
};

}  // namespace engine
