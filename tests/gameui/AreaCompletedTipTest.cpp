// The banner that names a cleared area: its 1.8 s drop, stay and rise in frames of 1/20 s, a
// restart by a second completion, the names it shows, and the references it falls back to.

#include "tests/gameui/PanelTestSupport.h"

#include "game/foundation/EventSystemManager.h"
#include "game/foundation/LeafAreaInfo.h"
#include "game/ui/LeafAreaCompletedTipUI.h"

namespace game::hudtest {
namespace {

class AreaCompletedTipTest : public PanelTest {
protected:
    // The banner as the yard lays it out: a child 150 units below the top, with its own group.
    LeafAreaCompletedTipUI& MakeTip(bool setBanner = true, bool withGroup = true) {
        engine::GameObject& holder = TemplateRoot("AreaCompletedTip");
        engine::GameObject& b = Ui("Banner", &holder);
        b.GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, -150});
        engine::CanvasGroup* group = withGroup ? b.AddComponent<engine::CanvasGroup>() : nullptr;
        auto* made = holder.AddComponent<LeafAreaCompletedTipUI>();
        if (setBanner) made->tipObject = &b;
        made->tipRect = b.GetComponent<engine::RectTransform>();
        if (group) made->canvasGroup = group;
        made->tipText = &MakeText("Message", &b);
        LeafAreaCompletedTipUI& tip = Place(*made);
        banner = &tip.GetTransform().Children().front()->GetGameObject();
        return tip;
    }
    static void Complete(LeafArea area) { EventSystemManager::OnLeafAreaCompletedTipRequested.Invoke(area); }
    float Y() const { return banner->GetComponent<engine::RectTransform>()->AnchoredPosition().y; }
    float Alpha() const { return banner->GetComponent<engine::CanvasGroup>()->Alpha(); }
    bool Shown() const { return banner->IsActiveInHierarchy(); }

    engine::GameObject* banner = nullptr;
};

TEST_F(AreaCompletedTipTest, WaitsHiddenAboveItsPlace) {
    LeafAreaCompletedTipUI& tip = MakeTip();
    EXPECT_FALSE(Shown());
    EXPECT_FLOAT_EQ(Y(), 10);  // −150 + 160
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_TRUE(tip.IsActiveAndEnabled());
}

TEST_F(AreaCompletedTipTest, DropsInStaysAndRisesAwayInOnePointEightSeconds) {
    LeafAreaCompletedTipUI& tip = MakeTip();
    Complete(LeafArea::MenLang);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(tip.tipText->GetText(), "门廊 已落满了落叶");
    EXPECT_FALSE(banner->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    struct Point {
        float at;     // seconds since the completion
        float y;      // anchored height
        float alpha;
    };
    // Drop: cubic ease-out over 0.35 s, the fade on the default quadratic ease-out: at 0.15 s,
    // 3/7 in, 1 − (4/7)³ = 0.813 of the way down (10 − 160 × 0.813 = −120.15) and the alpha
    // 1 − (4/7)² = 0.673. Stay 1.2 s;
    // rise: cubic ease-in over 0.25 s. At 1.65 s the rise is 0.4 in: 0.4³ of the way up
    // (−150 + 160 × 0.064 = −139.76) and the alpha (1 − 0.4)² = 0.36.
    const Point points[] = {{0.15f, -120.15f, 0.673f}, {0.35f, -150, 1}, {1.0f, -150, 1}, {1.55f, -150, 1}, {1.65f, -139.76f, 0.36f}};
    float played = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.at);
        Play(p.at - played);
        played = p.at;
        EXPECT_NEAR(Y(), p.y, 0.5f);
        EXPECT_NEAR(Alpha(), p.alpha, 0.02f);
        EXPECT_TRUE(Shown());
    }
    Play(1.8f - played);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(tip.IsShowing());
    EXPECT_FLOAT_EQ(Y(), 10);
    EXPECT_FLOAT_EQ(Alpha(), 0);
}

TEST_F(AreaCompletedTipTest, ASecondCompletionWhileShowingStartsOverWithTheNewArea) {
    LeafAreaCompletedTipUI& tip = MakeTip();
    Complete(LeafArea::MenLang);
    Play(1.0f);
    Complete(LeafArea::RuKou);
    EXPECT_EQ(tip.tipText->GetText(), "入口 已落满了落叶");
    EXPECT_FLOAT_EQ(Y(), 10);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    Play(1.75f);  // the first tip would have ended at 1.8 s
    EXPECT_TRUE(Shown());
    Play(0.05f);
    EXPECT_FALSE(Shown());
}

TEST_F(AreaCompletedTipTest, AnAreaWithoutANameIsShownByItsEnumeratorName) {
    LeafAreaCompletedTipUI& tip = MakeTip();
    for (LeafAreaInfo& row : GameInfo::Instance()->LeafAreaInfoList) {
        if (row.leafArea == LeafArea::CheKu) row.areaName.clear();
    }
    Complete(LeafArea::CheKu);
    EXPECT_EQ(tip.tipText->GetText(), "CheKu 已落满了落叶");
}

TEST_F(AreaCompletedTipTest, WithoutAGroupToFadeNoTipIsShown) {
    LeafAreaCompletedTipUI& tip = MakeTip(true, false);
    Complete(LeafArea::MenLang);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(tip.IsShowing());
}

// Left empty, the banner is the first child: the component's own object stays on and keeps
// hearing completions.
TEST_F(AreaCompletedTipTest, WithoutABannerSetTheFirstChildIsTheBanner) {
    LeafAreaCompletedTipUI& tip = MakeTip(false);
    EXPECT_EQ(tip.tipObject.Get(), banner);
    EXPECT_TRUE(tip.GetGameObject().IsActiveSelf());
    Complete(LeafArea::MenLang);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(tip.IsShowing());
}

// A tip cut off by the banner's holder going inactive does not come back half faded when the
// holder shows again.
TEST_F(AreaCompletedTipTest, ATipCutShortByGoingInactiveLeavesNothingOnScreen) {
    LeafAreaCompletedTipUI& tip = MakeTip();
    Complete(LeafArea::MenLang);
    Play(0.15f);
    ASSERT_GT(Alpha(), 0.3f);
    tip.GetGameObject().SetActive(false);
    EXPECT_FALSE(tip.IsShowing());
    tip.GetGameObject().SetActive(true);
    Play(0.5f);
    EXPECT_FALSE(Shown());
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(Y(), 10);
    // And it still answers the next completion.
    Complete(LeafArea::RuKou);
    EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace game::hudtest
