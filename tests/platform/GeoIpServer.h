#pragma once

// A stand-in for the maker's geo-IP service on 127.0.0.1, in its own thread: GET
// /<kind>/getIp answers as <kind> says (a listed city, the same name shortened, an unlisted
// city, HTTP 500, silence, a malformed, cut or shapeless body). It counts the requests.

#include "engine/net/HttpRequest.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace game::platformtest {

// The device's address as the stand-in reports it; it must never be logged.
inline constexpr const char* DeviceAddress = "203.0.113.77";

inline std::string Answer(const std::string& city) {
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

}  // namespace game::platformtest
