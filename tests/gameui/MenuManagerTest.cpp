// The start menu as shipped ("Menu"): the title from the host's answer, the start button's
// interstitial, loading screen, background load of the yard and the second tap.

#include "tests/gameui/MenuTestSupport.h"

#include "engine/app/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/platform/AdManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/MenuManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace menutest {
namespace {

game::MenuManager& Menu(engine::World& world) {
    auto* menu = world.FindObjectOfType<game::MenuManager>();
    if (!menu) throw std::runtime_error("no MenuManager in the scene");
    return *menu;
}

std::string Title(engine::World& world) { return Menu(world).Titlenme.Get()->text; }

struct TitleCase {
    const char* name;
    std::optional<std::string> answer;  // what the host reports, none: it never answers
    std::string title;
};

TEST(MenuManagerTest, TheTitleIsTheNameTheHostReported) {
    const TitleCase cases[] = {
        {"never reported", std::nullopt, "Quillmoor"},
        {"reported empty", std::string(), ""},
        {"reported", std::string("落叶庭院"), "落叶庭院"},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameScenes game;
        game.Load("Menu");
        game.Frames(2);
        EXPECT_EQ(game.host->Count("GetGameName"), 1);
        ASSERT_EQ(Title(*game.world), "Quillmoor") << "before any answer";
        if (c.answer) GameScenes::AnswerGameName(*c.answer);
        game.Frames(3);
        EXPECT_EQ(Title(*game.world), c.title);
    }
}

// The menu was already up when the answer came; a second answer (the host changed its mind)
// is followed too.
TEST(MenuManagerTest, ALateAnswerStillNamesTheGame) {
    GameScenes game;
    game.Load("Menu");
    game.Frames(30);
    ASSERT_EQ(Title(*game.world), "Quillmoor");
    GameScenes::AnswerGameName("Leafyard");
    game.Frames(2);
    EXPECT_EQ(Title(*game.world), "Leafyard");
    GameScenes::AnswerGameName("");
    game.Frames(2);
    EXPECT_EQ(Title(*game.world), "");
}

// Start: the interstitial is asked for once, the loading screen shows with a progress that
// climbs, the yard replaces the menu; a second tap while loading does nothing.
TEST(MenuManagerTest, StartShowsTheLoadingScreenAndLoadsTheYardOnce) {
    GameScenes game;
    game.Load("Menu");
    game.Frames(2);
    game::MenuManager& menu = Menu(*game.world);
    engine::GameObject* loading = menu.loadingScreen.Get();
    ASSERT_NE(loading, nullptr);
    ASSERT_FALSE(loading->IsActiveInHierarchy());

    menu.startButton.Get()->Press();
    EXPECT_TRUE(menu.IsLoading());
    EXPECT_TRUE(loading->IsActiveInHierarchy());
    EXPECT_EQ(game.host->Count("ChaPing"), 1);
    game.Frames(3);
    menu.startButton.Get()->Press();  // ignored: not interactable and already loading
    menu.StartGame();                 // nor by a second call
    EXPECT_EQ(game.host->Count("ChaPing"), 1);

    float last = menu.LoadProgress();
    int climbs = 0;
    const bool loaded = game.FramesUntil([&] {
        if (engine::SceneManager::ActiveSceneName() == "MainScene") return true;
        const float now = Menu(*game.world).LoadProgress();
        EXPECT_GE(now, last);
        climbs += now > last ? 1 : 0;
        last = now;
        return false;
    });
    ASSERT_TRUE(loaded);
    EXPECT_GE(climbs, 3) << "the bar moves while the yard loads";
    EXPECT_EQ(game.world->FindObjectOfType<game::MenuManager>(), nullptr);
    EXPECT_NE(game::PlayerManager::Instance(), nullptr);
    // The bridge came along; only one exists.
    ASSERT_NE(game::AdManager::instance(), nullptr);
    std::vector<game::AdManager*> bridges;
    game.world->FindObjectsOfType(bridges, engine::IncludeInactive::Yes);
    EXPECT_EQ(bridges.size(), 1u);
}

// A pad player starts with A; not while the settings panel is up over the menu.
TEST(MenuManagerTest, APadStartsWithA) {
    GameScenes game;
    game.Load("Menu");
    game.Frames(2);
    game::MenuManager& menu = Menu(*game.world);
    engine::Input::Feed(engine::InputEvent::PadAddedEvent());
    menu.OpenSettings();
    engine::Input::Feed(engine::InputEvent::PadDown(engine::PadButton::A));
    game.Frames(2);
    EXPECT_FALSE(menu.IsLoading());
    menu.settingsPanel.Get()->SetActive(false);
    engine::Input::Feed(engine::InputEvent::PadUp(engine::PadButton::A));
    game.Frames(1);
    engine::Input::Feed(engine::InputEvent::PadDown(engine::PadButton::A));
    game.Frames(1);
    EXPECT_TRUE(menu.IsLoading());
    EXPECT_EQ(game.host->Count("ChaPing"), 1);
}

// The host's interstitial neither holds the start back nor can stop it: when the host is
// asked, the loading screen is already up and the load running, and a host that fails the
// call changes nothing.
TEST(MenuManagerTest, StartDoesNotWaitOnTheInterstitial) {
    GameScenes game;
    game.Load("Menu");
    game.Frames(2);
    game::MenuManager& menu = Menu(*game.world);
    bool loadingWhenAsked = false;
    game.host->onCall = [&](const std::string& method) {
        if (method != "ChaPing") return;
        loadingWhenAsked = menu.IsLoading() && menu.loadingScreen.Get()->IsActiveInHierarchy();
        throw std::runtime_error("no ad today");
    };
    menu.startButton.Get()->Press();
    EXPECT_TRUE(loadingWhenAsked);
    EXPECT_TRUE(game.FramesUntil([] { return engine::SceneManager::ActiveSceneName() == "MainScene"; }));
}

}  // namespace
}  // namespace menutest
