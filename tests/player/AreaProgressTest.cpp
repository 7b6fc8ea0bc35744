// Area progress, the active area and its order, completion and rewards.

#include "tests/player/PlayerTestSupport.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::playertest {
namespace {

using Lines = std::vector<std::string>;

// Shared setup for the area tests. PlayerInSmallYard brings a player to a known starting state:
// the table, the totals, the active area and the area stood in are set in that order. Collect then
// reports leaves through the event channel instead of calling the player, so those tests also
// cover the player's subscription. Tests that need an unusual state, such as a finished area that
// was never active, leave the helpers aside and call the player directly.
class AreaTest : public PlayerTest {
protected:
    // The small table (MenLang dash, LanQiuChang speed, CheDao bag tying), MenLang with 3
    // leaves and LanQiuChang with 5 as reported by the leaf world, the player standing in
    // MenLang.
    PlayerManager* PlayerInSmallYard() {
        // The table is in place before the player is made, so the clearing order the player works
        // out can come from these rows.
        UseSmallGameInfo();
        PlayerManager* player = MakePlayer();
        player->SetAreaTotalCountExact(LeafArea::MenLang, 3);
        player->SetAreaTotalCountExact(LeafArea::LanQiuChang, 5);
        // Totals reported after the player was made do not choose an active area here, so the
        // choice is asked for. MenLang stands at 0 of 3 and is first in the table, so it becomes
        // active.
        player->RefreshActiveLeafAreaFromProgress(PlayerManager::Notify::Yes);
        // The area stood in is a separate state from the active one. Both must be MenLang for a
        // collected leaf to reach the area display.
        player->SetCurrentLeafArea(LeafArea::MenLang, 3);
        return player;
    }
    void Collect(LeafArea area, int count = 1) {
        // One event is raised per leaf, so a count of 2 gives two full sets of announcements and
        // not one combined step.
        for (int i = 0; i < count; ++i) EventSystemManager::OnLeafCollected.Invoke(area);
    }
};

// MenLang needs 3 leaves: two ordinary ones show the normal announcements, and the third sets off
// the completion chain. Whole lists are compared, so an extra, missing or reordered step fails the
// test.
TEST_F(AreaTest, CompletingTheActiveAreaRunsTheWholeChainInOrder) {
    PlayerManager* player = PlayerInSmallYard();
    HubRecorder hub;
    // The fake leaf world writes into the same recorder as the hub. That is what lets the place of
    // SaveLeafWorld among the announcements be checked.
    FakeLeafWorld leafWorld(&hub);
    // What the reward listener sees: the reward must already be applied and marked.
    bool dashAtClaim = false;
    bool markedAtClaim = false;
    // The listener reads the player at the moment of the announcement, because checks made after
    // the chain could not tell whether the reward was applied before or after it. Both flags start
    // false, so they also fail if the event never comes.
    const auto token = EventSystemManager::OnAreaRewardClaimed.Add([&](LeafArea, AreaRewardType) {
        dashAtClaim = player->CanDash();
        markedAtClaim = player->IsAreaRewardClaimed(LeafArea::MenLang);
    });

    Collect(LeafArea::MenLang, 2);
    // Each leaf gives two lines: the progress of the active area first, then the display of the
    // area stood in. MenLang is both here, so the same counts appear twice.
    EXPECT_EQ(hub.lines, (Lines{"OnActiveLeafAreaChanged(MenLang,true,1,3)", "OnLeafAreaChanged(MenLang,1,3)",
                                "OnActiveLeafAreaChanged(MenLang,true,2,3)", "OnLeafAreaChanged(MenLang,2,3)"}));
    hub.Clear();

    Collect(LeafArea::MenLang);  // the last leaf
    // The reward comes first, and the active area moves on to LanQiuChang at 0 of 5 before the
    // save. A save made earlier in the chain would miss the new active area.
    EXPECT_EQ(hub.lines, (Lines{
                             "OnAreaRewardClaimed(MenLang,ChongCi)",
                             "ShowMessageEvent(获得冲刺能力)",
                             "OnActiveLeafAreaChanged(LanQiuChang,true,0,5)",
                             "OnLeafAreaCompletedTipRequested(MenLang)",
                             "SaveLeafWorld",
                             // The area display is told the full count once more (100 %).
                             "OnLeafAreaChanged(MenLang,3,3)",
                         }));
    // The listener holds references to this test's local variables, so it is removed before they
    // go out of scope.
    EventSystemManager::OnAreaRewardClaimed.Remove(token);
    EXPECT_TRUE(dashAtClaim);
    EXPECT_TRUE(markedAtClaim);
    EXPECT_TRUE(player->IsAreaCompleted(LeafArea::MenLang));
    EXPECT_TRUE(player->IsActiveLeafArea(LeafArea::LanQiuChang));

    // The save reached the disk with everything the chain changed.
    const std::string saved = OnDisk(PlayerManager::PlayerInfoPrefsKey);
    // The stored text has no spaces, so members that follow each other can be searched for as one
    // piece. The active area is stored as a number, and 1 is LanQiuChang.
    for (const char* part : {R"("canDash":true)", R"("hasActiveLeafArea":true,"activeLeafArea":1)",
                             R"("MenLang":{"CollectedCount":3,"TotalCount":3,"RewardClaimed":true})"}) {
        EXPECT_NE(saved.find(part), std::string::npos) << part << "\n" << saved;
    }
    // The leaf world keeps its own record under a separate key. It has to reach the disk together
    // with the player's, or the two would disagree after a restart.
    EXPECT_TRUE(OnDiskHas(FakeLeafWorld::RecordKey));

    // A further leaf of the finished area: tip and save again, no second reward, the active
    // area stays, and the display is not told (the area is no longer active).
    hub.Clear();
    Collect(LeafArea::MenLang);
    EXPECT_EQ(hub.lines, (Lines{"OnLeafAreaCompletedTipRequested(MenLang)", "SaveLeafWorld"}));
    EXPECT_TRUE(player->IsActiveLeafArea(LeafArea::LanQiuChang));
}

// CheDao has a row in the small table, but its total is never reported, so it cannot become
// active. That makes LanQiuChang the last area to clear, although it is not the last row.
TEST_F(AreaTest, CompletingTheLastAreaLeavesNoActiveArea) {
    PlayerManager* player = PlayerInSmallYard();
    Collect(LeafArea::MenLang, 3);
    HubRecorder hub;
    Collect(LeafArea::LanQiuChang, 5);
    // The earlier leaves announced progress on the same event, so the final entry is the one that
    // matters. When the flag is false, the MenLang and zero counts beside it do not describe an
    // active area.
    EXPECT_EQ(hub.Only("OnActiveLeafAreaChanged").back(), "OnActiveLeafAreaChanged(MenLang,false,0,0)");
    EXPECT_FALSE(player->HasActiveLeafArea());
    // The variable starts as an area that was never active, so the check below can tell that the
    // call wrote to it even though it returned false. Callers must look at the return value before
    // using the area.
    LeafArea area = LeafArea::CheKu;
    EXPECT_FALSE(player->TryGetActiveLeafArea(area));
    EXPECT_EQ(area, LeafArea::LanQiuChang);  // its last value
    EXPECT_NE(OnDisk(PlayerManager::PlayerInfoPrefsKey).find(R"("hasActiveLeafArea":false)"), std::string::npos);
}

// The display needs both conditions at once. First a leaf falls in an area that meets neither,
// then one in MenLang, which is still active but no longer stood in.
TEST_F(AreaTest, TheDisplayIsToldOnlyAboutTheAreaStoodInWhileItIsActive) {
    PlayerManager* player = PlayerInSmallYard();
    HubRecorder hub;
    Collect(LeafArea::LanQiuChang);  // not active, not stood in
    EXPECT_TRUE(hub.lines.empty());
    player->ClearCurrentLeafArea(LeafArea::LanQiuChang);  // not the current one: no effect
    EXPECT_TRUE(player->HasCurrentLeafArea());
    // Clearing takes the area being left, so leaving one area cannot wipe a different one that is
    // current. This time the names match and no area is current any more.
    player->ClearCurrentLeafArea(LeafArea::MenLang);
    Collect(LeafArea::MenLang);
    // The progress of the active area is still announced, because it does not depend on where the
    // player stands. The OnLeafAreaChanged line that would normally follow is absent.
    EXPECT_EQ(hub.lines, (Lines{"OnActiveLeafAreaChanged(MenLang,true,1,3)"}));
}

// The search walks the order MenLang, LanQiuChang, CheDao. MenLang has total 0 and is passed over,
// LanQiuChang is at 2 of 2 and is passed over, so CheDao at 0 of 4 is found.
TEST_F(AreaTest, TheNextAreaSearchSkipsAreasWithoutTotalsAndCompleteOnes) {
    UseSmallGameInfo();
    PlayerManager* player = MakePlayer();
    player->SetAreaTotalCountExact(LeafArea::MenLang, 0);  // first in order, total not set
    player->SetAreaTotalCountExact(LeafArea::LanQiuChang, 2);
    player->SetAreaTotalCountExact(LeafArea::CheDao, 4);
    for (int i = 0; i < 2; ++i) player->RecordAreaLeafCollected(LeafArea::LanQiuChang);  // complete, never active
    // The variable starts as an area that must not be the answer, so a search that succeeds
    // without writing its result would be noticed.
    LeafArea next = LeafArea::MenLang;
    ASSERT_TRUE(player->TryFindNextIncompleteArea(next));
    EXPECT_EQ(next, LeafArea::CheDao);
}

// There are two ways to set a total. SetAreaTotalCount keeps the larger value, so 40 followed by
// 10 stays 40, while SetAreaTotalCountExact replaces it and may lower it.
TEST_F(AreaTest, TotalsGrowFromSpawnAreasButAreSetExactlyByTheLeafWorld) {
    PlayerManager* player = MakePlayer();
    player->SetAreaTotalCount(LeafArea::CheKu, 40);
    player->SetAreaTotalCount(LeafArea::CheKu, 10);
    EXPECT_EQ(player->GetAreaTotalCount(LeafArea::CheKu), 40);
    for (int i = 0; i < 12; ++i) player->RecordAreaLeafCollected(LeafArea::CheKu);
    EXPECT_FALSE(player->IsAreaCompleted(LeafArea::CheKu));
    // Lowering the total can complete an area without another leaf. The collected count may then
    // lie above the total, so completion has to mean at least the total and not exactly the total.
    player->SetAreaTotalCountExact(LeafArea::CheKu, 10);  // 12 of 10: complete
    EXPECT_EQ(player->GetAreaTotalCount(LeafArea::CheKu), 10);
    EXPECT_TRUE(player->IsAreaCompleted(LeafArea::CheKu));

    // Walking into an area reports its total and makes it the current one.
    player->SetCurrentLeafArea(LeafArea::RuKou, 25);
    EXPECT_EQ(player->GetAreaTotalCount(LeafArea::RuKou), 25);
    EXPECT_EQ(player->CurrentLeafAreaTotalCount(), 25);
    // No total is passed for this area and none was stored, so the current total reads 0 instead
    // of keeping the 25 of the area before.
    player->SetCurrentLeafArea(LeafArea::QianYuan);
    EXPECT_EQ(player->CurrentLeafAreaTotalCount(), 0);
    EXPECT_EQ(player->GetAreaProgress(LeafArea::QianYuan, PlayerManager::Create::No), nullptr);
    EXPECT_EQ(player->GetAreaCollectedCount(LeafArea::QianYuan), 0);  // no entry made by reading
}

// Each case takes away the strongest remaining source, so the next one has to answer. The expected
// lists differ from each other, so the result shows which source was used. The sources are not
// merged: a setting with two areas gives an order of just those two.
TEST_F(AreaTest, TheClearingOrderComesFromTheSettingThenSpawnAreasThenGameInfoThenNumbers) {
    const std::vector<LeafArea> setting = {LeafArea::CheKu, LeafArea::MenLang};
    const std::vector<LeafArea> spawned = {LeafArea::QianYuan, LeafArea::RuKou};
    const std::vector<LeafArea> rows = {LeafArea::MenLang, LeafArea::LanQiuChang, LeafArea::CheDao};
    struct Case {
        const char* name;
        bool useSetting;
        bool useSpawnAreas;
        bool useGameInfo;
        std::vector<LeafArea> expected;
    };
    const Case cases[] = {
        {"setting first", true, true, true, setting},
        {"spawn areas", false, true, true, spawned},
        {"GameInfo rows", false, false, true, rows},
        {"numeric", false, false, false, engine::EnumValues<LeafArea>()},
    };
    // The empty folder is declared outside the loop, so it exists for as long as any case has the
    // asset root pointing at it.
    engine::testing::TempDir emptyAssets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world and the asset cache are renewed for each case. Otherwise the table loaded for
        // one case could still answer in a later one that is meant to have none.
        FreshWorld();
        engine::Assets::ClearCache();
        if (c.useGameInfo) {
            engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
            UseSmallGameInfo();
        } else {
            engine::Assets::SetRoot(emptyAssets.Path());  // no GameInfo to be found
            // Changing the root is not enough, because a GameInfo instance made for an earlier
            // case would still hold its rows.
            GameInfo::ResetInstance();
        }
        // The leaf world and its spawn order are in place before the player is made, so they are
        // there whenever the player looks for them. It gets no recorder, because this test does
        // not check its calls.
        FakeLeafWorld leafWorld(nullptr);
        if (c.useSpawnAreas) leafWorld.spawnOrder = spawned;
        PlayerManager* player = MakePlayer("{}", [&](PlayerManager& p) {
            if (c.useSetting) p.activeLeafAreaOrder = setting;
        });
        EXPECT_EQ(player->GetLeafAreaOrder(), c.expected);
    }
}

// The record names area 0, MenLang, which stands at 3 of 3. LanQiuChang at 1 of 5 is the next one
// with leaves left, so it takes over during the load.
TEST_F(AreaTest, ASavedActiveAreaThatIsCompleteIsReplacedAtLoad) {
    UseSmallGameInfo();
    engine::Prefs::SetString(PlayerManager::PlayerInfoPrefsKey,
                             R"({"hasActiveLeafArea":true,"activeLeafArea":0,"AreaProgressMap":{)"
                             R"("MenLang":{"CollectedCount":3,"TotalCount":3,"RewardClaimed":true},)"
                             R"("LanQiuChang":{"CollectedCount":1,"TotalCount":5,"RewardClaimed":false}}})");
    // The recorder is made before the player, because the announcements under test are raised
    // while the player loads.
    HubRecorder hub;
    PlayerManager* player = MakePlayer();
    EXPECT_TRUE(player->IsActiveLeafArea(LeafArea::LanQiuChang));
    // The replacement is written to the record as well as to the running state, so the next save
    // will not store the finished area again.
    EXPECT_EQ(player->GetPlayerInfo()->activeLeafArea, LeafArea::LanQiuChang);
    // Announced at the load and again once before the first frame.
    EXPECT_EQ(hub.Only("OnActiveLeafAreaChanged"),
              (Lines{"OnActiveLeafAreaChanged(LanQiuChang,true,1,5)", "OnActiveLeafAreaChanged(LanQiuChang,true,1,5)"}));
    // The load is announced before the active area, so a listener has the new record when the area
    // events arrive.
    EXPECT_EQ(hub.lines.front(), "OnPlayerInfoLoaded");
}

// The record names area 4, RuKou, but has no progress entry for it. Zero collected of an unknown
// total must not count as complete, or the saved area would be dropped before its total is known.
TEST_F(AreaTest, ASavedActiveAreaStaysActiveWhileItsTotalIsUnknown) {
    engine::Prefs::SetString(PlayerManager::PlayerInfoPrefsKey, R"({"hasActiveLeafArea":true,"activeLeafArea":4})");
    PlayerManager* player = MakePlayer();
    EXPECT_TRUE(player->IsActiveLeafArea(LeafArea::RuKou));
}

// Rewards are applied directly, without completing or claiming an area. That is why several can be
// given for the same area, and why the claimed mark plays no part here.
TEST_F(AreaTest, RewardsTakeEffectAndAddUp) {
    PlayerManager* player = MakePlayer();
    HubRecorder hub;
    const PlayerInfo& info = *player->GetPlayerInfo();
    // Speed rewards are summed: 0.2 + 0.2 + 0 = 0.4. The negative one changes nothing but is still
    // announced, which makes three lines.
    player->ApplyAreaReward(Row(LeafArea::MenLang, AreaRewardType::SuDu, 0.2f, ""));
    player->ApplyAreaReward(Row(LeafArea::MenLang, AreaRewardType::SuDu, 0.2f, ""));
    player->ApplyAreaReward(Row(LeafArea::MenLang, AreaRewardType::SuDu, -1.0f, ""));  // acts as 0
    EXPECT_FLOAT_EQ(player->MoveSpeedBonus(), 0.4f);
    EXPECT_EQ(hub.lines, (Lines(3, "OnPlayerMoveStatsChanged")));

    // Two leaf value rewards of 0.25 on 0.01: 0.01 × 1.25 × 1.25 = 0.015625.
    player->ApplyAreaReward(Row(LeafArea::MenLang, AreaRewardType::LuoYeJiaZhi, 0.25f, ""));
    player->ApplyAreaReward(Row(LeafArea::MenLang, AreaRewardType::LuoYeJiaZhi, 0.25f, ""));
    // The expected value is built with the same float steps as the rewards, so it can be compared
    // exactly. The record must hold the same number, or a save would lose the raise.
    EXPECT_EQ(player->DefaultLeafGloat(), 0.01f * 1.25f * 1.25f);
    EXPECT_EQ(info.defaultLeafGloat, player->DefaultLeafGloat());
    player->AddCoinByLeafCount(64);  // 64 × 0.015625 = 1
    EXPECT_FLOAT_EQ(player->CoinCount(), 1.0f);

    // Checking that the three abilities are off first proves that the rewards below switch them
    // on. Their rows carry the value 0, so an ability does not depend on the reward value.
    EXPECT_FALSE(player->CanDash() || player->HasToolShedKey() || player->CanCreateLeafbag());
    player->ApplyAreaReward(Row(LeafArea::MenLang, AreaRewardType::ChongCi, 0, ""));
    player->ApplyAreaReward(Row(LeafArea::MenLang, AreaRewardType::GongJuPengDingYaoShi, 0, ""));
    player->ApplyAreaReward(Row(LeafArea::MenLang, AreaRewardType::BangDaiNengLi, 0, ""));
    EXPECT_TRUE(player->CanDash() && player->HasToolShedKey() && player->CanCreateLeafbag());
}

// Completion does not depend on a reward row. The tip is still requested, but the area stays
// unclaimed.
TEST_F(AreaTest, AnAreaWithoutARowIsCompletedWithoutAReward) {
    UseSmallGameInfo();  // no CheKu row
    PlayerManager* player = MakePlayer("{}", [](PlayerManager& p) { p.logAreaRewardDebug = true; });
    player->SetAreaTotalCountExact(LeafArea::CheKu, 1);
    HubRecorder hub;
    player->RecordAreaLeafCollected(LeafArea::CheKu);
    EXPECT_TRUE(player->IsAreaCompleted(LeafArea::CheKu));
    EXPECT_FALSE(player->IsAreaRewardClaimed(LeafArea::CheKu));
    EXPECT_TRUE(hub.Only("OnAreaRewardClaimed").empty());
    EXPECT_EQ(hub.Only("OnLeafAreaCompletedTipRequested"), (Lines{"OnLeafAreaCompletedTipRequested(CheKu)"}));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "TryClaimAreaReward: no LeafAreaInfo found for CheKu"));
}

// The claim is made at 0 of 5, so the debug call does not wait for the area to be complete. The
// complete log is compared, so MakePlayer and the total must not write lines of their own.
TEST_F(AreaTest, RewardLoggingWritesTheRowAndTheCounts) {
    UseSmallGameInfo();
    PlayerManager* player = MakePlayer("{}", [](PlayerManager& p) {
        p.logAreaRewardDebug = true;
        p.debugRewardArea = LeafArea::LanQiuChang;
    });
    player->SetAreaTotalCountExact(LeafArea::LanQiuChang, 5);
    player->DebugPrintAreaProgress();
    player->DebugClaimAreaReward();
    // The second print differs from the first in two places: rewardClaimed turns true and
    // moveSpeedBonus goes from 0 to 0.2. The counts stay as they were.
    player->DebugPrintAreaProgress();
    std::vector<std::string> lines;
    for (const auto& line : engine::Log::Lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, (Lines{
                         "Area=LanQiuChang, collected=0, total=5, rewardClaimed=false, rewardType=SuDu, rewardValue=0.2, "
                         "canCreateLeafbag=false, canDash=false, moveSpeedBonus=0, defaultLeafGloat=0.01",
                         "TryClaimAreaReward: area=LanQiuChang, type=SuDu, value=0.2, collected=0, total=5",
                         "Area=LanQiuChang, collected=0, total=5, rewardClaimed=true, rewardType=SuDu, rewardValue=0.2, "
                         "canCreateLeafbag=false, canDash=false, moveSpeedBonus=0.2, defaultLeafGloat=0.01",
                     }));
}

// The first claim gives 0.2 and the second gives nothing because the area is marked. With the flag
// set, the third adds another 0.2, so the bonus reaches 0.4.
TEST_F(AreaTest, TheDebugFlagLetsARewardBeGrantedAgain) {
    UseSmallGameInfo();
    PlayerManager* player = MakePlayer("{}", [](PlayerManager& p) { p.debugRewardArea = LeafArea::LanQiuChang; });
    player->DebugClaimAreaReward();
    player->DebugClaimAreaReward();  // claimed: nothing
    EXPECT_FLOAT_EQ(player->MoveSpeedBonus(), 0.2f);
    player->debugIgnoreRewardClaimed = true;
    player->DebugClaimAreaReward();
    EXPECT_FLOAT_EQ(player->MoveSpeedBonus(), 0.4f);
}

// A reward missed by an interrupted completion (the game closed between the last leaf and the
// save of the reward) is granted once the leaf world has reported exact totals at start-up,
// without the completion tip or the free-upgrade panel.
TEST_F(AreaTest, ACompleteAreaWithoutItsRewardGetsItAfterTheTotalsAreSynchronized) {
    UseSmallGameInfo();
    engine::Prefs::SetString(PlayerManager::PlayerInfoPrefsKey,
                             R"({"AreaProgressMap":{"MenLang":{"CollectedCount":3,"TotalCount":3,"RewardClaimed":false},)"
                             R"("LanQiuChang":{"CollectedCount":5,"TotalCount":5,"RewardClaimed":true},)"
                             R"("CheDao":{"CollectedCount":0,"TotalCount":4,"RewardClaimed":false}}})");
    PlayerManager* player = MakePlayer();
    EXPECT_FALSE(player->CanDash());  // loading alone grants nothing
    HubRecorder hub;
    // Each of the three areas takes a different path. MenLang is full and unclaimed, so it gets
    // its dash. LanQiuChang is full but claimed, so its speed is not added again. CheDao at 0 of 4
    // becomes the active area.
    player->OnLeafWorldAreaTotalsSynchronized();
    EXPECT_EQ(hub.lines, (Lines{"OnAreaRewardClaimed(MenLang,ChongCi)", "ShowMessageEvent(获得冲刺能力)",
                                "OnActiveLeafAreaChanged(CheDao,true,0,4)"}));
    EXPECT_TRUE(player->CanDash());
    EXPECT_TRUE(player->IsAreaRewardClaimed(LeafArea::MenLang));
    EXPECT_FLOAT_EQ(player->MoveSpeedBonus(), 0.0f);  // the claimed one is not granted again
}

// The player knows 3 leaves in MenLang while the leaf world reports 7. The larger number becomes
// both the total and the collected count, so the area ends at 7 of 7.
TEST_F(AreaTest, DebugCompletionUsesTheLeafWorldsCountWhenItIsLarger) {
    UseSmallGameInfo();
    HubRecorder hub;
    FakeLeafWorld leafWorld(&hub);
    leafWorld.debugCollected = 7;
    PlayerManager* player = MakePlayer();
    player->SetAreaTotalCountExact(LeafArea::MenLang, 3);
    player->RefreshActiveLeafAreaFromProgress(PlayerManager::Notify::No);
    // Standing in the area is what brings the final OnLeafAreaChanged line. Lines recorded during
    // the setup are dropped afterwards.
    player->SetCurrentLeafArea(LeafArea::MenLang);
    hub.Clear();
    player->DebugCompleteActiveLeafArea();
    // The leaf world is asked first, because its count decides the totals the rest of the chain
    // works with. No other area has a total, so no area is active afterwards.
    EXPECT_EQ(hub.lines, (Lines{"DebugCollectAllLeavesInArea(MenLang)", "OnAreaRewardClaimed(MenLang,ChongCi)",
                                "ShowMessageEvent(获得冲刺能力)", "OnActiveLeafAreaChanged(MenLang,false,0,0)",
                                "OnLeafAreaCompletedTipRequested(MenLang)", "SaveLeafWorld",
                                "OnLeafAreaChanged(MenLang,7,7)"}));
    EXPECT_EQ(player->GetAreaTotalCount(LeafArea::MenLang), 7);
    EXPECT_EQ(player->GetAreaCollectedCount(LeafArea::MenLang), 7);

    // The log is emptied so that the message can only come from the second call.
    engine::Log::Clear();
    player->DebugCompleteActiveLeafArea();  // nothing active any more
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "DebugCompleteActiveLeafArea: no active leaf area."));
}

// An authored area table with empty rows: they are skipped, not read as a MenLang row that
// grants the dash.
TEST_F(AreaTest, EmptyRowsOfTheAreaTableAreSkipped) {
    engine::testing::TempDir assets;
    assets.WriteFile("resources/GameInfo.json",
                     R"({"type":"GameInfo","fields":{"LeafAreaInfoList":[null,)"
                     R"({"leafArea":"CheDao","rewardType":"SuDu","rewardValue":0.2},null]}})");
    engine::Assets::SetRoot(assets.Path());
    // Both the cached asset and the instance built from it are dropped, so the table is read again
    // from the temporary folder.
    engine::Assets::ClearCache();
    GameInfo::ResetInstance();
    const GameInfo* info = GameInfo::Instance();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->LeafAreaInfoList.size(), 1u);
    // An area without a row has no name, which is reported as null, so callers must check before
    // using it. An empty row read as area 0 would show up here as a MenLang entry.
    EXPECT_EQ(info->GetAreaName(LeafArea::MenLang), nullptr);
    ASSERT_NE(info->GetAreaName(LeafArea::CheDao), nullptr);

    PlayerManager* player = MakePlayer();
    // The order is built from the one row that remains, so the skipped rows leave no gaps or extra
    // areas in it.
    EXPECT_EQ(player->GetLeafAreaOrder(), (std::vector<LeafArea>{LeafArea::CheDao}));
    // MenLang is filled at 1 of 1 to set off its completion. With no row for it, the dash must
    // stay locked.
    player->SetAreaTotalCountExact(LeafArea::MenLang, 1);
    player->RecordAreaLeafCollected(LeafArea::MenLang);
    EXPECT_FALSE(player->CanDash());
}

}  // namespace
}  // namespace game::playertest
