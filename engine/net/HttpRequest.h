#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

struct HttpTransfer;

// One asynchronous HTTP GET. The game keeps the handle and reads it once the request is done;
// nothing is called back. The request moves on only when HttpClient::Poll runs, which the
// current world does at the start of every frame, so a routine waits for it with
//
//     HttpRequest request = HttpRequest::Get(url, 2.0f);
//     co_await WaitUntil{[&request] { return request.IsDone(); }};
//
// Dropping the handle (or assigning over it) cancels a request still running. A request bound
// to a world is aborted when that world is destroyed. Main thread only.
class HttpRequest {
public:
    // The most of a body kept. A longer body is cut here, the download stopped, and the
    // request reads as a normal response with IsTruncated() true.
    static constexpr std::size_t MaxBodyBytes = 64 * 1024;
    // Used when the requested timeout is zero, negative or not a number.
    static constexpr float DefaultTimeoutSeconds = 10.0f;
    // Longer requested timeouts are cut to this, so a request always ends.
    static constexpr float MaxTimeoutSeconds = 600.0f;
    // Redirects followed before the request fails with a network error.
    static constexpr int MaxRedirects = 5;

    // Starts a GET of `url` (http or https only) that must end within `timeoutSeconds`,
    // connection included, and returns at once; the result is never ready before the next
    // poll.
    static HttpRequest Get(const std::string& url, float timeoutSeconds);
    // The timeout a request asked for `requested` seconds really gets.
    static float EffectiveTimeout(float requested);

    // An empty handle: reads as done with a network error.
    HttpRequest();
    ~HttpRequest();
    HttpRequest(HttpRequest&& other) noexcept;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // True once a response arrived or the request failed or was aborted.
    bool IsDone() const;
    // The request ended without a response: no connection, DNS or TLS failure, timeout, too
    // many redirects, a malformed URL, a refused scheme, or Abort.
    bool IsNetworkError() const;
    // A response arrived with a status of 400 or more (its body is kept).
    bool IsHttpError() const;
    // The status of the last response received (a redirect's, when too many of them ended the
    // request); 0 while running or when none arrived.
    int ResponseCode() const;
    // The response body as received (at most MaxBodyBytes); empty until done.
    const std::string& Text() const;
    // True when the body was longer than MaxBodyBytes and Text() holds only its start.
    bool IsTruncated() const;
    // A short message for a failed request; empty on success.
    const std::string& Error() const;
    // Stops a running request, which then reads as done with a network error; no effect once
    // done.
    void Abort();

private:
    std::unique_ptr<HttpTransfer> _transfer;
};

}  // namespace engine
