// The real game raking the porch from a hand-made save that owns the rake: the player stands on
// the deck looking at the leaves, Tab takes the rake out, R is held for three seconds. What the
// strokes did is read from --dump-state; the save written at exit holds the raked poses in the
// porch's record (and only there), and the next start keeps them. Pictures before and after the
// strokes are written as the script asks.

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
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

void WriteSave(const engine::testing::TempDir& data) {
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    store->SetString("Quillmoor.PlayerInfo.v1", RakeOwnerRecord);
    ASSERT_TRUE(store->Flush());
}

struct PlayRun {
    engine::JsonValue dump;
    std::string err;
    int exitCode = -1;
};

PlayRun Play(const engine::testing::TempDir& data, const std::string& script) {
    data.WriteFile("play.txt", script);
    const auto r = RunProgram("leafyard", "--headless --scene MainScene --dump-state --data-dir " + data.Path() +
                                              " --input-script " + data.File("play.txt"),
                              "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    PlayRun run;
    run.exitCode = r.exitCode;
    run.err = r.err;
    if (!r.out.empty()) run.dump = engine::Json::Parse(r.out);
    return run;
}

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

    const PlayRun run = Play(raked, RakeThePorch(raked));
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
    const PlayRun still = Play(untouched, "0.3 mouse-move 0 100\n1.0 quit\n");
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
    const PlayRun next = Play(raked, "0.5 screenshot " + raked.File("next.png") + "\n1.0 quit\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.dump.Find("rake")->Find("mode")->AsString(), "collect");
    EXPECT_EQ(MovedLeaves(afterRaking, Stored(raked, PorchKey)), 0);
}

}  // namespace
