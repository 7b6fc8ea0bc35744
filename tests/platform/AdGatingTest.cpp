// The ad rules decided through the real bridge: the local clock set per case, the shipped
// calendar (with a few dates of 2027 added where a case needs a listed second year), the city
// flag and channel as the host and the lookup would leave them, the build switch, and the real
// desktop host recording what reached it.

#include "tests/platform/PlatformTestSupport.h"

#include <cctype>
#include <optional>
#include <string>

namespace game::platformtest {
namespace {

constexpr const char* Never = nullptr;

struct GateCase {
    const char* name;
    const char* before;       // a moment asked about first in the same run (or none)
    const char* now;          // local date and time of the decision
    bool listedCity;          // the lookup found a listed city (city flag false)
    const char* channel;
    bool adFree;
    double sinceInterstitial; // real seconds since the last gated interstitial (999: never)
    double sinceNative;       // real seconds since the last native pop-up (999: never)
    // expected
    bool isNative;
    bool workDayBlock;
    bool canShowAd;
    bool interstitial;        // ShowYuanSheng(false) reached the host ("ChaPing")
    bool nativePopup;         // ShowNativeAutoPopup reached the host ("ChaPing")
    bool chest;               // ShowADBox offered a chest
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

// 2026-03-11 is a Wednesday, 2026-03-14 a Saturday, 2026-10-01 a Thursday (a listed holiday),
// 2026-02-14 a Saturday (a listed make-up day), 2026-12-31 a Thursday, 2027-01-04 a Monday
// (listed for this test as a holiday of 2027 only), 2028-10-02 a Monday (2028 is not listed, so
// its first week of October is ordinary).
const GateCase Cases[] = {
    // name                              before               now                 city  channel   free  sinceI sinceN  nat    block  can    inter  native chest
    {"weekday 07:59 is rest time",         Never, "2026-03-11T07:59:59", true,  "Oppo",   false, 999, 999, true,  true,  false, true,  true,  true},
    {"weekday 08:00 is working time",      Never, "2026-03-11T08:00",    true,  "Oppo",   false, 999, 999, false, true,  false, false, true,  false},
    {"weekday 18:59 is working time",      Never, "2026-03-11T18:59:59", false, "Oppo",   false, 999, 999, false, true,  false, false, true,  false},
    {"weekday 19:00 is rest time",         Never, "2026-03-11T19:00",    false, "Oppo",   false, 999, 999, true,  false, false, false, true,  false},
    {"weekday 19:00 in a listed city",     Never, "2026-03-11T19:00",    true,  "Vivo",   false, 999, 999, true,  false, false, true,  true,  true},
    {"holiday on a weekday",               Never, "2026-10-01T10:00",    true,  "XiaoMi", false, 999, 999, true,  true,  false, true,  true,  true},
    {"make-up day on a weekend",           Never, "2026-02-14T10:00",    false, "HuaWei", false, 999, 999, false, false, true,  false, true,  false},
    {"make-up day, listed city",           Never, "2026-02-14T10:00",    true,  "Oppo",   false, 999, 999, false, false, false, false, true,  false},
    {"ordinary Saturday, HuaWei",          Never, "2026-03-14T10:00",    true,  "HuaWei", false, 999, 999, true,  false, false, true,  true,  false},
    {"desktop channel gets no chest",      Never, "2026-03-14T10:00",    true,  "Desktop",false, 999, 999, true,  false, false, true,  true,  false},
    {"channel letter case differs",        Never, "2026-03-14T10:00",    true,  "oppo",   false, 999, 999, true,  false, false, true,  true,  false},
    {"a year the calendar does not list",  Never, "2028-10-02T10:00",    true,  "Oppo",   false, 999, 999, false, true,  false, false, true,  false},
    {"New Year within one run",            "2026-12-31T10:00", "2027-01-04T10:00", true, "Oppo", false, 999, 999, true, true, false, true, true, true},
    {"cooldowns at exactly 30 s",          Never, "2026-03-14T10:00",    true,  "Vivo",   false, 30,  30,  true,  false, false, false, true,  true},
    {"cooldowns just off 30 s",            Never, "2026-03-14T10:00",    true,  "Vivo",   false, 30.25, 29.75, true, false, false, true, false, true},
    {"ad-free build",                      Never, "2026-03-14T10:00",    true,  "Oppo",   true,  999, 999, true,  false, false, false, false, false},
};

class AdGateTableTest : public PlatformTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(AdGateTableTest, DecidesByClockCalendarCityChannelCooldownAndBuild) {
    const GateCase& c = GetParam();
    UseBuildConfig(c.adFree);
    UseCalendarWith({"2027-01-04"}, {});
    AdManager& ads = MakeAdManager();
    RunFrames(4);  // real time 1 s: every cooldown sum below is exact
    ASSERT_EQ(engine::Time::UnscaledTime(), 1.0);
    ads.ChannName = c.channel;
    ads.Gating().blackFwhiteT = !c.listedCity;
    ads.Gating().lastSwitchInterstitialTime = 1.0 - c.sinceInterstitial;
    ads.Gating().lastNativeAutoTime = 1.0 - c.sinceNative;
    if (c.before) {
        SetNow(c.before);
        EXPECT_FALSE(ads.IsNative()) << "the run's first moment is working time";
    }
    SetNow(c.now);

    EXPECT_EQ(ads.IsNative(), c.isNative);
    EXPECT_EQ(ads.IsWorkDayAdBlockTime(), c.workDayBlock);
    EXPECT_EQ(ads.CanShowAd(), c.canShowAd);

    Forget();
    ads.ShowYuanSheng(false);
    EXPECT_EQ(HostGot("ChaPing"), c.interstitial);
    EXPECT_EQ(ads.IsNativeAutoOnCooldown(), c.sinceNative < 30);
    Forget();
    ads.ShowNativeAutoPopup();
    EXPECT_EQ(HostGot("ChaPing"), c.nativePopup);
    // The pause interstitial has no rule but the build's.
    Forget();
    ads.ShowYuanSheng(true);
    EXPECT_EQ(HostGot("OnPanelCha"), !c.adFree);

    bool rewarded = false;
    ads.ShowADBox([&rewarded] { rewarded = true; });
    const BoxManager* chest = world->FindObjectOfType<BoxManager>();
    EXPECT_EQ(chest != nullptr, c.chest);
    if (chest) {
        EXPECT_TRUE(chest->isShowBox);
    }
    EXPECT_FALSE(rewarded);
}

std::string CaseName(const ::testing::TestParamInfo<GateCase>& param) {
    std::string name;
    for (const char* p = param.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AdGateTableTest, ::testing::ValuesIn(Cases), CaseName);

// The gated interstitial twice 10 s apart reaches the host once; after more than 30 s it
// does again. The cooldown counts real time, so a stopped game clock does not hold it up.
TEST_F(PlatformTest, GatedInterstitialCooldownCountsRealTime) {
    AdManager& ads = MakeAdManager();
    ads.Gating().blackFwhiteT = false;
    SetNow("2026-03-14T10:00");
    engine::Time::SetTimeScale(0);
    RunFrames(1);
    Forget();
    ads.ShowYuanSheng(false);
    RunFrames(40);  // 10 s
    ads.ShowYuanSheng(false);
    RunFrames(81);  // 30.25 s after the first
    ads.ShowYuanSheng(false);
    EXPECT_EQ(HostReceived(), (std::vector<std::string>{"ChaPing", "ChaPing"}));
    engine::Time::SetTimeScale(1);
}

// Intervals below 0.01 s count as 0.01 s: two requests in one frame still meet a cooldown.
TEST_F(PlatformTest, CooldownsBelowAHundredthOfASecondCountAsAHundredth) {
    AdManager& ads = MakeAdManager();
    ads.Gating().blackFwhiteT = false;
    ads.Gating().switchInterstitialInterval = -5;
    ads.Gating().nativeAutoInterval = 0;
    SetNow("2026-03-14T10:00");
    RunFrames(1);
    Forget();
    ads.ShowYuanSheng(false);
    ads.ShowYuanSheng(false);
    ads.ShowNativeAutoPopup();
    ads.ShowNativeAutoPopup();
    EXPECT_EQ(HostReceived(), (std::vector<std::string>{"ChaPing", "ChaPing"}));
    RunFrames(1);
    ads.ShowYuanSheng(false);
    ads.ShowNativeAutoPopup();
    EXPECT_EQ(HostReceived().size(), 4u);
}

// The end of the time range is 2026-06-06 18:00:00, itself outside it.
TEST_F(PlatformTest, TimeRangeEndsOnTheSixthOfJuneAtSix) {
    const std::pair<const char*, bool> rows[] = {
        {"2025-12-31T23:59:59", true}, {"2026-06-06T17:59:59", true}, {"2026-06-06T18:00", false},
        {"2026-06-07T00:00", false},   {"2027-01-01T00:00", false},
    };
    for (const auto& [now, inRange] : rows) {
        SetNow(now);
        EXPECT_EQ(AdManager::InTimeRange(), inRange) << now;
    }
}

// The local clock: read as given, runs on with the engine's real-time clock, formats with the
// Gregorian calendar, and takes only well-formed dates.
TEST(LocalClockTest, StartsWhereToldAndRunsOnWithRealTime) {
    engine::World world;
    engine::LocalClock::SetStart(*engine::LocalDateTime::Parse("2026-12-31T23:59:58"));
    EXPECT_EQ(engine::LocalClock::Now().DateTimeText(), "2026-12-31 23:59:58");
    for (int i = 0; i < 9; ++i) world.RunFrame(0.25f);  // 2.25 s
    const engine::LocalDateTime now = engine::LocalClock::Now();
    EXPECT_EQ(now.DateTimeText(), "2027-01-01 00:00:00");
    EXPECT_EQ(now.WeekdayName(), "Friday");
    engine::LocalClock::UseSystemClock();
}

TEST(LocalClockTest, ParsesOnlyRealDatesAndTimes) {
    struct Row {
        const char* text;
        const char* expected;  // DateTimeText, or none when refused
    };
    const Row rows[] = {
        {"2026-02-14T10:00", "2026-02-14 10:00:00"},
        {"2026-02-14T10:00:07", "2026-02-14 10:00:07"},
        {"2028-02-29T23:59:59", "2028-02-29 23:59:59"},
        {"2026-02-29T10:00", nullptr},  // not a leap year
        {"2026-13-01T10:00", nullptr},
        {"2026-02-14T24:00", nullptr},
        {"2026-02-14T10:60", nullptr},
        {"2026-02-14 10:00", nullptr},
        {"2026-2-14T10:00", nullptr},
        {"2026-02-14T10:00:", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        const auto parsed = engine::LocalDateTime::Parse(row.text);
        if (!row.expected) {
            EXPECT_FALSE(parsed.has_value()) << row.text;
        } else {
            ASSERT_TRUE(parsed.has_value()) << row.text;
            EXPECT_EQ(parsed->DateTimeText(), row.expected) << row.text;
        }
    }
}

// The shipped calendar lists 2026's 33 holidays and 5 make-up days, as full dates.
TEST_F(PlatformTest, ShippedCalendarListsTheYearsDates) {
    auto calendar = engine::Resources::Load<AdCalendar>(AdManager::CalendarName);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->holidays.size(), 33u);
    EXPECT_EQ(calendar->vacations.size(), 5u);
    for (const char* date : {"2026-01-01", "2026-02-15", "2026-02-23", "2026-04-06", "2026-05-05", "2026-06-21",
                             "2026-09-27", "2026-10-07"}) {
        EXPECT_TRUE(calendar->IsHoliday(date)) << date;
    }
    for (const char* date : {"2026-02-14", "2026-02-28", "2026-05-09", "2026-09-20", "2026-10-10"}) {
        EXPECT_TRUE(calendar->IsMakeUpDay(date)) << date;
    }
    EXPECT_FALSE(calendar->IsHoliday("2027-01-01"));
    EXPECT_FALSE(calendar->IsHoliday("2026-10-08"));
}

// A calendar entry that is not a full date is named in a warning when the calendar is read.
TEST_F(PlatformTest, CalendarWarnsAboutEntriesThatAreNotDates) {
    dir.WriteFile("resources/SO/AdCalendar.json", R"({"type": "AdCalendar", "fields": {
        "holidays": ["2026-10-01", "10-02", "2026-02-30"], "vacations": ["2026-2-14"]}})");
    engine::Assets::SetRoot(dir.Path());
    engine::Assets::ClearCache();
    auto calendar = engine::Resources::Load<AdCalendar>(AdManager::CalendarName);
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->IsHoliday("2026-10-01"));
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 3u);
    for (const char* bad : {"'10-02' in holidays", "'2026-02-30' in holidays", "'2026-2-14' in vacations"}) {
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, bad)) << bad;
    }
}

}  // namespace
}  // namespace game::platformtest
