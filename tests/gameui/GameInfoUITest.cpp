/*
 * Checks the HUD's area display by raising leaf area events and reading the widgets they fill. An
 * event carries an area, a collected count and a total; the counts become the percentage text and
 * the slider, while name, reward text and picture come from the area's row in the GameInfo table.
 * That table is either the shipped one or rows put in its place before the HUD is made. No frames
 * run: the widgets are read right after the event.
 */
#include "tests/gameui/HudTestSupport.h"

#include "engine/render/Sprite.h"
#include "game/foundation/EventSystemManager.h"

#include <string>

namespace game::hudtest {
namespace {

class AreaDisplayTest : public HudTest {
protected:
    // These accessors read through area, which stays null until MakeHud has run, so a test has to
    // make the HUD first.
    engine::Text& Name() const { return *area->areaNameText.Get(); }
    engine::Text& Progress() const { return *area->areaProgressText.Get(); }
    engine::Slider& Bar() const { return *area->areaCollectSlider.Get(); }
    engine::Image& Picture() const { return *area->areaRewardImage.Get(); }
    engine::Text& Reward() const { return *area->areaRewardText.Get(); }

    static void Raise(LeafArea leafArea, int collected, int total) {
        EventSystemManager::OnLeafAreaChanged.Invoke(leafArea, collected, total);
    }

    // Makes `rows` the game's area table.
    static void UseAreaTable(std::vector<LeafAreaInfo> rows) {
        auto info = std::make_shared<GameInfo>();
        info->SetPath("resources/GameInfo");
        info->LeafAreaInfoList = std::move(rows);
        // Registering the table and then resetting the instance lets the next GameInfo::Instance()
        // pick up these rows. The base TearDown resets the instance and clears the asset cache
        // again, so they do not reach the next test.
        engine::Assets::Add(info);
        GameInfo::ResetInstance();
    }
};

struct ProgressCase {
    int collected;
    int total;
    const char* text;
    float slider;
};
// GoogleTest finds this by argument-dependent lookup and prints the failing case as, say, 1 of 3
// instead of raw bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.collected << " of " << c.total; }

class AreaProgressTest : public AreaDisplayTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(AreaProgressTest, ShowsTheCollectedShareAsTextAndSlider) {
    const ProgressCase& c = GetParam();
    MakeHud();
    Raise(LeafArea::MenLang, c.collected, c.total);
    EXPECT_EQ(Progress().GetText(), c.text);
    // The slider runs on a scale of 0 to 100, not 0 to 1; the tolerance absorbs expected values
    // rounded to three decimals, such as 33.333 for 33.3333.
    EXPECT_NEAR(Bar().Value(), c.slider, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Shares, AreaProgressTest,
                         ::testing::Values(ProgressCase{0, 0, "00.00%", 0},        // no leaves: empty
                                           ProgressCase{5, 0, "00.00%", 0},        // a total not set counts as none
                                           ProgressCase{0, 120, "00.00%", 0},
                                           ProgressCase{1, 3, "33.33%", 33.333f},  // 1 / 3 × 100
                                           ProgressCase{5, 200, "02.50%", 2.5f},   // two whole digits at least
                                           ProgressCase{2, 3, "66.67%", 66.667f},  // rounded half up
                                           ProgressCase{3, 3, "100.00%", 100}));

TEST_F(AreaDisplayTest, ShowsTheAreasNameRewardPictureAndTextFromTheAreaTable) {
    MakeHud();
    // The shipped table: 门廊 grants the dash, with its picture.
    const LeafAreaInfo* row = GameInfo::Instance()->GetAreaName(LeafArea::MenLang);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->rewardSprite);
    EXPECT_FALSE(Picture().IsEnabled()) << "no picture before the first area";

    Raise(LeafArea::MenLang, 30, 120);
    EXPECT_EQ(Name().GetText(), "门廊");
    EXPECT_EQ(Reward().GetText(), "获得冲刺能力");
    EXPECT_EQ(Picture().sprite.Get(), row->rewardSprite.Get());
    EXPECT_TRUE(Picture().IsEnabled());
    EXPECT_EQ(Progress().GetText(), "25.00%");

    Raise(LeafArea::CheDao, 1, 4);
    EXPECT_EQ(Name().GetText(), "车道");
    EXPECT_EQ(Reward().GetText(), "移动速度提升");
    EXPECT_EQ(Picture().sprite.Get(), GameInfo::Instance()->GetAreaName(LeafArea::CheDao)->rewardSprite.Get());
}

TEST_F(AreaDisplayTest, AnAreaMissingFromTheTableLeavesTheDisplayAsItWas) {
    LeafAreaInfo porch;
    porch.leafArea = LeafArea::MenLang;
    porch.areaName = "门廊";
    porch.rewardMessage = "获得冲刺能力";
    UseAreaTable({porch});
    MakeHud();
    Raise(LeafArea::MenLang, 1, 2);
    // Had the counts been applied before the row lookup, 3 of 3 would show 100.00% under the old
    // name; the expected 50.00% is still 1 of 2.
    Raise(LeafArea::CheKu, 3, 3);
    EXPECT_EQ(Name().GetText(), "门廊");
    EXPECT_EQ(Progress().GetText(), "50.00%");
    EXPECT_NEAR(Bar().Value(), 50, 1e-3f);
    EXPECT_EQ(Reward().GetText(), "获得冲刺能力");
}

TEST_F(AreaDisplayTest, AnEmptyNameAndMessageShowAsTheyAreAndARowWithoutPictureShowsNone) {
    LeafAreaInfo bare;
    bare.leafArea = LeafArea::RuKou;
    UseAreaTable({bare});
    MakeHud();
    Raise(LeafArea::RuKou, 1, 1);
    EXPECT_EQ(Name().GetText(), "") << "the display shows the name unchanged, even when empty";
    EXPECT_EQ(Reward().GetText(), "");
    EXPECT_FALSE(Picture().sprite);
    EXPECT_FALSE(Picture().IsEnabled()) << "no white square in place of a picture";
    EXPECT_EQ(Progress().GetText(), "100.00%");
}

TEST_F(AreaDisplayTest, InactiveItHearsNothingAndBackOnItFollowsTheNextEvent) {
    MakeHud();
    Raise(LeafArea::MenLang, 1, 4);
    area->GetGameObject().SetActive(false);
    Raise(LeafArea::CheDao, 2, 4);
    EXPECT_EQ(Name().GetText(), "门廊");
    area->GetGameObject().SetActive(true);
    EXPECT_EQ(Name().GetText(), "门廊") << "not refilled when it becomes active";
    // The same event as the one missed while inactive: now 2 of 4 gives 50.00%.
    Raise(LeafArea::CheDao, 2, 4);
    EXPECT_EQ(Name().GetText(), "车道");
    EXPECT_EQ(Progress().GetText(), "50.00%");
}

}  // namespace
}  // namespace game::hudtest
