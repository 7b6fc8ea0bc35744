#pragma once

// Shared pieces of the UI tests: a fresh world with the UI installed (no window: layout and
// pointers only) on a 1920 × 1080 screen, Input sampled at the start of every frame, helpers
// that build canvases and boxes, and a component that records every pointer notification.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// One notification as a recorder saw it.
struct Event {
    std::string object;
    std::string kind;  // down, up, enter, exit, click, potential, begin, drag, end
    int pointerId = 0;
    friend bool operator==(const Event&, const Event&) = default;
};
inline void PrintTo(const Event& e, std::ostream* os) { *os << e.kind << "(" << e.pointerId << ")@" << e.object; }

// Records the press and hover notifications of its object into a shared list.
class Recorder : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IPointerClickHandler {
    ENGINE_COMPONENT(Recorder)

    std::vector<Event>* log = nullptr;

    void OnPointerDown(engine::PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(engine::PointerEventData& e) override { Add("up", e); }
    void OnPointerEnter(engine::PointerEventData& e) override { Add("enter", e); }
    void OnPointerExit(engine::PointerEventData& e) override { Add("exit", e); }
    void OnPointerClick(engine::PointerEventData& e) override { Add("click", e); }

protected:
    void Add(const char* kind, const engine::PointerEventData& e) {
        if (log) log->push_back({GetGameObject().GetName(), kind, e.pointerId});
    }
};

// A recorder that can also be dragged.
class DragRecorder final : public Recorder,
                           public engine::IInitializePotentialDragHandler,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
    ENGINE_COMPONENT(DragRecorder)

    // Switches the drag threshold off on pointer down, as touch controls do.
    bool dragAtOnce = false;

    void OnPointerDown(engine::PointerEventData& e) override {
        Add("down", e);
        if (dragAtOnce) e.useDragThreshold = false;
    }
    void OnInitializePotentialDrag(engine::PointerEventData& e) override { Add("potential", e); }
    void OnBeginDrag(engine::PointerEventData& e) override { Add("begin", e); }
    void OnDrag(engine::PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(engine::PointerEventData& e) override { Add("end", e); }
};

// Takes only pointer down (and so is the pressed object), nothing else.
class DownOnly final : public engine::Component, public engine::IPointerDownHandler {
    ENGINE_COMPONENT(DownOnly)
    std::vector<Event>* log = nullptr;
    void OnPointerDown(engine::PointerEventData& e) override {
        if (log) log->push_back({GetGameObject().GetName(), "down", e.pointerId});
    }
};

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;

class UiTest : public ::testing::Test {
protected:
    UiTest();
    ~UiTest() override;

    // A root canvas scaled to 1920 × 1080 (so one canvas unit is one pixel at this screen).
    engine::GameObject* AddCanvas(const char* name = "Canvas", int sortOrder = 0);
    // A centred-anchor box at `position` (canvas units from the parent's centre) of `size`,
    // with a white image.
    engine::GameObject* AddBox(const char* name, engine::GameObject* parent, engine::Vector2 position,
                               engine::Vector2 size);
    Recorder* AddRecorder(engine::GameObject* object);
    DragRecorder* AddDragRecorder(engine::GameObject* object);

    // Input in screen pixels, bottom-left origin.
    static void TouchDown(int finger, engine::Vector2 p);
    static void TouchMove(int finger, engine::Vector2 p);
    static void TouchUp(int finger, engine::Vector2 p);
    static void TouchCancel(int finger);
    static void MouseTo(engine::Vector2 p);
    static void MouseDown(int button = 0);
    static void MouseUp(int button = 0);

    // One frame through the world's loop: Input sampled, pointers routed, UI laid out.
    void Frame();
    // The events recorded since the last call, and clears them.
    std::vector<Event> TakeEvents();

    engine::World world;
    engine::UiSystem* ui = nullptr;
    std::vector<Event> events;
};

// The screen point of a canvas point (centre origin) on the 1920 × 1080 test screen.
inline engine::Vector2 AtCanvas(float x, float y) {
    return {ScreenWidth * 0.5f + x, ScreenHeight * 0.5f + y};
}

}  // namespace uitest
