#pragma once

// Internal to engine/net: the state of one GET, owned by its HttpRequest handle and driven by
// HttpClient. Kept free of curl types so the public headers need no curl include.

#include <array>
#include <cstddef>
#include <string>

namespace engine {

class World;

struct HttpTransfer {
    enum class Outcome { Pending, Response, NetworkError };

    // Room for a curl error message (curl's own size; checked where curl is included).
    static constexpr std::size_t ErrorBufferSize = 256;

    void* easy = nullptr;    // the curl handle while the transfer runs
    World* world = nullptr;  // the world whose frames poll it; none when polled by hand
    Outcome outcome = Outcome::Pending;
    int responseCode = 0;    // the last response's status; 0 when none arrived
    bool truncated = false;  // the body reached HttpRequest::MaxBodyBytes and was cut there
    std::string body;
    std::string error;
    std::array<char, ErrorBufferSize> errorBuffer{};  // filled by curl while it runs
};

}  // namespace engine
