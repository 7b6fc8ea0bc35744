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

namespace {
InputModeSwitcher* g_active = nullptr;  // the enabled switcher, if any
bool g_lockPressHeld = false;            // the press that locked the cursor is still down
}  // namespace

bool InputModeSwitcher::MousePressTakenForCursorLock() {
    if (g_lockPressHeld && !engine::Input::GetMouseButton(0)) g_lockPressHeld = false;
    return g_lockPressHeld || (g_active && g_active->IsLockingClick());
}

void InputModeSwitcher::OnEnable() { g_active = this; }

void InputModeSwitcher::OnDisable() {
    if (g_active == this) g_active = nullptr;
}

bool InputModeSwitcher::IsLockingClick() const {
    if (IsTouchMode() || !lockCursorOnWorldClick || !engine::Input::GetMouseButtonDown(0)) return false;
    if (engine::Cursor::LockState() == engine::CursorLockMode::Locked) return false;
    const engine::EventSystem* events = engine::EventSystem::Current();
    return !(events && events->UiConsumedPointer(engine::PointerEventData::MouseLeftId));
}

bool InputModeSwitcher::IsTouchMode() { return engine::Application::ForceTouchUi() || engine::Input::TouchSupported(); }

void InputModeSwitcher::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "touchOnlyObjects", touchOnlyObjects);
    engine::Visit(v, "lockCursorOnWorldClick", lockCursorOnWorldClick);
}

void InputModeSwitcher::OnStart() { ApplyMode(IsTouchMode()); }

void InputModeSwitcher::OnUpdate() {
    const bool touchMode = IsTouchMode();
    if (!_applied || touchMode != _touchMode) ApplyMode(touchMode);
    if (g_lockPressHeld && !engine::Input::GetMouseButton(0)) g_lockPressHeld = false;
    if (!IsLockingClick()) return;
    g_lockPressHeld = true;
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
