// The real game raking the porch from a hand-made save that owns the rake: the player stands on
// the deck looking at the leaves, Tab takes the rake out, R is held for three seconds. What the
// strokes did is read from --dump-state; the save written at exit holds the raked poses in the
// porch's record (and only there), and the next start keeps them. Pictures before and after the
// strokes are written as the script asks. With the driveway the area being cleared, raking
// from beside its drain pulls the leaves beyond it over the grate, and the drain swallows and
// pays for them.

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/PlayYard.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using engine::testing::RunProgram;

// A player who has played before and owns the rake, standing on the porch deck (1.05 m) in
// the porch area, facing along it.
constexpr const char* RakeOwnerRecord =
    R"({"version":1,"newStart":false,"isUnLockContinuesCollectLeaf":false,"continuesCollectLeafRank":0,)"
    R"("onceCollectLeafRank":0,"isUnLockRake":false,"rakeLengthRank":0,"rakeRadiusRank":0,"rakeStrengthRank":0,)"
    R"("isUnLockLeafBlower":false,"blowerLengthRank":0,"blowerStrengthRank":0,"blowerAccuracyRank":0,)"
    R"("coinCount":0.0,"collectedLeafCount":0,"maxCollectedLeafCount":50,"defaultLeafGloat":0.01,)"
    R"("selectableLeafCount":3,"collectCooldown":0.25,"playerPosition":{"x":-7.0,"y":1.05,"z":-3.2},)"
    R"("playerRotation":{"x":0.0,"y":0.0,"z":0.0},"leafBagRank":0,"canCreateLeafbag":false,"canDash":false,)"
    R"("moveSpeedBonus":0.0,"hasToolShedKey":false,"hasActiveLeafArea":true,"activeLeafArea":0,)"
    R"("AreaProgressMap":{},"ToolSaveMap":{"Rake":{"Owned":true,"Level":0}}})";

constexpr const char* PorchKey = "Quillmoor.LeafWorld.v1.MenLang";
constexpr const char* DriveKey = "Quillmoor.LeafWorld.v1.RuKou";

// The porch and the entrance cleared, so the driveway is the area being cleared; the rake
// owned; standing 0.6 m short of the driveway's drain (the grate spans z -7 to -6), facing
// across it.
constexpr const char* RakeOwnerAtTheDrain =
    R"({"version":1,"newStart":false,"coinCount":0.0,"maxCollectedLeafCount":50,)"
    R"("playerPosition":{"x":8.5,"y":0.3,"z":-7.6},"playerRotation":{"x":0.0,"y":0.0,"z":0.0},)"
    R"("AreaProgressMap":{"MenLang":{"CollectedCount":1500,"TotalCount":1500,"RewardClaimed":true},)"
    R"("RuKou":{"CollectedCount":2500,"TotalCount":2500,"RewardClaimed":true}},)"
    R"("ToolSaveMap":{"Rake":{"Owned":true,"Level":0}}})";

constexpr const char* PlayerKey = "Quillmoor.PlayerInfo.v1";

void WriteSave(const engine::testing::TempDir& data, const char* record = RakeOwnerRecord) {
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    store->SetString(PlayerKey, record);
    ASSERT_TRUE(store->Flush());
}

using engine::testing::Play;
using engine::testing::PlayResult;

std::string Stored(const engine::testing::TempDir& data, const char* key) {
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    return store->GetString(key);
}

// Leaves whose stored position differs between two records of one area.
int MovedLeaves(const std::string& before, const std::string& after) {
    const engine::JsonValue a = engine::Json::Parse(before);
    const engine::JsonValue b = engine::Json::Parse(after);
    const auto& posesA = a.Find("leafPoses")->AsArray();
    const auto& posesB = b.Find("leafPoses")->AsArray();
    EXPECT_EQ(posesA.size(), posesB.size());
    int moved = 0;
    for (std::size_t i = 0; i < std::min(posesA.size(), posesB.size()); ++i) {
        const engine::JsonValue& pa = *posesA[i].Find("position");
        const engine::JsonValue& pb = *posesB[i].Find("position");
        float d = 0;
        for (const char* axis : {"x", "y", "z"}) d = std::max(d, std::abs(pa.Find(axis)->AsFloat() - pb.Find(axis)->AsFloat()));
        moved += d > 1e-4f ? 1 : 0;
    }
    return moved;
}

// Looks down at the leaves, takes the rake out with Tab, holds R for three seconds; pictures
// go into `data`.
std::string RakeThePorch(const engine::testing::TempDir& data) {
    return "0.3 mouse-move 0 100\n"
           "1.2 key-down Tab\n"
           "1.3 key-up Tab\n"
           "2.0 screenshot " + data.File("before.png") + "\n"
           "2.1 key-down R\n"
           "5.1 key-up R\n"
           "6.0 screenshot " + data.File("after.png") + "\n"
           "6.2 quit\n";
}

TEST(RakePlay, HoldingRInRakeModePilesThePorchLeavesAndTheSaveKeepsThemThere) {
    engine::testing::TempDir raked, untouched;
    WriteSave(raked);
    WriteSave(untouched);

    const PlayResult run = Play(raked, RakeThePorch(raked));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const engine::JsonValue& rake = *run.dump.Find("rake");
    EXPECT_EQ(rake.Find("mode")->AsString(), "rake");
    EXPECT_TRUE(rake.Find("owned")->AsBool());
    EXPECT_TRUE(rake.Find("modelShown")->AsBool());
    // Three seconds of holding: a stroke at 0.15 s, then one every 0.3 s or as soon as the one
    // before has ended.
    EXPECT_GE(rake.Find("strokes")->AsInteger(), 5);
    EXPECT_GT(rake.Find("leavesMoved")->AsInteger(), 200);
    // Pulled along the line, towards the player: a few centimetres on average, the leaves at
    // the far end of the band hardly at all.
    EXPECT_GT(rake.Find("meanDisplacement")->AsFloat(), 0.01f);
    EXPECT_LT(rake.Find("meanDisplacement")->AsFloat(), 0.45f);
    EXPECT_FALSE(rake.Find("preparing")->AsBool());
    // In rake mode no leaf wakes, and those awake when the rake came out have fallen asleep.
    EXPECT_EQ(run.dump.Find("leafWorld")->Find("physical")->AsInteger(), 0);
    EXPECT_TRUE(std::filesystem::file_size(raked.File("before.png")) > 0);
    EXPECT_TRUE(std::filesystem::file_size(raked.File("after.png")) > 0);

    // The same start without raking, for the poses as authored.
    const PlayResult still = Play(untouched, "0.3 mouse-move 0 100\n1.0 quit\n");
    ASSERT_EQ(still.exitCode, 0) << still.err;
    EXPECT_EQ(still.dump.Find("rake")->Find("strokes")->AsInteger(), 0);
    // Collecting, the leaves before the player wake.
    EXPECT_GT(still.dump.Find("leafWorld")->Find("physical")->AsInteger(), 0);
    const std::string authored = Stored(untouched, PorchKey);
    const std::string afterRaking = Stored(raked, PorchKey);
    const int moved = MovedLeaves(authored, afterRaking);
    EXPECT_GT(moved, 100);
    EXPECT_LE(moved, rake.Find("leavesMoved")->AsInteger());
    // Only the active area's leaves were raked.
    EXPECT_EQ(MovedLeaves(Stored(untouched, DriveKey), Stored(raked, DriveKey)), 0);

    // The next start applies the raked poses: its own save at exit writes them again.
    const PlayResult next = Play(raked, "0.5 screenshot " + raked.File("next.png") + "\n1.0 quit\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.dump.Find("rake")->Find("mode")->AsString(), "collect");
    EXPECT_EQ(MovedLeaves(afterRaking, Stored(raked, PorchKey)), 0);
}

// Looks down over the drain and takes the rake out; with `rake`, holds R for eight seconds.
std::string RakeOverTheDrain(bool rake) {
    return std::string("0.3 mouse-move 0 100\n0.5 key-down Tab\n0.6 key-up Tab\n") +
           (rake ? "1.0 key-down R\n9.0 key-up R\n" : "") + "10.5 quit\n";
}

TEST(RakePlay, LeavesRakedOverTheDrivewayDrainAreSwallowedPaidForAndSaved) {
    engine::testing::TempDir raked, still;
    WriteSave(raked, RakeOwnerAtTheDrain);
    WriteSave(still, RakeOwnerAtTheDrain);

    // The same wait in rake mode without raking: what lay on the grate from the start.
    const PlayResult idle = Play(still, RakeOverTheDrain(false));
    ASSERT_EQ(idle.exitCode, 0) << idle.err;
    ASSERT_EQ(idle.dump.Find("player")->Find("activeLeafArea")->AsString(), "CheDao");
    const std::int64_t onTheGrate = idle.dump.Find("areas")->Find("CheDao")->Find("collected")->AsInteger();
    EXPECT_GT(onTheGrate, 0);

    const PlayResult run = Play(raked, RakeOverTheDrain(true));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    const engine::JsonValue& rake = *run.dump.Find("rake");
    EXPECT_EQ(rake.Find("mode")->AsString(), "rake");
    EXPECT_GE(rake.Find("strokes")->AsInteger(), 10);
    // In rake mode no leaf wakes and nothing is carried: the drain took the raked leaves by
    // itself, well beyond those it found on the grate.
    EXPECT_EQ(run.dump.Find("leafWorld")->Find("physical")->AsInteger(), 0);
    EXPECT_EQ(run.dump.Find("player")->Find("collectedLeafCount")->AsInteger(), 0);
    const std::int64_t swallowed = run.dump.Find("areas")->Find("CheDao")->Find("collected")->AsInteger();
    EXPECT_GE(swallowed, onTheGrate + 15);
    EXPECT_EQ(run.dump.Find("leafWorld")->Find("perArea")->Find("CheDao")->Find("collected")->AsInteger(), swallowed);
    // Paid for in waves, a cent a leaf, every leaf that arrived.
    const float coins = run.dump.Find("player")->Find("coinCount")->AsFloat();
    EXPECT_NEAR(coins, 0.01f * static_cast<float>(swallowed), 1e-4f);

    // The save holds the payment and the swallowed leaves...
    const engine::JsonValue saved = engine::Json::Parse(Stored(raked, PlayerKey));
    EXPECT_NEAR(saved.Find("coinCount")->AsFloat(), coins, 1e-5f);
    EXPECT_EQ(saved.Find("AreaProgressMap")->Find("CheDao")->Find("CollectedCount")->AsInteger(), swallowed);
    // ...and the next start finds them gone from the driveway and the coins kept.
    const PlayResult next = Play(raked, "0.3 quit\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_GE(next.dump.Find("leafWorld")->Find("perArea")->Find("CheDao")->Find("collected")->AsInteger(), swallowed);
    EXPECT_GE(next.dump.Find("player")->Find("coinCount")->AsFloat(), coins);
}

}  // namespace
