#include "engine/net/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <vector>

// One curl multi handle serves every request of the run, so connections are reused across
// requests and worlds. It is polled, never waited on: a poll runs curl as far as it gets
// without blocking (DNS runs on curl's resolver thread) and reads the finished transfers. A
// new request is kicked off inside Get so the connection starts at once, but its result is
// only read in a poll, which keeps "done" a frame event for the game.
//
// The client state is made on first use and never destroyed, so a handle dropped during
// static destruction still finds it; curl's global cleanup is left to process exit.
//
// Safety settings are fixed here and not exposed: certificate and host-name checks on, only
// http and https (also for redirects), a bounded number of redirects, a timeout on every
// request, no proxy from the environment, and no signals (curl runs on the main thread).

namespace engine {

namespace {

static_assert(HttpTransfer::ErrorBufferSize >= CURL_ERROR_SIZE, "curl writes up to CURL_ERROR_SIZE bytes");

// Running requests the lists are reserved for; a few at a time is the norm.
constexpr std::size_t ExpectedRunning = 32;
constexpr const char* UserAgent = "Leafyard/0.1";
constexpr const char* AllowedProtocols = "http,https";

struct WorldBinding {
    World* world;
    FrameHookId hook;
};

struct ClientState {
    CURLM* multi = nullptr;
    std::vector<HttpTransfer*> running;  // in start order
    std::vector<WorldBinding> worlds;

    ClientState() {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) multi = curl_multi_init();
        if (!multi) Log::Error("HTTP: curl could not be set up; every request will fail");
        running.reserve(ExpectedRunning);
    }
};

ClientState& State() {
    static ClientState* state = new ClientState();
    return *state;
}

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    HttpTransfer& transfer = *static_cast<HttpTransfer*>(user);
    const std::size_t bytes = size * count;
    const std::size_t room = HttpRequest::MaxBodyBytes - transfer.body.size();
    if (bytes > room) {
        transfer.body.append(data, room);
        transfer.truncated = true;
        return 0;  // fewer bytes than given: curl stops the transfer
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// Applies every option; false when curl refused one.
bool Configure(CURL* easy, HttpTransfer& transfer, const std::string& url, float timeoutSeconds) {
    const long timeoutMs = std::max(1L, std::lround(static_cast<double>(timeoutSeconds) * 1000.0));
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_ERRORBUFFER, transfer.errorBuffer.data());
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, static_cast<long>(HttpRequest::MaxRedirects));
    set(CURLOPT_TIMEOUT_MS, timeoutMs);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_NOPROXY, "*");
    set(CURLOPT_USERAGENT, UserAgent);
    // curl's defaults, stated so that nobody mistakes them for missing.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_WRITEFUNCTION, &WriteBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    return ok;
}

std::string DescribeFailure(CURLcode result, const HttpTransfer& transfer) {
    if (result == CURLE_UNSUPPORTED_PROTOCOL) return "refused: only http and https URLs are allowed";
    if (transfer.errorBuffer[0] != '\0') return std::string(transfer.errorBuffer.data());
    return curl_easy_strerror(result);
}

// Takes a transfer out of curl and the running list; its outcome is set by the caller.
void Release(ClientState& s, HttpTransfer& transfer) {
    CURL* easy = static_cast<CURL*>(transfer.easy);
    curl_multi_remove_handle(s.multi, easy);
    curl_easy_cleanup(easy);
    transfer.easy = nullptr;
    s.running.erase(std::find(s.running.begin(), s.running.end(), &transfer));
}

void Finish(ClientState& s, HttpTransfer& transfer, CURLcode result) {
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(transfer.easy), CURLINFO_RESPONSE_CODE, &code);
    Release(s, transfer);
    transfer.responseCode = static_cast<int>(code);
    // A capped body ends the transfer with a write error on purpose; it is still a response.
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && transfer.truncated)) {
        transfer.outcome = HttpTransfer::Outcome::Response;
        if (code >= 400) transfer.error = "HTTP " + std::to_string(code);
        return;
    }
    transfer.outcome = HttpTransfer::Outcome::NetworkError;
    transfer.truncated = false;
    transfer.error = DescribeFailure(result, transfer);
    Log::Warning("HTTP GET failed: " + transfer.error);
}

void FailAtStart(HttpTransfer& transfer, const char* reason) {
    transfer.outcome = HttpTransfer::Outcome::NetworkError;
    transfer.error = reason;
    Log::Warning(std::string("HTTP GET failed: ") + reason);
}

}  // namespace

void HttpClient::Start(HttpTransfer& transfer, const std::string& url, float timeoutSeconds) {
    ClientState& s = State();
    if (!s.multi) return FailAtStart(transfer, "networking unavailable");
    CURL* easy = curl_easy_init();
    if (!easy) return FailAtStart(transfer, "could not create a request");
    if (!Configure(easy, transfer, url, timeoutSeconds) || curl_multi_add_handle(s.multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        return FailAtStart(transfer, "could not set up the request");
    }
    transfer.easy = easy;
    transfer.world = World::TryCurrent();
    s.running.push_back(&transfer);
    if (transfer.world) BindWorld(*transfer.world);
    int stillRunning = 0;
    curl_multi_perform(s.multi, &stillRunning);
}

void HttpClient::Cancel(HttpTransfer& transfer, const char* reason) {
    if (transfer.easy) Release(State(), transfer);
    transfer.outcome = HttpTransfer::Outcome::NetworkError;
    transfer.truncated = false;
    transfer.error = reason;
}

void HttpClient::Poll() {
    ClientState& s = State();
    if (s.running.empty()) return;
    int stillRunning = 0;
    curl_multi_perform(s.multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Read before Finish: the message dies with its handle.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        const auto found = std::find_if(s.running.begin(), s.running.end(),
                                        [easy](const HttpTransfer* t) { return t->easy == easy; });
        if (found != s.running.end()) Finish(s, **found, result);
    }
}

std::size_t HttpClient::ActiveCount() { return State().running.size(); }

void HttpClient::BindWorld(World& world) {
    ClientState& s = State();
    for (const WorldBinding& b : s.worlds) {
        if (b.world == &world) return;
    }
    // The input phase, so a result is seen by the same frame's updates and routines.
    const FrameHookId hook = world.AddFrameHook(FramePhase::Input, [] { HttpClient::Poll(); });
    world.AddDestroyedCallback([&world] { HttpClient::WorldDestroyed(world); });
    s.worlds.push_back(WorldBinding{&world, hook});
}

void HttpClient::WorldDestroyed(World& world) {
    ClientState& s = State();
    for (std::size_t i = s.running.size(); i-- > 0;) {
        HttpTransfer& transfer = *s.running[i];
        if (transfer.world == &world) Cancel(transfer, "aborted: the world was closed");
    }
    for (std::size_t i = 0; i < s.worlds.size(); ++i) {
        if (s.worlds[i].world != &world) continue;
        world.RemoveFrameHook(s.worlds[i].hook);
        s.worlds.erase(s.worlds.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

}  // namespace engine
