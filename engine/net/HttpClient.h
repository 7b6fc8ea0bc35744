#pragma once

#include <cstddef>
#include <string>

namespace engine {

class World;
struct HttpTransfer;

// Drives every running HttpRequest without blocking. The first request made while a world
// exists adds a hook to that world's input phase which polls once per frame, so results are
// there for the frame's updates and routines; the hook goes when the world is destroyed, and
// that world's requests still running are aborted with it.
class HttpClient {
public:
    // Moves every running request on as far as it can without waiting, and marks the finished
    // ones done. The world hook calls it; code running without a world calls it itself.
    static void Poll();
    // Requests started and not yet finished, aborted or dropped.
    static std::size_t ActiveCount();

private:
    friend class HttpRequest;

    // Starts a transfer; on a setup failure it is left done with a network error.
    static void Start(HttpTransfer& transfer, const std::string& url, float timeoutSeconds);
    // Stops a running transfer, leaving it done with a network error and `reason`.
    static void Cancel(HttpTransfer& transfer, const char* reason);
    static void BindWorld(World& world);
    static void WorldDestroyed(World& world);
};

}  // namespace engine
