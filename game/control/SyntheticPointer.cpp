#include "game/control/SyntheticPointer.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

// The routing is the UI's own, done again here rather than through the event system: the
// event system only knows pointers Input reports, and a key holding a button must reach the
// same handlers in the same order without pretending to be a finger Input could also report.

namespace game {

namespace {
bool Deliverable(const engine::GameObject* g) { return g && !g->IsDestroyRequested() && g->IsActiveInHierarchy(); }

template <class Handler>
bool HasHandler(const engine::GameObject* g) {
    if (!Deliverable(g)) return false;
    for (const auto& c : g->Components()) {
        if (!c->IsDestroyRequested() && c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
    }
    return false;
}

template <class Handler>
engine::GameObject* FindHandler(engine::GameObject* g) {
    for (; g; g = g->Parent()) {
        if (HasHandler<Handler>(g)) return g;
    }
    return nullptr;
}

// Calls the handler on every active and enabled component of `g` that implements it, by
// index, since a handler may add components.
template <class Handler>
void Execute(engine::GameObject* g, void (Handler::*method)(engine::PointerEventData&), engine::PointerEventData& data) {
    if (!Deliverable(g)) return;
    const auto& components = g->Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        engine::Component* c = components[i].get();
        if (c->IsDestroyRequested() || !c->IsActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<Handler*>(c)) (handler->*method)(data);
    }
}
}  // namespace

SyntheticPointer::SyntheticPointer(int pointerId) {
    _data.pointerId = pointerId;
    _data.button = engine::PointerButton::Left;
    _hovered.reserve(HoverChainCapacity);
}

engine::GameObject* SyntheticPointer::HitAt(engine::Vector2 screenPoint, engine::GameObject& fallback) {
    if (engine::UiSystem* ui = engine::UiSystem::Current()) return ui->RaycastTop(screenPoint);
    // Without a UI nothing covers anything: the object is hit when pointers may reach it.
    return Deliverable(&fallback) && engine::CanvasGroup::AllowsRaycasts(fallback) ? &fallback : nullptr;
}

bool SyntheticPointer::Press(engine::GameObject& target) {
    if (_pressed || !Deliverable(&target)) return false;
    const engine::Vector2 centre = engine::RectTransform::FrameOf(target).ScreenRect().Center();
    engine::GameObject* hit = HitAt(centre, target);
    if (!hit || !hit->GetTransform().IsChildOf(target.GetTransform())) return false;

    engine::PointerEventData& d = _data;
    d.position = centre;
    d.pressPosition = centre;
    d.delta = {0, 0};
    d.pointerCurrentRaycast = hit;
    d.pointerPressRaycast = hit;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    _target = &target;
    _pressed = true;

    // A finger enters where it goes down: the hit object and every parent.
    _hovered.clear();
    d.pointerEnter = hit;
    for (engine::GameObject* g = hit; g; g = g->Parent()) {
        Execute(g, &engine::IPointerEnterHandler::OnPointerEnter, d);
        if (_hovered.size() < HoverChainCapacity) _hovered.emplace_back(g);
    }

    engine::GameObject* pressed = FindHandler<engine::IPointerDownHandler>(hit);
    if (pressed) Execute(pressed, &engine::IPointerDownHandler::OnPointerDown, d);
    engine::GameObject* click = FindHandler<engine::IPointerClickHandler>(hit);
    d.pointerPress = pressed ? pressed : click;
    d.pointerClick = click;
    d.rawPointerPress = hit;
    engine::GameObject* drag = FindHandler<engine::IDragHandler>(hit);
    d.pointerDrag = drag;
    if (drag) Execute(drag, &engine::IInitializePotentialDragHandler::OnInitializePotentialDrag, d);
    return true;
}

void SyntheticPointer::Release() {
    if (!_pressed) return;
    _pressed = false;
    engine::PointerEventData& d = _data;
    Execute(d.pointerPress.Get(), &engine::IPointerUpHandler::OnPointerUp, d);
    engine::GameObject* click = d.pointerClick.Get();
    if (click && d.eligibleForClick) {
        engine::GameObject* target = _target.Get();
        engine::GameObject* over = target ? HitAt(d.position, *target) : nullptr;
        if (FindHandler<engine::IPointerClickHandler>(over) == click) {
            Execute(click, &engine::IPointerClickHandler::OnPointerClick, d);
        }
    }
    // A lifted finger leaves everything it was over.
    for (std::size_t i = 0; i < _hovered.size(); ++i) {
        Execute(_hovered[i].Get(), &engine::IPointerExitHandler::OnPointerExit, d);
    }
    _hovered.clear();
    d.pointerEnter = nullptr;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerClick = nullptr;
    d.pointerDrag = nullptr;
    d.pointerCurrentRaycast = nullptr;
    d.eligibleForClick = false;
    _target = nullptr;
}

}  // namespace game
