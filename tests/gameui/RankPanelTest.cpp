// The upgrade page of the journal: an ability row (price, pips, button, video icon), its paid
// and video paths through the real ad bridge and desktop host, and the detail view beside the
// rows, on upgrade tables written here.

#include "tests/gameui/PanelTestSupport.h"

#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerInfo.h"
#include "game/ui/RankInfo.h"
#include "game/ui/RankItem.h"
#include "game/ui/RankItemInfoUI.h"
#include "game/ui/RankUI.h"

#include <string>
#include <vector>

namespace game::hudtest {
namespace {

const engine::Color CanBuy{0.2f, 0.8f, 0.2f, 1};
const engine::Color DontBuy{0.4f, 0.4f, 0.4f, 1};

class RankPanelTest : public PanelTest {
protected:
    // Cooldown steps of 25 and 90 coins; one leaves-per-collect step; one continuous-collect step.
    void SetUp() override {
        PanelTest::SetUp();
        MakePlayerOn(Table({Ability(RankType::CollectTime, {25, 90}, {0.22f, 0.19f}, "拾取速度"),
                            Ability(RankType::CollectLeafCount, {55}, {4}, "单次拾取"),
                            Ability(RankType::ContinuesCollect, {120}, {1}, "连续拾取")}),
                     0);
    }

    // A row for `type` with `pips` pips, live.
    RankItem& MakeRow(RankType type, int pips = 4) {
        engine::GameObject& row = Ui("Row");
        row.SetActive(false);
        auto* item = row.AddComponent<RankItem>();
        item->rankType = type;
        item->rankItemImage = row.AddComponent<engine::Image>();
        item->rankItemNeedCoinText = &MakeText("Price", &row);
        item->videoIcon = &MakeImage("Video", &row);
        item->upgradeButton = &MakeButton("Upgrade", &row);
        item->canBuyColor = CanBuy;
        item->dontBuyColor = DontBuy;
        for (int i = 0; i < pips; ++i) {
            engine::GameObject& pip = Ui("Pip", &row);
            auto* rank = pip.AddComponent<RankUI>();
            rank->activeRankImage = &MakeImage("On", &pip);
            item->rankItems.emplace_back(rank);
        }
        row.SetActive(true);
        return *item;
    }
    static std::string Price(const RankItem& row) { return row.rankItemNeedCoinText->GetText(); }
    static bool VideoShown(const RankItem& row) { return row.videoIcon->GetGameObject().IsActiveSelf(); }
    static bool Interactable(const RankItem& row) { return row.upgradeButton->interactable; }
    // "x" for an active pip, "o" for a shown inactive one, "-" for a hidden one.
    static std::string Pips(const RankItem& row) {
        std::string s;
        for (const auto& pip : row.rankItems) {
            s += !pip->GetGameObject().IsActiveSelf() ? '-' : pip->IsRankActive() ? 'x' : 'o';
        }
        return s;
    }
    // Writes the stored rank as an edited record would.
    void SetRank(RankType type, int rank) {
        PlayerInfo& info = *player->GetPlayerInfo();
        switch (type) {
            case RankType::ContinuesCollect: info.isUnLockContinuesCollectLeaf = rank > 0; break;
            case RankType::CollectTime: info.continuesCollectLeafRank = rank; break;
            case RankType::CollectLeafCount: info.onceCollectLeafRank = rank; break;
            case RankType::RakeLength: info.rakeLengthRank = rank; break;
            default: FAIL() << "no rank member for this test";
        }
    }
};

struct RowCase {
    const char* name;
    RankType type;
    int rank;
    float coins;
    const char* price;
    bool video;
    bool interactable;
    const char* pips;
};

TEST_F(RankPanelTest, ARowShowsPriceButtonTintVideoIconAndPipsForEveryState) {
    const RowCase cases[] = {
        // 30 pays 25: bought with coins, no video icon.
        {"affordable", RankType::CollectTime, 0, 30, "$25.00", false, true, "oo--"},
        // The balance exactly equal to the price pays it.
        {"exactly affordable", RankType::CollectTime, 0, 25, "$25.00", false, true, "oo--"},
        // 10 is short of 25: the step is offered for a video, the button stays usable.
        {"short: video", RankType::CollectTime, 0, 10, "$25.00", true, true, "oo--"},
        {"second step", RankType::CollectTime, 1, 100, "$90.00", false, true, "xo--"},
        {"maximum", RankType::CollectTime, 2, 1000, "$已满级", false, false, "xx--"},
        {"one step, taken", RankType::ContinuesCollect, 1, 0, "$已满级", false, false, "x---"},
        // No table for the rake's length: nothing to buy, no pip.
        {"not configured", RankType::RakeLength, 0, 1000, "$--", false, false, "----"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetRank(c.type, c.rank);
        player->SetCoin(c.coins);
        RankItem& row = MakeRow(c.type);
        EXPECT_EQ(Price(row), c.price);
        EXPECT_EQ(VideoShown(row), c.video);
        EXPECT_EQ(row.CanUpgradeByAd(), c.video);
        EXPECT_EQ(Interactable(row), c.interactable);
        EXPECT_EQ(row.rankItemImage->GetColor(), c.interactable ? CanBuy : DontBuy);
        EXPECT_EQ(Pips(row), c.pips);
        EXPECT_EQ(row.IsMaxRank(), std::string(c.price) == "$已满级");
        SetRank(c.type, 0);
    }
}

TEST_F(RankPanelTest, PayingBuysTheStepAndTheRowMovesOnToTheNextOne) {
    player->SetCoin(30);
    RankItem& row = MakeRow(RankType::CollectTime);
    row.upgradeButton->Press();
    EXPECT_EQ(player->GetRank(RankType::CollectTime), 1);
    EXPECT_FLOAT_EQ(player->CoinCount(), 5);  // 30 − 25
    EXPECT_FLOAT_EQ(player->CollectCooldown(), 0.22f);
    // The next step costs 90 and 5 is short of it: now it is offered for a video.
    EXPECT_EQ(Price(row), "$90.00");
    EXPECT_TRUE(VideoShown(row));
    EXPECT_EQ(Pips(row), "xo--");
    EXPECT_EQ(VideoCalls(), 0);
    // Nothing is saved by the panel itself.
    EXPECT_EQ(SavedRecord(), "");
}

TEST_F(RankPanelTest, ShortOfCoinsTheButtonAsksForAVideoAndGrantsTheStepFreeOnceWatched) {
    MakeAds();
    RunFrames(1);
    player->SetCoin(10);
    RankItem& row = MakeRow(RankType::CollectTime);
    row.upgradeButton->Press();
    EXPECT_EQ(VideoCalls(), 1);
    EXPECT_EQ(player->GetRank(RankType::CollectTime), 0);  // not before the host answers
    RunFrames(2);                                          // the headless host answers at once
    EXPECT_EQ(player->GetRank(RankType::CollectTime), 1);
    EXPECT_FLOAT_EQ(player->CoinCount(), 10);  // nothing paid
    EXPECT_EQ(Price(row), "$90.00");
    EXPECT_EQ(Pips(row), "xo--");
    EXPECT_EQ(SavedRecord(), "");
}

TEST_F(RankPanelTest, WithoutTheAdBridgeAVideoStepGrantsNothing) {
    player->SetCoin(10);
    RankItem& row = MakeRow(RankType::CollectTime);
    row.upgradeButton->Press();
    RunFrames(3);
    EXPECT_EQ(player->GetRank(RankType::CollectTime), 0);
    EXPECT_FLOAT_EQ(player->CoinCount(), 10);
}

TEST_F(RankPanelTest, RowsFollowCoinsAndUpgradesMadeElsewhere) {
    RankItem& row = MakeRow(RankType::CollectTime);
    EXPECT_TRUE(VideoShown(row));  // 0 coins
    player->AddCoin(40);
    EXPECT_FALSE(VideoShown(row));
    player->RewardUpgradeRank(RankType::CollectTime);
    EXPECT_EQ(Price(row), "$90.00");
    EXPECT_TRUE(VideoShown(row));
}

class RankDetailTest : public RankPanelTest {
protected:
    RankItemInfoUI& MakeDetail(bool active = true) {
        engine::GameObject& view = Ui("Detail");
        view.SetActive(false);
        auto* detail = view.AddComponent<RankItemInfoUI>();
        detail->coinText = &MakeText("Coins", &view);
        detail->rankName = &MakeText("Name", &view);
        detail->rankDescription = &MakeText("Description", &view);
        detail->upgradeName = &MakeText("UpgradeName", &view);
        detail->upgradeValue = &MakeText("Next", &view);
        detail->preValue = &MakeText("Pre", &view);
        detail->arrowObject = &Ui("Arrow", &view);
        for (RankType type : {RankType::ContinuesCollect, RankType::CollectTime, RankType::CollectLeafCount}) {
            detail->rankInfos.push_back(RankInfo{type, engine::Ref<engine::Button>(&MakeButton("Icon", &view))});
        }
        view.SetActive(active);
        return *detail;
    }
    static std::string Pre(const RankItemInfoUI& d) { return d.preValue->GetText(); }
    static std::string Next(const RankItemInfoUI& d) { return d.upgradeValue->GetText(); }
    static bool ValuesShown(const RankItemInfoUI& d) {
        const bool pre = d.preValue->GetGameObject().IsActiveSelf();
        EXPECT_EQ(d.upgradeValue->GetGameObject().IsActiveSelf(), pre);
        EXPECT_EQ(d.arrowObject->IsActiveSelf(), pre);
        return pre;
    }
};

TEST_F(RankDetailTest, OpensOnTheFirstIconsAbilityAtRankZeroWithItsValuesHidden) {
    player->SetCoin(12.5f);
    RankItemInfoUI& d = MakeDetail();
    EXPECT_TRUE(d.hasCurrentRankType);
    EXPECT_EQ(d.currentRankType, RankType::ContinuesCollect);
    EXPECT_EQ(d.coinText->GetText(), "$12.50");
    EXPECT_EQ(d.rankName->GetText(), "连续拾取");
    EXPECT_EQ(d.rankDescription->GetText(), "连续拾取 的说明");
    EXPECT_EQ(d.upgradeName->GetText(), "连续拾取 数值");
    // Continuous collecting has no value of its own before its step.
    EXPECT_EQ(Pre(d), "--");
    EXPECT_FALSE(ValuesShown(d));
    player->AddCoin(1);
    EXPECT_EQ(d.coinText->GetText(), "$13.50");
}

TEST_F(RankDetailTest, ShowsTheValueNowAndAfterTheNextStepUpToTheMaximum) {
    RankItemInfoUI& d = MakeDetail();
    d.rankInfos[2].iconButton->Press();  // leaves per collect
    EXPECT_EQ(d.currentRankType, RankType::CollectLeafCount);
    EXPECT_EQ(Pre(d), "3.00");  // three leaves a collect before any step
    EXPECT_EQ(Next(d), "4");
    EXPECT_TRUE(ValuesShown(d));

    d.rankInfos[0].iconButton->Press();
    player->RewardUpgradeRank(RankType::ContinuesCollect);  // its one step: the maximum
    EXPECT_EQ(Pre(d), "1");
    EXPECT_EQ(Next(d), "已满级");
    EXPECT_TRUE(ValuesShown(d));

    d.rankInfos[1].iconButton->Press();
    EXPECT_EQ(Pre(d), "0.25");  // the cooldown as set, at rank 0
    EXPECT_EQ(Next(d), "0.22");
    player->RewardUpgradeRank(RankType::CollectTime);
    EXPECT_EQ(Pre(d), "0.22");
    EXPECT_EQ(Next(d), "0.19");
}

TEST_F(RankDetailTest, AnAbilityWithoutATableShowsTheEmptyTexts) {
    RankItemInfoUI& d = MakeDetail();
    d.ShowRankInfo(RankType::BlowerRadius);
    EXPECT_EQ(d.rankName->GetText(), "--");
    EXPECT_EQ(d.rankDescription->GetText(), "暂无信息");
    EXPECT_EQ(d.upgradeName->GetText(), "--");
    EXPECT_EQ(Pre(d), "--");
    EXPECT_EQ(Next(d), "--");
}

// A rank taken while the view is hidden (the free upgrade of a cleared area, with the journal
// shut) is shown as soon as the view shows again, not the values it had before.
TEST_F(RankDetailTest, BecomingActiveShowsTheCurrentValuesOfARankChangedMeanwhile) {
    RankItemInfoUI& d = MakeDetail();
    d.rankInfos[1].iconButton->Press();
    EXPECT_EQ(Pre(d), "0.25");
    d.GetGameObject().SetActive(false);
    player->RewardUpgradeRank(RankType::CollectTime);
    player->RewardUpgradeRank(RankType::CollectTime);
    d.GetGameObject().SetActive(true);
    EXPECT_EQ(d.currentRankType, RankType::CollectTime);
    EXPECT_EQ(Pre(d), "0.19");
    EXPECT_EQ(Next(d), "已满级");
}

TEST_F(RankDetailTest, IconButtonsAreReleasedWhenTheViewHidesAndTakenAgainWhenItShows) {
    RankItemInfoUI& d = MakeDetail();
    EXPECT_EQ(d.RegisteredButtonCount(), 3u);
    d.GetGameObject().SetActive(false);
    EXPECT_EQ(d.RegisteredButtonCount(), 0u);
    d.rankInfos[2].iconButton->Press();
    EXPECT_EQ(d.currentRankType, RankType::ContinuesCollect);
    d.GetGameObject().SetActive(true);
    EXPECT_EQ(d.RegisteredButtonCount(), 3u);
    d.rankInfos[2].iconButton->Press();
    EXPECT_EQ(d.currentRankType, RankType::CollectLeafCount);
}

}  // namespace
}  // namespace game::hudtest
