// The city lookup against a real geo-IP stand-in on 127.0.0.1: each outcome the service can
// give, what it leaves in the city flag and the city, and that the device's address in the
// answer never reaches the log.

#include "tests/platform/PlatformTestSupport.h"

#include "tests/platform/GeoIpServer.h"

#include <chrono>
#include <thread>

namespace game::platformtest {
namespace {

struct LookupCase {
    const char* kind;
    bool flagBefore;        // the scene's city flag
    bool flagAfter;
    const char* cityAfter;
    AdManager::CityLookup state;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.kind; }

const LookupCase LookupCases[] = {
    {"listed", true, false, "上海市", AdManager::CityLookup::Done},
    {"shortname", false, true, "上海", AdManager::CityLookup::Done},  // the name without its last character
    {"unlisted", false, true, "成都市", AdManager::CityLookup::Done},
    {"error", false, true, "未知城市", AdManager::CityLookup::Failed},     // HTTP 500
    {"silent", false, true, "未知城市", AdManager::CityLookup::Failed},    // no answer within 2 s
    {"malformed", false, true, "未知城市", AdManager::CityLookup::Failed},
    {"oversized", false, true, "未知城市", AdManager::CityLookup::Failed}, // cut at the body cap
    {"array", false, true, "未知城市", AdManager::CityLookup::Failed},     // not an object
    {"nocity", false, true, "未知城市", AdManager::CityLookup::Failed},
    {"numbercity", false, true, "未知城市", AdManager::CityLookup::Failed},
};

class CityLookupTest : public PlatformTest, public ::testing::WithParamInterface<LookupCase> {
protected:
    // Runs frames (with real time passing, for the request) until the lookup has ended.
    void WaitForLookup(const AdManager& ads) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        RunFrames(1);
        while (ads.CityLookupState() == AdManager::CityLookup::Pending && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            RunFrames(1);
        }
    }
    GeoIpServer server;
};

TEST_P(CityLookupTest, SetsTheCityFlagFromTheAnswerAndCountsEveryBadAnswerAsFailed) {
    const LookupCase& c = GetParam();
    UseBuildConfig(false, server.Address(c.kind));
    AdManager& ads = MakeAdManager();
    ads.Gating().blackFwhiteT = c.flagBefore;
    const auto started = std::chrono::steady_clock::now();
    WaitForLookup(ads);
    EXPECT_EQ(ads.CityLookupState(), c.state) << AdManager::CityLookupName(ads.CityLookupState());
    EXPECT_EQ(ads.Gating().blackFwhiteT, c.flagAfter);
    EXPECT_EQ(ads.Gating().currentCity, c.cityAfter);
    EXPECT_EQ(server.requests.load(), 1);
    if (std::string(c.kind) == "silent") {
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_GE(waited, 1.9);
        EXPECT_LT(waited, 4.0);
    }
    for (const engine::LogLine& line : engine::Log::Lines()) {
        EXPECT_EQ(line.text.find(DeviceAddress), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("server_time"), std::string::npos) << line.text;
    }
    if (c.state == AdManager::CityLookup::Done) {
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, std::string("当前城市") + c.cityAfter));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CityLookupTest, ::testing::ValuesIn(LookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& param) { return std::string(param.param.kind); });

// Without an address no request is made and the city flag keeps its scene value.
TEST_F(PlatformTest, NoAddressMeansNoLookup) {
    GeoIpServer server;
    AdManager& ads = MakeAdManager();  // the shipped configuration has no address
    ads.Gating().blackFwhiteT = false;
    RunFrames(8);
    EXPECT_EQ(ads.GeoIpAddress(), "");
    EXPECT_EQ(ads.CityLookupState(), AdManager::CityLookup::Off);
    EXPECT_FALSE(ads.Gating().blackFwhiteT);
    EXPECT_EQ(server.requests.load(), 0);
}

// Only https, or plain http to a loopback host; the path "/getIp" goes after the address.
TEST(CityLookupAddressTest, TakesHttpsAndLoopbackHttpOnly) {
    struct Row {
        const char* address;
        const char* url;  // none: refused
    };
    const Row rows[] = {
        {"https://geo.example.com", "https://geo.example.com/getIp"},
        {"https://geo.example.com/api/", "https://geo.example.com/api/getIp"},
        {"https://geo.example.com:8443", "https://geo.example.com:8443/getIp"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/getIp"},
        {"http://127.8.9.10/x", "http://127.8.9.10/x/getIp"},
        {"http://localhost:9", "http://localhost:9/getIp"},
        {"http://[::1]:9", "http://[::1]:9/getIp"},
        {"http://geo.example.com", nullptr},
        {"http://127.0.0.1.example.com", nullptr},
        {"http://127.1", nullptr},
        {"http://128.0.0.1", nullptr},
        {"ftp://geo.example.com", nullptr},
        {"geo.example.com", nullptr},
        {"https://user@geo.example.com", nullptr},
        {"https://geo.example.com/?ip=1", nullptr},
        {"https://geo example.com", nullptr},
        {"https://", nullptr},
    };
    for (const Row& row : rows) {
        std::string why;
        const std::optional<std::string> url = AdGating::LookupUrl(row.address, &why);
        if (row.url) {
            EXPECT_EQ(url.value_or("(refused: " + why + ")"), row.url) << row.address;
        } else {
            EXPECT_FALSE(url.has_value()) << row.address << " -> " << url.value_or("");
            EXPECT_FALSE(why.empty()) << row.address;
        }
    }
}

// A refused address sends nothing and counts as a failed lookup.
TEST_F(PlatformTest, RefusedAddressSendsNothing) {
    UseBuildConfig(false, "http://geo.example.com");
    AdManager& ads = MakeAdManager();
    ads.Gating().blackFwhiteT = false;
    RunFrames(2);
    EXPECT_EQ(ads.CityLookupState(), AdManager::CityLookup::Refused);
    EXPECT_TRUE(ads.Gating().blackFwhiteT);
    EXPECT_EQ(engine::HttpClient::ActiveCount(), 0u);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "plain http is only allowed on a loopback address"));
}

}  // namespace
}  // namespace game::platformtest
