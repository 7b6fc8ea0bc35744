#pragma once

#include "engine/json/JsonValue.h"
#include "game/ui/SettingsRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The player's settings for the whole run: read from the store at start-up, changed by the
// settings panel, applied at once and written back on every change.
//
// The record is one JSON object under "Leafyard.Settings.v1". Each member is read on its own:
// a member that is missing, of the wrong type or out of range falls back to its default (or
// is brought into range), and the others are kept, so one bad value never costs the player the
// rest. A text that is no JSON object at all gives the defaults. Nothing of a bad record is
// written back until the player changes a setting.
//
// Applying reaches the frame-rate cap, the sound volume and the window (through the engine),
// and in the current scene the look speed and direction of the player (again whenever another
// scene becomes active).
class GameSettings {
public:
    static constexpr std::string_view PrefsKey = "Leafyard.Settings.v1";

    // Reads the stored record (or the defaults), applies it and starts following scene
    // changes. Called once before the first scene.
    static void Load();
    // The settings in effect.
    static const SettingsRecord& Current();
    // Takes `settings` (brought into range), applies them and stores them.
    static void Set(const SettingsRecord& settings);
    // True once Load read a stored record or the player changed a setting.
    static bool WasRead();
    // True once Load ran (the settings in effect are known).
    static bool IsLoaded();
    // Applies the look settings to the active scene's player (also done on every scene change).
    static void ApplyToScene();

    // The record's JSON form and back; `rejected` collects the members that fell back.
    static std::string Write(const SettingsRecord& settings);
    static engine::JsonValue ToJson(const SettingsRecord& settings);
    static SettingsRecord Read(std::string_view text, std::vector<std::string>* rejected = nullptr);

    // Forgets everything (tests).
    static void Reset();

private:
    static void Apply();
};

}  // namespace game
