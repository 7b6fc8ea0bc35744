#pragma once

#include <string_view>

namespace game {

// How the game's window is shown.
enum class SettingsWindowMode { Windowed, FullscreenDesktop };

// The player's settings as kept under "Leafyard.Settings.v1": one JSON object with one member
// per setting. Defaults are what a fresh install plays with; the ranges are enforced on
// reading and on every change (SettingsRecord::Clamped).
struct SettingsRecord {
    float mouseSensitivity = 1;       // × the scene's look speed, MinSensitivity..MaxSensitivity
    bool invertLook = false;          // mouse and stick: moving up looks down
    float touchLookSensitivity = 1;   // × the touch look area's speed, same range
    float masterVolume = 1;           // 0..1
    float effectsVolume = 1;          // 0..1 (every sound of the game is an effect)
    SettingsWindowMode windowMode = SettingsWindowMode::Windowed;
    int resolutionWidth = 1280;       // windowed size, MinWidth.. and MinHeight..
    int resolutionHeight = 720;
    int frameRateCap = 30;            // 30, 60 or 0 (unlimited)
    bool showFrameTime = false;       // the frame counter in a corner

    static constexpr float MinSensitivity = 0.1f;
    static constexpr float MaxSensitivity = 5.0f;
    static constexpr int MinWidth = 640;
    static constexpr int MinHeight = 360;
    static constexpr int MaxSize = 16384;

    // The same settings with every value brought into its range (a frame-rate cap other than
    // 30, 60 or 0 becomes the nearest of 30 and 60).
    SettingsRecord Clamped() const;
    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

// "Windowed", "FullscreenDesktop".
std::string_view WindowModeName(SettingsWindowMode mode);

}  // namespace game
