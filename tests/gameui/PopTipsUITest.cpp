/*
 * Drives the HUD's message tip through the static show and hide events, lets frames pass, then
 * checks the tip object, its text and its alpha. With an alpha group, showing sets the text and
 * switches the object on at once while alpha climbs; hiding fades first and only then clears the
 * text and switches the object off. An interrupted fade hands its current alpha to the next one.
 * Both fades last 0.2 s, and a single frame is a quarter of that, 0.05 s.
 */
#include "tests/gameui/HudTestSupport.h"

#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"
#include "game/foundation/EventSystemManager.h"

#include <string>

namespace game::hudtest {
namespace {

class PopTipTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        MakeHud();
    }
    // The accessors dereference without a check, so a test that clears canvasGroup must not call
    // Group() afterwards.
    engine::GameObject& Tip() const { return *tips->popTipsObject.Get(); }
    engine::CanvasGroup& Group() const { return *tips->canvasGroup.Get(); }
    engine::Text& Message() const { return *tips->messageText.Get(); }

    static void Show(const std::string& message) { EventSystemManager::ShowMessageEvent.Invoke(message); }
    static void Hide() { EventSystemManager::HideMessageEvent.Invoke(); }
};

TEST_F(PopTipTest, StartsAsTheLayoutHoldsIt) {
    EXPECT_FALSE(Tip().IsActiveSelf());
    EXPECT_FLOAT_EQ(Group().Alpha(), 0);
    EXPECT_EQ(Message().GetText(), "");
}

TEST_F(PopTipTest, AMessageFadesInWithCubicEaseOutAndStaysUntilHidden) {
    Show("捡起");
    EXPECT_TRUE(Tip().IsActiveSelf());
    EXPECT_EQ(Message().GetText(), "捡起");
    EXPECT_EQ(tips->RunningFade(), PopTipsUI::Fade::In);
    // Half of 0.2 s: 1 − 0.5³ = 0.875.
    Play(0.1f);
    EXPECT_NEAR(Group().Alpha(), 0.875f, 0.01f);
    Play(0.1f);
    EXPECT_FLOAT_EQ(Group().Alpha(), 1);
    EXPECT_EQ(tips->RunningFade(), PopTipsUI::Fade::None);
    // No timer: still up much later.
    Play(5);
    EXPECT_TRUE(Tip().IsActiveSelf());
    EXPECT_EQ(Message().GetText(), "捡起");
    EXPECT_FLOAT_EQ(Group().Alpha(), 1);
}

TEST_F(PopTipTest, HidingFadesOutWithCubicEaseInThenClearsAndSwitchesTheTipOff) {
    Show("扔掉落叶");
    Play(0.2f);
    Hide();
    // Half of 0.2 s: 1 − 0.5³ of the way down, alpha 0.875.
    Play(0.1f);
    EXPECT_NEAR(Group().Alpha(), 0.875f, 0.01f);
    // Object and text have to outlast the fade, or the message would vanish while still nearly
    // opaque.
    EXPECT_TRUE(Tip().IsActiveSelf());
    EXPECT_EQ(Message().GetText(), "扔掉落叶");
    Play(0.1f);
    EXPECT_FLOAT_EQ(Group().Alpha(), 0);
    EXPECT_FALSE(Tip().IsActiveSelf());
    EXPECT_EQ(Message().GetText(), "");
}

TEST_F(PopTipTest, ANewMessageWhileOneShowsReplacesItAtOnceAndStaysVisible) {
    Show("捡起");
    Play(0.2f);
    Show("拾取落叶袋");
    EXPECT_EQ(Message().GetText(), "拾取落叶袋");
    EXPECT_TRUE(Tip().IsActiveSelf());
    EXPECT_FLOAT_EQ(Group().Alpha(), 1);
    // A fade restarted from 0 would stand at about 0.578 after this frame, so the alpha is checked
    // again once time has moved.
    RunFrames(1);
    EXPECT_FLOAT_EQ(Group().Alpha(), 1);
}

TEST_F(PopTipTest, AShowDuringTheFadeOutStartsFromTheCurrentAlpha) {
    Show("捡起");
    Play(0.2f);
    Hide();
    Play(0.1f);
    const float partway = Group().Alpha();  // 0.875
    Show("扔掉落叶");
    EXPECT_FLOAT_EQ(Group().Alpha(), partway);
    EXPECT_EQ(Message().GetText(), "扔掉落叶");
    // A quarter of the way in: 0.875 + 0.125 · (1 − 0.75³) = 0.9473.
    RunFrames(1);
    EXPECT_NEAR(Group().Alpha(), 0.9473f, 0.01f);
    // With the frame above this makes 0.25 s, past the end of the fade in and past the moment the
    // interrupted hide would have finished.
    Play(0.2f);
    EXPECT_FLOAT_EQ(Group().Alpha(), 1);
    EXPECT_TRUE(Tip().IsActiveSelf()) << "the hide it interrupted never switches it off";
}

TEST_F(PopTipTest, AHideDuringTheFadeInStartsFromTheCurrentAlpha) {
    Show("捡起");
    RunFrames(1);
    const float partway = Group().Alpha();  // 1 − 0.75³ = 0.578
    Hide();
    EXPECT_FLOAT_EQ(Group().Alpha(), partway);
    // Half-way down with cubic ease-in: 0.578 · (1 − 0.125) = 0.506.
    Play(0.1f);
    // The fade out keeps its full 0.2 s although it starts at 0.578, so 0.1 s is still half-way.
    EXPECT_NEAR(Group().Alpha(), partway * 0.875f, 0.01f);
    Play(0.1f);
    EXPECT_FALSE(Tip().IsActiveSelf());
}

TEST_F(PopTipTest, HidesAskedForFasterThanTheFadeStillEndWithTheTipOff) {
    // The target selection asks to hide on each sweep, every 0.15 s, while nothing is aimed at.
    Show("捡起");
    Play(0.2f);
    // Hides come at 0, 0.15, 0.30 and 0.45 s. If each restarted the fade, it would get only 0.15 s
    // of its 0.2 s each time and the tip would still be on after the loop.
    for (int sweep = 0; sweep < 4; ++sweep) {
        Hide();
        Play(0.15f);
    }
    EXPECT_FALSE(Tip().IsActiveSelf()) << "off 0.2 s after the first hide";
    EXPECT_EQ(Message().GetText(), "");
    EXPECT_FLOAT_EQ(Group().Alpha(), 0);
}

TEST_F(PopTipTest, WithoutAnAlphaGroupShowingAndHidingAreImmediate) {
    tips->canvasGroup = nullptr;
    Show("已满级");
    EXPECT_TRUE(Tip().IsActiveSelf());
    EXPECT_EQ(Message().GetText(), "已满级");
    EXPECT_EQ(tips->RunningFade(), PopTipsUI::Fade::None);
    Hide();
    EXPECT_FALSE(Tip().IsActiveSelf());
    EXPECT_EQ(Message().GetText(), "");
}

TEST_F(PopTipTest, SwitchedOffItStopsItsFadeWhereItIsAndHearsNothing) {
    Show("金币不足");
    RunFrames(1);
    const float partway = Group().Alpha();
    tips->GetGameObject().SetActive(false);
    // 0.5 s outlasts the whole fade, so an unchanged alpha means it was stopped and not merely
    // slow.
    Play(0.5f);
    EXPECT_FLOAT_EQ(Group().Alpha(), partway);
    Show("已拥有");
    Hide();
    EXPECT_EQ(Message().GetText(), "金币不足");
    tips->GetGameObject().SetActive(true);
    Show("已拥有");
    EXPECT_EQ(Message().GetText(), "已拥有");
}

TEST_F(PopTipTest, ZeroDurationsAndNegativeSettingsFadeInOneStep) {
    const engine::JsonValue fields = engine::Json::Parse(R"({"showDuration": -1, "hideDuration": -0.5})");
    engine::JsonFieldReader reader(fields);
    tips->VisitFields(reader);
    EXPECT_FLOAT_EQ(tips->showDuration, 0);
    EXPECT_FLOAT_EQ(tips->hideDuration, 0);
    Show("捡起");
    // With a group present, even a zero-length fade is given one frame before its result is
    // checked.
    RunFrames(1);
    EXPECT_FLOAT_EQ(Group().Alpha(), 1);
    Hide();
    RunFrames(1);
    EXPECT_FALSE(Tip().IsActiveSelf());
}

}  // namespace
}  // namespace game::hudtest
