#pragma once

#include "engine/core/EnumInfo.h"

#include <functional>

namespace engine {

ENGINE_ENUM(CursorLockMode,
    None,      // the pointer moves freely
    Locked,    // held at the centre of the window; only motion is reported (first-person look)
    Confined)  // kept inside the window

// The mouse pointer's lock and visibility. The state lives here; the app installs a platform
// handler that applies it to the real window (relative mouse mode, grab, show/hide), so this
// module needs no window and works the same headless.
class Cursor {
public:
    // Called with the new state whenever the lock mode or the visibility changes, and once when
    // the handler is installed so the window starts in step. Empty: nothing is applied.
    using PlatformHandler = std::function<void(CursorLockMode lock, bool visible)>;

    // Sets the lock mode; a locked pointer reads as the centre of the screen.
    static void SetLockState(CursorLockMode mode);
    static CursorLockMode LockState();
    // Shows or hides the pointer.
    static void SetVisible(bool visible);
    static bool IsVisible();
    // Installs (or with an empty function removes) the app's window handler.
    static void SetPlatformHandler(PlatformHandler handler);

    // Input calls these for a game in a desktop window. Escape: frees and shows the pointer,
    // remembering what the game had set (nothing to do when it is already free and visible).
    static void ReleaseForEscape();
    // A left click after an Escape release puts the game's state back; false when there was
    // none, or the game has set the cursor itself since.
    static bool RestoreAfterEscape();
    // True while an Escape release waits for the click that puts the game's state back.
    static bool IsReleasedForEscape();
    // Back to free and visible, forgetting an Escape release; the handler stays.
    static void Reset();

private:
    static void Apply(CursorLockMode mode, bool visible);
};

}  // namespace engine
