// The real game, played by scripts in the shipped yard from hand-made saves: a player with
// coins opens the journal with J, goes to the upgrades and buys a step; a player one leaf short of clearing the porch picks it up, sees the banner and the
// free-upgrade panel, takes one free upgrade and plays on. What they end with is read from
// --dump-state and from the save the run left behind. Pointer positions are pixels of the
// 1280 × 720 headless screen (two thirds of the 1920 × 1080 layout).

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/PlayYard.h"
#include "tests/support/DumpPath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using engine::JsonValue;
using engine::testing::RunProgram;

constexpr const char* PlayerKey = "Quillmoor.PlayerInfo.v1";

using engine::testing::Play;
using engine::testing::PlayResult;

using engine::testing::At;

JsonValue SavedRecord(const engine::testing::TempDir& data) {
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    return engine::Json::Parse(store->GetString(PlayerKey));
}

// A save as the game writes it after a first start, then changed by `edit`: the hand-made save.
void MakeSave(const engine::testing::TempDir& data, const std::function<void(JsonValue&)>& edit) {
    const PlayResult first = Play(data, "0.1 quit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    JsonValue record = SavedRecord(data);
    edit(record);
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    store->SetString(PlayerKey, engine::Json::Write(record));
    ASSERT_TRUE(store->Flush());
}

void Set(JsonValue& object, const char* name, JsonValue value) { *object.Find(name) = std::move(value); }

// A left click at (x, y) at time t.
std::string Click(double t, int x, int y) {
    return std::to_string(t) + " mouse-pos " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(t + 0.05) + " mouse-down left\n" + std::to_string(t + 0.1) + " mouse-up left\n";
}

TEST(JournalPlay, JOpensTheJournalWhereAStepIsBoughtAndTheRankAndTheCoinsAreSaved) {
    engine::testing::TempDir data;
    MakeSave(data, [](JsonValue& r) { Set(r, "coinCount", 30.0f); });
    std::string script =
        "0.5 key-down J\n"
        "0.6 key-up J\n";
    script += Click(1.0, 590, 65);    // the upgrades tab
    script += Click(1.5, 735, 237);   // the cooldown row: 25 coins of 30
    script += "2.5 quit\n";
    const PlayResult run = Play(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;

    EXPECT_EQ(engine::Json::Write(At(run.dump, {"screen", "panels"})), R"(["JournalPanelUI"])");
    EXPECT_EQ(At(run.dump, {"screen", "journalTab"}).AsString(), "Upgrade");
    EXPECT_EQ(At(run.dump, {"ranks", "CollectTime"}).AsInteger(), 1);
    EXPECT_FLOAT_EQ(At(run.dump, {"player", "coinCount"}).AsFloat(), 5);  // 30 − 25
    EXPECT_FLOAT_EQ(At(run.dump, {"player", "collectCooldown"}).AsFloat(), 0.22f);

    const JsonValue saved = SavedRecord(data);
    EXPECT_EQ(saved.Find("continuesCollectLeafRank")->AsInteger(), 1);
    EXPECT_FLOAT_EQ(saved.Find("coinCount")->AsFloat(), 5);
}

// From the start the crosshair rests on porch leaves: a click there picks up three. While the
// journal a new game opens is up, clicks land on the journal; once Escape has closed it, the
// same click picks leaves up again.
TEST(JournalPlay, ClicksOnTheOpenJournalNeverReachTheYardAndOnceEscapeClosesItTheyDo) {
    engine::testing::TempDir data;
    std::string script = Click(0.5, 640, 360) + Click(0.8, 640, 360);
    script +=
        "1.2 key-down Escape\n"
        "1.3 key-up Escape\n";
    script += "1.9 mouse-down left\n1.95 mouse-up left\n";  // the cursor is captured again: a click aims
    script += "2.5 quit\n";
    const PlayResult run = Play(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(At(run.dump, {"screen", "panels"}).Size(), 0u);
    EXPECT_EQ(At(run.dump, {"screen", "journalTab"}).AsString(), "Tips");
    EXPECT_EQ(At(run.dump, {"areas", "MenLang", "collected"}).AsInteger(), 3);  // one click's worth
}

TEST(JournalPlay, ClearingThePorchShowsTheBannerAndTheFreeUpgradesOneIsTakenAndPlayGoesOn) {
    engine::testing::TempDir data;
    MakeSave(data, [](JsonValue& r) {
        JsonValue& porch = *r.Find("AreaProgressMap")->Find("MenLang");
        Set(porch, "CollectedCount", porch.Find("TotalCount")->AsInteger() - 1);
    });
    // Onto the porch, looking down at the leaves; one click of three leaves: the first clears it.
    std::string script =
        "0.2 key-down W\n"
        "1.2 key-up W\n"
        "1.3 mouse-move 0 150\n"
        "1.7 mouse-down left\n"
        "1.75 mouse-up left\n";
    script += Click(3.0, 1018, 285);  // the first row's free upgrade: continuous collecting
    script += Click(3.5, 787, 675);   // continue
    script += "4.5 quit\n";
    const PlayResult run = Play(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;

    EXPECT_TRUE(At(run.dump, {"areas", "MenLang", "complete"}).AsBool());
    EXPECT_GT(At(run.dump, {"areas", "MenLang", "collected"}).AsInteger(),
              At(run.dump, {"areas", "MenLang", "total"}).AsInteger());  // leaves counted after the last one
    EXPECT_EQ(At(run.dump, {"player", "activeLeafArea"}).AsString(), "RuKou");
    EXPECT_TRUE(At(run.dump, {"player", "canDash"}).AsBool());
    // One free upgrade, saved, and the panel closed by continue.
    EXPECT_EQ(At(run.dump, {"ranks", "ContinuesCollect"}).AsInteger(), 1);
    EXPECT_EQ(At(run.dump, {"ranks", "CollectTime"}).AsInteger(), 0);
    EXPECT_EQ(At(run.dump, {"screen", "panels"}).Size(), 0u);
    EXPECT_TRUE(SavedRecord(data).Find("isUnLockContinuesCollectLeaf")->AsBool());
}

}  // namespace
