/*
 * Scales a button with two routines that share one timer, which is also the extra scale. A pointer
 * event stops both and starts the one it needs, which picks up the timer where the other left it,
 * so a half-finished press shrinks from its current size.
 */
#include "game/ui/ButtonAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace game {

void ButtonAnimation::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "maxScale", maxScale);
    if (maxScale < 0) maxScale = 0;
}

void ButtonAnimation::OnDisable() {
    // The routines stop with the object; the button comes back at its own size.
    _press = {};
    _release = {};
    timer = 0;
    ApplyScale(0);
}

void ButtonAnimation::OnPointerDown(engine::PointerEventData&) {
    // Two running routines would both move the shared timer in the same frame, so the old one
    // stops first.
    StopBoth();
    _press = StartRoutine(Press());
}

void ButtonAnimation::OnPointerUp(engine::PointerEventData&) {
    StopBoth();
    _release = StartRoutine(Release());
}

void ButtonAnimation::StopBoth() {
    if (_press) StopRoutine(_press);
    if (_release) StopRoutine(_release);
    _press = {};
    _release = {};
}

void ButtonAnimation::ApplyScale(float extra) {
    const float s = 1.0f + extra;
    GetTransform().SetLocalScale({s, s, s});
}

engine::Routine ButtonAnimation::Press() {
    for (;;) {
        if (timer >= MaxScale()) {
            timer = MaxScale();
            ApplyScale(MaxScale());
            break;
        }
        ApplyScale(timer);
        co_await engine::WaitForNextFrame{};
        // With maxScale 0.1, a timer of 0.09 and a frame of 0.05 s give 0.1 instead of 0.14; the
        // next pass then applies 1.1 and ends.
        timer = std::min(timer + engine::Time::UnscaledDeltaTime(), MaxScale());
    }
    _press = {};
}

engine::Routine ButtonAnimation::Release() {
    for (;;) {
        if (timer <= 0) {
            timer = 0;
            ApplyScale(0);
            break;
        }
        ApplyScale(timer);
        co_await engine::WaitForNextFrame{};
        timer = std::max(timer - engine::Time::UnscaledDeltaTime(), 0.0f);
    }
    _release = {};
}

}  // namespace game
