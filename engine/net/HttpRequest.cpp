#include "engine/net/HttpRequest.h"

#include "engine/net/HttpClient.h"
#include "engine/net/HttpTransfer.h"

#include <algorithm>
#include <utility>

// A body over the cap is cut and reported through IsTruncated() rather than turned into an
// error: the caller still learns the status and can decide, and a capped download stops at
// once instead of streaming until the timeout. The handle owns its transfer outright (no
// shared state, no callbacks), so dropping it mid-flight only has to take the transfer out of
// the client's list.

namespace engine {

namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

const std::string& NoRequestText() {
    static const std::string text = "no request";
    return text;
}

}  // namespace

HttpRequest HttpRequest::Get(const std::string& url, float timeoutSeconds) {
    HttpRequest request;
    request._transfer = std::make_unique<HttpTransfer>();
    HttpClient::Start(*request._transfer, url, EffectiveTimeout(timeoutSeconds));
    return request;
}

float HttpRequest::EffectiveTimeout(float requested) {
    // Written so that NaN falls back too.
    if (!(requested > 0.0f)) return DefaultTimeoutSeconds;
    return std::min(requested, MaxTimeoutSeconds);
}

HttpRequest::HttpRequest() = default;

HttpRequest::~HttpRequest() { Abort(); }

HttpRequest::HttpRequest(HttpRequest&& other) noexcept = default;

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        Abort();
        _transfer = std::move(other._transfer);
    }
    return *this;
}

bool HttpRequest::IsDone() const { return !_transfer || _transfer->outcome != HttpTransfer::Outcome::Pending; }

bool HttpRequest::IsNetworkError() const {
    return !_transfer || _transfer->outcome == HttpTransfer::Outcome::NetworkError;
}

bool HttpRequest::IsHttpError() const {
    return _transfer && _transfer->outcome == HttpTransfer::Outcome::Response && _transfer->responseCode >= 400;
}

int HttpRequest::ResponseCode() const { return _transfer ? _transfer->responseCode : 0; }

const std::string& HttpRequest::Text() const {
    if (!_transfer || _transfer->outcome == HttpTransfer::Outcome::Pending) return EmptyText();
    return _transfer->body;
}

bool HttpRequest::IsTruncated() const { return IsDone() && _transfer && _transfer->truncated; }

const std::string& HttpRequest::Error() const { return _transfer ? _transfer->error : NoRequestText(); }

void HttpRequest::Abort() {
    if (_transfer && _transfer->outcome == HttpTransfer::Outcome::Pending) HttpClient::Cancel(*_transfer, "aborted");
}

}  // namespace engine
