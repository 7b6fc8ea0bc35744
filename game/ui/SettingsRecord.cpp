/*
 * Brings a copy of the settings into range field by field, leaving the caller's record as it was,
 * and gives each window mode its text.
 */
#include "game/ui/SettingsRecord.h"

#include <algorithm>

namespace game {

SettingsRecord SettingsRecord::Clamped() const {
    SettingsRecord r = *this;
    r.mouseSensitivity = std::clamp(r.mouseSensitivity, MinSensitivity, MaxSensitivity);
    r.touchLookSensitivity = std::clamp(r.touchLookSensitivity, MinSensitivity, MaxSensitivity);
    r.masterVolume = std::clamp(r.masterVolume, 0.0f, 1.0f);
    r.effectsVolume = std::clamp(r.effectsVolume, 0.0f, 1.0f);
    r.resolutionWidth = std::clamp(r.resolutionWidth, MinWidth, MaxSize);
    r.resolutionHeight = std::clamp(r.resolutionHeight, MinHeight, MaxSize);
    if (r.frameRateCap != 0 && r.frameRateCap != 30 && r.frameRateCap != 60) {
        // The split lies halfway between the two caps: 44 becomes 30, 45 becomes 60, and a
        // negative cap becomes 30, not unlimited.
        r.frameRateCap = r.frameRateCap < 45 ? 30 : 60;
    }
    return r;
}

std::string_view WindowModeName(SettingsWindowMode mode) {
    return mode == SettingsWindowMode::FullscreenDesktop ? "FullscreenDesktop" : "Windowed";
}

}  // namespace game
