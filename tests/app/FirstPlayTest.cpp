// The real game, played by scripts from a fresh save in the shipped yard: a player walks onto
// the porch (the first area), looks down at the leaves, clicks them up, walks round to the bin,
// holds Q and is paid; another keeps clicking until the carrying capacity is reached. What they
// end with is read from --dump-state and from the save file the run left behind.

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/PlayYard.h"
#include "tests/support/DumpPath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace {

using engine::testing::RunProgram;

// A new game opens the journal on its tips tab; Escape closes it. Then walks from the start
// (the entrance path, facing the porch) up the steps onto the deck and looks down at the
// leaves. Mouse motion is in pixels: 150 down tilts the view 30° further down.
constexpr const char* OntoThePorch =
    "0.05 key-down Escape\n"
    "0.1 key-up Escape\n"
    "0.2 key-down W\n"
    "1.2 key-up W\n"
    "1.3 mouse-move 0 150\n";

// `clicks` left clicks 0.3 s apart from `from` (the collect cooldown is 0.25 s), turning the
// view 3° right every third click so fresh leaves come under the crosshair.
std::string Clicks(double from, int clicks) {
    std::string text;
    char line[64];
    for (int i = 0; i < clicks; ++i) {
        const double t = from + 0.3 * i;
        std::snprintf(line, sizeof line, "%.2f mouse-down 0\n%.2f mouse-up 0\n", t, t + 0.05);
        text += line;
        if (i % 3 == 2) {
            std::snprintf(line, sizeof line, "%.2f mouse-move 15 0\n", t + 0.1);
            text += line;
        }
    }
    return text;
}

using engine::testing::Play;
using engine::testing::PlayResult;

using engine::testing::At;

TEST(FirstPlay, AFreshPlayerCollectsOnThePorchThrowsTheLeavesInTheBinAndIsPaid) {
    engine::testing::TempDir data;
    std::string script = OntoThePorch;
    script += Clicks(1.7, 7);
    // Turn round, step off the porch, walk east along the house front to the bin and face it.
    script +=
        "3.8 mouse-move 900 -100\n"
        "4.0 key-down W\n"
        "4.5 key-up W\n"
        "4.6 mouse-move -450 0\n"
        "4.8 key-down W\n"
        "9.3 key-up W\n"
        "9.4 mouse-move -450 0\n"
        "9.6 key-down W\n"
        "10.0 key-up W\n"
        // A press throws at most 20 leaves; the second takes the rest.
        "10.5 key-down Q\n"
        "12.0 key-up Q\n"
        "12.2 key-down Q\n"
        "13.0 key-up Q\n"
        "14.0 quit\n";
    const PlayResult run = Play(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;

    // The journal a new game opened was closed, and the first-start flag went with it.
    EXPECT_EQ(At(run.dump, {"screen", "panels"}).Size(), 0u);
    EXPECT_FALSE(At(run.dump, {"player", "newStart"}).AsBool());
    const int collected = static_cast<int>(At(run.dump, {"areas", "MenLang", "collected"}).AsInteger());
    EXPECT_GE(collected, 15);  // 7 clicks of up to 3 leaves
    EXPECT_EQ(At(run.dump, {"player", "collectedLeafCount"}).AsInteger(), 0);
    EXPECT_EQ(At(run.dump, {"player", "collectingLeafCount"}).AsInteger(), 0);
    // A leaf is worth 0.01 at the start.
    const float coins = At(run.dump, {"player", "coinCount"}).AsFloat();
    EXPECT_NEAR(coins, 0.01f * static_cast<float>(collected), 1e-4f);
    EXPECT_EQ(At(run.dump, {"leafWorld", "perArea", "MenLang", "collected"}).AsInteger(), collected);

    // The run saved on its way out: the same coins, and the porch's leaves stay picked up.
    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    const engine::JsonValue saved = engine::Json::Parse(store->GetString("Quillmoor.PlayerInfo.v1"));
    EXPECT_EQ(saved.Find("coinCount")->AsFloat(), coins);
    EXPECT_EQ(saved.Find("collectedLeafCount")->AsInteger(), 0);
    EXPECT_FALSE(store->GetString("Quillmoor.LeafWorld.v1.MenLang").empty());

    // The next start finds the porch as it was left.
    const PlayResult again = Play(data, "0.5 quit\n");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(At(again.dump, {"leafWorld", "perArea", "MenLang", "collected"}).AsInteger(), collected);
    EXPECT_EQ(At(again.dump, {"player", "coinCount"}).AsFloat(), coins);
    // ... and does not open the journal again.
    EXPECT_EQ(At(again.dump, {"screen", "panels"}).Size(), 0u);
}

TEST(FirstPlay, ClickingOnOnceTheCarryingCapacityIsReachedCollectsNothingMoreAndThePromptStays) {
    engine::testing::TempDir data;
    // 25 clicks of 3 leaves would be 75; the hands hold 50.
    const std::string script = std::string(OntoThePorch) + Clicks(1.7, 25) + "10.0 quit\n";
    const PlayResult run = Play(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(At(run.dump, {"player", "maxCollectedLeafCount"}).AsInteger(), 50);
    EXPECT_EQ(At(run.dump, {"player", "collectedLeafCount"}).AsInteger(), 50);
    EXPECT_EQ(At(run.dump, {"player", "collectingLeafCount"}).AsInteger(), 0);
    EXPECT_EQ(At(run.dump, {"areas", "MenLang", "collected"}).AsInteger(), 50);
    // Leaves are still aimed at, so the pick-up prompt still shows.
    EXPECT_EQ(At(run.dump, {"screen", "tip"}).AsString(), "捡起");
}

}  // namespace
