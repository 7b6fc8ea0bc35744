// The demo player run as the real program from a fresh save: it clears the porch and the
// entrance through the game's own input, and the same seed plays the same game. From a save
// that has earned bag tying and owns the rake and the large bag, it rakes, ties its loads into
// bags, carries one along while it fills the next, and throws them into the bin.

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using engine::testing::RunProgram;

const engine::JsonValue& At(const engine::JsonValue& v, std::initializer_list<const char*> path) {
    const engine::JsonValue* p = &v;
    for (const char* name : path) {
        p = p->Find(name);
        if (!p) throw std::runtime_error(std::string("dump has no ") + name);
    }
    return *p;
}

struct DemoRun {
    engine::JsonValue dump;
    std::string out;
    std::string err;
    int exitCode = -1;
};

DemoRun Autoplay(int areas, const char* record = nullptr) {
    engine::testing::TempDir data;
    if (record) {
        auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
        store->SetString("Quillmoor.PlayerInfo.v1", record);
        if (!store->Flush()) throw std::runtime_error("the save could not be written");
    }
    // A frame limit far beyond what the areas take, so a demo that stalls fails instead of hanging.
    // From the start menu, as the game opens.
    const auto r = RunProgram("leafyard", "--headless --autoplay-areas " + std::to_string(areas) +
                                              " --seed 1 --frames 150000 --dump-state --data-dir " + data.Path(),
                              "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    DemoRun run;
    run.exitCode = r.exitCode;
    run.out = r.out;
    run.err = r.err;
    if (!r.out.empty()) run.dump = engine::Json::Parse(r.out);
    return run;
}

TEST(Autoplay, ClearsThePorchAndTheEntranceFromAFreshSave) {
    const DemoRun run = Autoplay(2);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(At(run.dump, {"autoplay", "finished"}).AsBool()) << run.err;
    EXPECT_EQ(At(run.dump, {"autoplay", "areasCleared"}).AsInteger(), 2);
    for (const char* area : {"MenLang", "RuKou"}) {
        EXPECT_TRUE(At(run.dump, {"areas", area, "complete"}).AsBool()) << area;
        EXPECT_TRUE(At(run.dump, {"areas", area, "rewardClaimed"}).AsBool()) << area;
    }
    EXPECT_EQ(At(run.dump, {"player", "activeLeafArea"}).AsString(), "CheDao");
    // Paid through the bin: 1,500 porch leaves at 0.01 and the entrance's 2,500 at 0.01, less
    // what is still carried when the last leaf lands, and less what it bought.
    const double coins = At(run.dump, {"player", "coinCount"}).AsDouble();
    const double carried = static_cast<double>(At(run.dump, {"player", "collectedLeafCount"}).AsInteger());
    const double spent = At(run.dump, {"autoplay", "coinsSpent"}).AsDouble();
    EXPECT_NEAR(coins + spent + carried * 0.01, 40.0, 0.05);
    // The porch's free step goes to the leaves per click; the medium bag is bought with the
    // entrance's coins, through its purchase panel, and carried at once.
    const engine::JsonValue& bought = At(run.dump, {"autoplay", "bought"});
    ASSERT_GE(bought.Size(), 2u) << run.err;
    EXPECT_EQ(At(bought.AsArray()[0], {"what"}).AsString(), "CollectLeafCount 1");
    EXPECT_TRUE(At(bought.AsArray()[0], {"free"}).AsBool());
    EXPECT_EQ(At(bought.AsArray()[1], {"what"}).AsString(), "MediumLeafBag");
    EXPECT_DOUBLE_EQ(At(bought.AsArray()[1], {"price"}).AsDouble(), 25.0);
    EXPECT_DOUBLE_EQ(spent, 25.0);
    EXPECT_EQ(At(run.dump, {"player", "maxCollectedLeafCount"}).AsInteger(), 200);
    EXPECT_GT(At(run.dump, {"autoplay", "clicks"}).AsInteger(), 0);
    EXPECT_GT(At(run.dump, {"autoplay", "throws"}).AsInteger(), 0);
    // Its loads go to the nearest bin, the one by the porch steps: both areas in under 11 minutes
    // of game time (about 8; walking each load to the bin by the garage takes about 13.5).
    EXPECT_LT(At(run.dump, {"autoplay", "gameTime"}).AsDouble(), 660.0);
    // One log line per area, in the order they were cleared.
    const auto porch = run.err.find("autoplay: cleared 门廊 (MenLang)");
    const auto entrance = run.err.find("autoplay: cleared 入口 (RuKou)");
    ASSERT_NE(porch, std::string::npos) << run.err;
    ASSERT_NE(entrance, std::string::npos) << run.err;
    EXPECT_LT(porch, entrance);
}

TEST(Autoplay, TheSameSeedPlaysTheSameGame) {
    const DemoRun first = Autoplay(1);
    const DemoRun second = Autoplay(1);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    for (const char* member : {"clicks", "throws", "gameTime"}) {
        EXPECT_EQ(engine::Json::Write(At(first.dump, {"autoplay", member})), engine::Json::Write(At(second.dump, {"autoplay", member})))
            << member;
    }
    EXPECT_EQ(engine::Json::Write(At(first.dump, {"player"})), engine::Json::Write(At(second.dump, {"player"})));
}

// A player at the entrance gate with the porch cleared and the entrance still to clear, who has
// earned bag tying and owns the rake and both bags (500 leaves a load).
constexpr const char* BagsAndRakeOwned =
    R"({"version":1,"newStart":false,"coinCount":0.0,"collectedLeafCount":0,"maxCollectedLeafCount":500,)"
    R"("leafBagRank":2,"canCreateLeafbag":true,"playerPosition":{"x":-7.0,"y":0.1,"z":-28.0},)"
    R"("playerRotation":{"x":0.0,"y":0.0,"z":0.0},)"
    R"("AreaProgressMap":{"MenLang":{"CollectedCount":1500,"TotalCount":1500,"RewardClaimed":true}},)"
    R"("ToolSaveMap":{"Rake":{"Owned":true,"Level":0},"MediumLeafBag":{"Owned":true,"Level":0},)"
    R"("HighLeafBag":{"Owned":true,"Level":0}}})";

// The entrance path's south end lies 20 m and more from the nearest bin (the one by the porch
// steps): the first full load is tied where it is and carried while the next fills, the bag
// thrown at the bin and the second load tied there and thrown after it; every leaf is paid
// (nothing is lost in a bag left lying), and the rake is used on the way.
TEST(Autoplay, RakesAndCarriesItsLoadsToTheBinInBags) {
    const DemoRun run = Autoplay(1, BagsAndRakeOwned);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(At(run.dump, {"areas", "RuKou", "complete"}).AsBool()) << run.err;
    const engine::JsonValue& demo = At(run.dump, {"autoplay"});
    EXPECT_GE(At(demo, {"bagsTied"}).AsInteger(), 2) << run.err;
    EXPECT_GE(At(demo, {"bagsThrown"}).AsInteger(), 2) << run.err;
    EXPECT_GE(At(demo, {"rakeHolds"}).AsInteger(), 1) << run.err;
    EXPECT_GT(At(run.dump, {"rake", "strokes"}).AsInteger(), 0);
    EXPECT_EQ(At(run.dump, {"rake", "mode"}).AsString(), "collect");
    // Loads of 500 go in bags, not twenty at a time with Q.
    EXPECT_LT(At(demo, {"throws"}).AsInteger(), 25);
    EXPECT_EQ(At(run.dump, {"bags"}).Size(), 0u) << "a bag was left in the yard";
    const double coins = At(run.dump, {"player", "coinCount"}).AsDouble();
    const double carried = static_cast<double>(At(run.dump, {"player", "collectedLeafCount"}).AsInteger());
    const double spent = At(demo, {"coinsSpent"}).AsDouble();
    EXPECT_NEAR(coins + spent + carried * 0.01, 25.0, 0.05);
}

// Pictures while it plays: numbered after --screenshot's file, one every so many seconds of
// game time from the menu on, each a real PNG; a spacing below a tenth of a second is refused.
TEST(Autoplay, TakesNumberedPicturesWhileItPlays) {
    engine::testing::TempDir data;
    const std::string base = data.Path() + "/shot.png";
    const auto r = RunProgram("leafyard", "--headless --autoplay --autoplay-shots 1 --screenshot " + base +
                                              " --seed 1 --frames 200 --data-dir " + data.Path() + "/save",
                              "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The demo player's 200 frames are 3.3 s: pictures at 0, 1, 2 and 3 s, and the last frame's at exit.
    for (const char* name : {"shot-0001.png", "shot-0002.png", "shot-0003.png", "shot-0004.png", "shot.png"}) {
        const std::string file = data.Path() + "/" + name;
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << name << "\n" << r.err;
        char magic[4] = {};
        in.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(data.Path() + "/shot-0005.png"));

    for (const char* bad : {"0", "0.05", "soon"}) {
        const auto refused = RunProgram("leafyard", std::string("--headless --autoplay-shots ") + bad, "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
        EXPECT_NE(refused.exitCode, 0) << bad;
        EXPECT_NE(refused.err.find("--autoplay-shots needs seconds"), std::string::npos) << bad << "\n" << refused.err;
    }
}

}  // namespace
