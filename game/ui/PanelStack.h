#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

// The panels open on screen, bottom to top. Every panel that a player can close (the journal,
// the upgrade panels, the purchase panel, the pause and settings panels, an inspection) is
// pushed here when it opens and removed when it closes, whichever way it closes. Escape on
// the desktop closes the topmost one through its own close action; with none open it runs the
// fallback (the pause panel). A panel whose component is destroyed drops out by itself.
// Main thread only.
class PanelStack {
public:
    using CloseAction = std::function<void()>;

    // Puts `panel` on top (moves it there when already open); `close` is what Escape runs.
    static void Push(engine::Component& panel, CloseAction close);
    // Takes `panel` off wherever it is; nothing when it is not open.
    static void Remove(const engine::Component& panel);
    static bool IsOpen(const engine::Component& panel);
    // True while any live panel is open.
    static bool AnyOpen();
    // The open panels' component names, bottom to top ("JournalPanelUI").
    static std::vector<std::string> OpenNames();

    // Closes the topmost open panel through its close action; false when none is open.
    static bool CloseTopmost();
    // What Escape does with no panel open; empty for nothing.
    static void SetEscapeFallback(std::function<void()> fallback);
    // Escape: the topmost panel closes, or else the fallback runs. True when something happened.
    static bool HandleEscape();

    // Forgets every panel and the fallback (scene change, tests).
    static void Clear();
};

}  // namespace game
