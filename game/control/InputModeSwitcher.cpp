#include "game/control/InputModeSwitcher.h"

#include "engine/app/Application.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEventData.h"

// The mode is looked up every frame rather than fixed at start: a phone whose platform layer
// reports no touch screen turns into touch mode at the first touch, and the first tap then
// shows the controls instead of being lost on hidden ones.

namespace game {

bool InputModeSwitcher::IsTouchMode() { return engine::Application::ForceTouchUi() || engine::Input::TouchSupported(); }

void InputModeSwitcher::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "touchOnlyObjects", touchOnlyObjects);
    engine::Visit(v, "lockCursorOnWorldClick", lockCursorOnWorldClick);
}

void InputModeSwitcher::OnStart() { ApplyMode(IsTouchMode()); }

void InputModeSwitcher::OnUpdate() {
    const bool touchMode = IsTouchMode();
    if (!_applied || touchMode != _touchMode) ApplyMode(touchMode);
    if (touchMode || !lockCursorOnWorldClick || !engine::Input::GetMouseButtonDown(0)) return;
    if (engine::Cursor::LockState() == engine::CursorLockMode::Locked) return;
    const engine::EventSystem* events = engine::EventSystem::Current();
    if (events && events->UiConsumedPointer(engine::PointerEventData::MouseLeftId)) return;
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    engine::Cursor::SetVisible(false);
}

void InputModeSwitcher::ApplyMode(bool touchMode) {
    const bool entering = !_applied || touchMode != _touchMode;
    _touchMode = touchMode;
    _applied = true;
    for (const engine::Ref<engine::GameObject>& object : touchOnlyObjects) {
        if (engine::GameObject* g = object.Get()) g->SetActive(touchMode);
    }
    if (touchMode && entering && engine::Cursor::LockState() == engine::CursorLockMode::Locked) {
        engine::Cursor::SetLockState(engine::CursorLockMode::None);
        engine::Cursor::SetVisible(true);
    }
}

}  // namespace game
