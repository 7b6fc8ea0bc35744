// The two reward features over the real bridge and the real desktop host (headless: a video is
// watched at once and answered the next frame): the coin button with the shipped HUD showing
// the gain, and the reward chest copied from its shipped template.

#include "tests/platform/PlatformTestSupport.h"

#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/platform/AddCoinButton.h"
#include "game/ui/CoinCountUI.h"
#include "game/ui/GameUiModule.h"

namespace game::platformtest {
namespace {

class RewardsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RegisterGameUiTypes();
    }
    AddCoinButton& MakeCoinButton() {
        engine::GameObject* object = world->CreateGameObject("AddCoinButton");
        auto* button = object->AddComponent<engine::Button>();
        object->SetActive(false);  // fields first, then created hooks as a scene load does
        auto* coins = object->AddComponent<AddCoinButton>();
        coins->addCoinButton = button;
        coins->OnCreate();
        object->SetActive(true);
        return *coins;
    }
    void Press(AddCoinButton& coins) { coins.addCoinButton->Press(); }
};

// Each watched video adds exactly 10 coins, whatever the balance, and the HUD shows the gain.
TEST_F(RewardsTest, CoinButtonPaysTenPerWatchedVideoAndTheHudShowsTheGain) {
    const float balances[] = {0.0f, 0.07f, 123.45f, 99990.0f};
    for (const float balance : balances) {
        SCOPED_TRACE(balance);
        NewWorld();
        auto hudTemplate = engine::Assets::Load<engine::ObjectTemplate>("templates/Hud");
        engine::GameObject* hud = world->Instantiate(*hudTemplate->Root());
        const CoinCountUI* counter = hud->GetComponentInChildren<CoinCountUI>();
        ASSERT_NE(counter, nullptr);
        PlayerManager& player = MakePlayer(balance);
        MakeAdManager();
        AddCoinButton& coins = MakeCoinButton();
        RunFrames(1);
        player.SetCoin(balance);  // the counter takes the balance, and its gain label runs out
        RunFrames(6);
        Press(coins);
        EXPECT_EQ(player.CoinCount(), balance) << "nothing is paid before the video is watched";
        world->RunFrame(0.05f);
        world->RunFrame(0.05f);
        EXPECT_EQ(player.CoinCount(), balance + 10.0f);
        EXPECT_EQ(counter->addCoinText->text, "+$10.00");
        EXPECT_TRUE(counter->addCoinText->GetGameObject().IsActiveInHierarchy());
        RunFrames(8);
        EXPECT_EQ(player.CoinCount(), balance + 10.0f) << "one video, one payment";
    }
}

// Two presses before the answer are one video: one payment. In the ad-free build a press asks
// for nothing and pays nothing.
TEST_F(RewardsTest, CoinButtonPaysOncePerAnswerAndNothingInTheAdFreeBuild) {
    for (const bool adFree : {false, true}) {
        SCOPED_TRACE(adFree ? "ad-free" : "with ads");
        NewWorld();
        UseBuildConfig(adFree);
        PlayerManager& player = MakePlayer(5);
        MakeAdManager();
        AddCoinButton& coins = MakeCoinButton();
        RunFrames(1);
        Press(coins);
        Press(coins);
        RunFrames(4);
        EXPECT_EQ(player.CoinCount(), adFree ? 5.0f : 15.0f);
        EXPECT_EQ(HostGot("GameVideo"), !adFree);
    }
}

// ---- the chest ---------------------------------------------------------------------------

class ChestTest : public RewardsTest {
protected:
    // Chest steps of 1/20 s: the fill drains 0.015 per frame.
    static constexpr float ChestStep = 0.05f;

    void SetUp() override {
        RewardsTest::SetUp();
        InstallHost("Oppo");
        ads = &MakeAdManager();
        ads->ChannName = "Oppo";
        ads->Gating().blackFwhiteT = false;
        SetNow("2026-03-14T10:00");  // a Saturday: rest time
        RunFrames(1);
    }
    // Offers a chest whose reward counts into `rewards`; the copy made for it.
    BoxManager* Offer() {
        std::vector<BoxManager*> before, after;
        world->FindObjectsOfType(before);
        ads->ShowADBox([this] { ++rewards; });
        world->FindObjectsOfType(after);
        for (BoxManager* box : after) {
            if (std::find(before.begin(), before.end(), box) == before.end()) return box;
        }
        return nullptr;
    }
    void Tap(BoxManager& box, int times) {
        for (int i = 0; i < times; ++i) box.btn->Press();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->RunFrame(ChestStep);
    }
    BoxManager& Template() const { return *ads->boxPanel->GetComponent<BoxManager>(); }

    AdManager* ads = nullptr;
    int rewards = 0;
};

TEST_F(ChestTest, FillsByTapsDrainsOnItsOwnAndOpensTheVideoAtNinetyFivePercent) {
    BoxManager* box = Offer();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->boxObj->IsActiveInHierarchy());
    Frames(1);
    EXPECT_GE(box->ChosenSprite(), 0);
    EXPECT_LT(box->ChosenSprite(), 3);
    EXPECT_EQ(box->boxImg->sprite, box->sprites[static_cast<std::size_t>(box->ChosenSprite())]);
    EXPECT_FLOAT_EQ(box->clickAddValue, 0.12f);

    // With no taps the fill stays at 0 and the chest stays open.
    Frames(200);
    EXPECT_EQ(box->filledValue, 0.0f);
    EXPECT_TRUE(box->isShowBox);

    // Five taps: 0.6; a frame drains 0.3 × 0.05 = 0.015. Each tap punches the chest picture,
    // which then settles back to its size.
    Tap(*box, 5);
    Frames(1);
    EXPECT_GT(box->tapTarget->LocalScale().x, 1.01f);
    EXPECT_NEAR(box->filledValue, 0.585f, 1e-5f);
    EXPECT_NEAR(box->fillImg->FillAmount(), 0.585f, 1e-5f);
    // Two seconds later it has drained to 0.585 − 40 × 0.015 = 0, not below.
    Frames(40);
    EXPECT_FLOAT_EQ(box->tapTarget->LocalScale().x, 1.0f);
    EXPECT_EQ(box->filledValue, 0.0f);
    EXPECT_TRUE(box->isShowBox);

    // Nine taps would make 1.08: the fill stops at 1, and the next frame (0.985) opens it and
    // closes the chest, which is destroyed at the end of that frame.
    Tap(*box, 9);
    EXPECT_EQ(box->filledValue, 1.0f);
    EXPECT_EQ(rewards, 0);
    const engine::Ref<BoxManager> chest(box);
    Frames(1);
    EXPECT_TRUE(chest.IsNone());
    EXPECT_TRUE(HostGot("GameVideo"));
    EXPECT_EQ(rewards, 0) << "granted only when the host reports the video watched";
    Frames(3);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(world->FindObjectOfType<BoxManager>(), nullptr) << "a closed chest is gone";
    Frames(20);
    EXPECT_EQ(rewards, 1);
}

TEST_F(ChestTest, FillJustBelowTheMarkStaysOpen) {
    BoxManager* box = Offer();
    ASSERT_NE(box, nullptr);
    Frames(1);
    // 8 taps: 0.96, then 0.945 after one frame: below 0.95, still open.
    Tap(*box, 8);
    Frames(1);
    EXPECT_NEAR(box->filledValue, 0.945f, 1e-5f);
    EXPECT_TRUE(box->isShowBox);
    EXPECT_FALSE(HostGot("GameVideo"));
}

// The close button gives the chest up: no video, no reward, and the chest is destroyed.
TEST_F(ChestTest, ClosingGivesUpTheRewardAndDestroysTheChest) {
    BoxManager* box = Offer();
    ASSERT_NE(box, nullptr);
    Frames(1);
    Tap(*box, 5);
    EXPECT_TRUE(box->HasReward());
    const engine::Ref<BoxManager> chest(box);
    box->closeBtn->Press();
    Frames(1);
    EXPECT_TRUE(chest.IsNone());
    Frames(3);
    EXPECT_EQ(world->FindObjectOfType<BoxManager>(), nullptr);
    EXPECT_FALSE(HostGot("GameVideo"));
    EXPECT_EQ(rewards, 0);
}

// Every offer is a fresh copy of the template: it starts empty even after a half-filled chest
// was given up, and after a chest was opened (and destroyed) a new one still comes.
TEST_F(ChestTest, EachOfferCopiesTheTemplateNotThePreviousChest) {
    BoxManager* first = Offer();
    ASSERT_NE(first, nullptr);
    Frames(1);
    Tap(*first, 5);
    BoxManager* second = Offer();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->filledValue, 0.0f);
    EXPECT_EQ(Template().filledValue, 0.0f);
    EXPECT_FALSE(Template().isShowBox);
    first->closeBtn->Press();
    Frames(1);
    Tap(*second, 9);
    Frames(4);
    EXPECT_EQ(rewards, 1);
    BoxManager* third = Offer();
    ASSERT_NE(third, nullptr) << "the template is still there after the copies are gone";
    EXPECT_EQ(third->filledValue, 0.0f);
    EXPECT_EQ(ads->boxPanel->GetComponent<BoxManager>(), &Template());
}

}  // namespace
}  // namespace game::platformtest
