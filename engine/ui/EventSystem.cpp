#include "engine/ui/EventSystem.h"

#include "engine/input/Cursor.h"
#include "engine/ui/EventInterfaces.h"

// Pointer routing runs in the input phase, right after Input has sampled the frame, rather
// than with drawing in the UI phase: handlers then run before any OnUpdate of the same
// frame, so a hold button's per-frame step sees its press at once, and game code asking
// UiConsumedMouse() in its update already has this frame's answer. Rectangles are laid out
// for routing from the state the previous frame left, which is what the player saw when
// pressing.
//
// Pointer states hold objects through Ref, never raw pointers: a handler may deactivate or
// destroy anything, and a reference then reads as none, so no notification can reach a
// destroyed object.

namespace engine {

namespace {
EventSystem* g_current = nullptr;
constexpr std::size_t HoverChainCapacity = 16;

bool Deliverable(const GameObject* g) { return g && !g->IsDestroyRequested() && g->IsActiveInHierarchy(); }

// Calls the handler on every active and enabled component of `g` that implements it; true
// when there was one. Components are visited by index: a handler may add components.
template <class Handler>
bool Execute(GameObject* g, void (Handler::*method)(PointerEventData&), PointerEventData& data) {
    if (!Deliverable(g)) return false;
    bool handled = false;
    const auto& components = g->Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->IsDestroyRequested() || !c->IsActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<Handler*>(c)) {
            (handler->*method)(data);
            handled = true;
        }
    }
    return handled;
}

template <class Handler>
bool HasHandler(const GameObject* g) {
    if (!Deliverable(g)) return false;
    for (const auto& c : g->Components()) {
        if (!c->IsDestroyRequested() && c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
    }
    return false;
}

// The object itself or its nearest parent with the handler.
template <class Handler>
GameObject* FindHandler(GameObject* g) {
    for (; g; g = g->Parent()) {
        if (HasHandler<Handler>(g)) return g;
    }
    return nullptr;
}

// Executes on the nearest object with the handler; returns it.
template <class Handler>
GameObject* ExecuteHierarchy(GameObject* g, void (Handler::*method)(PointerEventData&), PointerEventData& data) {
    GameObject* target = FindHandler<Handler>(g);
    if (target) Execute(target, method, data);
    return target;
}

GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->Parent()) {
        for (GameObject* y = b; y; y = y->Parent()) {
            if (x == y) return x;
        }
    }
    return nullptr;
}
}  // namespace

EventSystem::EventSystem() {
    for (std::size_t b = 0; b < _mouse.size(); ++b) {
        InitState(_mouse[b], PointerEventData::MouseLeftId - static_cast<int>(b), static_cast<PointerButton>(b));
    }
    for (PointerState& s : _touches) InitState(s, PointerEventData::NoPointerId, PointerButton::Left);
    g_current = this;
}

EventSystem::~EventSystem() {
    if (g_current == this) g_current = nullptr;
}

EventSystem* EventSystem::Current() { return g_current; }

void EventSystem::InitState(PointerState& s, int pointerId, PointerButton button) {
    std::vector<Ref<GameObject>> hovered = std::move(s.hovered);
    hovered.clear();
    hovered.reserve(HoverChainCapacity);
    s = PointerState{};
    s.hovered = std::move(hovered);
    s.data.pointerId = pointerId;
    s.data.button = button;
}

void EventSystem::Reset() {
    for (std::size_t b = 0; b < _mouse.size(); ++b) {
        InitState(_mouse[b], PointerEventData::MouseLeftId - static_cast<int>(b), static_cast<PointerButton>(b));
    }
    for (PointerState& s : _touches) InitState(s, PointerEventData::NoPointerId, PointerButton::Left);
}

GameObject* EventSystem::Raycast(Vector2 screenPoint) const {
    if (!_targets) return nullptr;
    for (std::size_t i = _targets->size(); i-- > 0;) {
        const RaycastEntry& e = (*_targets)[i];
        // A handler earlier in this frame may have switched it off.
        if (e.screen.Contains(screenPoint) && Deliverable(e.object)) return e.object;
    }
    return nullptr;
}

void EventSystem::Process(const std::vector<RaycastEntry>& targets) {
    _targets = &targets;
    ProcessMouse();
    ProcessTouches();
    _targets = nullptr;
}

void EventSystem::ProcessMouse() {
    const Vector2 position = Input::MousePosition();  // the screen centre while locked
    const bool locked = Cursor::LockState() == CursorLockMode::Locked;
    GameObject* over = Raycast(position);
    for (std::size_t b = 0; b < _mouse.size(); ++b) {
        PointerState& s = _mouse[b];
        s.consumed = false;
        s.data.delta = s.hasPosition ? position - s.data.position : Vector2{0, 0};
        s.data.position = position;
        s.hasPosition = true;
        s.data.pointerCurrentRaycast = over;
        const int button = static_cast<int>(b);
        if (Input::GetMouseButtonDown(button)) Press(s, over);
        if (Input::GetMouseButtonUp(button) && s.pressed) Release(s, over, ClickRule::Allow);
        if (b == 0) UpdateHover(s, over);
        if (!locked) Drag(s);
        s.consumed = s.consumed || (s.pressed && s.pressedOnUi);
    }
}

EventSystem::PointerState* EventSystem::TouchState(int fingerId, bool create) {
    for (PointerState& s : _touches) {
        if ((s.inUse || s.seen) && s.data.pointerId == fingerId) return &s;
    }
    if (!create) return nullptr;
    for (PointerState& s : _touches) {
        if (!s.inUse && !s.seen) {
            InitState(s, fingerId, PointerButton::Left);
            s.inUse = true;
            return &s;
        }
    }
    return nullptr;
}

void EventSystem::ProcessTouches() {
    for (PointerState& s : _touches) {
        s.seen = false;
        s.consumed = false;
    }
    const int count = Input::TouchCount();
    for (int i = 0; i < count; ++i) {
        const Touch touch = Input::GetTouch(i);
        if (touch.fingerId < 0) continue;
        const bool lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        // A finger first seen after its press (it went down before the UI was there) only
        // hovers: it never presses anything.
        PointerState* s = TouchState(touch.fingerId, !lifted);
        if (!s) continue;
        s->seen = true;
        s->data.delta = touch.phase == TouchPhase::Began ? Vector2{0, 0} : touch.deltaPosition;
        s->data.position = touch.position;
        GameObject* over = Raycast(touch.position);
        s->data.pointerCurrentRaycast = over;
        switch (touch.phase) {
            case TouchPhase::Began:
                UpdateHover(*s, over);
                Press(*s, over);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                UpdateHover(*s, over);
                Drag(*s);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (s->pressed) Release(*s, over, touch.phase == TouchPhase::Ended ? ClickRule::Allow : ClickRule::Suppress);
                UpdateHover(*s, nullptr);
                s->inUse = false;
                break;
        }
        s->consumed = s->consumed || (s->pressed && s->pressedOnUi);
    }
    // Fingers that vanished without a release (input was reset) are let go quietly.
    for (PointerState& s : _touches) {
        if (s.inUse && !s.seen) {
            if (s.pressed) Release(s, nullptr, ClickRule::Suppress);
            UpdateHover(s, nullptr);
            InitState(s, PointerEventData::NoPointerId, PointerButton::Left);
        }
    }
}

void EventSystem::Press(PointerState& s, GameObject* over) {
    PointerEventData& d = s.data;
    s.pressed = true;
    s.pressedOnUi = over != nullptr;
    s.consumed = s.consumed || s.pressedOnUi;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    d.delta = {0, 0};
    d.pressPosition = d.position;
    d.pointerPressRaycast = over;

    GameObject* pressed = ExecuteHierarchy(over, &IPointerDownHandler::OnPointerDown, d);
    GameObject* click = FindHandler<IPointerClickHandler>(over);
    if (!pressed) pressed = click;
    d.pointerPress = pressed;
    d.pointerClick = click;
    d.rawPointerPress = over;
    GameObject* drag = FindHandler<IDragHandler>(over);
    d.pointerDrag = drag;
    if (drag) Execute(drag, &IInitializePotentialDragHandler::OnInitializePotentialDrag, d);
}

void EventSystem::Release(PointerState& s, GameObject* over, ClickRule rule) {
    PointerEventData& d = s.data;
    s.pressed = false;
    s.consumed = s.consumed || s.pressedOnUi || over != nullptr;
    s.pressedOnUi = false;
    Execute(d.pointerPress.Get(), &IPointerUpHandler::OnPointerUp, d);
    GameObject* click = d.pointerClick.Get();
    if (rule == ClickRule::Allow && click && d.eligibleForClick && FindHandler<IPointerClickHandler>(over) == click) {
        Execute(click, &IPointerClickHandler::OnPointerClick, d);
    }
    if (d.dragging) Execute(d.pointerDrag.Get(), &IEndDragHandler::OnEndDrag, d);
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerClick = nullptr;
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
}

void EventSystem::Drag(PointerState& s) {
    PointerEventData& d = s.data;
    GameObject* drag = d.pointerDrag.Get();
    if (!s.pressed || !drag || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        const Vector2 moved = d.position - d.pressPosition;
        const bool far = glm::dot(moved, moved) >= pixelDragThreshold * pixelDragThreshold;
        if (!d.useDragThreshold || far) {
            Execute(drag, &IBeginDragHandler::OnBeginDrag, d);
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    if (d.pointerPress.Get() != drag) {
        // Another object takes the gesture over: the press ends without a click.
        Execute(d.pointerPress.Get(), &IPointerUpHandler::OnPointerUp, d);
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    Execute(drag, &IDragHandler::OnDrag, d);
}

void EventSystem::UpdateHover(PointerState& s, GameObject* target) {
    PointerEventData& d = s.data;
    GameObject* current = d.pointerEnter.Get();
    if (!target || !current) {
        // Everything still hovered leaves (a reference gone to a destroyed object is skipped).
        for (std::size_t i = 0; i < s.hovered.size(); ++i) {
            Execute(s.hovered[i].Get(), &IPointerExitHandler::OnPointerExit, d);
        }
        s.hovered.clear();
        d.pointerEnter = nullptr;
        if (!target) return;
        current = nullptr;
    }
    if (current == target) return;
    GameObject* root = CommonRoot(current, target);
    for (GameObject* g = current; g && g != root; g = g->Parent()) {
        Execute(g, &IPointerExitHandler::OnPointerExit, d);
        std::erase_if(s.hovered, [g](const Ref<GameObject>& r) { return r.Get() == g || r.IsNone(); });
    }
    d.pointerEnter = target;
    for (GameObject* g = target; g && g != root; g = g->Parent()) {
        Execute(g, &IPointerEnterHandler::OnPointerEnter, d);
        s.hovered.push_back(Ref<GameObject>(g));
    }
}

const PointerEventData* EventSystem::FindPointer(int pointerId) const {
    if (pointerId < 0) {
        const int b = PointerEventData::MouseLeftId - pointerId;
        if (b < 0 || b >= static_cast<int>(_mouse.size()) || !_mouse[static_cast<std::size_t>(b)].hasPosition) return nullptr;
        return &_mouse[static_cast<std::size_t>(b)].data;
    }
    for (const PointerState& s : _touches) {
        if (s.seen && s.data.pointerId == pointerId) return &s.data;
    }
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = FindPointer(pointerId);
    return d && d->pointerCurrentRaycast.Get() != nullptr;
}

bool EventSystem::UiConsumedPointer(int pointerId) const {
    if (pointerId < 0) {
        const int b = PointerEventData::MouseLeftId - pointerId;
        return b >= 0 && b < static_cast<int>(_mouse.size()) && _mouse[static_cast<std::size_t>(b)].consumed;
    }
    for (const PointerState& s : _touches) {
        if (s.seen && s.data.pointerId == pointerId) return s.consumed;
    }
    return false;
}

bool EventSystem::UiConsumedMouse() const {
    for (const PointerState& s : _mouse) {
        if (s.consumed) return true;
    }
    return false;
}

}  // namespace engine
