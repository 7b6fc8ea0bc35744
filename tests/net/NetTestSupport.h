#pragma once

// Shared pieces of the net tests: a real HTTP server on 127.0.0.1 running in its own thread,
// a world driven frame by frame as the game would drive it, and a port nobody listens on.

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

// A body of `size` bytes in a repeating a..z pattern, so a cut shows where it happened.
inline std::string PatternBody(std::size_t size) {
    std::string body(size, 'a');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

// Serves the test routes. Handlers run on the server's own threads; /silent holds its
// connection open without answering until the server is torn down.
class TestServer {
public:
    explicit TestServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : _server(std::move(server)) {
        httplib::Server& s = *_server;
        // One request per connection, and more workers than the test with the most requests
        // at once, so no request queues behind a kept-alive connection.
        s.set_keep_alive_max_count(1);
        s.new_task_queue = [] { return new httplib::ThreadPool(WorkerThreads); };
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello leafyard", "text/plain");
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("the shed is locked", "text/plain");
        });
        s.Get(R"(/big/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(PatternBody(std::stoul(req.matches[1])), "text/plain");
        });
        s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("arrived", "text/plain");
            } else {
                res.set_redirect("/hop/" + std::to_string(left - 1));
            }
        });
        s.Get("/away", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"));
        });
        s.Get(R"(/item/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("item " + std::string(req.matches[1]), "text/plain");
        });
        s.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("User-Agent"), "text/plain");
        });
        s.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            _wake.wait_for(lock, std::chrono::seconds(30), [this] { return _closing; });
            res.set_content("too late", "text/plain");
        });
        _port = s.bind_to_any_port("127.0.0.1");
        // The socket listens from here on; connections wait in its backlog until the thread
        // accepts them.
        _thread = std::thread([&s] { s.listen_after_bind(); });
        // stop() does nothing before the accept loop runs, so wait for it; a test that ends
        // at once would otherwise leave the loop running and the join hanging.
        for (int i = 0; i < 5000 && _port > 0 && !s.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ~TestServer() {
        {
            std::lock_guard lock(_mutex);
            _closing = true;
        }
        _wake.notify_all();
        _server->stop();
        _thread.join();
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return _port; }
    bool Bound() const { return _port > 0; }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(_port) + path;
    }

    static constexpr int WorkerThreads = 32;

private:
    std::unique_ptr<httplib::Server> _server;
    int _port = -1;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _closing = false;
};

// A loopback port bound but never listened on: a connection to it is refused at once, and
// no other program can take the port while this lives.
class ClosedPort {
public:
    ClosedPort() {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (_socket < 0 || bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        _port = ntohs(address.sin_port);
    }
    ~ClosedPort() {
        if (_socket >= 0) close(_socket);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int Port() const { return _port; }

private:
    int _socket = -1;
    int _port = -1;
};

// Frames run before a test gives up on a request; with the pause between frames that is
// well over ten seconds, far beyond any timeout the tests set.
constexpr int FrameCap = 2000;
// Real time between frames, so the loop waits like a game instead of spinning.
constexpr auto FramePause = std::chrono::milliseconds(5);

// A server for each test; the log stays quiet unless a test fails.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        ASSERT_TRUE(server.Bound());
    }
    void TearDown() override { engine::Log::SetEcho(true); }

    // Runs frames of `world` until `done` holds or the cap is reached; returns the frames run.
    static int RunFramesUntil(engine::World& world, const std::function<bool()>& done) {
        int frames = 0;
        while (!done() && frames < FrameCap) {
            std::this_thread::sleep_for(FramePause);
            world.RunFrame(1.0f / 30.0f);
            ++frames;
        }
        return frames;
    }

    TestServer server;
};

// The same with a fresh world, current for the whole test.
class NetTest : public ServerTest {
protected:
    int RunUntilDone(const engine::HttpRequest& request) {
        return RunFramesUntil(world, [&request] { return request.IsDone(); });
    }

    engine::World world;
};

}  // namespace nettest
