// The journal's main and favourites pages: the areas with their progress and reward, and the
// tools with whether they are owned, following the player state.

#include "tests/gameui/PanelTestSupport.h"

#include "game/ui/JournalAreaListUI.h"
#include "game/ui/JournalToolListUI.h"

#include <string>

namespace game::hudtest {
namespace {

// Builds both journal pages by hand from bare widgets on top of a player state with no coins and
// known area totals. The pages are read right after a change to the player, without running
// frames.
class JournalPagesTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        MakePlayer(0);
        // The totals come before the refresh, which picks the active area from progress. With 0 of
        // 4 MenLang is unfinished and becomes the active one; CheDao gets no total here.
        player->SetAreaTotalCountExact(LeafArea::MenLang, 4);
        player->SetAreaTotalCountExact(LeafArea::RuKou, 10);
        player->RefreshActiveLeafAreaFromProgress(PlayerManager::Notify::No);
    }
    JournalAreaListUI& MakeAreas() {
        engine::GameObject& page = Ui("Areas");
        // The page is off while its rows are filled, so the list component first becomes active
        // with complete rows; on a live page AddComponent would enable it with none.
        page.SetActive(false);
        auto* list = page.AddComponent<JournalAreaListUI>();
        for (LeafArea area : {LeafArea::MenLang, LeafArea::RuKou, LeafArea::CheDao}) {
            JournalAreaRow row;
            row.area = area;
            row.nameText = &MakeText("Name", &page);
            row.progressText = &MakeText("Progress", &page);
            row.progressFill = &MakeImage("Fill", &page);
            row.rewardText = &MakeText("Reward", &page);
            list->rows.push_back(row);
        }
        page.SetActive(true);
        return *list;
    }
    // "name progress fill reward" of every row.
    static std::string Rows(const JournalAreaListUI& list) {
        std::string s;
        for (const JournalAreaRow& r : list.rows) {
            char fill[16];
            // Two decimals are enough to tell the fills apart here: 1 of 4 gives 0.25.
            std::snprintf(fill, sizeof fill, "%.2f", static_cast<double>(r.progressFill->FillAmount()));
            s += r.nameText->GetText() + " " + r.progressText->GetText() + " " + fill + " " + r.rewardText->GetText() + "\n";
        }
        return s;
    }
};

TEST_F(JournalPagesTest, TheMainPageListsTheAreasWithTheirProgressAndRewardAndFollowsPlay) {
    JournalAreaListUI& list = MakeAreas();
    EXPECT_EQ(Rows(list),
              "门廊 已清扫 0/4 0.00 获得冲刺能力\n"
              "入口 未解锁 0.00 落叶价值提升25%\n"
              "车道 未解锁 0.00 移动速度提升\n");
    player->RecordAreaLeafCollected(LeafArea::MenLang);
    EXPECT_EQ(Rows(list).substr(0, Rows(list).find('\n')), "门廊 已清扫 1/4 0.25 获得冲刺能力");
    // Three more leaves make 4 of 4: the first row swaps its count for the completed text, and
    // RuKou, locked until now, becomes the active area at 0 of 10.
    for (int i = 0; i < 3; ++i) player->RecordAreaLeafCollected(LeafArea::MenLang);
    EXPECT_EQ(Rows(list),
              "门廊 已完成 1.00 获得冲刺能力\n"
              "入口 已清扫 0/10 0.00 落叶价值提升25%\n"
              "车道 未解锁 0.00 移动速度提升\n");
}

TEST_F(JournalPagesTest, TheFavouritesPageMarksTheToolsOwned) {
    engine::GameObject& page = Ui("Tools");
    page.SetActive(false);
    auto* list = page.AddComponent<JournalToolListUI>();
    for (ToolType tool : {ToolType::Rake, ToolType::ChuiYeJi}) {
        list->rows.push_back(JournalToolRow{tool, engine::Ref<engine::Text>(&MakeText("State", &page)),
                                            engine::Ref<engine::GameObject>(&Ui("Owned", &page))});
    }
    page.SetActive(true);
    EXPECT_EQ(list->rows[0].stateText->GetText(), "未拥有");
    EXPECT_FALSE(list->rows[0].ownedObject->IsActiveSelf());
    // The reward alone has to update the row; only the rake's row changes, the second stays
    // unowned.
    ASSERT_TRUE(player->TryRewardSceneTool(ToolType::Rake));
    EXPECT_EQ(list->rows[0].stateText->GetText(), "已拥有");
    EXPECT_TRUE(list->rows[0].ownedObject->IsActiveSelf());
    EXPECT_EQ(list->rows[1].stateText->GetText(), "未拥有");
}

}  // namespace
}  // namespace game::hudtest
