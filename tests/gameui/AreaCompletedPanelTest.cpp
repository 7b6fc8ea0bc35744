// The free-upgrade panel that opens when an area is cleared, driven by real completions of the
// player state (the shipped area table names the areas), with rows made from a template, the
// one free pick, select-all after a video through the real ad bridge, and Escape.

#include "tests/gameui/PanelTestSupport.h"

#include "game/foundation/EventSystemManager.h"
#include "game/player/AreaProgressInfo.h"
#include "game/ui/LeafAreaCompletedUpgradeUI.h"
#include "game/ui/LeafAreaFreeUpgradeItemUI.h"

#include <string>
#include <vector>

namespace game::hudtest {
namespace {

class AreaCompletedPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        MakePlayerOn(Table({Ability(RankType::ContinuesCollect, {120}, {1}, "连续拾取"),
                            Ability(RankType::CollectTime, {25, 90}, {0.22f, 0.19f}, "拾取速度"),
                            Ability(RankType::CollectLeafCount, {55}, {4}, "单次拾取")},
                           {Ability(RankType::RakeLength, {40}, {1.2f}, "耙子长度")}),
                     0);
        // The porch and the entrance, two and three leaves.
        player->SetAreaTotalCountExact(LeafArea::MenLang, 2);
        player->SetAreaTotalCountExact(LeafArea::RuKou, 3);
        player->RefreshActiveLeafAreaFromProgress(PlayerManager::Notify::No);
    }

    LeafAreaCompletedUpgradeUI& MakePanel() {
        engine::GameObject& holder = Ui("AreaCompletedUpgrade");
        holder.SetActive(false);
        engine::GameObject& shown = Ui("Panel", &holder);
        auto* ui = holder.AddComponent<LeafAreaCompletedUpgradeUI>();
        ui->titleText = &MakeText("Title", &shown);
        ui->areaNameText = &MakeText("Area", &shown);
        ui->nextAreaText = &MakeText("Next", &shown);
        ui->rewardMessageText = &MakeText("Reward", &shown);
        ui->stateText = &MakeText("State", &shown);
        ui->itemRoot = &Ui("Rows", &shown).GetTransform();
        ui->emptyObject = &Ui("Empty", &shown);
        ui->continueButton = &MakeButton("Continue", &shown);
        ui->selectAllButton = &MakeButton("SelectAll", &shown);
        ui->itemSpacing = 60;
        engine::GameObject& row = Ui("ItemTemplate", &shown);
        row.SetActive(false);
        auto* item = row.AddComponent<LeafAreaFreeUpgradeItemUI>();
        item->iconImage = &MakeImage("Icon", &row);
        item->nameText = &MakeText("Name", &row);
        item->descriptionText = &MakeText("Description", &row);
        item->levelText = &MakeText("Level", &row);
        item->currentValueText = &MakeText("Current", &row);
        item->nextValueText = &MakeText("Next", &row);
        item->upgradeButton = &MakeButton("Upgrade", &row);
        ui->itemPrefab = item;
        holder.SetActive(true);
        RunFrames(1);
        return *ui;
    }

    // Collects every leaf of `area`: the last one completes it.
    void Clear(LeafArea area) {
        const int left = player->GetAreaTotalCount(area) - player->GetAreaCollectedCount(area);
        for (int i = 0; i < left; ++i) player->RecordAreaLeafCollected(area);
    }

    // The rows shown, as "name level current→next".
    static std::vector<std::string> Rows(const LeafAreaCompletedUpgradeUI& ui) {
        std::vector<std::string> rows;
        for (const auto& ref : ui.itemPool) {
            const LeafAreaFreeUpgradeItemUI* row = ref.Get();
            if (!row || !row->GetGameObject().IsActiveSelf()) continue;
            rows.push_back(row->nameText->GetText() + " " + row->levelText->GetText() + " " +
                           row->currentValueText->GetText() + "→" + row->nextValueText->GetText());
        }
        return rows;
    }
    static bool AnyRowButtonInteractable(const LeafAreaCompletedUpgradeUI& ui) {
        for (const auto& ref : ui.itemPool) {
            if (ref->GetGameObject().IsActiveSelf() && ref->upgradeButton->interactable) return true;
        }
        return false;
    }
    static LeafAreaFreeUpgradeItemUI& Row(const LeafAreaCompletedUpgradeUI& ui, std::size_t i) { return *ui.itemPool.at(i).Get(); }
    static std::string State(const LeafAreaCompletedUpgradeUI& ui) { return ui.stateText->GetText(); }
};

TEST_F(AreaCompletedPanelTest, ClearingAnAreaOpensThePanelNamingItTheNextAreaAndItsReward) {
    LeafAreaCompletedUpgradeUI& ui = MakePanel();
    EXPECT_FALSE(ui.IsPanelShown());
    EventSystemManager::ShowMessageEvent.Invoke("捡起");
    Clear(LeafArea::MenLang);
    EXPECT_TRUE(ui.IsPanelShown());
    EXPECT_EQ(ui.titleText->GetText(), "门廊 清扫完成");
    EXPECT_EQ(ui.areaNameText->GetText(), "门廊");
    EXPECT_EQ(ui.nextAreaText->GetText(), "下一区域已解锁：入口");
    EXPECT_EQ(ui.rewardMessageText->GetText(), "获得冲刺能力");
    EXPECT_EQ(State(ui), "");
    EXPECT_FALSE(ui.emptyObject->IsActiveSelf());
    EXPECT_TRUE(ui.selectAllButton->interactable);
    EXPECT_EQ(PanelStack::OpenNames(), std::vector<std::string>{"LeafAreaCompletedUpgradeUI"});
    // Rows stack downwards from the template's place.
    EXPECT_FLOAT_EQ(Row(ui, 2).GetGameObject().GetComponent<engine::RectTransform>()->AnchoredPosition().y, -120);

    // Continue closes it; so does Escape after the next completion.
    ui.continueButton->Press();
    EXPECT_FALSE(ui.IsPanelShown());
    EXPECT_FALSE(PanelStack::AnyOpen());
    Clear(LeafArea::RuKou);
    EXPECT_TRUE(ui.IsPanelShown());
    EXPECT_EQ(ui.nextAreaText->GetText(), "所有区域已清扫完成");
    EXPECT_TRUE(PanelStack::HandleEscape());
    EXPECT_FALSE(ui.IsPanelShown());

    // Switched off while open (the screen it is on goes away), it no longer counts as open.
    ui.Show(LeafArea::CheDao);
    ASSERT_TRUE(PanelStack::AnyOpen());
    ui.GetGameObject().SetActive(false);
    EXPECT_FALSE(PanelStack::AnyOpen());
}

struct CandidateCase {
    const char* name;
    bool rakeOwned;
    int cooldownRank;  // 2 is its maximum
    std::vector<std::string> rows;
};

TEST_F(AreaCompletedPanelTest, OffersEveryAbilityStillUpgradeableInTheTablesOrder) {
    const CandidateCase cases[] = {
        {"hand abilities", false, 0, {"连续拾取 等级.0/1 --→1", "拾取速度 等级.0/2 0.25→0.22", "单次拾取 等级.0/1 3→4"}},
        // An ability at its maximum is not offered.
        {"cooldown at its maximum", false, 2, {"连续拾取 等级.0/1 --→1", "单次拾取 等级.0/1 3→4"}},
        // The rake's abilities follow once the rake is owned.
        {"with the rake",
         true,
         1,
         {"连续拾取 等级.0/1 --→1", "拾取速度 等级.1/2 0.22→0.19", "单次拾取 等级.0/1 3→4", "耙子长度 等级.0/1 0→1.2"}},
    };
    LeafAreaCompletedUpgradeUI& ui = MakePanel();
    Clear(LeafArea::MenLang);
    for (const CandidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rakeOwned) player->TryRewardSceneTool(ToolType::Rake);
        player->GetPlayerInfo()->continuesCollectLeafRank = 0;
        for (int i = 0; i < c.cooldownRank; ++i) player->RewardUpgradeRank(RankType::CollectTime);
        ui.RefreshCandidates();
        EXPECT_EQ(Rows(ui), c.rows);
    }
}

TEST_F(AreaCompletedPanelTest, OneFreePickUpgradesSavesAndClosesTheOffer) {
    LeafAreaCompletedUpgradeUI& ui = MakePanel();
    Clear(LeafArea::MenLang);
    Row(ui, 1).upgradeButton->Press();  // the cooldown
    EXPECT_EQ(player->GetRank(RankType::CollectTime), 1);
    EXPECT_FLOAT_EQ(player->CoinCount(), 0);
    EXPECT_NE(SavedRecord().find(R"("continuesCollectLeafRank":1)"), std::string::npos) << SavedRecord();
    EXPECT_EQ(State(ui), "已免费升级：拾取速度");
    EXPECT_EQ(Rows(ui)[1], "拾取速度 等级.1/2 0.22→0.19");
    EXPECT_FALSE(AnyRowButtonInteractable(ui));
    EXPECT_FALSE(ui.selectAllButton->interactable);
    // A second pick, had a button stayed usable, takes nothing.
    ui.OnUpgradeClicked(RankType::CollectLeafCount);
    EXPECT_EQ(player->GetRank(RankType::CollectLeafCount), 0);
    EXPECT_TRUE(ui.IsPanelShown());
}

TEST_F(AreaCompletedPanelTest, SelectAllAfterTheVideoUpgradesEveryCandidateOnce) {
    MakeAds();
    LeafAreaCompletedUpgradeUI& ui = MakePanel();
    Clear(LeafArea::MenLang);
    ui.selectAllButton->Press();
    EXPECT_EQ(VideoCalls(), 1);
    EXPECT_EQ(player->GetRank(RankType::ContinuesCollect), 0);
    RunFrames(2);
    EXPECT_EQ(player->GetRank(RankType::ContinuesCollect), 1);
    EXPECT_EQ(player->GetRank(RankType::CollectTime), 1);
    EXPECT_EQ(player->GetRank(RankType::CollectLeafCount), 1);
    EXPECT_NE(SavedRecord().find(R"("onceCollectLeafRank":1)"), std::string::npos);
    EXPECT_EQ(State(ui), "已免费升级全部奖励：3 项");
    EXPECT_FALSE(AnyRowButtonInteractable(ui));
    EXPECT_FALSE(ui.selectAllButton->interactable);
}

TEST_F(AreaCompletedPanelTest, WithNothingLeftToUpgradeTheEmptyLookShows) {
    for (RankType t : {RankType::ContinuesCollect, RankType::CollectTime, RankType::CollectTime, RankType::CollectLeafCount}) {
        player->RewardUpgradeRank(t);
    }
    LeafAreaCompletedUpgradeUI& ui = MakePanel();
    Clear(LeafArea::MenLang);
    EXPECT_TRUE(Rows(ui).empty());
    EXPECT_TRUE(ui.emptyObject->IsActiveSelf());
    EXPECT_FALSE(ui.selectAllButton->interactable);
    EXPECT_EQ(State(ui), "暂无可免费升级的能力");
}

// The pick that takes the last candidates leaves none to list; the line says what was taken,
// not that there was nothing to take.
TEST_F(AreaCompletedPanelTest, TheOutcomeLineStaysWhenThePickUsedUpTheLastCandidates) {
    MakeAds();
    for (RankType t : {RankType::ContinuesCollect, RankType::CollectTime, RankType::CollectTime}) player->RewardUpgradeRank(t);
    LeafAreaCompletedUpgradeUI& ui = MakePanel();
    Clear(LeafArea::MenLang);
    ASSERT_EQ(Rows(ui).size(), 1u);
    Row(ui, 0).upgradeButton->Press();
    EXPECT_TRUE(Rows(ui).empty());
    EXPECT_TRUE(ui.emptyObject->IsActiveSelf());
    EXPECT_EQ(State(ui), "已免费升级：单次拾取");

    // The same for select-all at the next area, whose candidates the video uses up.
    ui.continueButton->Press();
    player->GetPlayerInfo()->onceCollectLeafRank = 0;
    Clear(LeafArea::RuKou);
    ui.selectAllButton->Press();
    RunFrames(2);
    EXPECT_TRUE(Rows(ui).empty());
    EXPECT_EQ(State(ui), "已免费升级全部奖励：1 项");
}

// Leaves of a cleared area that are counted afterwards (a flight landing after the last leaf)
// complete it again; the offer was made once and is not made again, nor for areas cleared in
// an earlier run.
TEST_F(AreaCompletedPanelTest, EachClearedAreaIsOfferedOnceInThisRunAndNotAgainAfterARestart) {
    LeafAreaCompletedUpgradeUI& ui = MakePanel();
    Clear(LeafArea::MenLang);
    Row(ui, 0).upgradeButton->Press();
    ui.continueButton->Press();
    player->RecordAreaLeafCollected(LeafArea::MenLang);
    EXPECT_FALSE(ui.IsPanelShown());
    EXPECT_EQ(player->GetRank(RankType::ContinuesCollect), 1);
    EXPECT_TRUE(ui.WasOffered(LeafArea::MenLang));
    EXPECT_FALSE(ui.WasOffered(LeafArea::RuKou));

    // A later run: the record holds the porch's reward as claimed.
    ui.GetGameObject().SetActive(false);
    LeafAreaCompletedUpgradeUI& again = MakePanel();
    EventSystemManager::OnLeafAreaCompletedTipRequested.Invoke(LeafArea::MenLang);
    EXPECT_FALSE(again.IsPanelShown());
    Clear(LeafArea::RuKou);
    EXPECT_TRUE(again.IsPanelShown());
}

}  // namespace
}  // namespace game::hudtest
