// The real game from its default first scene: the start menu shows, a tap on start loads the
// yard, the player walks onto the porch, collects, pauses, saves and returns to the menu, and
// the save holds what was collected. The same yard played with a game controller from an
// input script. Touch is used for the menu run because a headless run has no window to free
// the cursor from, and the on-screen controls are the phone player's path.

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::testing::RunProgram;

// Screen points of the 1280 × 720 run (pixels from the top-left).
constexpr const char* MenuToMenu =
    // The start button.
    "0.5 touch-down 0 640 440\n"
    "0.6 touch-up 0\n"
    // In the yard a new game opens the journal; it is closed first.
    "2.6 key-down Escape\n"
    "2.65 key-up Escape\n"
    // The stick forward for a second, onto the porch; a drag on the right half
    // tilts the view down at the leaves.
    "3.1 touch-down 1 173 547\n"
    "3.2 touch-move 1 173 480\n"
    "4.3 touch-up 1\n"
    "4.4 touch-down 2 900 200\n"
    "4.5 touch-move 2 900 300\n"
    "4.6 touch-move 2 900 400\n"
    "4.7 touch-move 2 900 500\n"
    "4.8 touch-up 2\n"
    // Three taps of the collect button.
    "5.0 touch-down 3 1147 467\n5.05 touch-up 3\n"
    "5.4 touch-down 3 1147 467\n5.45 touch-up 3\n"
    "5.8 touch-down 3 1147 467\n5.85 touch-up 3\n"
    // Pause, save, back to the menu.
    "6.5 touch-down 4 640 53\n6.55 touch-up 4\n"
    "7.0 touch-down 5 640 343\n7.05 touch-up 5\n"
    "7.3 touch-down 6 640 523\n7.35 touch-up 6\n"
    "8.0 quit\n";

TEST(MenuPlay, FromTheMenuIntoTheYardAndBackTheSaveHoldsTheProgress) {
    engine::testing::TempDir data;
    data.WriteFile("play.txt", MenuToMenu);
    const auto r = RunProgram("leafyard", "--headless --dump-state --data-dir " + data.Path() + " --input-script " +
                                              data.File("play.txt"),
                              "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    const engine::JsonValue dump = engine::Json::Parse(r.out);
    EXPECT_EQ(dump.Find("scene")->AsString(), "Menu");
    EXPECT_TRUE(dump.Find("player")->IsNull()) << "no player state in the menu";
    ASSERT_NE(dump.Find("settings"), nullptr);
    EXPECT_EQ(dump.Find("settings")->Find("frameRateCap")->AsInteger(), 30);
    // Start, pause and return each asked the ad bridge for their interstitial. The start's is
    // gated (no city was looked up, so the bridge holds it back); the pause panel's reaches
    // the host.
    std::size_t asked = 0;
    for (std::size_t at = r.err.find("播放插屏广告"); at != std::string::npos; at = r.err.find("播放插屏广告", at + 1)) ++asked;
    EXPECT_GE(asked, 2u) << "the start and the pause";
    EXPECT_NE(r.err.find("interstitial 'OnPanelCha'"), std::string::npos);

    auto store = engine::KeyValueStore::Open(data.File("leafyard.sqlite3"));
    const engine::JsonValue player = engine::Json::Parse(store->GetString("Quillmoor.PlayerInfo.v1"));
    const std::int64_t carried = player.Find("collectedLeafCount")->AsInteger();
    EXPECT_GE(carried, 3) << "three taps of up to three leaves";
    const engine::JsonValue porch = engine::Json::Parse(store->GetString("Quillmoor.LeafWorld.v1.MenLang"));
    EXPECT_EQ(static_cast<std::int64_t>(porch.Find("collectedLeafIds")->AsArray().size()), carried);

    // The yard opened again starts from there.
    const auto again = RunProgram("leafyard", "--headless --scene MainScene --frames 3 --dump-state --data-dir " + data.Path(),
                                  "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const engine::JsonValue next = engine::Json::Parse(again.out);
    EXPECT_EQ(next.Find("scene")->AsString(), "MainScene");
    EXPECT_EQ(next.Find("player")->Find("collectedLeafCount")->AsInteger(), carried);
    EXPECT_EQ(next.Find("areas")->Find("MenLang")->Find("collected")->AsInteger(), carried);
}

// The left stick walks onto the porch, the right stick looks down, the right trigger collects
// and A jumps; the dump shows where the player stands and looks.
TEST(MenuPlay, AGameControllerPlaysTheYard) {
    engine::testing::TempDir data;
    data.WriteFile("pad.txt",
                   "0.0 pad-added\n"
                   // The journal a new game opens is closed first.
                   "0.1 key-down Escape\n0.15 key-up Escape\n"
                   "0.2 pad-axis LeftY -1\n1.2 pad-axis LeftY 0\n"
                   "1.3 pad-axis RightY 1\n1.55 pad-axis RightY 0\n"
                   "1.7 pad-axis RightTrigger 1\n1.75 pad-axis RightTrigger 0\n"
                   "2.0 pad-axis RightTrigger 1\n2.05 pad-axis RightTrigger 0\n"
                   "2.3 pad-axis RightTrigger 1\n2.35 pad-axis RightTrigger 0\n"
                   "2.6 pad-button A down\n2.7 pad-button A up\n"
                   "2.8 quit\n");
    const auto r = RunProgram("leafyard", "--headless --scene MainScene --dump-state --data-dir " + data.Path() +
                                              " --input-script " + data.File("pad.txt"),
                              "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const engine::JsonValue dump = engine::Json::Parse(r.out);
    const engine::JsonValue& player = *dump.Find("player");
    EXPECT_GE(player.Find("collectedLeafCount")->AsInteger() + player.Find("collectingLeafCount")->AsInteger(), 3);
    const engine::JsonValue::Array& at = player.Find("position")->AsArray();
    ASSERT_EQ(at.size(), 3u);
    // It started at z -8.5 on the path and faced north; a second of walking is 5 m.
    EXPECT_GT(at[2].AsFloat(), -5.0f);
    EXPECT_GT(at[1].AsFloat(), 1.2f) << "in the air from the jump, above the porch floor";
    EXPECT_GT(player.Find("pitch")->AsFloat(), 30.0f) << "looked down";
    EXPECT_NEAR(player.Find("yaw")->AsFloat(), 0.0f, 0.5f);
}

// The menu's row of platform page buttons on the desktop's channel: privacy and customer
// service show (more games and account deletion do not), and a click on a shown one reaches
// the host; a click where a hidden one would be does nothing.
TEST(MenuPlay, TheMenusPlatformButtonsShowForTheChannelAndAClickReachesTheHost) {
    engine::testing::TempDir data;
    // The row's centre line is 665 px down on the 1280 × 720 screen; privacy at x 340, more
    // games at 540, customer service at 940.
    data.WriteFile("pages.txt",
                   "0.5 mouse-pos 340 665\n0.6 mouse-down left\n0.65 mouse-up left\n"
                   "0.8 mouse-pos 540 665\n0.9 mouse-down left\n0.95 mouse-up left\n"
                   "1.1 mouse-pos 940 665\n1.2 mouse-down left\n1.25 mouse-up left\n"
                   "1.5 quit\n");
    const auto r = RunProgram("leafyard", "--headless --dump-state --data-dir " + data.Path() + " --input-script " +
                                              data.File("pages.txt"),
                              "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    const engine::JsonValue dump = engine::Json::Parse(r.out);
    EXPECT_EQ(dump.Find("scene")->AsString(), "Menu");
    const engine::JsonValue& ads = *dump.Find("ads");
    EXPECT_EQ(ads.Find("channel")->AsString(), "Desktop");
    EXPECT_EQ(*ads.Find("platformButtons"), engine::Json::Parse(R"(["YinSi","KeFu"])"));
    EXPECT_EQ(*ads.Find("hostCalls"), engine::Json::Parse(R"(["GetGameName","CallAndroidControlPalformShow","YinSi","KeFu"])"));
    EXPECT_NE(r.err.find("Desktop host: call YinSi"), std::string::npos);
    EXPECT_NE(r.err.find("Desktop host: call KeFu"), std::string::npos);
}

}  // namespace
