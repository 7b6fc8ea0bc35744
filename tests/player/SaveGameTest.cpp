// Saving, deleting and the moments the game saves by itself; the program run twice.

#include "tests/player/PlayerTestSupport.h"

#include "engine/json/Json.h"
#include "game/player/PlayerStateDump.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::playertest {
namespace {

constexpr std::string_view Key = PlayerManager::PlayerInfoPrefsKey;

using SaveTest = PlayerTest;

TEST_F(SaveTest, SaveWritesBothRecordsBeforeItsOneFlush) {
    PlayerManager* player = MakePlayer();
    FakeLeafWorld leafWorld(nullptr);
    player->SetCoin(3.5f);
    // SaveGame writes the player record, lets the leaf world write its own and then flushes. The
    // fake notes the state of the store in between, so an earlier flush would show in its flag; it
    // would also let a crash leave one record newer than the other.
    player->SaveGame();
    EXPECT_TRUE(leafWorld.sawPlayerRecordPending);  // the player record was written, not yet flushed
    EXPECT_FALSE(store->HasPendingChanges());       // and then both went down together
    EXPECT_NE(OnDisk(Key).find(R"("coinCount":3.5)"), std::string::npos);
    EXPECT_TRUE(OnDiskHas(FakeLeafWorld::RecordKey));
}

TEST_F(SaveTest, DeleteRemovesBothRecordsAndLeavesTheRunningGameAlone) {
    PlayerManager* player = MakePlayer();
    FakeLeafWorld leafWorld(nullptr);
    player->SetCoin(3.5f);
    player->TryRewardSceneTool(ToolType::Rake);
    player->SaveGame();
    // Without this check, the absence tested below could simply mean that nothing had been saved.
    ASSERT_TRUE(OnDiskHas(Key));

    player->DeleteSave();
    EXPECT_TRUE(leafWorld.sawPlayerRecordGone);  // the player key removed first, not yet flushed
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_FALSE(OnDiskHas(Key));
    EXPECT_FALSE(OnDiskHas(FakeLeafWorld::RecordKey));
    EXPECT_FALSE(player->HasSave());
    // Deleting touches the stored records and not the player's memory, so coins and tools stay
    // until something loads again.
    EXPECT_EQ(player->CoinCount(), 3.5f);
    EXPECT_TRUE(player->IsToolOwned(ToolType::Rake));

    // A load now starts over: a fresh record from the component's current values.
    player->LoadGame();
    EXPECT_TRUE(player->GetPlayerInfo()->newStart);
    // Tool ownership lives in the record, so replacing the record drops the rake. The map must
    // still be empty after this question, so asking about a tool may not add an entry.
    EXPECT_FALSE(player->IsToolOwned(ToolType::Rake));
    EXPECT_TRUE(player->GetPlayerInfo()->ToolSaveMap.Empty());
}

TEST_F(SaveTest, SavingTwiceWithoutChangesWritesTheSameText) {
    engine::Prefs::SetString(Key, R"({"coinCount":1.25,"AreaProgressMap":{"RuKou":{"CollectedCount":2,"TotalCount":9}}})");
    PlayerManager* player = MakePlayer();
    player->SaveGame();
    // The two saves are compared with each other and not with the text loaded, which held only two
    // members. A difference would mean that saving alters what it saves.
    const std::string first = OnDisk(Key);
    player->SaveGame();
    EXPECT_EQ(OnDisk(Key), first);
}

TEST_F(SaveTest, TheRecordFollowsThePlayerObject) {
    PlayerManager* player = MakePlayer();
    player->GetTransform().SetPosition({2, 0.5f, -3});
    player->GetTransform().SetEulerAngles({0, 180, 0});
    // The transform is moved after the player was made, so the save itself has to copy position
    // and rotation into the record.
    player->SaveGame();
    EXPECT_NE(OnDisk(Key).find(R"("playerPosition":{"x":2.0,"y":0.5,"z":-3.0})"), std::string::npos) << OnDisk(Key);
    // Position is compared as text, the angle only after parsing and within 0.001, because an
    // angle set through SetEulerAngles need not read back as exactly 180.
    const PlayerInfo saved = *PlayerManager::DeserializePlayerInfo(OnDisk(Key));
    EXPECT_NEAR(saved.playerRotation.y, 180.0f, 1e-3f);
}

// Closing the game (window closed, a headless run's last frame, quitting) and losing the
// focus save, unless switched off.
TEST_F(SaveTest, QuitAndLosingFocusSaveWhenTheirSettingsSaySo) {
    enum class Moment { Quit, FocusLost, FocusBack };
    struct Case {
        const char* name;
        bool onQuit;
        bool onPause;
        Moment moment;
        bool saves;
    };
    // In each switched-off case the other setting stays on, so a handler that read the wrong
    // setting would save and fail the case.
    const Case cases[] = {
        {"quit", true, true, Moment::Quit, true},
        {"quit switched off", false, true, Moment::Quit, false},
        {"focus lost", true, true, Moment::FocusLost, true},
        {"focus lost switched off", true, false, Moment::FocusLost, false},
        {"focus back", true, true, Moment::FocusBack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        // The deletion is flushed too; otherwise the record saved by the quit case could still be
        // on disk when the switched-off case looks for it.
        engine::Prefs::DeleteAll();
        engine::Prefs::Flush();
        PlayerManager* player = MakePlayer("{}", [&](PlayerManager& p) {
            p.saveOnApplicationQuit = c.onQuit;
            p.saveOnApplicationPause = c.onPause;
        });
        switch (c.moment) {
            case Moment::Quit: world->BroadcastApplicationQuit(); break;
            case Moment::FocusLost: world->BroadcastApplicationPause(true); break;
            case Moment::FocusBack: world->BroadcastApplicationPause(false); break;
        }
        EXPECT_EQ(OnDiskHas(Key), c.saves);
        (void)player;
    }
}

TEST_F(SaveTest, TheStateDumpListsEveryAbilityToolAndArea) {
    PlayerManager* player = MakePlayer();
    player->SetCoin(2.5f);
    player->TryRewardSceneTool(ToolType::MediumLeafBag);
    player->SetAreaTotalCountExact(LeafArea::CheKu, 4);
    // The active area is worked out from progress: CheKu has leaves left, at 0 of 4, and so
    // becomes active.
    player->RefreshActiveLeafAreaFromProgress(PlayerManager::Notify::No);
    const std::string text = engine::Json::Write(PlayerStateDump::Build(player, nullptr));
    // rfind with position 0 can match at the very start and nowhere else, so this is a starts-with
    // test. It fixes the order of the members too.
    EXPECT_EQ(text.rfind(R"({"player":{"coinCount":2.5,"collectedLeafCount":0,"maxCollectedLeafCount":200,)"
                         R"("defaultLeafGloat":0.01,"selectableLeafCount":3,"collectCooldown":0.25,"collectingLeafCount":0,)"
                         R"("hasActiveLeafArea":true,"activeLeafArea":"CheKu","canDash":false,"canCreateLeafbag":false,)"
                         R"("hasToolShedKey":false,"moveSpeedBonus":0.0,"newStart":true},)"
                         R"("ranks":{"ContinuesCollect":0,"CollectTime":0,"CollectLeafCount":0,"RakeLength":0,)"
                         R"("RakeRadius":0,"RakeStrength":0,"BlowerStrength":0,"BlowerRadius":0,"BlowerAccuracy":0},)"
                         R"("tools":{"Rake":false,"MediumLeafBag":true,"HighLeafBag":false,"ChuiYeJi":false},)"
                         R"("areas":{"MenLang":{"collected":0,"total":0,"rewardClaimed":false,"complete":false},)",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(R"("CheKu":{"collected":0,"total":4,"rewardClaimed":false,"complete":false})"), std::string::npos);
    EXPECT_NE(text.find(R"("GongJuPeng":{"collected":0,"total":0,"rewardClaimed":false,"complete":false}},"leafWorld":{}})"),
              std::string::npos)
        << text;

    FakeLeafWorld leafWorld(nullptr);
    EXPECT_EQ(engine::Json::Write(*PlayerStateDump::Build(nullptr, &leafWorld).Find("leafWorld")), R"({"leaves":3})");
    // Null inputs still give all five members, with null for the player and empty objects for the
    // rest, so a reader can look them up without first checking that they exist.
    EXPECT_EQ(engine::Json::Write(PlayerStateDump::Build(nullptr, nullptr)),
              R"({"player":null,"ranks":{},"tools":{},"areas":{},"leafWorld":{}})");
}

// The real program, twice: a first run whose yard gives the player 7.5 coins and 12 leaves
// ends by itself after its frames; the second run, in the shipped yard, finds that record.
TEST(ProgramRun, ARecordWrittenWhenTheGameEndsIsThereAtTheNextStart) {
    // The data folder is shared by both runs and carries the record; the assets folder serves the
    // first run alone.
    engine::testing::TempDir data, assets;
    assets.WriteFile("scenes/Start.json",
                     R"({"objects":[{"name":"Player","position":[1,0,2],"components":[{"type":"PlayerManager",)"
                     R"("fields":{"coinCount":7.5,"collectedLeafCount":12}}]}]})");
    const auto first = engine::testing::RunProgram(
        "leafyard", "--headless --assets " + assets.Path() + " --scene Start --frames 3 --data-dir " + data.Path());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    {
        // The enclosing block ends the life of the opened store before the second program starts
        // on the same file.
        auto onDisk = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
        const auto saved = PlayerManager::DeserializePlayerInfo(onDisk->GetString(PlayerManager::PlayerInfoPrefsKey));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->coinCount, 7.5f);
        EXPECT_EQ(saved->playerPosition, PlayerInfoVector3(1, 0, 2));
    }

    // The asset folder comes from an environment setting here. The name and the macro are adjacent
    // literals that join into one string, so the macro must expand to a string literal.
    const auto second = engine::testing::RunProgram(
        "leafyard", "--headless --scene MainScene --frames 5 --dump-state --data-dir " + data.Path(),
        "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err.find("[warning]"), std::string::npos) << second.err;  // log lines stay on standard error
    EXPECT_EQ(second.err.find("[error]"), std::string::npos) << second.err;
    // Standard output holds the dump and nothing else.
    ASSERT_FALSE(second.out.empty());
    // The first newline must be the last character, so the dump is a single line. Emptiness has to
    // be ruled out first: for empty text, find returns npos and size() - 1 wraps to the same
    // number, so this would pass.
    EXPECT_EQ(second.out.find('\n'), second.out.size() - 1);
    const engine::JsonValue dump = engine::Json::Parse(second.out);
    const engine::JsonValue& player = *dump.Find("player");
    EXPECT_EQ(player.Find("coinCount")->AsFloat(), 7.5f);
    EXPECT_EQ(player.Find("collectedLeafCount")->AsInteger(), 12);
    // The record was a new game's: the yard's journal opened by itself on its tips tab and
    // used up the first-start flag.
    EXPECT_FALSE(player.Find("newStart")->AsBool());
    EXPECT_EQ(engine::Json::Write(*dump.Find("screen")->Find("panels")), R"(["JournalPanelUI"])");
    EXPECT_EQ(dump.Find("screen")->Find("journalTab")->AsString(), "Tips");
    EXPECT_EQ(dump.Find("areas")->Size(), 7u);
    EXPECT_EQ(dump.Find("ranks")->Size(), 9u);
    EXPECT_EQ(dump.Find("tools")->Size(), 4u);
}

}  // namespace
}  // namespace game::playertest
