// The tools standing in the shipped yard: each at its tool place with its configuration, its
// collider on the aim's layer and a look point from which the camera sees it unobstructed; the
// inspection and the purchase panel wired to the player's rig.

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/core/EnumInfo.h"
#include "game/foundation/GameLayers.h"
#include "game/tools/LeafBagTool.h"
#include "game/tools/SceneTool.h"
#include "game/tools/SceneToolCameraController.h"
#include "game/tools/SceneToolUI.h"
#include "tests/yard/ShippedYard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yardtest {
namespace {

using engine::Vector3;
using game::ToolType;

// Each table row is checked against the scene by name, and the enum's printed name is the key:
// ToolType::Rake has to stand as Tool_Rake at ToolPlace_Rake. Renaming an enum value or a scene
// object therefore breaks the lookup.
TEST(YardTools, EveryToolStandsAtItsPlaceWithItsPriceAndCanBeSeenFromItsLookPoint) {
    ShippedYard yard;
    struct Expected {
        ToolType type;
        float price;
        bool bag;
    };
    const Expected expected[] = {{ToolType::Rake, 10, false},
                                 {ToolType::MediumLeafBag, 25, true},
                                 {ToolType::HighLeafBag, 90, true},
                                 {ToolType::ChuiYeJi, 160, false}};
    std::vector<game::SceneTool*> tools;
    yard.world->FindObjectsOfType(tools);
    // The total is checked first because the lookups by name below would not notice a fifth tool
    // that has no row in the table.
    ASSERT_EQ(tools.size(), 4u);
    for (const Expected& e : expected) {
        const std::string type(engine::EnumName(e.type));
        SCOPED_TRACE(type);
        engine::GameObject* object = yard.world->Find("Tool_" + type);
        ASSERT_NE(object, nullptr);
        game::SceneTool* tool = object->GetComponent<game::SceneTool>();
        ASSERT_NE(tool, nullptr);
        // The comparison works in both directions: the two bags must be LeafBagTool, and the rake
        // and ChuiYeJi must not be.
        EXPECT_EQ(dynamic_cast<game::LeafBagTool*>(tool) != nullptr, e.bag);
        // This one is fatal, so a tool that cannot be inspected ends the test before its look
        // transform is dereferenced further down.
        ASSERT_TRUE(tool->CanBeInspected());
        EXPECT_TRUE(tool->interactable);
        EXPECT_EQ(tool->GetToolType(), e.type);
        EXPECT_FLOAT_EQ(tool->ToolCoin(), e.price);
        EXPECT_FALSE(tool->ToolName().empty());
        EXPECT_FALSE(tool->ToolDescription().empty());
        EXPECT_EQ(object->GetLayer(), game::GameLayers::Interactable);
        const Vector3 place = yard.world->Find("ToolPlace_" + type)->GetTransform().Position();
        const Vector3 at = object->GetTransform().Position();
        EXPECT_LT(glm::length(at - place), 0.01f);
        // The camera at the look point sees the tool first along its view.
        const engine::Transform& look = *tool->LookTransform();
        engine::RaycastHit hit;
        // The ray is given no layer mask, so an object of another layer standing in the way is hit
        // first and fails the owner check below.
        ASSERT_TRUE(engine::Physics::Raycast(look.Position(), look.Forward(), hit, 10.0f));
        ASSERT_NE(hit.collider, nullptr);
        // The search goes up through the parents, so the collider may sit on a child of the tool,
        // but it must lead to this very tool and not to a neighbour.
        EXPECT_EQ(hit.collider->GetGameObject().GetComponentInParent<game::SceneTool>(), tool);
        // Together with the ray's length this brackets the look point: more than 1.5 units from
        // the tool's origin, and with its collider no more than 10 units along the view.
        EXPECT_GT(glm::length(look.Position() - at), 1.5f);
    }
}

TEST(YardTools, TheInspectionAndThePanelAreWiredToThePlayer) {
    ShippedYard yard;
    const auto* inspection = yard.world->FindObjectOfType<game::SceneToolCameraController>();
    ASSERT_NE(inspection, nullptr);
    engine::GameObject* player = yard.world->Find("Player");
    ASSERT_NE(player, nullptr);
    // Both references are compared with the components on the Player object itself, so a reference
    // to another instance in the scene fails.
    EXPECT_EQ(inspection->playerMoveManager.Get(), player->GetComponent<game::PlayerMoveManager>());
    EXPECT_EQ(inspection->selectionManager.Get(), player->GetComponent<game::PlayerLeafSelectionManager>());
    const auto* panel = yard.world->FindObjectOfType<game::SceneToolUI>();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->UIObject.Get(), nullptr);
    EXPECT_NE(panel->buyButton.Get(), nullptr);
    EXPECT_NE(panel->rewardButton.Get(), nullptr);
    EXPECT_NE(panel->cancelButton.Get(), nullptr);
    EXPECT_NE(panel->toolName.Get(), nullptr);
    EXPECT_NE(panel->toolCoin.Get(), nullptr);
    // The panel has to start closed in both senses: its own state says so, and its UI object is
    // switched off by its own flag, not merely hidden by an inactive parent.
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(panel->UIObject->IsActiveSelf());
}

}  // namespace
}  // namespace yardtest
