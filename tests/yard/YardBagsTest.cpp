// The shipped yard's leaf bags and drain: the player's bag manager with the bag template and a
// hold point in front of the camera, the bag buttons wired to it with their keys, and the
// drain set into the driveway's ground, over the driveway's leaves, with a collect point under
// its grate.

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/control/KeyHoldsButton.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/GameLayers.h"
#include "game/handling/HoldTieLeafBagButton.h"
#include "game/handling/Inlet.h"
#include "game/handling/LeafBag.h"
#include "game/handling/LeafBagInteractUI.h"
#include "game/handling/PlayerLeafBagManager.h"
#include "game/leafworld/LeafManager.h"
#include "game/leafworld/LeafSpawnArea.h"
#include "tests/yard/ShippedYard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Vector3;

class YardBagsTest : public ::testing::Test {
protected:
    yardtest::ShippedYard yard;
    engine::World& World() { return *yard.world; }
    engine::GameObject& Find(const std::string& name) {
        engine::GameObject* o = World().Find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
};

TEST_F(YardBagsTest, ThePlayersBagManagerTiesTheShippedBagAndHoldsItInFrontOfTheCamera) {
    engine::GameObject& player = Find("Player");
    const auto* bags = player.GetComponent<game::PlayerLeafBagManager>();
    ASSERT_NE(bags, nullptr);
    EXPECT_EQ(bags->selectionManager.Get(), player.GetComponent<game::PlayerLeafSelectionManager>());
    ASSERT_NE(bags->holdRoot.Get(), nullptr);
    EXPECT_TRUE(bags->holdRoot->IsChildOf(Find("Main Camera").GetTransform()));
    // Ahead of the eyes, beyond the player's own body.
    EXPECT_GT(Find("Main Camera").GetTransform().InverseTransformPoint(bags->holdRoot->Position()).z, 1.0f);
    const engine::GameObject* prefab = bags->leafBagPrefab.Get();
    ASSERT_NE(prefab, nullptr);
    const auto* bag = prefab->GetComponentInChildren<game::LeafBag>(engine::IncludeInactive::Yes);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(prefab->GetLayer(), game::GameLayers::Interactable);  // the aim finds it
    EXPECT_NE(bag->rb.Get(), nullptr);
    EXPECT_NE(bag->bagCollider.Get(), nullptr);
    EXPECT_NE(bag->highlightEffect.Get(), nullptr);
}

TEST_F(YardBagsTest, TheBagButtonsAreWiredToTheBagManagerWithTheirKeys) {
    const auto* ui = World().FindObjectOfType<game::LeafBagInteractUI>();
    ASSERT_NE(ui, nullptr);
    const auto* bags = Find("Player").GetComponent<game::PlayerLeafBagManager>();
    EXPECT_EQ(ui->leafBagManager.Get(), bags);
    ASSERT_NE(ui->interactButtonText.Get(), nullptr);
    struct Case {
        const engine::GameObject* button;
        engine::KeyCode key;
    };
    const std::vector<Case> cases{{ui->tyingUpButton.Get(), engine::KeyCode::F},
                                  {ui->pickUpButton.Get(), engine::KeyCode::E},
                                  {ui->dropDownButton.Get(), engine::KeyCode::G}};
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr);
        EXPECT_FALSE(c.button->IsActiveSelf()) << c.button->GetName();  // nothing to do at the start
        const auto* key = c.button->GetComponent<game::KeyHoldsButton>();
        ASSERT_NE(key, nullptr) << c.button->GetName();
        EXPECT_EQ(key->key, c.key) << c.button->GetName();
        EXPECT_NE(key->keyLabel.Get(), nullptr) << c.button->GetName();
    }
    const auto* tie = ui->tyingUpButton->GetComponent<game::HoldTieLeafBagButton>();
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->leafBagManager.Get(), bags);
    EXPECT_NE(tie->progressImage.Get(), nullptr);
}

TEST_F(YardBagsTest, TheDrainLiesInTheDrivewayOverItsLeavesWithItsCollectPointUnderTheGrate) {
    const auto* inlet = World().FindObjectOfType<game::Inlet>();
    ASSERT_NE(inlet, nullptr);
    const engine::GameObject& object = inlet->GetGameObject();
    const auto* trigger = object.GetComponent<engine::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    const auto* body = object.GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsKinematic());  // so the physics leaves' own triggers report it

    // On the ground: the ground's top is inside the trigger, at most a few cm from the drain.
    const Vector3 at = object.GetTransform().Position();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(at + Vector3{0, 2, 0}, {0, -1, 0}, hit, 5,
                                         game::GameLayers::Mask(game::GameLayers::Ground)));
    EXPECT_NEAR(hit.point.y, at.y, 0.05f);
    const engine::Bounds box = trigger->GetBounds();
    EXPECT_TRUE(box.Contains(hit.point));
    EXPECT_LT(inlet->CollectPosition().y, at.y);

    // Inside the driveway's area, and over some of its leaves.
    const game::LeafSpawnArea* driveway = Find("LeafArea_CheDao").GetComponent<game::LeafSpawnArea>();
    ASSERT_NE(driveway, nullptr);
    EXPECT_TRUE(driveway->ContainsWorldPoint(at));
    int under = 0;
    for (const game::LeafEntity& leaf : World().FindObjectOfType<game::LeafManager>()->AllLeaves()) {
        under += leaf.leafArea == game::LeafArea::CheDao && box.Contains(leaf.position) ? 1 : 0;
    }
    EXPECT_GT(under, 10);
}

}  // namespace
