#pragma once

// The pointer notifications a component takes by implementing the matching interface next
// to Component:
//
//     class HoldRakeButton final : public engine::Component,
//                                  public engine::IPointerDownHandler,
//                                  public engine::IPointerUpHandler,
//                                  public engine::IPointerExitHandler { ... };
//
// The event system calls every active and enabled component of the chosen object that
// implements the interface. Which object is chosen is explained in EventSystem.h.

#include "engine/ui/PointerEventData.h"

namespace engine {

// A pointer went down on the object (or a child of it without a down handler).
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

// The pointer that went down on the object was released, wherever it is now.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

// A pointer came over the object or one of its children.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

// A pointer left the object and its children (or was lifted, for a finger).
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

// The pointer went down and came up on the object.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

// A press landed on the object that will get drag notifications; a drag may follow.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

// The pressed pointer moved past the drag threshold.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

// The dragging pointer moved. An object must implement this one to be dragged at all.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

// The dragging pointer was released.
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
