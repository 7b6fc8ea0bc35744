#pragma once

#include "engine/core/Component.h"
#include "engine/input/Cursor.h"
#include "engine/input/KeyCode.h"

namespace game {

// The desktop's rules for the panels of the play screen, in one place:
// - Escape closes the topmost open panel (PanelStack); with none open it runs the stack's
//   fallback, or else frees the cursor as the window always did (the next click takes it back).
// - While any panel is open the cursor is free and shown, so the player can point at the
//   panel; when the last one closes the cursor goes back to what it was before the first one
//   opened (captured for mouse look, as a rule).
// Clicks on a panel never reach the yard: the panels catch pointers, and the aim and the
// cursor capture skip a click the UI took.
//
// The engine frees the cursor on Escape by itself; while this rule is active it leaves Escape
// to the rule, so one press does one thing.
class PanelCursorRule final : public engine::Component {
    ENGINE_COMPONENT(PanelCursorRule)

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // Applies the cursor rule for the panels open now (OnUpdate runs it every frame).
    void ApplyCursor();
    // True while the rule holds the cursor free for open panels.
    bool HoldsCursor() const { return _holding; }
    // True while a rule is active, so Escape reaches the open panels through it: a component
    // with its own Escape handling then leaves Escape to the panel stack, and one press does
    // one thing whichever component's update comes first.
    static bool RoutesEscape();

private:
    void Restore();

    bool _holding = false;
    engine::CursorLockMode _lockBefore = engine::CursorLockMode::None;
    bool _visibleBefore = true;
};

}  // namespace game
