#include "engine/input/Cursor.h"

// The Escape release is kept here rather than in Input so that any explicit change the game
// makes (SetLockState, SetVisible) cancels it: once the game has decided, a click must not put
// back an older state.

namespace engine {

namespace {
struct CursorState {
    CursorLockMode lock = CursorLockMode::None;
    bool visible = true;
    bool escaped = false;
    CursorLockMode lockBeforeEscape = CursorLockMode::None;
    bool visibleBeforeEscape = true;
    Cursor::PlatformHandler handler;
};
CursorState& State() {
    static CursorState state;
    return state;
}
}  // namespace

void Cursor::SetLockState(CursorLockMode mode) {
    State().escaped = false;
    Apply(mode, State().visible);
}

CursorLockMode Cursor::LockState() { return State().lock; }

void Cursor::SetVisible(bool visible) {
    State().escaped = false;
    Apply(State().lock, visible);
}

bool Cursor::IsVisible() { return State().visible; }

void Cursor::SetPlatformHandler(PlatformHandler handler) {
    auto& s = State();
    s.handler = std::move(handler);
    if (s.handler) s.handler(s.lock, s.visible);
}

void Cursor::ReleaseForEscape() {
    auto& s = State();
    if (s.lock == CursorLockMode::None && s.visible) return;
    s.escaped = true;
    s.lockBeforeEscape = s.lock;
    s.visibleBeforeEscape = s.visible;
    Apply(CursorLockMode::None, true);
}

bool Cursor::RestoreAfterEscape() {
    auto& s = State();
    if (!s.escaped) return false;
    s.escaped = false;
    Apply(s.lockBeforeEscape, s.visibleBeforeEscape);
    return true;
}

bool Cursor::IsReleasedForEscape() { return State().escaped; }

void Cursor::Reset() {
    State().escaped = false;
    Apply(CursorLockMode::None, true);
}

void Cursor::Apply(CursorLockMode mode, bool visible) {
    auto& s = State();
    if (s.lock == mode && s.visible == visible) return;
    s.lock = mode;
    s.visible = visible;
    if (s.handler) s.handler(mode, visible);
}

}  // namespace engine
