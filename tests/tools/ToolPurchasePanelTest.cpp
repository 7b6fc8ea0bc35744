// The purchase panel over an inspection: its texts, the slides of its bars, buying for coins,
// the refusals, the reward video through the ad bridge and the desktop host, and every way
// out of it.

#include "tests/tools/ToolsTestSupport.h"

#include "engine/input/Cursor.h"
#include "game/foundation/EventSystemManager.h"
#include "game/ui/PanelStack.h"

#include <functional>
#include <string>

namespace toolstest {
namespace {

class ToolPurchasePanelTest : public ToolsTest {
protected:
    // Rig, rake 4 m ahead, inspection and panel; `coins` to spend; the rake aimed at.
    void Build(float coins) {
        AddRig();
        rake = AddTool("Rake", Eye + Vector3{0, 0, 4});
        AddInspection();
        AddPanel();
        AddAdBridge();
        Go();
        player->SetCoin(coins);
        Frames(SweepFrames);
        ASSERT_EQ(selection->CurrentSceneTool(), rake);
        for (engine::GameObject* g : hidden) g->GetComponent<ActivationCounter>()->enabled = 0;
    }
    void Open() {
        ASSERT_TRUE(selection->TryInteractSceneTool());
        Frames(30);
        ASSERT_TRUE(panel->IsOpen());
    }
    // The panel is closed, its objects shown again exactly once, and the player free again
    // once the camera is back.
    void ExpectClosedOnce() {
        EXPECT_FALSE(panel->IsOpen());
        EXPECT_FALSE(backdrop->IsActiveSelf());
        for (engine::GameObject* g : hidden) {
            EXPECT_TRUE(g->IsActiveSelf()) << g->GetName();
            EXPECT_EQ(g->GetComponent<ActivationCounter>()->enabled, 1) << g->GetName();
        }
        EXPECT_FALSE(game::PanelStack::IsOpen(*panel));
        EXPECT_FALSE(game::PanelStack::AnyOpen());
        EXPECT_FALSE(mover->IsControlLocked());
        EXPECT_FALSE(selection->IsSelectionLocked());
        EXPECT_FALSE(inspection->IsLookingSceneTool());
        EXPECT_EQ(panel->CurrentSceneTool(), nullptr);
    }

    game::SceneTool* rake = nullptr;
};

TEST_F(ToolPurchasePanelTest, OpensWithTheToolsTextsHidesItsObjectsAndSlidesItsBarsIn) {
    Build(50);
    engine::RectTransform* top = panel->topBar->GetGameObject().GetComponent<engine::RectTransform>();
    engine::RectTransform* bottom = panel->bottomBar->GetGameObject().GetComponent<engine::RectTransform>();
    // As laid out (AddPanel); closed, both bars are off, waiting 300 above and below.
    const engine::Vector2 topShown{0, 445};
    const engine::Vector2 bottomShown{0, -390};
    EXPECT_FALSE(top->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(bottom->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(controltest::Near(top->AnchoredPosition(), topShown + engine::Vector2{0, 300}));
    EXPECT_TRUE(controltest::Near(bottom->AnchoredPosition(), bottomShown - engine::Vector2{0, 300}));
    ASSERT_TRUE(selection->TryInteractSceneTool());
    EXPECT_TRUE(backdrop->IsActiveSelf());
    for (engine::GameObject* g : hidden) EXPECT_FALSE(g->IsActiveSelf());
    EXPECT_EQ(name->GetText(), "耙子");
    EXPECT_EQ(price->GetText(), "$10");
    EXPECT_EQ(panel->toolTitle->GetText(), "一次拢起一大片落叶");
    EXPECT_TRUE(game::PanelStack::IsOpen(*panel));
    Frames(1);
    EXPECT_GT(top->AnchoredPosition().y, topShown.y);
    EXPECT_LT(bottom->AnchoredPosition().y, bottomShown.y);
    Frames(15);  // 0.5 s; the slide takes 0.35 s
    EXPECT_TRUE(controltest::Near(top->AnchoredPosition(), topShown));
    EXPECT_TRUE(controltest::Near(bottom->AnchoredPosition(), bottomShown));
}

TEST_F(ToolPurchasePanelTest, PricesAreWrittenAsPlainNumbers) {
    for (const auto& [coin, text] : {std::pair{1500.0f, "$1500"}, std::pair{10.0f, "$10"}, std::pair{12.5f, "$12.5"},
                                     std::pair{0.25f, "$0.25"}, std::pair{0.0f, "$0"}}) {
        EXPECT_EQ(game::SceneToolUI::FormatCoin(coin), text);
    }
}

TEST_F(ToolPurchasePanelTest, TooFewCoinsKeepThePanelOpenAndTheSamePanelBuysOnceTheyAreThere) {
    Build(5);
    MessageLog messages;
    Open();
    Click(buy);
    EXPECT_EQ(messages.prompt, "金币不足");
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(panel->CurrentSceneTool(), rake);
    EXPECT_FALSE(player->IsToolOwned(game::ToolType::Rake));
    player->AddCoin(10);
    Click(buy);
    EXPECT_TRUE(player->IsToolOwned(game::ToolType::Rake));
    EXPECT_FLOAT_EQ(player->CoinCount(), 5);
    EXPECT_FALSE(rake->GetGameObject().IsActiveSelf());
    Frames(30);
    ExpectClosedOnce();
}

TEST_F(ToolPurchasePanelTest, AToolOwnedAlreadyIsRefusedAndAnotherTypesPurchaseLeavesThePanelAlone) {
    Build(50);
    Open();
    ASSERT_TRUE(player->TryRewardSceneTool(game::ToolType::MediumLeafBag));
    EXPECT_TRUE(panel->IsOpen());
    // Owned by other means while the panel shows it (its object stays for the test).
    game::ToolSaveInfo* entry = player->GetToolSaveInfo(game::ToolType::Rake, game::PlayerManager::Create::Yes);
    entry->Owned = true;
    MessageLog messages;
    Click(buy);
    EXPECT_EQ(messages.prompt, "已拥有");
    EXPECT_FLOAT_EQ(player->CoinCount(), 50);
    EXPECT_TRUE(panel->IsOpen());
}

TEST_F(ToolPurchasePanelTest, AWatchedVideoGrantsTheToolShownFreeOfCharge) {
    Build(0);
    Open();
    Click(reward);
    EXPECT_FALSE(player->IsToolOwned(game::ToolType::Rake));
    Frames(2);  // the desktop host answers headless runs the next frame
    EXPECT_TRUE(player->IsToolOwned(game::ToolType::Rake));
    EXPECT_FLOAT_EQ(player->CoinCount(), 0);
    Frames(30);
    ExpectClosedOnce();
}

// A video answered after its panel was left, or after the panel was opened again for another
// tool, grants nothing.
TEST_F(ToolPurchasePanelTest, AVideoAnsweredAfterThePanelWasLeftGrantsNothing) {
    struct Case {
        const char* name;
        bool reopenForAnother;
    };
    for (const Case& c : {Case{"left", false}, Case{"reopened for another tool", true}}) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        Build(0);
        game::SceneTool* bag = AddTool("MediumLeafBag", Eye + Vector3{3, 0, 4}, true, true, true);
        Open();
        Click(reward);
        Click(cancel);  // the same frame: the answer comes next frame
        if (c.reopenForAnother) panel->Show(bag);
        Frames(40);
        EXPECT_FALSE(player->IsToolOwned(game::ToolType::Rake));
        EXPECT_FALSE(player->IsToolOwned(game::ToolType::MediumLeafBag));
        EXPECT_TRUE(rake->GetGameObject().IsActiveSelf());
    }
}

TEST_F(ToolPurchasePanelTest, WithoutAnAdBridgeTheRewardButtonDoesNothing) {
    AddRig();
    rake = AddTool("Rake", Eye + Vector3{0, 0, 4});
    AddInspection();
    AddPanel();
    Go();
    Frames(SweepFrames);
    Open();
    Click(reward);
    Frames(5);
    EXPECT_FALSE(player->IsToolOwned(game::ToolType::Rake));
    EXPECT_TRUE(panel->IsOpen());
}

// Every way out of the panel closes it the same way, once: the panel object off, the hidden
// objects back, the player's controls back once the camera has returned.
TEST_F(ToolPurchasePanelTest, EveryWayOutClosesThePanelOnce) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool bought;
    };
    const Case cases[] = {
        {"cancel", [this] { Click(cancel); }, false},
        {"purchase", [this] { Click(buy); }, true},
        {"video", [this] { Click(reward); }, true},
        {"Escape through the open panels", [] { EXPECT_TRUE(game::PanelStack::HandleEscape()); }, false},
        {"the inspection's restore key", [this] { PressKey(engine::KeyCode::Escape); }, false},
        {"the restore key and the panels in one frame",
         [this] {
             KeyDown(engine::KeyCode::Escape);
             game::PanelStack::HandleEscape();
             Frames(1);
             KeyUp(engine::KeyCode::Escape);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        Build(50);
        Open();
        c.leave();
        Frames(40);
        ExpectClosedOnce();
        EXPECT_EQ(player->IsToolOwned(game::ToolType::Rake), c.bought);
        // A second close changes nothing more.
        panel->HideImmediate();
        for (engine::GameObject* g : hidden) EXPECT_EQ(g->GetComponent<ActivationCounter>()->enabled, 1);
    }
}

// The panel closes at the cancel; when the camera has flown back, the restored event does not
// close it a second time: what another panel hid meanwhile stays hidden.
TEST_F(ToolPurchasePanelTest, TheReturnAfterACancelDoesNotShowTheObjectsASecondTime) {
    Build(50);
    Open();
    Click(cancel);
    ASSERT_TRUE(hidden[0]->IsActiveSelf());
    hidden[0]->SetActive(false);  // say, a panel opened during the flight back hides it
    Frames(40);
    ASSERT_FALSE(inspection->IsLookingSceneTool());
    EXPECT_FALSE(hidden[0]->IsActiveSelf());
    EXPECT_TRUE(hidden[1]->IsActiveSelf());
}

TEST_F(ToolPurchasePanelTest, WithABarMissingThePanelStillHidesItsObjectsAndStillCloses) {
    AddRig();
    rake = AddTool("Rake", Eye + Vector3{0, 0, 4});
    AddInspection();
    AddPanel();
    panel->bottomBar = nullptr;
    panel->needHideObjs.emplace_back(nullptr);  // an empty entry is skipped
    Go();
    Frames(SweepFrames);
    ASSERT_TRUE(selection->TryInteractSceneTool());
    EXPECT_TRUE(backdrop->IsActiveSelf());
    for (engine::GameObject* g : hidden) EXPECT_FALSE(g->IsActiveSelf());
    EXPECT_EQ(name->GetText(), "耙子");
    EXPECT_FALSE(panel->IsSliding());
    panel->Hide();
    EXPECT_FALSE(backdrop->IsActiveSelf());
    Click(cancel);
    Frames(30);
    for (engine::GameObject* g : hidden) EXPECT_TRUE(g->IsActiveSelf());
    EXPECT_FALSE(mover->IsControlLocked());
}

TEST_F(ToolPurchasePanelTest, OnTheDesktopTheCursorIsFreeWhileThePanelIsOpen) {
    Build(50);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    Open();
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::None);
    EXPECT_TRUE(engine::Cursor::IsVisible());
    Click(cancel);
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::Locked);
}

}  // namespace
}  // namespace toolstest
