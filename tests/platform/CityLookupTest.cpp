// The city lookup against a real geo-IP stand-in on 127.0.0.1: each outcome the service can
// give, what it leaves in the city flag and the city, and that the device's address in the
// answer never reaches the log.

#include "tests/platform/PlatformTestSupport.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace game::platformtest {
namespace {

// The device's address as the stand-in reports it; it must never be logged.
constexpr const char* DeviceAddress = "203.0.113.77";

std::string Answer(const std::string& city) {
    return R"({"code":"200","data":{"country":"中国","province":"某省","city":")" + city + R"(","ip":")" +
           DeviceAddress + R"(","server_time":"2026-03-14 10:00:00"}})";
}

// Answers GET /<case>/getIp as the case says; counts the requests.
class GeoIpServer {
public:
    GeoIpServer() {
        _server.set_keep_alive_max_count(1);
        _server.Get(R"(/(\w+)/getIp)", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            const std::string kind = req.matches[1];
            if (kind == "listed") res.set_content(Answer("上海市"), "application/json");
            else if (kind == "shortname") res.set_content(Answer("上海"), "application/json");
            else if (kind == "unlisted") res.set_content(Answer("成都市"), "application/json");
            else if (kind == "error") {
                res.status = 500;
                res.set_content(Answer("上海市"), "application/json");
            } else if (kind == "silent") {
                std::unique_lock lock(_mutex);
                _wake.wait_for(lock, std::chrono::seconds(10), [this] { return _closing; });
                res.set_content(Answer("上海市"), "application/json");
            } else if (kind == "malformed") res.set_content(R"({"code":"200","data":{"city":"上海)", "application/json");
            else if (kind == "oversized") {
                // A good answer for a listed city, then blanks past the body cap: what is kept
                // still reads as good JSON, but a cut answer is not trusted.
                res.set_content(Answer("上海市") + std::string(engine::HttpRequest::MaxBodyBytes, ' '), "application/json");
            } else if (kind == "array") res.set_content(R"([{"data":{"city":"上海市"}}])", "application/json");
            else if (kind == "nocity") res.set_content(R"({"code":"200","data":{"ip":"203.0.113.77"}})", "application/json");
            else if (kind == "numbercity") res.set_content(R"({"code":"200","data":{"city":42}})", "application/json");
            else res.status = 404;
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~GeoIpServer() {
        {
            std::lock_guard lock(_mutex);
            _closing = true;
        }
        _wake.notify_all();
        _server.stop();
        _thread.join();
    }
    std::string Address(const std::string& kind) const { return "http://127.0.0.1:" + std::to_string(_port) + "/" + kind; }

    std::atomic<int> requests{0};

private:
    httplib::Server _server;
    int _port = -1;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _closing = false;
};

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
