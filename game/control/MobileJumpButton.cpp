/*
 * Latches a tap as one flag that reading clears, so repeated taps merge.
 */
#include "game/control/MobileJumpButton.h"

namespace game {

bool MobileJumpButton::ConsumePressed() {
    const bool was = pressed;
    pressed = false;
    return was;
}

void MobileJumpButton::OnPointerDown(engine::PointerEventData&) { pressed = true; }

}  // namespace game
