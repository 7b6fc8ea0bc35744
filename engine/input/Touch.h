#pragma once

#include "engine/core/EnumInfo.h"
#include "engine/core/Math.h"

namespace engine {

// Where a finger is in its life during one frame.
ENGINE_ENUM(TouchPhase,
    Began,       // went down in this frame
    Moved,       // down before this frame and moved in it
    Stationary,  // down before this frame and did not move in it
    Ended,       // lifted in this frame; gone from the list in the next
    Canceled)    // taken away by the system (focus lost) in this frame; gone in the next

// One finger on the screen as Input reports it for the current frame.
struct Touch {
    // Small number for the finger, 0 and up, kept from its Began frame to its Ended frame; a
    // later finger may get the same number again.
    int fingerId = -1;
    // Pixels, origin at the bottom-left corner, y up (the same convention as the mouse).
    Vector2 position{0, 0};
    // Movement since the previous frame in pixels, y up; zero in the Began frame.
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Canceled;
    // Always 1: nothing in the game counts repeated taps.
    int tapCount = 1;
};

}  // namespace engine
