// The yard's pause button and panel as shipped: the panel opens whatever the host does, saves,
// closes, and returns to the start menu after saving.

#include "tests/gameui/MenuTestSupport.h"

#include "engine/app/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/json/Json.h"
#include "engine/ui/Button.h"
#include "game/platform/AdManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/PanelStack.h"
#include "game/ui/PasueButton.h"
#include "game/ui/PausePanel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace menutest {
namespace {

// The yard reached from the start menu, so the ad bridge came along as in a real run.
class PausePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Load("Menu");
        game.Frames(2);
        game.Load("MainScene");
        game.Frames(2);
        button = game.world->FindObjectOfType<game::PasueButton>();
        ASSERT_NE(button, nullptr);
        panel = game.world->FindObjectOfType<game::PausePanel>(engine::IncludeInactive::Yes);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(game::AdManager::instance(), nullptr);
    }
    bool PanelShown() const { return panel->GetGameObject().IsActiveInHierarchy(); }
    float StoredCoins() {
        const std::string text = game.store->GetString(game::PlayerManager::PlayerInfoPrefsKey);
        if (text.empty()) return -1;
        return engine::Json::Parse(text).Find("coinCount")->AsFloat();
    }

    GameScenes game;
    game::PasueButton* button = nullptr;
    game::PausePanel* panel = nullptr;
};

TEST_F(PausePanelTest, ThePauseButtonOpensThePanelBeforeAskingForTheInterstitial) {
    ASSERT_FALSE(PanelShown());
    bool shownWhenAsked = false;
    game.host->onCall = [&](const std::string& method) {
        if (method != "OnPanelCha") return;
        shownWhenAsked = PanelShown();
        throw std::runtime_error("the host is busy");
    };
    button->pauseButton.Get()->Press();
    EXPECT_TRUE(shownWhenAsked);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(game.host->Count("OnPanelCha"), 1);
    EXPECT_EQ(game::PanelStack::OpenNames(), std::vector<std::string>{"PausePanel"});
    game.Frames(2);

    // Its close control, or Escape through the panel stack, hides it again.
    panel->closeButton.Get()->Press();
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(game::PanelStack::AnyOpen());
    EXPECT_TRUE(game::PanelStack::HandleEscape()) << "with no panel open Escape pauses";
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(game::PanelStack::HandleEscape());
    EXPECT_FALSE(PanelShown());
}

TEST_F(PausePanelTest, SaveWritesThePlayerRecord) {
    game::PlayerManager* player = game::PlayerManager::Instance();
    ASSERT_NE(player, nullptr);
    player->AddCoin(2.5f);
    button->pauseButton.Get()->Press();
    EXPECT_NE(StoredCoins(), 2.5f);
    panel->saveButton.Get()->Press();
    EXPECT_FLOAT_EQ(StoredCoins(), 2.5f);
    EXPECT_TRUE(PanelShown()) << "saving leaves the panel up";
}

// Nothing earned since the last save is lost on the way back to the menu.
TEST_F(PausePanelTest, ReturningToTheMenuSavesFirst) {
    game::PlayerManager::Instance()->AddCoin(4.25f);
    button->pauseButton.Get()->Press();
    game.host->calls.clear();
    float storedWhenAsked = -1;
    game.host->onCall = [&](const std::string& method) {
        if (method == "OnPanelCha") storedWhenAsked = StoredCoins();
    };
    panel->returnStartButton.Get()->Press();
    panel->returnStartButton.Get()->Press();  // a second tap changes nothing
    EXPECT_FLOAT_EQ(storedWhenAsked, 4.25f);
    EXPECT_EQ(game.host->Count("OnPanelCha"), 1);
    game.Frames(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
    EXPECT_EQ(game::PlayerManager::Instance(), nullptr);
    EXPECT_FALSE(game::PanelStack::AnyOpen());
    EXPECT_FALSE(game::PanelStack::HandleEscape()) << "no pause in the menu";

    // And the yard, loaded again, starts from what was saved.
    game.Load("MainScene");
    game.Frames(2);
    EXPECT_FLOAT_EQ(game::PlayerManager::Instance()->CoinCount(), 4.25f);
}

// A pause panel without a save button (or any other control) still opens, closes and returns.
TEST(PausePanelWithoutControlsTest, WorksWithOnlyTheReturnButton) {
    GameScenes game;
    game.Load("Menu");
    game.Frames(1);
    engine::GameObject* object = game.world->CreateGameObject("PausePanel");
    object->SetActive(false);
    auto* panel = object->AddComponent<game::PausePanel>();
    object->SetActive(true);
    panel->SaveGame();  // no player state here: nothing happens
    panel->OpenSettings();
    EXPECT_TRUE(game::PanelStack::IsOpen(*panel));
    panel->Close();
    EXPECT_FALSE(object->IsActiveInHierarchy());
    EXPECT_FALSE(game::PanelStack::IsOpen(*panel));
    panel->ReturnToStart();
    game.Frames(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
}

}  // namespace
}  // namespace menutest
