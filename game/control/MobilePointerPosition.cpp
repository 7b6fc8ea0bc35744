/*
 * Looks a pointer up in the current raw input, by finger id or as the mouse.
 */
#include "game/control/MobilePointerPosition.h"

#include "engine/input/Input.h"

namespace game {

bool MobilePointerPosition::TryGet(int pointerId, engine::Vector2& screenPosition) {
    if (pointerId >= 0) {
        const int count = engine::Input::TouchCount();
        for (int i = 0; i < count; ++i) {
            const engine::Touch touch = engine::Input::GetTouch(i);
            if (touch.fingerId != pointerId) continue;
            // A finger can still be listed in the frame it lifts, so its phase decides; like every
            // false return, this leaves screenPosition unwritten.
            if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) return false;
            screenPosition = touch.position;
            return true;
        }
        return false;
    }
    if (!engine::Input::GetMouseButton(0)) return false;
    screenPosition = engine::Input::MousePosition();
    return true;
}

}  // namespace game
