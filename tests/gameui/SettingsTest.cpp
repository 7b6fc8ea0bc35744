// The player's settings: the stored record read member by member, kept between runs, applied
// at once, and changed through the shipped settings panel.

#include "tests/gameui/MenuTestSupport.h"

#include "engine/app/Application.h"
#include "engine/app/DisplaySettings.h"
#include "engine/audio/AudioDevice.h"
#include "engine/json/Json.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "game/control/PlayerInputManager.h"
#include "game/control/PlayerMoveManager.h"
#include "game/ui/GameSettings.h"
#include "game/ui/PausePanel.h"
#include "game/ui/SettingsPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menutest {
namespace {

using game::GameSettings;
using game::SettingsRecord;

// A record with every member away from its default.
SettingsRecord Custom() {
    SettingsRecord r;
    r.mouseSensitivity = 1.7f;
    r.invertLook = true;
    r.touchLookSensitivity = 0.5f;
    r.masterVolume = 0.6f;
    r.effectsVolume = 0.5f;
    r.windowMode = game::SettingsWindowMode::FullscreenDesktop;
    r.resolutionWidth = 1920;
    r.resolutionHeight = 1080;
    r.frameRateCap = 60;
    r.showFrameTime = true;
    return r;
}

// The custom record's text with one member replaced.
std::string WithMember(const char* name, engine::JsonValue value) {
    engine::JsonValue record = GameSettings::ToJson(Custom());
    *record.Find(name) = std::move(value);
    return engine::Json::Write(record);
}

TEST(SettingsRecordTest, ARecordReadsBackAsItWasWritten) {
    EXPECT_EQ(GameSettings::Read(GameSettings::Write(Custom())), Custom());
    EXPECT_EQ(GameSettings::Read(GameSettings::Write(SettingsRecord{})), SettingsRecord{});
}

struct BadValue {
    const char* member;
    engine::JsonValue value;
};

// One bad member falls back to its own default; every other member is kept.
TEST(SettingsRecordTest, AValueThatCannotBeReadFallsBackAlone) {
    const SettingsRecord defaults;
    const BadValue cases[] = {
        {"mouseSensitivity", "fast"},       {"mouseSensitivity", 99.0},      {"mouseSensitivity", -1.0},
        {"invertLook", 1},                  {"touchLookSensitivity", nullptr}, {"masterVolume", 1.5},
        {"effectsVolume", "loud"},          {"windowMode", "windowed"},      {"windowMode", 3},
        {"resolutionWidth", 12.5},          {"resolutionHeight", 10},        {"frameRateCap", 45},
        {"frameRateCap", -30},              {"showFrameTime", "yes"},
    };
    for (const BadValue& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + engine::Json::Write(c.value));
        std::vector<std::string> rejected;
        const SettingsRecord read = GameSettings::Read(WithMember(c.member, c.value), &rejected);
        EXPECT_EQ(rejected, std::vector<std::string>{c.member});
        // Put the default back where the bad value was: the rest is the custom record.
        SettingsRecord expected = Custom();
        const engine::JsonValue fallback = GameSettings::ToJson(defaults).Find(c.member) ? *GameSettings::ToJson(defaults).Find(c.member) : nullptr;
        engine::JsonValue record = GameSettings::ToJson(expected);
        *record.Find(c.member) = fallback;
        expected = GameSettings::Read(engine::Json::Write(record));
        EXPECT_EQ(read, expected);
    }
}

TEST(SettingsRecordTest, ATextThatIsNoRecordGivesTheDefaults) {
    for (const char* text : {"", "not json", "[1, 2]", "42", "{\"mouseSensitivity\": "}) {
        SCOPED_TRACE(text);
        std::vector<std::string> rejected;
        EXPECT_EQ(GameSettings::Read(text, &rejected), SettingsRecord{});
        EXPECT_EQ(rejected.size(), 1u);
    }
    // Members it does not know, or lacks, change nothing.
    EXPECT_EQ(GameSettings::Read(R"({"colourBlind": true})"), SettingsRecord{});
}

TEST(SettingsTest, SettingsAreKeptAppliedAndReadBackWithOneBadValue) {
    GameScenes game;
    GameSettings::Load();
    EXPECT_FALSE(GameSettings::WasRead());
    EXPECT_EQ(engine::Application::TargetFrameRate(), 30) << "the default cap";
    GameSettings::Set(Custom());
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    EXPECT_FLOAT_EQ(engine::AudioDevice::MasterVolume(), 0.6f * 0.5f);
    SettingsRecord unlimited = Custom();
    unlimited.frameRateCap = 0;
    GameSettings::Set(unlimited);
    EXPECT_EQ(engine::Application::TargetFrameRate(), -1);
    GameSettings::Set(Custom());

    // The file holds the record under its own key, flushed; the next run finds it there, with
    // one value spoilt by hand.
    auto reopened = engine::KeyValueStore::Open(game.dir.File("leafyard.sqlite3"));
    const std::string stored = reopened->GetString(GameSettings::PrefsKey);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(GameSettings::Read(stored), Custom());
    engine::JsonValue spoilt = engine::Json::Parse(stored);
    *spoilt.Find("masterVolume") = "max";
    engine::Prefs::SetString(GameSettings::PrefsKey, engine::Json::Write(spoilt));
    GameSettings::Reset();
    engine::Application::SetTargetFrameRate(-1);
    GameSettings::Load();
    SettingsRecord expected = Custom();
    expected.masterVolume = 1;
    EXPECT_TRUE(GameSettings::WasRead());
    EXPECT_EQ(GameSettings::Current(), expected);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    // Nothing was written back on reading.
    EXPECT_EQ(engine::Prefs::GetString(GameSettings::PrefsKey), engine::Json::Write(spoilt));
    engine::AudioDevice::SetMasterVolume(1);
    engine::Application::SetTargetFrameRate(-1);
}

// The window follows the settings once the player has any (a fresh install keeps the size the
// command line gave); the app applies each new request to the window.
TEST(SettingsTest, TheWindowModeAndSizeAreAskedOfTheWindow) {
    GameScenes game;
    const std::uint64_t before = engine::DisplaySettings::Serial();
    GameSettings::Load();
    EXPECT_EQ(engine::DisplaySettings::Serial(), before) << "nothing stored, nothing asked";
    SettingsRecord r;
    r.resolutionWidth = 1600;
    r.resolutionHeight = 900;
    GameSettings::Set(r);
    EXPECT_EQ(engine::DisplaySettings::Serial(), before + 1);
    EXPECT_EQ(engine::DisplaySettings::Mode(), engine::DisplayMode::Windowed);
    EXPECT_EQ(engine::DisplaySettings::Width(), 1600);
    EXPECT_EQ(engine::DisplaySettings::Height(), 900);
    r.windowMode = game::SettingsWindowMode::FullscreenDesktop;
    GameSettings::Set(r);
    EXPECT_EQ(engine::DisplaySettings::Mode(), engine::DisplayMode::FullscreenDesktop);
    // Read back on the next start, it is asked for again.
    GameSettings::Reset();
    GameSettings::Load();
    EXPECT_EQ(engine::DisplaySettings::Serial(), before + 3);
    EXPECT_EQ(engine::DisplaySettings::Mode(), engine::DisplayMode::FullscreenDesktop);
    engine::DisplaySettings::Request(engine::DisplayMode::Windowed, 1280, 720);
    engine::AudioDevice::SetMasterVolume(1);
    engine::Application::SetTargetFrameRate(-1);
}

// The panel the pause panel opens changes a setting at once, in the yard, and keeps it.
TEST(SettingsTest, ThePanelChangesAreAppliedAtOnceAndKept) {
    GameScenes game;
    GameSettings::Load();
    game.Load("MainScene");
    game.Frames(2);
    auto* move = game.world->FindObjectOfType<game::PlayerMoveManager>();
    auto* input = game.world->FindObjectOfType<game::PlayerInputManager>();
    ASSERT_TRUE(move && input);
    const float sceneSpeed = move->mouseSensitivity;
    auto* pause = game.world->FindObjectOfType<game::PausePanel>(engine::IncludeInactive::Yes);
    pause->GetGameObject().SetActive(true);
    pause->settingsButton.Get()->Press();
    auto* panel = game.world->FindObjectOfType<game::SettingsPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(game::PanelStack::OpenNames(), (std::vector<std::string>{"PausePanel", "SettingsPanel"}));

    using Row = game::SettingsPanel::Row;
    struct Step {
        Row row;
        int direction;
        std::string shows;
    };
    const Step steps[] = {
        {Row::MouseSensitivity, +1, "1.1"}, {Row::MouseSensitivity, +1, "1.2"}, {Row::InvertLook, +1, "开"},
        {Row::FrameRateCap, +1, "60"},      {Row::FrameRateCap, +1, "不限"},   {Row::FrameRateCap, -1, "60"},
        {Row::MasterVolume, -1, "90%"},     {Row::Resolution, +1, "1600×900"}, {Row::ShowFrameTime, +1, "开"},
    };
    for (const Step& s : steps) {
        (s.direction > 0 ? panel->MoreButton(s.row) : panel->LessButton(s.row))->Press();
        EXPECT_EQ(panel->ValueText(s.row), s.shows);
    }
    EXPECT_FLOAT_EQ(move->mouseSensitivity, sceneSpeed * 1.2f);
    EXPECT_TRUE(input->invertMouseY);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    const SettingsRecord kept = GameSettings::Read(game.store->GetString(GameSettings::PrefsKey));
    EXPECT_EQ(kept, GameSettings::Current());
    EXPECT_FLOAT_EQ(kept.mouseSensitivity, 1.2f);
    EXPECT_EQ(kept.resolutionWidth, 1600);

    // Escape closes the settings first, then the pause panel.
    EXPECT_TRUE(game::PanelStack::HandleEscape());
    EXPECT_FALSE(panel->GetGameObject().IsActiveInHierarchy());
    EXPECT_EQ(game::PanelStack::OpenNames(), std::vector<std::string>{"PausePanel"});

    // A yard loaded again gets the same look speed from its own scene value, not compounded.
    game.Load("MainScene");
    game.Frames(2);
    auto* again = game.world->FindObjectOfType<game::PlayerMoveManager>();
    EXPECT_FLOAT_EQ(again->mouseSensitivity, sceneSpeed * 1.2f);
    engine::AudioDevice::SetMasterVolume(1);
    engine::Application::SetTargetFrameRate(-1);
}

}  // namespace
}  // namespace menutest
