// Ability ranks and their upgrades; tool purchases, grants and the capacity the bags give.

#include "tests/player/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game::playertest {
namespace {

using Lines = std::vector<std::string>;

// Exact tables for the rank tests.
std::shared_ptr<PlayerSkill> SkillTable() {
    auto table = std::make_shared<PlayerSkill>();
    // The second argument lists the price of each step and the third its value, so CollectTime
    // goes to 0.2 for 10 coins and then to 0.0 for 20. The leaf counts hold halves and a negative
    // number to reach the rounding and the lower limit.
    table->handSkills = {
        Ability(RankType::ContinuesCollect, {30}, {1}),
        Ability(RankType::CollectTime, {10, 20}, {0.2f, 0.0f}),
        Ability(RankType::CollectLeafCount, {5, 5, 5, 5}, {4.5f, 5.5f, -2.0f, 7.0f}),
    };
    // The 9.0 would show up as the cooldown if the lookup took this list before the hand list.
    // RakeStrength still counts one step without a value, because the steps follow the prices.
    table->RakeSkills = {
        Ability(RankType::RakeLength, {10, 20}, {1.5f, 1.8f}),
        Ability(RankType::RakeRadius, {}, {}),                   // configured without steps
        Ability(RankType::CollectTime, {1}, {9.0f}),             // hidden by the hand entry
        Ability(RankType::RakeStrength, {-4}, {}),               // negative price, no value
    };
    table->BlowerSkills = {Ability(RankType::BlowerRadius, {10}, {2.0f})};
    return table;
}

class RankTest : public PlayerTest {
protected:
    // The table goes in through the setup callback so that it is there when the saved record is
    // loaded. The load test expects ranks to be turned into values by the time this returns.
    PlayerManager* PlayerWithTable(std::string_view fields = "{}") {
        return MakePlayer(fields, [](PlayerManager& p) { p.skill = engine::AssetRef<PlayerSkill>(SkillTable()); });
    }
};

// Halves go to the even neighbour, so 4.5 gives 4 while 5.5 gives 6, and a negative value ends at
// 0. Plain rounding up of halves would give 5 for the first.
TEST_F(RankTest, LeavesPerCollectRoundToTheNearestEvenHalf) {
    PlayerManager* player = PlayerWithTable();
    struct Step {
        float value;
        int perCollect;
    };
    const Step steps[] = {{4.5f, 4}, {5.5f, 6}, {-2.0f, 0}, {7.0f, 7}};
    // The turns build on one another: each takes the same player one rank further, so the list
    // must keep the order of the table. The upgrade is asserted because a refused one would shift
    // the later expectations by a step.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        ASSERT_TRUE(player->RewardUpgradeRank(RankType::CollectLeafCount));
        EXPECT_EQ(player->SelectableLeafCount(), s.perCollect);
    }
    EXPECT_EQ(player->GetRank(RankType::CollectLeafCount), 4);
    EXPECT_EQ(player->GetPlayerInfo()->onceCollectLeafRank, 4);
}

TEST_F(RankTest, ACooldownStepOfZeroGivesTheShortestCooldown) {
    PlayerManager* player = PlayerWithTable();
    EXPECT_EQ(player->GetCurrentRankValue(RankType::CollectTime), 0.25f);  // the setting at rank 0
    player->RewardUpgradeRank(RankType::CollectTime);
    EXPECT_EQ(player->CollectCooldown(), 0.2f);  // the hand entry wins over the rake list's
    player->RewardUpgradeRank(RankType::CollectTime);
    // The step's value is 0.0, but the cooldown stops at a lower limit of 0.01.
    EXPECT_EQ(player->CollectCooldown(), 0.01f);
}

TEST_F(RankTest, UpgradesPayTheStepPriceOrAreRefusedWithTheirMessage) {
    PlayerManager* player = PlayerWithTable();
    player->SetCoin(30);
    HubRecorder hub;
    // Starts as true so that the success below proves the call clears it.
    bool notEnough = true;

    // Price equal to the balance: paid, then announced.
    EXPECT_TRUE(player->TryUpgradeRank(RankType::ContinuesCollect, notEnough));
    EXPECT_FALSE(notEnough);
    EXPECT_EQ(player->CoinCount(), 0.0f);
    EXPECT_TRUE(player->EnableHoldAutoCollect());
    EXPECT_EQ(player->GetRank(RankType::ContinuesCollect), 1);
    EXPECT_EQ(hub.lines, (Lines{"OnCoinCountChanged(0.0)", "OnRankUpgraded(ContinuesCollect,1)"}));

    struct Case {
        RankType rankType;
        bool expectShort;
        const char* message;
    };
    // The order matters, because notEnough carries over between turns. CollectTime leaves it true,
    // so RakeRadius after it shows that a refusal for another reason sets it back to false.
    const Case refusals[] = {
        {RankType::ContinuesCollect, false, "已满级"},    // its one step is taken
        {RankType::CollectTime, true, "金币不足"},        // 10 coins, none left
        {RankType::RakeRadius, false, "升级配置缺失"},    // no steps: never "max rank"
        {RankType::BlowerAccuracy, false, "升级配置缺失"},  // not configured at all
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(Name(c.rankType));
        hub.Clear();
        const int before = player->GetRank(c.rankType);
        EXPECT_FALSE(player->TryUpgradeRank(c.rankType, notEnough));
        EXPECT_EQ(notEnough, c.expectShort);
        // A refusal sends its message first and then the failure, and the absence of a coin event
        // shows that nothing was charged.
        EXPECT_EQ(hub.lines, (Lines{std::string("ShowMessageEvent(") + c.message + ")",
                                    "OnRankUpgradeFailed(" + Name(c.rankType) + ")"}));
        EXPECT_EQ(player->GetRank(c.rankType), before);
    }
    // An ability with an entry but no steps has maximum rank 0, the same as its current rank. The
    // missing steps therefore have to be told apart from the maximum, or the player would be told
    // that the ability is maxed.
    EXPECT_EQ(player->GetMaxRank(RankType::RakeRadius), 0);
    EXPECT_FALSE(player->IsRankUpgradeable(RankType::RakeRadius));

    // A free upgrade needs no coins; a negative price costs nothing.
    hub.Clear();
    EXPECT_TRUE(player->RewardUpgradeRank(RankType::CollectTime));
    EXPECT_TRUE(player->TryUpgradeRank(RankType::RakeStrength, notEnough));
    // The free upgrade raises no coin event. The paid one does even at a price of -4, and the
    // balance stays at 0.0 instead of rising to 4.0.
    EXPECT_EQ(hub.lines, (Lines{"OnRankUpgraded(CollectTime,1)", "OnCoinCountChanged(0.0)", "OnRankUpgraded(RakeStrength,1)"}));
}

TEST_F(RankTest, WithoutATableEveryUpgradeReportsMissingConfiguration) {
    PlayerManager* player = MakePlayer();
    HubRecorder hub;
    for (RankType rankType : engine::EnumValues<RankType>()) {
        EXPECT_FALSE(player->RewardUpgradeRank(rankType));
        EXPECT_EQ(player->GetMaxRank(rankType), 0);
    }
    EXPECT_EQ(hub.Only("ShowMessageEvent(升级配置缺失)").size(), 9u);
}

TEST_F(RankTest, EachRankIsStoredUnderItsOwnMember) {
    // A distinct rank per ability; BlowerRadius lives in blowerLengthRank.
    engine::Prefs::SetString(PlayerManager::PlayerInfoPrefsKey,
                             R"({"isUnLockContinuesCollectLeaf":true,"continuesCollectLeafRank":1,"onceCollectLeafRank":2,)"
                             R"("rakeLengthRank":3,"rakeRadiusRank":4,"rakeStrengthRank":5,"blowerLengthRank":6,)"
                             R"("blowerStrengthRank":7,"blowerAccuracyRank":8})");
    PlayerManager* player = MakePlayer();
    // The member names mislead here: continuesCollectLeafRank holds the rank of CollectTime, while
    // ContinuesCollect is 1 because isUnLockContinuesCollectLeaf is true. The two expected ones
    // therefore come from different members.
    const std::vector<std::pair<RankType, int>> expected = {
        {RankType::ContinuesCollect, 1}, {RankType::CollectTime, 1},  {RankType::CollectLeafCount, 2},
        {RankType::RakeLength, 3},       {RankType::RakeRadius, 4},   {RankType::RakeStrength, 5},
        {RankType::BlowerStrength, 7},   {RankType::BlowerRadius, 6}, {RankType::BlowerAccuracy, 8},
    };
    for (const auto& [rankType, rank] : expected) EXPECT_EQ(player->GetRank(rankType), rank) << Name(rankType);
    // A number outside the enum reads as rank 0 instead of falling into another ability's member.
    EXPECT_EQ(player->GetRank(static_cast<RankType>(42)), 0);

    player->skill = engine::AssetRef<PlayerSkill>(SkillTable());
    player->RewardUpgradeRank(RankType::BlowerRadius);  // 6 is past its one step: refused
    // IncreaseRank does not stop at the table's limit. The refused upgrade left 6 in place and
    // this adds one, giving the 7 below.
    player->IncreaseRank(RankType::BlowerRadius);
    EXPECT_EQ(player->GetPlayerInfo()->blowerLengthRank, 7);
}

TEST_F(RankTest, SavedRanksSetTheValuesAtLoadAndAStoredRankPastTheTableUsesTheLastStep) {
    // The stored cooldown of 0.5 and leaf count of 2 disagree with the stored ranks, and the ranks
    // win at load. The flag for ContinuesCollect is absent, so that ability stays at rank 0.
    engine::Prefs::SetString(PlayerManager::PlayerInfoPrefsKey,
                             R"({"collectCooldown":0.5,"selectableLeafCount":2,"continuesCollectLeafRank":1,)"
                             R"("onceCollectLeafRank":9,"rakeLengthRank":1})");
    PlayerManager* player = PlayerWithTable();
    EXPECT_EQ(player->CollectCooldown(), 0.2f);      // step 1 of CollectTime, not the stored 0.5
    EXPECT_EQ(player->SelectableLeafCount(), 7);     // last of 4 steps
    EXPECT_FALSE(player->IsRankUpgradeable(RankType::CollectLeafCount));
    const Skill* next = nullptr;
    EXPECT_FALSE(player->TryGetNextSkill(RankType::CollectLeafCount, next));
    EXPECT_EQ(player->GetCurrentRankValue(RankType::RakeLength), 1.5f);
    EXPECT_EQ(player->GetAppliedOrDefaultRankValue(RankType::RakeStrength, 3.0f), 3.0f);  // rank 0: the default
    // Starts at -1 so that the 0.0 below proves a failed query overwrites the output rather than
    // leaving it alone.
    float value = -1;
    EXPECT_FALSE(player->TryGetCurrentRankValue(RankType::ContinuesCollect, value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(player->TryGetCurrentRankValue(RankType::CollectLeafCount, value));
    EXPECT_EQ(value, 7.0f);
}

// Ranks below 0 only come from edited text. The upgrade takes them as 0: the first step, for
// its price, to rank 1 (not a read before the start of the table).
TEST_F(RankTest, ARankBelowZeroIsUpgradedAsRankZero) {
    engine::Prefs::SetString(PlayerManager::PlayerInfoPrefsKey, R"({"continuesCollectLeafRank":-3,"coinCount":25.0})");
    PlayerManager* player = PlayerWithTable();
    const Skill* next = nullptr;
    EXPECT_FALSE(player->TryGetNextSkill(RankType::CollectTime, next));  // the queries see no next step
    bool notEnough = true;
    ASSERT_TRUE(player->TryUpgradeRank(RankType::CollectTime, notEnough));
    EXPECT_EQ(player->GetRank(RankType::CollectTime), 1);
    EXPECT_EQ(player->CollectCooldown(), 0.2f);
    EXPECT_EQ(player->CoinCount(), 15.0f);  // step 1 costs 10
}

TEST_F(RankTest, FreeUpgradeCandidatesLeaveOutMaxedAbilitiesAndToolsNotOwned) {
    PlayerManager* player = PlayerWithTable();
    std::vector<RankType> candidates = {RankType::BlowerAccuracy};  // emptied first
    player->GetAreaCompletionFreeUpgradeCandidates(&candidates);
    EXPECT_EQ(candidates, (std::vector<RankType>{RankType::ContinuesCollect, RankType::CollectTime, RankType::CollectLeafCount}));

    player->RewardUpgradeRank(RankType::ContinuesCollect);  // now at its maximum
    // Owning Rake opens the rake abilities and ChuiYeJi the blower ones. RakeStrength becomes a
    // candidate although its step has no value, since having an open step is enough.
    player->TryRewardSceneTool(ToolType::Rake);
    player->TryRewardSceneTool(ToolType::ChuiYeJi);
    player->GetAreaCompletionFreeUpgradeCandidates(&candidates);
    // RakeRadius has no steps; the blower table only configures BlowerRadius.
    EXPECT_EQ(candidates, (std::vector<RankType>{RankType::CollectTime, RankType::CollectLeafCount, RankType::RakeLength,
                                                 RankType::RakeStrength, RankType::BlowerRadius}));
    player->GetAreaCompletionFreeUpgradeCandidates(nullptr);  // nothing to fill: no effect
}

using ToolTest = PlayerTest;

TEST_F(ToolTest, BuyingABagRaisesTheCapacityAndAnnouncesInOrder) {
    PlayerManager* player = MakePlayer();
    player->SetCoin(100);
    player->SetCollectedLeafCount(20);
    HubRecorder hub;
    EXPECT_TRUE(player->TryBuySceneTool(ToolType::MediumLeafBag, 40));
    // The coins go first, then the carried count with the new capacity, and the purchase last, so
    // a listener to the purchase has already been able to hear both results.
    EXPECT_EQ(hub.lines, (Lines{"OnCoinCountChanged(60.0)", "OnCollectedLeafCountChanged(20,200)",
                                "OnSceneToolPurchased(MediumLeafBag)"}));
    EXPECT_EQ(player->MaxCollectedLeafCount(), 200);
    EXPECT_EQ(player->CollectedLeafCount(), 20);
    EXPECT_EQ(player->GetPlayerInfo()->leafBagRank, 1);
}

TEST_F(ToolTest, CapacityOnlyGrowsWhicheverBagComesFirst) {
    PlayerManager* player = MakePlayer();
    // The larger bag comes first here: it sets 500 and bag rank 2, and the medium bag's 200 and
    // rank 1 must not lower them. Both bags still get their own entry with their own level.
    ASSERT_TRUE(player->TryRewardSceneTool(ToolType::HighLeafBag));
    ASSERT_TRUE(player->TryRewardSceneTool(ToolType::MediumLeafBag));
    EXPECT_EQ(player->MaxCollectedLeafCount(), 500);
    EXPECT_EQ(player->GetPlayerInfo()->leafBagRank, 2);
    EXPECT_EQ(player->GetToolSaveInfo(ToolType::MediumLeafBag, PlayerManager::Create::No)->Level, 1);
    EXPECT_EQ(player->GetToolSaveInfo(ToolType::HighLeafBag, PlayerManager::Create::No)->Level, 2);
}

TEST_F(ToolTest, RefusedPurchasesChangeNothingAndSayWhy) {
    PlayerManager* player = MakePlayer();
    player->SetCoin(5);
    ASSERT_TRUE(player->TryRewardSceneTool(ToolType::Rake));
    HubRecorder hub;
    // Five coins would cover this price of 1, so the refusal comes from ownership alone.
    EXPECT_FALSE(player->TryBuySceneTool(ToolType::Rake, 1));
    EXPECT_FALSE(player->TryRewardSceneTool(ToolType::Rake));
    EXPECT_FALSE(player->TryBuySceneTool(ToolType::ChuiYeJi, 5.5f));
    EXPECT_EQ(hub.lines, (Lines{"ShowMessageEvent(已拥有)", "OnSceneToolPurchaseFailed(Rake)", "ShowMessageEvent(已拥有)",
                                "OnSceneToolPurchaseFailed(Rake)", "ShowMessageEvent(金币不足)",
                                "OnSceneToolPurchaseFailed(ChuiYeJi)"}));
    EXPECT_EQ(player->CoinCount(), 5.0f);
    EXPECT_EQ(player->GetToolSaveInfo(ToolType::ChuiYeJi, PlayerManager::Create::No), nullptr);  // no entry made
    EXPECT_TRUE(player->GetPlayerInfo()->isUnLockRake);
    EXPECT_FALSE(player->GetPlayerInfo()->isUnLockLeafBlower);
}

TEST_F(ToolTest, RequestsArriveThroughTheHub) {
    PlayerManager* player = MakePlayer();
    player->SetCoin(10);
    EventSystemManager::OnSceneToolBuyRequested.Invoke(ToolType::ChuiYeJi, 4);
    EXPECT_TRUE(player->IsToolOwned(ToolType::ChuiYeJi));
    EXPECT_EQ(player->CoinCount(), 6.0f);
    // The optional wraps the player's own answer. The second request gives false for a tool
    // already owned, which differs from an empty optional.
    EXPECT_EQ(EventSystemManager::OnSceneToolRewardRequested.Invoke(ToolType::Rake), std::optional<bool>(true));
    EXPECT_EQ(EventSystemManager::OnSceneToolRewardRequested.Invoke(ToolType::Rake), std::optional<bool>(false));
}

TEST_F(ToolTest, LoadingOwnedBagsRestoresTheirCapacityAndKeepsTheCarriedLeaves) {
    struct Case {
        const char* name;
        const char* text;
        int capacity;
        int carried;
    };
    // Capacity is settled first, from the stored number and the owned bags, and the carried leaves
    // are cut to it afterwards: 300 stays 300 under 500 but becomes 200 under 200. An entry with
    // Owned false or a null entry adds nothing, so the stored 50 holds.
    const Case cases[] = {
        {"large bag, stored capacity 50", R"({"maxCollectedLeafCount":50,"ToolSaveMap":{"HighLeafBag":{"Owned":true,"Level":2}}})",
         500, 0},
        // Clamped after the bags, not to the stored 50 before them.
        {"large bag, 300 carried", R"({"maxCollectedLeafCount":50,"collectedLeafCount":300,)"
                                   R"("ToolSaveMap":{"HighLeafBag":{"Owned":true,"Level":2}}})",
         500, 300},
        {"medium bag, 300 carried", R"({"maxCollectedLeafCount":50,"collectedLeafCount":300,)"
                                    R"("ToolSaveMap":{"MediumLeafBag":{"Owned":true,"Level":1}}})",
         200, 200},
        {"a bag not owned", R"({"maxCollectedLeafCount":50,"collectedLeafCount":300,)"
                            R"("ToolSaveMap":{"HighLeafBag":{"Owned":false,"Level":0},"Rake":null}})",
         50, 50},
        {"no tool map", R"({"maxCollectedLeafCount":70})", 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        // The record must be stored before the player is made, because making the player is what
        // loads it.
        engine::Prefs::SetString(PlayerManager::PlayerInfoPrefsKey, c.text);
        // Listens from before the player exists, so the announcements made while loading are
        // recorded.
        HubRecorder hub;
        PlayerManager* player = MakePlayer();
        EXPECT_EQ(player->MaxCollectedLeafCount(), c.capacity);
        EXPECT_EQ(player->CollectedLeafCount(), c.carried);
        // Announced once more before the first frame with the final numbers.
        const Lines counts = hub.Only("OnCollectedLeafCountChanged");
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back(), "OnCollectedLeafCountChanged(" + std::to_string(c.carried) + "," +
                                     std::to_string(c.capacity) + ")");
    }
}

}  // namespace
}  // namespace game::playertest
