// The real game, played by a script from a hand-made save: a player standing in the garage
// walks out of it under the lintel of its open door, in both directions, and back in, with W
// held alone (no jump). The lintel's lower edge is lower than the player's head lifted for a
// step, and once caught it and held the player inside until a jump.

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/DumpPath.h"
#include "tests/support/PlayYard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::testing::At;
using engine::testing::Play;
using engine::testing::PlayResult;

// The porch, the entrance and the driveway cleared, so the garage is being cleared; standing
// in the garage 2 m behind its door opening (the floor runs from z = 1), at `x`, facing `yaw`.
std::string InTheGarage(float x, float z, float yaw) {
    return R"({"version":1,"newStart":false,"coinCount":0.0,"maxCollectedLeafCount":50,"playerPosition":{"x":)" +
           std::to_string(x) + R"(,"y":0.7,"z":)" + std::to_string(z) + R"(},"playerRotation":{"x":0.0,"y":)" +
           std::to_string(yaw) +
           R"(,"z":0.0},"AreaProgressMap":{"MenLang":{"CollectedCount":1500,"TotalCount":1500,"RewardClaimed":true},)"
           R"("RuKou":{"CollectedCount":2500,"TotalCount":2500,"RewardClaimed":true},)"
           R"("CheDao":{"CollectedCount":4000,"TotalCount":4000,"RewardClaimed":true}}})";
}

TEST(GarageWalkPlay, WalkingOutOfTheGarageUnderTheLintelAndBackIn) {
    struct Case {
        float x, z, yaw;
        const char* key;
        bool out;  // ends on the apron (z < 0), else inside (z > 3)
    };
    const Case cases[] = {
        {8.5f, 3.0f, 180.0f, "W", true},   // facing out
        {5.2f, 3.0f, 180.0f, "W", true},   // beside the west wall
        {12.0f, 3.0f, 0.0f, "S", true},    // backing out beside the east wall
        {8.5f, -2.0f, 0.0f, "W", false},   // in from the apron
    };
    for (const Case& c : cases) {
        engine::testing::TempDir data;
        {
            auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
            store->SetString("Quillmoor.PlayerInfo.v1", InTheGarage(c.x, c.z, c.yaw));
            ASSERT_TRUE(store->Flush());
        }
        // A click takes the mouse first; then the key held for a second (5 m at walking pace).
        const std::string key = c.key;
        const PlayResult run = Play(data, "0.5 mouse-down left\n0.6 mouse-up left\n1.0 key-down " + key + "\n2.0 key-up " + key +
                                              "\n2.5 quit\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const engine::JsonValue::Array& p = At(run.dump, {"player", "position"}).AsArray();
        if (c.out) EXPECT_LT(p[2].AsFloat(), 0.0f) << c.x << " " << c.key;
        else EXPECT_GT(p[2].AsFloat(), 2.0f) << c.x << " " << c.key;
    }
}

}  // namespace
