// The real game, played by scripts from hand-made saves in the shipped yard: a player who has
// earned bag tying and carries a full load ties a bag (F), picks it up (E) and throws it (G)
// into the bin; another ties a bag, quits and finds it again at the next start; and with the
// driveway the area being cleared, its drain swallows the leaves on and round it and pays.
// What they end with is read from --dump-state and from the save file.

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/PlayYard.h"
#include "tests/support/DumpPath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace {

using engine::testing::RunProgram;

// Standing 3 m west of the bin on its pad, facing it, with a full load and bag tying earned.
constexpr const char* FullLoadAtTheBin =
    R"({"version":1,"newStart":false,"coinCount":1.0,"collectedLeafCount":50,"maxCollectedLeafCount":50,)"
    R"("defaultLeafGloat":0.01,"selectableLeafCount":3,"collectCooldown":0.25,)"
    R"("playerPosition":{"x":12.5,"y":0.3,"z":-1.5},"playerRotation":{"x":0.0,"y":90.0,"z":0.0},)"
    R"("canCreateLeafbag":true})";

// The porch and the entrance cleared, so the driveway is the area being cleared; standing on
// the driveway 3 m short of its drain, facing it.
constexpr const char* DrivewayActive =
    R"({"version":1,"newStart":false,"coinCount":0.0,"maxCollectedLeafCount":50,)"
    R"("playerPosition":{"x":8.5,"y":0.3,"z":-9.5},"playerRotation":{"x":0.0,"y":0.0,"z":0.0},)"
    R"("AreaProgressMap":{"MenLang":{"CollectedCount":1500,"TotalCount":1500,"RewardClaimed":true},)"
    R"("RuKou":{"CollectedCount":2500,"TotalCount":2500,"RewardClaimed":true}}})";

// Hold F for the tie's second; look down at the bag 1.2 m ahead (5 px a degree) and press E.
constexpr const char* TieAndPick =
    "0.6 key-down F\n"
    "1.9 key-up F\n"
    "2.0 mouse-move 0 90\n"
    "2.6 key-down E\n"
    "2.7 key-up E\n";

using engine::testing::Play;
using engine::testing::PlayResult;

void Seed(const engine::testing::TempDir& data, const char* record) {
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    store->SetString("Quillmoor.PlayerInfo.v1", record);
    ASSERT_TRUE(store->Flush());
}

using engine::testing::At;

engine::JsonValue StoredRecord(const engine::testing::TempDir& data) {
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    return engine::Json::Parse(store->GetString("Quillmoor.PlayerInfo.v1"));
}

void ExpectCleanRun(const PlayResult& run) {
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

TEST(LeafBagPlay, AFullLoadTiedPickedUpAndThrownIntoTheBinIsPaidForAllItsLeaves) {
    engine::testing::TempDir data;
    Seed(data, FullLoadAtTheBin);
    const std::string script = std::string(TieAndPick) +
                               "3.0 mouse-move 0 -90\n"  // up at the bin again
                               "3.4 key-down G\n"
                               "3.5 key-up G\n"
                               "5.0 quit\n";
    const PlayResult run = Play(data, script);
    ExpectCleanRun(run);
    // 1.00 + 50 × 0.01; the bag is gone and nothing is carried.
    EXPECT_NEAR(At(run.dump, {"player", "coinCount"}).AsFloat(), 1.5f, 1e-5f);
    EXPECT_EQ(At(run.dump, {"player", "collectedLeafCount"}).AsInteger(), 0);
    EXPECT_TRUE(At(run.dump, {"bags"}).AsArray().empty());
    const engine::JsonValue saved = StoredRecord(data);
    EXPECT_NEAR(saved.Find("coinCount")->AsFloat(), 1.5f, 1e-5f);
    EXPECT_TRUE(saved.Find("leafBags")->AsArray().empty());
}

TEST(LeafBagPlay, ATiedBagIsWhereItWasWithItsLeavesAtTheNextStart) {
    engine::testing::TempDir data;
    Seed(data, FullLoadAtTheBin);
    const PlayResult run = Play(data, std::string(TieAndPick) + "3.2 key-down E\n3.3 key-up E\n4.5 quit\n");
    ExpectCleanRun(run);
    EXPECT_EQ(At(run.dump, {"player", "collectedLeafCount"}).AsInteger(), 0);
    const engine::JsonValue::Array& bags = At(run.dump, {"bags"}).AsArray();
    ASSERT_EQ(bags.size(), 1u);
    EXPECT_EQ(bags[0].Find("containedLeafCount")->AsInteger(), 50);
    EXPECT_FALSE(bags[0].Find("held")->AsBool());  // picked up and put down again
    const engine::JsonValue::Array& at = bags[0].Find("position")->AsArray();

    const PlayResult again = Play(data, "1.0 quit\n");
    ExpectCleanRun(again);
    const engine::JsonValue::Array& found = At(again.dump, {"bags"}).AsArray();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Find("containedLeafCount")->AsInteger(), 50);
    const engine::JsonValue::Array& where = found[0].Find("position")->AsArray();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(where[i].AsFloat(), at[i].AsFloat(), 0.05f) << i;
    EXPECT_EQ(At(again.dump, {"player", "collectedLeafCount"}).AsInteger(), 0);
    EXPECT_NEAR(At(again.dump, {"player", "coinCount"}).AsFloat(), 1.0f, 1e-5f);  // not paid twice, not lost
}

TEST(LeafBagPlay, TheDrivewayDrainSwallowsTheLeavesOnItAndPaysAndSavesTheWave) {
    engine::testing::TempDir data;
    Seed(data, DrivewayActive);
    // Look down at the drain while it drains; the leaves woken round the player fly in too.
    const PlayResult run = Play(data, "0.5 mouse-move 0 100\n3.5 quit\n");
    ExpectCleanRun(run);
    EXPECT_EQ(At(run.dump, {"player", "activeLeafArea"}).AsString(), "CheDao");
    const int swallowed = static_cast<int>(At(run.dump, {"areas", "CheDao", "collected"}).AsInteger());
    EXPECT_GE(swallowed, 20);
    EXPECT_LT(swallowed, 400);  // only what lies on and round the grate
    EXPECT_NEAR(At(run.dump, {"player", "coinCount"}).AsFloat(), 0.01f * static_cast<float>(swallowed), 1e-4f);
    EXPECT_EQ(At(run.dump, {"leafWorld", "perArea", "CheDao", "collected"}).AsInteger(), swallowed);
    EXPECT_EQ(At(run.dump, {"player", "collectedLeafCount"}).AsInteger(), 0);  // nobody carried them

    // The saved game has them: the next start finds the drain's leaves gone and the coins kept.
    const PlayResult again = Play(data, "0.3 quit\n");
    ExpectCleanRun(again);
    EXPECT_GE(At(again.dump, {"leafWorld", "perArea", "CheDao", "collected"}).AsInteger(), swallowed);
    EXPECT_GE(At(again.dump, {"player", "coinCount"}).AsFloat(), At(run.dump, {"player", "coinCount"}).AsFloat());
}

}  // namespace
