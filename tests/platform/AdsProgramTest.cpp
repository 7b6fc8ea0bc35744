// The real program, headless, in the yard: --now sets the local clock, --geoip-url points the
// city lookup at the loopback stand-in, and --dump-state's `ads` section shows the decision, the
// city and every host call of the run; a key press on the coin button pays through the desktop
// host.

#include "tests/platform/GeoIpServer.h"

#include "engine/json/Json.h"
#include "tests/support/DumpPath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace game::platformtest {
namespace {

using engine::testing::RunProgram;

using engine::testing::At;

struct ProgramCase {
    const char* name;
    const char* now;
    const char* kind;  // the stand-in's answer
    bool isNative, workDayBlock, canShowAd, cityFlag;
    const char* city;
    const char* lookup;
    const char* nowAtExit;  // the local time when the dump is written (6000 frames, 200 s later)
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

const ProgramCase ProgramCases[] = {
    {"SaturdayInAListedCity", "2026-03-14T10:00", "listed", true, false, false, false, "上海市", "done", "2026-03-14 10:03:20"},
    {"MakeUpSaturdayElsewhere", "2026-02-14T10:00", "unlisted", false, false, true, true, "成都市", "done", "2026-02-14 10:03:20"},
    {"WednesdayServiceDown", "2026-03-11T18:59:55", "error", true, false, false, true, "未知城市", "failed", "2026-03-11 19:03:15"},
    {"IntoTheNewYear", "2026-12-31T23:59:55", "shortname", true, false, false, true, "上海", "done", "2027-01-01 00:03:15"},
};

class AdsProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(AdsProgramTest, DumpShowsTheDecisionAndTheCityOfTheRun) {
    const ProgramCase& c = GetParam();
    GeoIpServer server;
    engine::testing::TempDir data;
    // Headless frames take a fraction of a millisecond; 6000 of them leave the loopback answer
    // ample real time to arrive on a busy machine.
    const auto r = RunProgram("leafyard", std::string("--headless --scene MainScene --frames 6000 --dump-state --now ") +
                                              c.now + " --geoip-url " + server.Address(c.kind) + " --data-dir " + data.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const engine::JsonValue dump = engine::Json::Parse(r.out);
    EXPECT_EQ(At(dump, {"ads", "isNative"}).AsBool(), c.isNative);
    EXPECT_EQ(At(dump, {"ads", "workDayAdBlockTime"}).AsBool(), c.workDayBlock);
    EXPECT_EQ(At(dump, {"ads", "canShowAd"}).AsBool(), c.canShowAd);
    EXPECT_EQ(At(dump, {"ads", "cityFlag"}).AsBool(), c.cityFlag);
    EXPECT_EQ(At(dump, {"ads", "currentCity"}).AsString(), c.city);
    EXPECT_EQ(At(dump, {"ads", "cityLookup"}).AsString(), c.lookup);
    EXPECT_EQ(At(dump, {"ads", "now"}).AsString(), c.nowAtExit);
    EXPECT_FALSE(At(dump, {"ads", "adFree"}).AsBool());
    EXPECT_EQ(At(dump, {"ads", "channel"}).AsString(), "");  // no platform buttons in the yard
    ASSERT_EQ(At(dump, {"ads", "hostCalls"}).Size(), 1u);
    EXPECT_EQ(At(dump, {"ads", "hostCalls"}).AsArray()[0].AsString(), "GetGameName");
    EXPECT_EQ(server.requests.load(), 1);
    EXPECT_NE(r.err.find("Desktop host: call GetGameName"), std::string::npos);
    EXPECT_EQ(r.err.find(DeviceAddress), std::string::npos) << "the device's address is never logged";
}

INSTANTIATE_TEST_SUITE_P(Runs, AdsProgramTest, ::testing::ValuesIn(ProgramCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

TEST(AdsProgramRunTest, WithoutAGeoIpAddressNoRequestIsMade) {
    GeoIpServer server;
    engine::testing::TempDir data;
    const auto r = RunProgram("leafyard", "--headless --scene MainScene --frames 60 --dump-state --now 2026-03-14T10:00 "
                                          "--data-dir " + data.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const engine::JsonValue dump = engine::Json::Parse(r.out);
    EXPECT_EQ(At(dump, {"ads", "cityLookup"}).AsString(), "off");
    EXPECT_TRUE(At(dump, {"ads", "cityFlag"}).AsBool()) << "the scene's value";
    EXPECT_EQ(At(dump, {"ads", "currentCity"}).AsString(), "未知城市");
    EXPECT_EQ(server.requests.load(), 0);
    EXPECT_NE(r.err.find("City lookup off"), std::string::npos);
}

// V presses the coin button; the desktop host plays the video (headless: at once) and the
// player is paid 10 coins, once.
TEST(AdsProgramRunTest, CoinButtonKeyPaysTenCoinsThroughTheDesktopHost) {
    engine::testing::TempDir data;
    // A new game opens the journal first; Escape closes it, as a player would, and V works once
    // it has slid away and no longer covers the button.
    data.WriteFile("coins.script", "0.2 key-down Escape\n0.25 key-up Escape\n1.4 key-down V\n1.5 key-up V\n");
    const auto r = RunProgram("leafyard", "--headless --scene MainScene --frames 60 --dump-state --input-script " +
                                              data.File("coins.script") + " --data-dir " + data.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const engine::JsonValue dump = engine::Json::Parse(r.out);
    EXPECT_EQ(At(dump, {"player", "coinCount"}).AsFloat(), 10.0f);
    const engine::JsonValue& calls = At(dump, {"ads", "hostCalls"});
    ASSERT_EQ(calls.Size(), 2u);
    EXPECT_EQ(calls.AsArray()[1].AsString(), "GameVideo");
    EXPECT_NE(r.err.find("Desktop host: call GameVideo"), std::string::npos);
}

TEST(AdsProgramRunTest, BadNowOrGeoIpFlagsStopTheRunWithCodeTwo) {
    struct Row {
        const char* args;
        const char* message;
    };
    const Row rows[] = {
        {"--now 2026-02-30T10:00", "--now needs a local date and time"},
        {"--now 2026-02-14", "--now needs a local date and time"},
        {"--now", "--now needs a value"},
        {"--geoip-url", "--geoip-url needs a value"},
    };
    for (const Row& row : rows) {
        const auto r = RunProgram("leafyard", std::string("--headless ") + row.args);
        EXPECT_EQ(r.exitCode, 2) << row.args;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << row.args << ": " << r.err;
    }
}

}  // namespace
}  // namespace game::platformtest
