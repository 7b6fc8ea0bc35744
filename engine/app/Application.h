#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class ApplyExpensiveChanges { No, Yes };

// Application-wide settings and state the game may read or change.
class Application {
public:
    // Frames per second the main loop aims for; -1 lets it run as fast as the display allows.
    static int TargetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps <= 0 ? -1 : fps; }

    // Asks the main loop to stop after the current frame.
    static void Quit() { _quitRequested = true; }
    static bool IsQuitRequested() { return _quitRequested; }

    // True when running without a window (tests, the demo player, no display).
    static bool IsHeadless() { return _headless; }
    // Folder of the save database.
    static const std::string& PersistentDataPath() { return _dataPath; }
    // True while the window has the input focus (always true headless).
    static bool IsFocused() { return _focused; }
    // True when the player asked for the on-screen touch controls (--touch-ui), so they show
    // and take the mouse even on a device without a touch screen.
    static bool ForceTouchUi() { return _forceTouchUi; }

    // Set by the app.
    static void SetHeadless(bool headless) { _headless = headless; }
    static void SetPersistentDataPath(std::string path) { _dataPath = std::move(path); }
    static void SetFocused(bool focused) { _focused = focused; }
    static void SetForceTouchUi(bool force) { _forceTouchUi = force; }
    static void ResetQuit() { _quitRequested = false; }
    // Asks for a PNG of the frame being drawn, written once it is drawn (a run that draws
    // nothing logs an error instead). The app takes the requests after each frame.
    static void RequestScreenshot(std::string file) { _screenshotRequests.push_back(std::move(file)); }
    static std::vector<std::string> TakeScreenshotRequests() { return std::exchange(_screenshotRequests, {}); }

private:
    static inline int _targetFrameRate = -1;
    static inline bool _quitRequested = false;
    static inline bool _headless = true;
    static inline bool _focused = true;
    static inline bool _forceTouchUi = false;
    static inline std::string _dataPath;
    static inline std::vector<std::string> _screenshotRequests;
};

// Rendering quality switches: vertical sync and the quality level.
class QualitySettings {
public:
    // Display refreshes waited per frame; 0 turns vertical sync off.
    static int VSyncCount() { return _vSyncCount; }
    static void SetVSyncCount(int count) { _vSyncCount = count < 0 ? 0 : (count > 4 ? 4 : count); }
    static int GetQualityLevel() { return _level; }
    // Switches to a level of Names(); out-of-range levels are clamped.
    static void SetQualityLevel(int level, ApplyExpensiveChanges apply = ApplyExpensiveChanges::Yes);
    static const std::vector<std::string>& Names();

private:
    static inline int _vSyncCount = 1;
    static inline int _level = 2;
};

}  // namespace engine
