#include "tests/net/NetTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

using namespace engine;
using nettest::NetTest;

namespace {

using Clock = std::chrono::steady_clock;

TEST_F(NetTest, BodyArrivesOnlyThroughFramePolls) {
    HttpRequest request = HttpRequest::Get(server.Url("/hello"), 2.0f);
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(HttpClient::ActiveCount(), 1u);
    // The server answers well within this pause, but with no frame run nobody has polled.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(request.Text(), "");

    const int frames = RunUntilDone(request);
    ASSERT_TRUE(request.IsDone());
    EXPECT_GE(frames, 1);
    EXPECT_FALSE(request.IsNetworkError());
    EXPECT_FALSE(request.IsHttpError());
    EXPECT_FALSE(request.IsTruncated());
    EXPECT_EQ(request.ResponseCode(), 200);
    EXPECT_EQ(request.Text(), "hello leafyard");
    EXPECT_EQ(request.Error(), "");
    EXPECT_EQ(HttpClient::ActiveCount(), 0u);
}

TEST_F(NetTest, ErrorStatusIsAnHttpErrorThatKeepsItsBody) {
    for (const int status : {404, 500}) {
        SCOPED_TRACE(status);
        HttpRequest request = HttpRequest::Get(server.Url("/status/" + std::to_string(status)), 2.0f);
        RunUntilDone(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_TRUE(request.IsHttpError());
        EXPECT_FALSE(request.IsNetworkError());
        EXPECT_EQ(request.ResponseCode(), status);
        EXPECT_EQ(request.Text(), "the shed is locked");
        EXPECT_EQ(request.Error(), "HTTP " + std::to_string(status));
    }
}

TEST_F(NetTest, SilentServerEndsAsNetworkErrorAfterTheTimeout) {
    const auto start = Clock::now();
    HttpRequest request = HttpRequest::Get(server.Url("/silent"), 0.5f);
    RunUntilDone(request);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    ASSERT_TRUE(request.IsDone());
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_FALSE(request.IsHttpError());
    EXPECT_EQ(request.ResponseCode(), 0);
    EXPECT_EQ(request.Text(), "");
    EXPECT_NE(request.Error().find("timed out"), std::string::npos) << request.Error();
    // A wide window around the 0.5 s asked for: it must neither end early nor hang on.
    EXPECT_GE(seconds, 0.4);
    EXPECT_LE(seconds, 1.5);
}

TEST_F(NetTest, TimeoutsOutsideTheUsableRangeAreReplaced) {
    struct Case {
        float requested;
        float effective;
    };
    const Case cases[] = {
        {0.5f, 0.5f},
        {0.0f, HttpRequest::DefaultTimeoutSeconds},
        {-3.0f, HttpRequest::DefaultTimeoutSeconds},
        {std::numeric_limits<float>::quiet_NaN(), HttpRequest::DefaultTimeoutSeconds},
        {1e9f, HttpRequest::MaxTimeoutSeconds},
        {std::numeric_limits<float>::infinity(), HttpRequest::MaxTimeoutSeconds},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HttpRequest::EffectiveTimeout(c.requested), c.effective) << "asked for " << c.requested;
    }
    // A zero timeout must not mean "no timeout" nor "fail at once": it gets the default and
    // an ordinary request still succeeds.
    HttpRequest request = HttpRequest::Get(server.Url("/hello"), 0.0f);
    RunUntilDone(request);
    EXPECT_EQ(request.Text(), "hello leafyard");
}

TEST_F(NetTest, BodyLongerThanTheCapIsCutThere) {
    constexpr std::size_t Cap = HttpRequest::MaxBodyBytes;  // 65536
    struct Case {
        std::size_t size;
        bool truncated;
    };
    const Case cases[] = {{Cap - 1, false}, {Cap, false}, {Cap + 1, true}, {5 * Cap, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        HttpRequest request = HttpRequest::Get(server.Url("/big/" + std::to_string(c.size)), 2.0f);
        RunUntilDone(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_FALSE(request.IsNetworkError()) << request.Error();
        EXPECT_FALSE(request.IsHttpError());
        EXPECT_EQ(request.ResponseCode(), 200);
        EXPECT_EQ(request.IsTruncated(), c.truncated);
        // Kept: the whole body up to the cap, byte for byte from its start.
        const std::size_t kept = std::min(c.size, Cap);
        EXPECT_EQ(request.Text().size(), kept);
        EXPECT_TRUE(request.Text() == nettest::PatternBody(kept));
    }
}

TEST_F(NetTest, RefusedConnectionIsNetworkError) {
    nettest::ClosedPort closed;
    ASSERT_GT(closed.Port(), 0);
    HttpRequest request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(closed.Port()) + "/", 2.0f);
    EXPECT_FALSE(request.IsDone());
    RunUntilDone(request);
    ASSERT_TRUE(request.IsDone());
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_FALSE(request.IsHttpError());
    EXPECT_EQ(request.ResponseCode(), 0);
    EXPECT_FALSE(request.Error().empty());
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "HTTP GET failed"));
}

TEST_F(NetTest, OnlyHttpAndHttpsUrlsAreFetched) {
    struct Case {
        std::string url;
        const char* message;  // a fragment of Error()
    };
    const Case cases[] = {
        {"file:///etc/passwd", "only http and https"},
        {"FILE:///etc/passwd", "only http and https"},
        {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/hello", "only http and https"},
        {"gopher://127.0.0.1:" + std::to_string(server.Port()) + "/", "only http and https"},
        {"http://", ""},
        {"http://127.0.0.1:99999/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpRequest request = HttpRequest::Get(c.url, 2.0f);
        EXPECT_FALSE(request.IsDone());
        RunUntilDone(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_TRUE(request.IsNetworkError());
        EXPECT_EQ(request.Text(), "");
        EXPECT_FALSE(request.Error().empty());
        EXPECT_NE(request.Error().find(c.message), std::string::npos) << request.Error();
    }
}

TEST_F(NetTest, RedirectsAreFollowedUpToTheLimit) {
    struct Case {
        std::string path;
        bool arrives;
    };
    // /hop/N takes N redirects to reach /hop/0.
    const Case cases[] = {
        {"/hop/1", true},
        {"/hop/" + std::to_string(HttpRequest::MaxRedirects), true},
        {"/hop/" + std::to_string(HttpRequest::MaxRedirects + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request = HttpRequest::Get(server.Url(c.path), 2.0f);
        RunUntilDone(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.IsNetworkError(), !c.arrives) << request.Error();
        EXPECT_EQ(request.Text(), c.arrives ? "arrived" : "");
        EXPECT_EQ(request.ResponseCode(), c.arrives ? 200 : 302);
    }
}

TEST_F(NetTest, RedirectToAnotherSchemeIsRefused) {
    // ftp is one curl would follow by itself; a closed port makes any attempt fail differently.
    nettest::ClosedPort closed;
    const std::string targets[] = {"file:///etc/passwd", "ftp://127.0.0.1:" + std::to_string(closed.Port()) + "/"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        HttpRequest request = HttpRequest::Get(server.Url("/away?to=" + target), 2.0f);
        RunUntilDone(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_TRUE(request.IsNetworkError());
        EXPECT_EQ(request.Text(), "");
        EXPECT_NE(request.Error().find("only http and https"), std::string::npos) << request.Error();
    }
}

TEST_F(NetTest, SendsTheGameUserAgentAndIgnoresProxySettings) {
    // A proxy from the environment that would refuse everything; requests must not use it.
    nettest::ClosedPort closed;
    const std::string proxy = "http://127.0.0.1:" + std::to_string(closed.Port());
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("HTTP_PROXY", proxy.c_str(), 1);
    setenv("ALL_PROXY", proxy.c_str(), 1);
    HttpRequest request = HttpRequest::Get(server.Url("/agent"), 2.0f);
    RunUntilDone(request);
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    unsetenv("ALL_PROXY");

    ASSERT_TRUE(request.IsDone());
    EXPECT_FALSE(request.IsNetworkError()) << request.Error();
    EXPECT_EQ(request.Text(), "Leafyard/0.1");
}

// A certificate for 127.0.0.1 that nobody signed: a client checking certificates must refuse
// it. Made for these tests only, valid for a hundred years.
constexpr const char* SelfSignedCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBjzCCATagAwIBAgIUQC1+2gEZx9ztQ/lKIVvPqHrHmVUwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyMzE0MjgzNFoYDzIxMjYxMTI5
MTQyODM0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQsYAkBLv5RqP4yFiBFUSbSnVy8YiGMnY1N4V9b81e633CtzWBn3pdp
CekEjIOx7F+dDz7LuSkRAwDOxmW3DFdgo2QwYjAdBgNVHQ4EFgQUrJiMTcvuFohZ
WHRLJvkwL2NCklwwHwYDVR0jBBgwFoAUrJiMTcvuFohZWHRLJvkwL2NCklwwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC
IDIpqQ1dmGqUhBwyjO7gl0eCjUidS0hwogGMEPfY01waAiAiaLlQ+MEdaVduR3+2
cYUseGah6eVysBw64jwMdHhSWw==
-----END CERTIFICATE-----
)";
constexpr const char* SelfSignedKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgnHzJcw06OQYRy3MK
XiaM4GkFnIo34DqEHIw//q9DQ1+hRANCAAQsYAkBLv5RqP4yFiBFUSbSnVy8YiGM
nY1N4V9b81e633CtzWBn3pdpCekEjIOx7F+dDz7LuSkRAwDOxmW3DFdg
-----END PRIVATE KEY-----
)";

TEST_F(NetTest, UntrustedCertificateIsNetworkError) {
    engine::testing::TempDir dir;
    dir.WriteFile("cert.pem", SelfSignedCertificate);
    dir.WriteFile("key.pem", SelfSignedKey);
    auto tls = std::make_unique<httplib::SSLServer>(dir.File("cert.pem").c_str(), dir.File("key.pem").c_str());
    ASSERT_TRUE(tls->is_valid());
    nettest::TestServer tlsServer(std::move(tls));
    ASSERT_TRUE(tlsServer.Bound());

    HttpRequest request = HttpRequest::Get(tlsServer.Url("/hello", "https"), 2.0f);
    RunUntilDone(request);
    ASSERT_TRUE(request.IsDone());
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_EQ(request.Text(), "");
    EXPECT_NE(request.Error().find("certificate"), std::string::npos) << request.Error();
}

TEST_F(NetTest, HttpsToAPlainServerIsNetworkError) {
    HttpRequest request = HttpRequest::Get(server.Url("/hello", "https"), 2.0f);
    RunUntilDone(request);
    ASSERT_TRUE(request.IsDone());
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_EQ(request.Text(), "");
}

}  // namespace
