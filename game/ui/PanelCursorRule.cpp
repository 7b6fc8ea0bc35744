/*
 * Turns Escape presses and the panel stack's state into cursor changes. Each update handles Escape
 * first and the cursor second, so when the key closes the last panel the cursor is given back in
 * the same frame. The saved lock and visibility mean something only while _holding is set.
 */
#include "game/ui/PanelCursorRule.h"

#include "engine/input/Input.h"
#include "game/control/InputModeSwitcher.h"
#include "game/ui/PanelStack.h"

namespace game {

namespace {

// A count rather than a flag: with two rules enabled, disabling one keeps RoutesEscape true.
int& ActiveRules() {
    static int active = 0;
    return active;
}

}  // namespace

bool PanelCursorRule::RoutesEscape() { return ActiveRules() > 0; }

void PanelCursorRule::OnEnable() {
    ++ActiveRules();
    engine::Input::SetEscapeFreesCursor(false);
}

void PanelCursorRule::OnDisable() {
    --ActiveRules();
    engine::Input::SetEscapeFreesCursor(true);
    if (_holding) Restore();
}

void PanelCursorRule::OnUpdate() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && !PanelStack::HandleEscape() && engine::Input::HasWindow()) {
        engine::Cursor::ReleaseForEscape();
    }
    ApplyCursor();
}

void PanelCursorRule::ApplyCursor() {
    if (!PanelStack::AnyOpen()) {
        if (_holding) Restore();
        return;
    }
    // Saved once per hold; saving again for a second panel would overwrite the captured state with
    // the freed one.
    if (!_holding) {
        _holding = true;
        _lockBefore = engine::Cursor::LockState();
        _visibleBefore = engine::Cursor::IsVisible();
    }
    if (engine::Cursor::LockState() != engine::CursorLockMode::None) engine::Cursor::SetLockState(engine::CursorLockMode::None);
    if (!engine::Cursor::IsVisible()) engine::Cursor::SetVisible(true);
}

void PanelCursorRule::Restore() {
    _holding = false;
    // Touch play has no captured cursor, whatever it was before.
    if (InputModeSwitcher::IsTouchMode()) return;
    engine::Cursor::SetLockState(_lockBefore);
    engine::Cursor::SetVisible(_visibleBefore);
}

}  // namespace game
