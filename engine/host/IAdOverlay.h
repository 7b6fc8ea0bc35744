#pragma once

#include <string_view>

namespace engine {

// Draws the desktop host's stand-in advertisement over the whole screen. The UI module
// provides the real one; without it the desktop host just waits the countdown out.
class IAdOverlay {
public:
    virtual ~IAdOverlay() = default;

    // Shows (or updates) the overlay with its caption and the whole seconds still to wait.
    virtual void Show(std::string_view text, int secondsLeft) = 0;
    // Takes the overlay away.
    virtual void Hide() = 0;
};

}  // namespace engine
