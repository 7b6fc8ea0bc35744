#pragma once

#include "engine/core/Math.h"

namespace game {

// Where a tracked pointer is in the current frame, read from the raw input rather than from
// the UI's notifications, so a touch control follows its finger even where the UI sends it
// nothing (over another control, outside every widget).
class MobilePointerPosition {
public:
    MobilePointerPosition() = delete;

    // A finger (id 0 and up): its position, unless it is missing from this frame's touches or
    // was lifted or cancelled in it. The mouse (negative ids): its position while the left
    // button is held. False when the pointer is gone.
    static bool TryGet(int pointerId, engine::Vector2& screenPosition);
};

}  // namespace game
