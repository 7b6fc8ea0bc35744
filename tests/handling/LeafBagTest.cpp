// Leaf bags in a real world: tying a full load with the shipped bag template, the aim finding
// a bag, picking it into the hand (and the glide that follows the hand), dropping, throwing
// along the facing, recycling at the bin, the tie button's hold, the bag buttons, and bags
// kept through a save and a fresh start.

#include "tests/handling/DiscardTestSupport.h"

#include "engine/app/ObjectTemplate.h"
#include "engine/core/Asset.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "game/foundation/EventSystemManager.h"
#include "game/handling/HandlingModule.h"
#include "game/handling/HoldTieLeafBagButton.h"
#include "game/handling/LeafBag.h"
#include "game/handling/LeafBagInteractUI.h"
#include "game/handling/PlayerLeafBagManager.h"
#include "game/player/LeafBagSaveInfo.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace discardtest {
namespace {

using engine::Vector2;
using engine::Vector3;

// Where the bag buttons stand, in canvas units from the screen centre.
constexpr Vector2 TieCentre{-600, -300};
constexpr Vector2 PickCentre{-350, -300};
constexpr Vector2 ThrowCentre{-100, -300};

// A tied bag stands 1.2 ahead of the player's feet; it rests with its middle 0.35 up. From
// the eye (1.5 up) it is 1.15 down and 1.2 ahead: about 44° below the horizon.
constexpr float LookAtBagPitch = 44.0f;

class LeafBagTest : public DiscardTest {
protected:
    void SetUp() override {
        DiscardTest::SetUp();
        // The bag template names its components.
        engine::RegisterPhysicsComponentTypes();
        game::RegisterHandlingTypes();
    }

    struct BagRig {
        game::PlayerLeafBagManager* bags = nullptr;
        engine::Transform* hold = nullptr;
        game::HoldTieLeafBagButton* tieButton = nullptr;
        engine::Image* tieProgress = nullptr;
        game::LeafBagInteractUI* ui = nullptr;
        engine::GameObject* pickButton = nullptr;
        engine::GameObject* throwButton = nullptr;
        engine::Text* pickLabel = nullptr;
    };

    // The rig of the discard tests with a floor, the bag manager (shipped template, hold point
    // ahead of the eye), the tie button and the bag buttons.
    void BuildBags(RigOptions options = {}) {
        const auto more = options.setup;
        options.Setup([this, more](Rig& r) {
            engine::GameObject* floor = world->CreateGameObjectInScene("Floor", scene);
            floor->GetTransform().SetPosition({0, -0.5f, 0});
            floor->AddComponent<engine::BoxCollider>()->SetSize({30, 1, 30});

            engine::GameObject& playerObject = r.player->GetGameObject();
            engine::GameObject* hold = world->CreateGameObject("Hold", r.eye);
            hold->GetTransform().SetLocalPosition({0, -0.4f, 1.0f});
            b.hold = &hold->GetTransform();
            b.bags = playerObject.AddComponent<game::PlayerLeafBagManager>();
            b.bags->leafBagPrefab = engine::Assets::Load<engine::ObjectTemplate>("templates/LeafBag")->Root();
            b.bags->selectionManager = r.selection;
            b.bags->holdRoot = b.hold;

            engine::GameObject* tie = MakeButton(r, "TieButton", TieCentre);
            engine::GameObject* dial = world->CreateGameObject("Progress", &tie->GetTransform());
            dial->AddComponent<engine::RectTransform>();
            b.tieProgress = dial->AddComponent<engine::Image>();
            b.tieProgress->type = engine::ImageType::Filled;
            b.tieProgress->fillAmount = 0;
            b.tieProgress->raycastTarget = false;
            b.tieButton = tie->AddComponent<game::HoldTieLeafBagButton>();
            b.tieButton->leafBagManager = b.bags;
            b.tieButton->progressImage = b.tieProgress;
            AddKey(*tie, engine::KeyCode::F);

            b.pickButton = MakeButton(r, "PickButton", PickCentre);
            b.pickButton->AddComponent<engine::Button>();
            engine::GameObject* label = world->CreateGameObject("Label", &b.pickButton->GetTransform());
            label->AddComponent<engine::RectTransform>();
            b.pickLabel = label->AddComponent<engine::Text>();
            b.pickLabel->raycastTarget = false;
            AddKey(*b.pickButton, engine::KeyCode::E);
            b.throwButton = MakeButton(r, "ThrowButton", ThrowCentre);
            b.throwButton->AddComponent<engine::Button>();
            AddKey(*b.throwButton, engine::KeyCode::G);

            b.ui = r.canvas->AddComponent<game::LeafBagInteractUI>();
            b.ui->selectionManager = r.selection;
            b.ui->leafBagManager = b.bags;
            b.ui->tyingUpButton = tie;
            b.ui->pickUpButton = b.pickButton;
            b.ui->dropDownButton = b.throwButton;
            b.ui->interactButtonText = b.pickLabel;
            if (more) more(r);
        });
        Build(options);
    }

    engine::GameObject* MakeButton(Rig& r, const std::string& name, Vector2 centre) {
        engine::GameObject* g = world->CreateGameObject(name, &r.canvas->GetTransform());
        auto* rect = g->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = centre;
        rect->sizeDelta = {ButtonSize, ButtonSize};
        g->AddComponent<engine::Image>();
        return g;
    }
    static void AddKey(engine::GameObject& button, engine::KeyCode key) {
        button.AddComponent<game::KeyHoldsButton>()->key = key;
    }

    // Earns bag tying and fills the hands.
    void FullLoad(int carried = 50) {
        rig.player->GetPlayerInfo()->canCreateLeafbag = true;
        rig.player->SetCollectedLeafCount(carried);
    }
    // Points the eye (pitch down, yaw right, degrees) and lets the selection sweep.
    void Aim(float pitch, float yaw = 0) {
        rig.eye->SetLocalEulerAngles({pitch, yaw, 0});
        Frames(6);
        rig.selection->SelectLeavesFromCameraForward();
    }
    // A tied bag of a full load, settled on the floor, aimed at.
    game::LeafBag* TieAndAim() {
        FullLoad();
        EXPECT_TRUE(b.bags->TryTieFullBag());
        Aim(LookAtBagPitch);
        Frames(20);
        return Bags().empty() ? nullptr : Bags().front();
    }
    std::vector<game::LeafBag*> Bags() const {
        std::vector<game::LeafBag*> bags;
        game::PlayerLeafBagManager::FindLiveBags(bags);
        return bags;
    }
    static bool Outlined(const game::LeafBag& bag) {
        const engine::OutlineHighlight* h = bag.highlightEffect.Get();
        return h && h->IsHighlighted();
    }

    BagRig b;
};

// ---- tying ---------------------------------------------------------------------------------

TEST_F(LeafBagTest, TyingNeedsTheAbilityAndAFullLoadAndPutsTheWholeLoadInOneBag) {
    struct Case {
        const char* name;
        bool ability;
        int carried;
        bool tied;
    };
    const std::vector<Case> cases{
        {"without the ability, full", false, 50, false},
        {"with the ability, 49 of 50", true, 49, false},
        {"with the ability, 50 of 50", true, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        BuildBags();
        rig.player->GetPlayerInfo()->canCreateLeafbag = c.ability;
        rig.player->SetCollectedLeafCount(c.carried);
        const int areaBefore = rig.player->GetAreaCollectedCount(game::LeafArea::MenLang);
        EXPECT_EQ(b.bags->CanTieFullBag(), c.tied);
        EXPECT_EQ(b.bags->TryTieFullBag(), c.tied);
        Frames(1);
        const std::vector<game::LeafBag*> bags = Bags();
        ASSERT_EQ(bags.size(), c.tied ? 1u : 0u);
        EXPECT_EQ(rig.player->CollectedLeafCount(), c.tied ? 0 : c.carried);
        EXPECT_EQ(rig.player->GetAreaCollectedCount(game::LeafArea::MenLang), areaBefore);
        if (!c.tied) continue;
        EXPECT_EQ(bags[0]->ContainedLeafCount(), 50);
        EXPECT_FALSE(bags[0]->IsHeld());
        // In front of the player, where the spawn offset (0, 0.5, 1.2) puts it.
        EXPECT_TRUE(Near(bags[0]->GetTransform().Position(), {0, 0.5f, 1.2f}, 0.05f));
        EXPECT_FALSE(b.bags->TryTieFullBag());  // the hands are empty now
    }
}

TEST_F(LeafBagTest, ATiedBagLandsUprightOnTheFloorAndTheAimOutlinesItWithItsPromptBeforeTheBins) {
    BuildBags();
    game::LeafBag* bag = TieAndAim();
    ASSERT_NE(bag, nullptr);
    // The box of 0.7 rests with its middle 0.35 above the floor, unturned about x and z.
    EXPECT_NEAR(bag->GetTransform().Position().y, 0.35f, 0.02f);
    EXPECT_NEAR(bag->GetTransform().Up().y, 1.0f, 1e-3f);
    EXPECT_EQ(rig.selection->CurrentLeafBag(), bag);
    EXPECT_TRUE(Outlined(*bag));
    // The bin behind it is aimed at too; the bag's prompt wins.
    std::string prompt;
    const engine::DelegateToken token =
        game::EventSystemManager::ShowMessageEvent.Add([&](const std::string& m) { prompt = m; });
    Aim(25);
    game::EventSystemManager::ShowMessageEvent.Remove(token);
    ASSERT_EQ(rig.selection->CurrentLeafBag(), bag);
    ASSERT_TRUE(rig.selection->HasTrashBin());
    EXPECT_EQ(prompt, "拾取落叶袋");
    EXPECT_EQ(rig.canvas->GetComponent<game::LeafBagInteractUI>()->interactButtonText->text, "拾取");
    Aim(0, 180);
    EXPECT_FALSE(rig.selection->HasLeafBag());
    EXPECT_FALSE(Outlined(*bag));
}

// ---- picking, dropping, throwing -----------------------------------------------------------

TEST_F(LeafBagTest, PickingRefusesWithoutChangingAnythingWhileABagIsHeldOrTheAimedBagCannotBeTaken) {
    // A second bag stands 3 to the right: from the eye 68° right and 20° down.
    constexpr float OtherYaw = 68, OtherPitch = 20;
    struct Case {
        const char* name;
        std::function<void(game::LeafBag& aimed, game::LeafBag& other)> before;
        bool picks;
    };
    const std::vector<Case> cases{
        {"nothing held", [](game::LeafBag&, game::LeafBag&) {}, true},
        {"the aimed bag recycled",
         [this](game::LeafBag& aimed, game::LeafBag&) {
             aimed.destroyOnRecycle = false;  // it stays, inactive, and the aim still names it
             aimed.GetTransform().SetPosition(BinPosition + Vector3{0, 1.0f, 0});
             Frames(30);
             ASSERT_TRUE(aimed.IsRecycled());
         },
         false},
        {"the aimed bag held",
         [this](game::LeafBag& aimed, game::LeafBag&) {
             ASSERT_TRUE(b.bags->TryPickCurrentLeafBag());
             ASSERT_TRUE(aimed.IsHeld());
         },
         false},
        {"another bag held",
         [this](game::LeafBag& aimed, game::LeafBag& other) {
             Aim(OtherPitch, OtherYaw);
             ASSERT_EQ(rig.selection->CurrentLeafBag(), &other);
             ASSERT_TRUE(b.bags->TryPickCurrentLeafBag());
             Aim(LookAtBagPitch);
             ASSERT_EQ(rig.selection->CurrentLeafBag(), &aimed);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        BuildBags();
        FullLoad();
        b.bags->spawnOffset = {3, 0.5f, 1.2f};
        ASSERT_TRUE(b.bags->TryTieFullBag());
        b.bags->spawnOffset = {0, 0.5f, 1.2f};
        FullLoad();
        ASSERT_TRUE(b.bags->TryTieFullBag());
        Frames(20);
        Aim(LookAtBagPitch);
        ASSERT_EQ(Bags().size(), 2u);
        game::LeafBag* aimed = rig.selection->CurrentLeafBag();
        ASSERT_NE(aimed, nullptr);
        game::LeafBag* other = Bags().front() == aimed ? Bags().back() : Bags().front();
        ASSERT_NEAR(other->GetTransform().Position().x, 3.0f, 0.05f);
        // From here the aim changes only when a case sweeps.
        rig.selection->selectContinuously = false;
        c.before(*aimed, *other);
        const game::LeafBag* heldBefore = b.bags->HeldLeafBag();
        const bool aimedHeldBefore = aimed->IsHeld();
        const Vector3 aimedAt = aimed->GetTransform().Position();
        const bool picked = b.bags->TryPickCurrentLeafBag();
        EXPECT_EQ(picked, c.picks);
        if (picked) {
            EXPECT_EQ(b.bags->HeldLeafBag(), aimed);
            EXPECT_TRUE(aimed->IsHeld());
        } else {
            EXPECT_EQ(b.bags->HeldLeafBag(), heldBefore);
            EXPECT_EQ(aimed->IsHeld(), aimedHeldBefore);
            EXPECT_EQ(aimed->GetTransform().Position(), aimedAt);
        }
    }
}

TEST_F(LeafBagTest, APickedBagGlidesIntoTheHandAndEndsThereThoughThePlayerWalksAndTurnsMeanwhile) {
    BuildBags();
    game::LeafBag* bag = TieAndAim();
    ASSERT_NE(bag, nullptr);
    ASSERT_TRUE(b.bags->TryPickCurrentLeafBag());
    EXPECT_TRUE(bag->IsHeld());
    EXPECT_TRUE(bag->IsGliding());
    EXPECT_TRUE(bag->rb->IsKinematic());
    // Halfway through the 0.25 s glide the player steps aside and turns round.
    Frames(4);
    rig.player->GetTransform().SetPosition({2, 0, -1});
    rig.player->GetTransform().SetEulerAngles({0, 120, 0});
    Frames(10);
    EXPECT_FALSE(bag->IsGliding());
    EXPECT_TRUE(Near(bag->GetTransform().Position(), b.hold->Position()));
    EXPECT_LT(engine::math::Angle(bag->GetTransform().Rotation(), b.hold->Rotation()), 0.1f);
    // A held bag is no target: the aim looks past it.
    EXPECT_FALSE(rig.selection->HasLeafBag());
}

TEST_F(LeafBagTest, AThrowLeavesAlongTheHorizontalFacingWhateverTheEyesPitch) {
    struct Case {
        float yaw;
        float pitch;
        Vector3 velocity;
    };
    // 8 forward along the facing with y dropped, 2 up.
    const std::vector<Case> cases{
        {0, 0, {0, 2, 8}},
        {90, 0, {8, 2, 0}},
        {0, 89.9f, {0, 2, 8}},  // looking straight down
        {180, -60, {0, 2, -8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        FreshWorld();
        BuildBags();
        game::LeafBag* bag = TieAndAim();
        ASSERT_NE(bag, nullptr);
        ASSERT_TRUE(b.bags->TryPickCurrentLeafBag());
        Frames(10);
        rig.player->GetTransform().SetEulerAngles({0, c.yaw, 0});
        rig.eye->SetLocalEulerAngles({c.pitch, 0, 0});
        Frames(1);
        ASSERT_TRUE(b.bags->TryThrowHeldLeafBag());
        EXPECT_FALSE(b.bags->HasHeldLeafBag());
        EXPECT_FALSE(bag->IsHeld());
        EXPECT_FALSE(bag->rb->IsKinematic());
        EXPECT_TRUE(Near(bag->rb->Velocity(), c.velocity, 1e-3f));
        EXPECT_EQ(bag->GetTransform().GetParent(), nullptr);
        // It flies with it: a frame later gravity and the air have only slowed it a little.
        Frames(1);
        const Vector3 v = bag->rb->Velocity();
        EXPECT_NEAR(glm::dot(Vector3{v.x, 0, v.z}, Vector3{c.velocity.x, 0, c.velocity.z}) / 64.0f, 1.0f, 0.02f);
        EXPECT_NEAR(v.y, 2.0f - 9.81f * FrameTime, 0.05f);
        EXPECT_FALSE(b.bags->TryThrowHeldLeafBag());  // nothing in the hand now
    }
}

TEST_F(LeafBagTest, TheToggleDropsTheHeldBagWhichFallsWhereItIsAndPicksNothingElseInTheSameCall) {
    BuildBags();
    game::LeafBag* bag = TieAndAim();
    ASSERT_NE(bag, nullptr);
    ASSERT_TRUE(b.bags->TryTogglePickCurrentLeafBag());
    Frames(10);
    const Vector3 inHand = bag->GetTransform().Position();
    ASSERT_TRUE(b.bags->TryTogglePickCurrentLeafBag());
    EXPECT_FALSE(b.bags->HasHeldLeafBag());
    EXPECT_FALSE(bag->IsHeld());
    Frames(30);
    const Vector3 landed = bag->GetTransform().Position();
    EXPECT_NEAR(landed.x, inHand.x, 0.05f);
    EXPECT_NEAR(landed.z, inHand.z, 0.05f);
    // Upright, though it leant 44° forward with the view in the hand.
    EXPECT_NEAR(landed.y, 0.35f, 0.02f);
    EXPECT_NEAR(bag->GetTransform().Up().y, 1.0f, 1e-3f);
    EXPECT_FALSE(b.bags->ReleaseHeldLeafBag());
}

// ---- recycling -----------------------------------------------------------------------------

TEST_F(LeafBagTest, ABagThrownIntoTheBinPaysItsLeavesOnceAndIsGone) {
    BuildBags();
    game::LeafBag* bag = TieAndAim();
    ASSERT_NE(bag, nullptr);
    ASSERT_TRUE(b.bags->TryPickCurrentLeafBag());
    Aim(10);  // at the bin
    const float before = rig.player->CoinCount();
    ASSERT_TRUE(b.bags->TryThrowHeldLeafBag());
    Frames(30);
    // 50 leaves × 0.01.
    EXPECT_NEAR(rig.player->CoinCount() - before, 0.5f, 1e-5f);
    EXPECT_TRUE(Bags().empty());
    Frames(30);
    EXPECT_NEAR(rig.player->CoinCount() - before, 0.5f, 1e-5f);
}

TEST_F(LeafBagTest, AHeldBagInTheBinIsNotRecycledAndDroppedOntoTheBinItIs) {
    BuildBags();
    game::LeafBag* bag = TieAndAim();
    ASSERT_NE(bag, nullptr);
    ASSERT_TRUE(b.bags->TryPickCurrentLeafBag());
    Frames(10);
    const float before = rig.player->CoinCount();
    // The hand reaches right into the bin and stays there.
    b.hold->SetPosition(BinPosition + Vector3{0, 0.2f, 0});
    Frames(30);
    EXPECT_TRUE(bag->IsHeld());
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), before);
    // Lifted just above the bin and let go, it drops onto it.
    b.hold->SetPosition(BinPosition + Vector3{0, 1.0f, 0});
    Frames(2);
    ASSERT_TRUE(b.bags->ReleaseHeldLeafBag());
    Frames(30);
    EXPECT_NEAR(rig.player->CoinCount() - before, 0.5f, 1e-5f);
    EXPECT_TRUE(Bags().empty());
}

TEST_F(LeafBagTest, ABagTouchingTwoBinsInOneStepIsPaidOnce) {
    BuildBags(RigOptions().Setup([this](Rig&) {
        engine::GameObject* second = world->CreateGameObjectInScene("SecondBin", scene);
        second->GetTransform().SetPosition(BinPosition + Vector3{0.9f, 0, 0});
        second->SetTag(game::TrashBin::Tag);
        second->AddComponent<engine::BoxCollider>()->SetSize({0.8f, 1, 1});
    }));
    game::LeafBag* bag = TieAndAim();
    ASSERT_NE(bag, nullptr);
    const float before = rig.player->CoinCount();
    // Across the gap between the two bins, falling onto both at once.
    bag->GetTransform().SetPosition(BinPosition + Vector3{0.45f, 0.9f, 0});
    Frames(30);
    EXPECT_NEAR(rig.player->CoinCount() - before, 0.5f, 1e-5f);
    EXPECT_TRUE(Bags().empty());
}

// ---- the tie button and the bag buttons ----------------------------------------------------

TEST_F(LeafBagTest, HoldingTheTieButtonASecondTiesOneBagAndLettingGoEarlierTiesNothing) {
    BuildBags();
    std::vector<std::string> messages;
    const engine::DelegateToken token =
        game::EventSystemManager::ShowMessageEvent.Add([&](const std::string& m) { messages.push_back(m); });

    // Not full: the button says so and nothing else happens.
    rig.player->GetPlayerInfo()->canCreateLeafbag = true;
    rig.player->SetCollectedLeafCount(20);
    b.tieButton->GetGameObject().SetActive(true);
    b.ui->SetEnabled(false);  // keep the button shown to press it
    TouchDown(0, AtCanvas(TieCentre));
    Frames(40);
    TouchUp(0);
    Frames(1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "落叶未满"), 1);
    EXPECT_TRUE(Bags().empty());
    b.ui->SetEnabled(true);

    // Full: released after 0.9 s the dial goes back to 0 and nothing is tied.
    FullLoad();
    Frames(1);
    ASSERT_TRUE(b.tieButton->GetGameObject().IsActiveSelf());
    TouchDown(0, AtCanvas(TieCentre));
    Frames(27);  // 0.9 s
    EXPECT_NEAR(b.tieProgress->fillAmount, 26.0f / 30.0f, 0.04f);
    TouchUp(0);
    Frames(1);
    EXPECT_FLOAT_EQ(b.tieProgress->fillAmount, 0.0f);
    EXPECT_TRUE(Bags().empty());
    EXPECT_EQ(rig.player->CollectedLeafCount(), 50);

    // Held for a second (F on the desktop): exactly one bag, and the press is over.
    KeyDown(engine::KeyCode::F);
    Frames(45);
    EXPECT_EQ(Bags().size(), 1u);
    EXPECT_EQ(rig.player->CollectedLeafCount(), 0);
    EXPECT_FALSE(b.tieButton->IsPressing());
    EXPECT_FLOAT_EQ(b.tieProgress->fillAmount, 0.0f);
    KeyUp(engine::KeyCode::F);
    Frames(1);
    EXPECT_FALSE(b.tieButton->GetGameObject().IsActiveSelf());  // nothing left to tie
    game::EventSystemManager::ShowMessageEvent.Remove(token);
}

TEST_F(LeafBagTest, TheBagButtonsShowForWhatCanBeDoneAndTheirKeysPickAndThrow) {
    BuildBags();
    struct Shown {
        bool tie, pick, drop;
        std::string label;
    };
    const auto shown = [this] {
        return Shown{b.tieButton->GetGameObject().IsActiveSelf(), b.pickButton->IsActiveSelf(), b.throwButton->IsActiveSelf(),
                     b.pickLabel->text};
    };
    const auto expect = [&](const char* when, Shown e) {
        const Shown s = shown();
        EXPECT_EQ(s.tie, e.tie) << when;
        EXPECT_EQ(s.pick, e.pick) << when;
        EXPECT_EQ(s.drop, e.drop) << when;
        if (e.pick) {
            EXPECT_EQ(s.label, e.label) << when;
        }
    };
    expect("nothing to do", {false, false, false, ""});
    FullLoad();
    Frames(1);
    expect("a full load", {true, false, false, ""});
    ASSERT_TRUE(b.bags->TryTieFullBag());
    Aim(LookAtBagPitch);
    Frames(20);
    expect("a bag aimed at", {false, true, false, "拾取"});
    KeyDown(engine::KeyCode::E);
    Frames(1);
    KeyUp(engine::KeyCode::E);
    Frames(2);
    ASSERT_TRUE(b.bags->HasHeldLeafBag());
    expect("a bag in the hand", {false, true, true, "丢下"});
    Aim(10);
    const float before = rig.player->CoinCount();
    KeyDown(engine::KeyCode::G);
    Frames(1);
    KeyUp(engine::KeyCode::G);
    Frames(30);
    EXPECT_FALSE(b.bags->HasHeldLeafBag());
    EXPECT_NEAR(rig.player->CoinCount() - before, 0.5f, 1e-5f);
    expect("all done", {false, false, false, ""});
}

// ---- the save ------------------------------------------------------------------------------

TEST_F(LeafBagTest, BagsStayThroughASaveAndAFreshStartWithTheirLeavesAndAHeldOneAsDroppedThere) {
    BuildBags(RigOptions().LoadPlayer());
    game::LeafBag* lying = TieAndAim();
    ASSERT_NE(lying, nullptr);
    const Vector3 lyingAt = lying->GetTransform().Position();
    // A second bag of 50, in the hand.
    FullLoad();
    b.bags->spawnOffset = {1.5f, 0.5f, 1.2f};
    ASSERT_TRUE(b.bags->TryTieFullBag());
    Frames(20);
    Aim(31, 51);
    ASSERT_NE(rig.selection->CurrentLeafBag(), lying);
    ASSERT_TRUE(b.bags->TryPickCurrentLeafBag());
    Frames(10);
    const Vector3 heldAt = b.bags->HeldLeafBag()->GetTransform().Position();
    rig.player->SaveGame();

    FreshWorld();
    BuildBags(RigOptions().LoadPlayer());
    Frames(1);
    std::vector<game::LeafBag*> bags = Bags();
    ASSERT_EQ(bags.size(), 2u);
    std::sort(bags.begin(), bags.end(), [](const game::LeafBag* l, const game::LeafBag* r) {
        return l->GetTransform().Position().x < r->GetTransform().Position().x;
    });
    EXPECT_EQ(bags[0]->ContainedLeafCount(), 50);
    EXPECT_EQ(bags[1]->ContainedLeafCount(), 50);
    EXPECT_TRUE(Near(bags[0]->GetTransform().Position(), lyingAt, 0.02f));
    EXPECT_TRUE(Near(bags[1]->GetTransform().Position(), heldAt, 0.05f));
    EXPECT_FALSE(bags[1]->IsHeld());
    EXPECT_EQ(rig.player->CollectedLeafCount(), 0);
    // The stored record lists both.
    const auto info = game::PlayerManager::DeserializePlayerInfo(StoredRecord());
    ASSERT_TRUE(info.has_value());
    ASSERT_EQ(info->leafBags.size(), 2u);
    EXPECT_EQ(info->leafBags[0].containedLeafCount, 50);
}

TEST_F(LeafBagTest, ARecordWithoutBagsStartsWithNoneAndARecycledBagIsNotStored) {
    // An older record: no bag list at all.
    engine::Prefs::SetString(game::PlayerManager::PlayerInfoPrefsKey,
                             R"({"version":1,"canCreateLeafbag":true,"collectedLeafCount":50})");
    BuildBags(RigOptions().LoadPlayer());
    Frames(1);
    EXPECT_TRUE(Bags().empty());
    EXPECT_EQ(rig.player->CollectedLeafCount(), 50);
    game::LeafBag* bag = TieAndAim();
    ASSERT_NE(bag, nullptr);
    bag->GetTransform().SetPosition(BinPosition + Vector3{0, 1.0f, 0});
    Frames(30);
    ASSERT_TRUE(Bags().empty());
    rig.player->SaveGame();
    const auto info = game::PlayerManager::DeserializePlayerInfo(StoredRecord());
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->leafBags.empty());
}

}  // namespace
}  // namespace discardtest
