// The real game, played by scripts from hand-made saves in the shipped yard: a player turns to
// the rake by the porch steps, aims at it, clicks it, and buys it in the panel; another stands
// by the garage and buys the medium leaf bag. What they end with is read from --dump-state, from
// the save the run left behind and from the next start.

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

constexpr const char* SaveKey = "Quillmoor.PlayerInfo.v1";

// A player record with `coins` standing at (x, z) facing `yaw` degrees.
std::string Record(float coins, float x, float z, float yaw) {
    return R"({"version":1,"newStart":false,"coinCount":)" + std::to_string(coins) +
           R"(,"maxCollectedLeafCount":50,"defaultLeafGloat":0.01,"selectableLeafCount":3,"collectCooldown":0.25,)"
           R"("playerPosition":{"x":)" + std::to_string(x) + R"(,"y":0.6,"z":)" + std::to_string(z) +
           R"(},"playerRotation":{"x":0.0,"y":)" + std::to_string(yaw) + R"(,"z":0.0}})";
}

using engine::testing::Play;
using engine::testing::PlayResult;

void WriteSave(const engine::testing::TempDir& data, const std::string& record) {
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    store->SetString(SaveKey, record);
    ASSERT_TRUE(store->Flush());
}

using engine::testing::At;

// The sceneTools entry of `toolType`.
const engine::JsonValue& ToolEntry(const engine::JsonValue& dump, const char* toolType) {
    for (const engine::JsonValue& entry : At(dump, {"sceneTools"}).AsArray()) {
        const engine::JsonValue* type = entry.Find("toolType");
        if (type && type->IsString() && type->AsString() == toolType) return entry;
    }
    throw std::runtime_error(std::string("no tool ") + toolType);
}

// The panel's buttons on the 1280 × 720 window (the 1920 × 1080 layout scaled by 2/3).
constexpr const char* BuyAt = "753 657";

TEST(ToolPurchasePlay, ThePlayerBuysTheRakeByThePorchAndItStaysBoughtAcrossStarts) {
    engine::testing::TempDir data;
    WriteSave(data, Record(50, -7, -8.5f, 0));
    // From the path, the rake stands 43° to the right, about 5 m off (5 pixels a degree).
    const std::string script = std::string("0.5 mouse-move 215 0\n") +
                               "1.0 mouse-down 0\n1.05 mouse-up 0\n"
                               "2.0 mouse-pos " + BuyAt + "\n"
                               "2.1 mouse-down 0\n2.15 mouse-up 0\n"
                               "3.5 quit\n";
    const PlayResult run = Play(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    EXPECT_TRUE(At(run.dump, {"tools", "Rake"}).AsBool());
    EXPECT_FLOAT_EQ(At(run.dump, {"player", "coinCount"}).AsFloat(), 40);  // the rake costs 10
    EXPECT_FALSE(ToolEntry(run.dump, "Rake").Find("shown")->AsBool());
    EXPECT_TRUE(ToolEntry(run.dump, "MediumLeafBag").Find("shown")->AsBool());
    // Back with the player, nothing left open.
    EXPECT_FALSE(At(run.dump, {"toolInspection", "looking"}).AsBool());
    EXPECT_FALSE(At(run.dump, {"toolInspection", "panelOpen"}).AsBool());

    {
        auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
        const engine::JsonValue saved = engine::Json::Parse(store->GetString(SaveKey));
        EXPECT_FLOAT_EQ(saved.Find("coinCount")->AsFloat(), 40);
        EXPECT_TRUE(saved.Find("isUnLockRake")->AsBool());
        EXPECT_TRUE(At(saved, {"ToolSaveMap", "Rake", "Owned"}).AsBool());
    }

    const PlayResult again = Play(data, "0.5 quit\n");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(ToolEntry(again.dump, "Rake").Find("shown")->AsBool());
    EXPECT_TRUE(At(again.dump, {"tools", "Rake"}).AsBool());
    EXPECT_FLOAT_EQ(At(again.dump, {"player", "coinCount"}).AsFloat(), 40);
}

TEST(ToolPurchasePlay, EscapeReturnsFromTheRakeWithoutBuyingAndTheRakeCanBeOpenedAgain) {
    engine::testing::TempDir data;
    WriteSave(data, Record(50, -7, -8.5f, 0));
    const std::string script = "0.5 mouse-move 215 0\n"
                               "1.0 mouse-down 0\n1.05 mouse-up 0\n"
                               "2.0 key-down Escape\n2.05 key-up Escape\n"
                               "3.5 quit\n";
    const PlayResult run = Play(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(At(run.dump, {"toolInspection", "looking"}).AsBool());
    EXPECT_FALSE(At(run.dump, {"toolInspection", "panelOpen"}).AsBool());
    EXPECT_FALSE(At(run.dump, {"tools", "Rake"}).AsBool());
    EXPECT_FLOAT_EQ(At(run.dump, {"player", "coinCount"}).AsFloat(), 50);
    EXPECT_TRUE(ToolEntry(run.dump, "Rake").Find("shown")->AsBool());
    // Back with the player and aiming at the rake again.
    EXPECT_EQ(At(run.dump, {"screen", "tip"}).AsString(), "查看");
}

// The flight back from the rake takes 0.45 s; Escape pressed twice more on the way is spent on
// the inspection, and only an Escape after the camera has landed opens the pause panel.
TEST(ToolPurchasePlay, EscapeOnTheWayBackFromTheRakeDoesNotPause) {
    const std::string leave = "0.5 mouse-move 215 0\n"
                              "1.0 mouse-down 0\n1.05 mouse-up 0\n"
                              "2.0 key-down Escape\n2.05 key-up Escape\n"
                              "2.15 key-down Escape\n2.2 key-up Escape\n"
                              "2.3 key-down Escape\n2.35 key-up Escape\n";
    {
        engine::testing::TempDir data;
        WriteSave(data, Record(50, -7, -8.5f, 0));
        const PlayResult run = Play(data, leave + "3.5 quit\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(At(run.dump, {"screen", "panels"}), engine::Json::Parse("[]"));
        EXPECT_FALSE(At(run.dump, {"toolInspection", "looking"}).AsBool());
        EXPECT_FALSE(At(run.dump, {"toolInspection", "panelOpen"}).AsBool());
    }
    {
        engine::testing::TempDir data;
        WriteSave(data, Record(50, -7, -8.5f, 0));
        const PlayResult run = Play(data, leave + "3.0 key-down Escape\n3.05 key-up Escape\n3.5 quit\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(At(run.dump, {"screen", "panels"}), engine::Json::Parse(R"(["PausePanel"])"));
    }
}

TEST(ToolPurchasePlay, BuyingTheMediumBagByTheGarageRaisesTheCapacityTo200) {
    engine::testing::TempDir data;
    // East of the bags, facing west at the medium one, looking a little further down.
    WriteSave(data, Record(30, 16.6f, 3.5f, -90));
    const std::string script = std::string("0.5 mouse-move 0 75\n") +
                               "1.0 mouse-down 0\n1.05 mouse-up 0\n"
                               "2.0 mouse-pos " + BuyAt + "\n"
                               "2.1 mouse-down 0\n2.15 mouse-up 0\n"
                               "3.5 quit\n";
    const PlayResult run = Play(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(At(run.dump, {"tools", "MediumLeafBag"}).AsBool());
    EXPECT_FALSE(At(run.dump, {"tools", "HighLeafBag"}).AsBool());
    EXPECT_EQ(At(run.dump, {"player", "maxCollectedLeafCount"}).AsInteger(), 200);
    EXPECT_FLOAT_EQ(At(run.dump, {"player", "coinCount"}).AsFloat(), 5);  // the bag costs 25
    EXPECT_FALSE(ToolEntry(run.dump, "MediumLeafBag").Find("shown")->AsBool());
    EXPECT_TRUE(ToolEntry(run.dump, "HighLeafBag").Find("shown")->AsBool());
}

}  // namespace
