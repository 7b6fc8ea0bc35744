// The tools standing in the yard as the aim sees them (real sweeps against their colliders)
// and as ownership shows or hides them and what they unlock.

#include "tests/tools/ToolsTestSupport.h"

#include "engine/physics/BoxCollider.h"
#include "engine/ui/Text.h"
#include "game/foundation/EventSystemManager.h"
#include "game/tools/GarageDoor.h"
#include "game/tools/ToolItemUI.h"
#include "game/tools/ToolVisibilityByPurchase.h"
#include "game/ui/PanelStack.h"

namespace toolstest {
namespace {

// A stored record owning the rake, with 100 coins.
constexpr const char* RakeOwnedRecord =
    R"({"version":1,"newStart":false,"coinCount":100.0,"maxCollectedLeafCount":50,"defaultLeafGloat":0.01,)"
    R"("selectableLeafCount":3,"collectCooldown":0.25,"ToolSaveMap":{"Rake":{"Owned":true,"Level":0}}})";

using SceneToolTest = ToolsTest;

// Each row builds a yard with one rake straight ahead and states whether the aim should take it.
// The first three rows differ only in the tool's message; each of the last three removes one
// condition (look point, configuration, interactable), and that alone must leave the tool unlit
// and the prompt empty.
TEST_F(SceneToolTest, TheAimTakesOnlyInspectableInteractableToolsAndShowsTheirMessage) {
    struct Case {
        const char* name;
        bool info;
        bool look;
        bool interactable;
        const char* lookMessage;
        bool target;
        const char* prompt;
    };
    const Case cases[] = {
        {"a tool of the yard", true, true, true, "查看", true, "查看"},
        {"its own message", true, true, true, "看看耙子", true, "看看耙子"},
        {"no message of its own: the aim's", true, true, true, "", true, "查看"},
        {"no look point", true, false, true, "查看", false, ""},
        {"no configuration", false, true, true, "查看", false, ""},
        {"not interactable", true, true, false, "查看", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own world, so the tool and selection of the row before cannot decide
        // this one.
        FreshWorld();
        AddRig();
        game::SceneTool* tool = AddTool("Rake", Eye + Vector3{0, 0, 4}, c.info, c.look);
        tool->interactable = c.interactable;
        tool->lookMessage = c.lookMessage;
        // Made before Go() so that a prompt sent by the first sweep is heard.
        MessageLog messages;
        Go();
        Frames(SweepFrames);
        // Selection, highlight and prompt are checked together, since a tool that is lit but not
        // current, or the reverse, would mislead the player.
        EXPECT_EQ(selection->CurrentSceneTool() == tool, c.target);
        EXPECT_EQ(Lit(*tool), c.target);
        EXPECT_EQ(messages.prompt, c.prompt);
    }
}

// The rake becomes current first, then a bag that cannot be used is put on the same line at half
// the distance. Hitting the bag must neither select it nor drop the rake.
TEST_F(SceneToolTest, ANonInteractableToolInFrontLeavesTheCurrentToolCurrent) {
    AddRig();
    game::SceneTool* rake = AddTool("Rake", Eye + Vector3{0, 0, 5});
    Go();
    Frames(SweepFrames);
    ASSERT_EQ(selection->CurrentSceneTool(), rake);
    game::SceneTool* bag = AddTool("MediumLeafBag", Eye + Vector3{0, 0, 2.5f}, true, true, true);
    bag->interactable = false;
    Frames(SweepFrames);
    EXPECT_EQ(selection->CurrentSceneTool(), rake);
    EXPECT_TRUE(Lit(*rake));
    EXPECT_FALSE(Lit(*bag));
    // Looking away lets it go.
    CameraTransform().SetEulerAngles({0, 90, 0});
    // The camera now looks along x while both tools lie along z. Unlike the blocked aim above, an
    // aim that finds nothing has to release the current tool and its highlight.
    Frames(SweepFrames);
    EXPECT_FALSE(selection->HasSceneTool());
    EXPECT_FALSE(Lit(*rake));
}

// The bag at 2.5 and the bin at 5 lie on one line, and the selection holds both at once. Only the
// prompt has to choose, and the tool wins it.
TEST_F(SceneToolTest, AToolInFrontOfTheBinShowsTheToolsPrompt) {
    AddRig();
    game::SceneTool* bag = AddTool("MediumLeafBag", Eye + Vector3{0, 0, 2.5f}, true, true, true);
    engine::GameObject* binObject = Root("TrashBin");
    binObject->SetTag(game::TrashBin::Tag);
    binObject->SetLayer(game::GameLayers::Interactable);
    binObject->GetTransform().SetPosition(Eye + Vector3{0, 0, 5});
    // The aim finds things by sweeping against colliders, so the bin needs one as well as its tag
    // and layer.
    binObject->AddComponent<engine::BoxCollider>();
    binObject->AddComponent<game::TrashBin>();
    MessageLog messages;
    Go();
    Frames(SweepFrames);
    EXPECT_EQ(selection->CurrentSceneTool(), bag);
    EXPECT_TRUE(selection->HasTrashBin());
    EXPECT_EQ(messages.prompt, "查看");
}

// Goes through both routes to a selection, the direct call and the mouse button. Each must
// announce the tool exactly once.
TEST_F(SceneToolTest, SelectingOpensTheInspectionOnceAndCollectsNothing) {
    AddRig();
    game::SceneTool* rake = AddTool("Rake", Eye + Vector3{0, 0, 4});
    std::vector<game::SceneTool*> selected;
    const engine::DelegateToken token =
        game::EventSystemManager::OnSceneToolSelected.Add([&](game::SceneTool* t) { selected.push_back(t); });
    Go();
    Frames(SweepFrames);
    EXPECT_TRUE(selection->TryCollectOrInteract());
    EXPECT_EQ(selected, std::vector<game::SceneTool*>{rake});
    // The same call can also collect leaves, so a count of zero shows that it took the tool and
    // did not start collecting too.
    EXPECT_EQ(player->CollectingLeafCount(), 0);
    // The select key does the same.
    MouseDown();
    Frames(1);
    MouseUp();
    Frames(1);
    // One from the direct call and one from the mouse press.
    EXPECT_EQ(selected.size(), 2u);
    // The event outlives this test while the handler refers to a local vector, so it is removed
    // before that vector is gone.
    game::EventSystemManager::OnSceneToolSelected.Remove(token);
}

// No key or button is pressed here, so whatever arrives in the list was announced by the aim
// alone.
TEST_F(SceneToolTest, SetNotToWaitForTheSelectInputTheAimOpensTheToolAsSoonAsItFindsIt) {
    AddRig();
    selection->triggerSceneToolOnSelectKeyDown = false;
    game::SceneTool* rake = AddTool("Rake", Eye + Vector3{0, 0, 4});
    std::vector<game::SceneTool*> selected;
    const engine::DelegateToken token =
        game::EventSystemManager::OnSceneToolSelected.Add([&](game::SceneTool* t) { selected.push_back(t); });
    Go();
    Frames(SweepFrames);
    // Only the first announcement is checked; how often the aim repeats it is left open.
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.front(), rake);
    game::EventSystemManager::OnSceneToolSelected.Remove(token);
}

// Without its configuration a tool is not selectable even when handed to the aim directly: its
// name, texts and price would be read by the inspection and the panel, with the controls
// already locked.
TEST_F(SceneToolTest, AToolWithoutConfigurationOrLookPointIsNeverSelected) {
    AddRig();
    // The inspection and the panel are present so that a wrongly accepted tool would have
    // something to open and lock; without them the last checks would prove little.
    AddInspection();
    AddPanel();
    // One tool lacks only its configuration and the other only its look point, so each refusal has
    // a single cause.
    game::SceneTool* bare = AddTool("Rake", Eye + Vector3{0, 0, 4}, false, true);
    game::SceneTool* blind = AddTool("MediumLeafBag", Eye + Vector3{2, 0, 4}, true, false);
    int selected = 0;
    const engine::DelegateToken token = game::EventSystemManager::OnSceneToolSelected.Add([&](game::SceneTool*) { ++selected; });
    Go();
    // Called without waiting for a sweep, so the refusal has to come from SelectSceneTool itself
    // and not from the aim passing the tool by.
    EXPECT_FALSE(selection->SelectSceneTool(bare));
    EXPECT_FALSE(selection->SelectSceneTool(blind));
    EXPECT_FALSE(selection->SelectSceneTool(nullptr));
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(selection->IsSelectionLocked());
    EXPECT_FALSE(mover->IsControlLocked());
    EXPECT_FALSE(panel->IsOpen());
    game::EventSystemManager::OnSceneToolSelected.Remove(token);
}

// Covers both moments a tool leaves the yard: at the start, when the loaded record already owns
// it, and during play, when it is bought. No frames are run between an action and its check, so a
// change that waited for a later update would fail.
TEST_F(SceneToolTest, AnOwnedToolIsAbsentFromTheFirstFrameAndABoughtOneLeavesAtOnce) {
    AddRig(RakeOwnedRecord);
    game::SceneTool* rake = AddTool("Rake", Eye + Vector3{0, 0, 4});
    game::SceneTool* bag = AddTool("MediumLeafBag", Eye + Vector3{2, 0, 4}, true, true, true);
    game::SceneTool* large = AddTool("HighLeafBag", Eye + Vector3{-2, 0, 4}, true, true, true);
    game::SceneTool* unconfigured = AddTool("ChuiYeJi", Eye + Vector3{4, 0, 4}, false, true);
    Go();
    EXPECT_FALSE(rake->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(bag->GetGameObject().IsActiveSelf());

    // The record starts with 100 coins, enough for a price of 25.
    ASSERT_TRUE(player->TryBuySceneTool(game::ToolType::MediumLeafBag, 25));
    EXPECT_FALSE(bag->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(large->GetGameObject().IsActiveSelf());  // another type stays
    // A tool without configuration is touched by no purchase.
    for (game::ToolType type : {game::ToolType::ChuiYeJi, game::ToolType::Rake}) {
        // The event is raised by hand, with no purchase behind it, so it reaches the tools without
        // touching the coins.
        game::EventSystemManager::OnSceneToolPurchased.Invoke(type);
    }
    EXPECT_TRUE(unconfigured->GetGameObject().IsActiveSelf());
    // 100 less the one purchase of 25.
    EXPECT_FLOAT_EQ(player->CoinCount(), 75);
}

// Two followers of ownership are tested side by side, one switching objects and one switching a
// text. They must agree at the start, after a reward, and after a record is announced that takes
// the tool away again.
TEST_F(SceneToolTest, VisibilityByOwnershipFollowsTheLoadThePurchaseAndEveryAnnouncedRecord) {
    struct Case {
        const char* name;
        const char* record;  // "" for a fresh one
        bool playerState;
        bool ownedAtStart;
    };
    // Without any player state the rake counts as not owned, the same as in a fresh save.
    for (const Case& c : {Case{"owned in the loaded save", RakeOwnedRecord, true, true},
                          Case{"a fresh save", "", true, false},
                          Case{"no player state", "", false, false}}) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        if (c.playerState) {
            AddRig(c.record);
        }
        engine::GameObject* owned = Root("RakeInHands");
        engine::GameObject* notOwned = Root("RakeHint");
        auto* visibility = Root("RakeVisibility")->AddComponent<game::ToolVisibilityByPurchase>();
        visibility->toolType = game::ToolType::Rake;
        // Each list holds an empty entry, after the real object here and before it in the next
        // list, so a null must be skipped without ending the walk.
        visibility->visibleWhenOwned = {owned, nullptr};
        visibility->visibleWhenNotOwned = {nullptr, notOwned};
        engine::GameObject* tipObject = Root("RakeTip");
        tipObject->AddComponent<engine::RectTransform>();
        auto* tip = tipObject->AddComponent<engine::Text>();
        auto* item = tipObject->AddComponent<game::ToolItemUI>();
        item->toolType = game::ToolType::Rake;
        item->tooltipText = tip;
        item->activeTooltip = "已拥有";
        item->unActiveTooltip = "未拥有";
        Go();
        EXPECT_EQ(owned->IsActiveSelf(), c.ownedAtStart);
        EXPECT_EQ(notOwned->IsActiveSelf(), !c.ownedAtStart);
        EXPECT_EQ(tip->GetText(), c.ownedAtStart ? "已拥有" : "未拥有");
        // This row made no player, so there is nobody to reward and no record to announce.
        if (!c.playerState) continue;

        if (!c.ownedAtStart) {
            // Bought during play: another type first changes nothing.
            ASSERT_TRUE(player->TryRewardSceneTool(game::ToolType::MediumLeafBag));
            EXPECT_FALSE(owned->IsActiveSelf());
            ASSERT_TRUE(player->TryRewardSceneTool(game::ToolType::Rake));
            EXPECT_TRUE(owned->IsActiveSelf());
            EXPECT_FALSE(notOwned->IsActiveSelf());
            EXPECT_EQ(tip->GetText(), "已拥有");
        }
        // The record changed behind their back and announced again: both follow it.
        game::ToolSaveInfo* entry = player->GetToolSaveInfo(game::ToolType::Rake, game::PlayerManager::Create::No);
        // The rake is owned by now in both remaining rows, from the loaded record or from the
        // reward above, so its entry must exist.
        ASSERT_NE(entry, nullptr);
        entry->Owned = false;
        EXPECT_TRUE(owned->IsActiveSelf());  // not refreshed until the record is announced
        // Losing the tool must show as well as gaining it: the followers have to set their state
        // from the record, not just react to a purchase.
        game::EventSystemManager::OnPlayerInfoLoaded.Invoke(*player->GetPlayerInfo());
        EXPECT_FALSE(owned->IsActiveSelf());
        EXPECT_TRUE(notOwned->IsActiveSelf());
        EXPECT_EQ(tip->GetText(), "未拥有");
    }
}

// The door swings about its hinge from shut (0°) to open (90°) in 1 s, linearly. Opening while it is
// still closing turns it back from where it is, over the whole second again.
TEST_F(SceneToolTest, TheGarageDoorTurnsOpenAndShutAndAReversalStartsFromWhereItIs) {
    engine::GameObject* object = Root("GarageDoor");
    auto* door = object->AddComponent<game::GarageDoor>();
    door->garageDoorTransform = nullptr;  // taken from its own object whatever the scene says
    door->openDoorDuration = 1;
    door->openDoorRotate = {0, 90, 0};
    door->closeDoorRotate = {0, 0, 0};
    Go();
    // The turn about y in degrees, read from the local rotation, which is the one the door's
    // angles are checked in.
    const auto angle = [&] { return engine::math::EulerAngles(object->GetTransform().LocalRotation()).y; };
    // By the end of Go() the null set above has been replaced by the object's own transform.
    ASSERT_EQ(door->garageDoorTransform.Get(), &object->GetTransform());
    door->OpenGarageDoor();
    Frames(15);  // 0.5 s
    // A frame is 1/30 s and turns the door 3°, so the tolerance is less than one frame's movement.
    EXPECT_NEAR(angle(), 45, 2.5f);
    // 35 frames in all, about 1.17 s: the door must stop at 90° and not run past it.
    Frames(20);
    EXPECT_NEAR(angle(), 90, 0.5f);
    door->CloseGarageDoor();
    Frames(15);  // half way back: 45°
    EXPECT_NEAR(angle(), 45, 2.5f);
    door->OpenGarageDoor();  // from 45° to 90° over a full second: 67.5° after half of it
    Frames(15);
    // 45 + (90 - 45) × 0.5 = 67.5. Starting again from shut would give 45 here, and keeping the
    // first opening's speed would already give 90, so this angle tells the three apart.
    EXPECT_NEAR(angle(), 67.5f, 2.5f);
    Frames(20);
    EXPECT_NEAR(angle(), 90, 0.5f);
}

}  // namespace
}  // namespace toolstest
