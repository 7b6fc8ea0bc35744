#pragma once

#include "engine/host/IHost.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class World;

// The game's one way to its host and the host's one way back.
//
// Game to host: Call(method) hands the method name to the installed host. Host to game:
// SendToGame(object, method, argument) queues a message; at the start of the next frame
// (the input phase) the bridge finds the active object of that name in the live scenes and
// runs the method if one of its components registered it with HostMethods. Anything else is
// refused with a warning. Messages are delivered in the order they arrived; messages sent
// while others are being delivered wait for the frame after.
//
// Everything runs on the main thread except SendToGame, which a phone host calls from its
// own thread.
class HostBridge {
public:
    // Makes `host` the one the game calls; none takes the host away.
    static void Install(std::unique_ptr<IHost> host);
    // The installed host, or none.
    static IHost* Current();

    // Asks the host to run `method`. Without a host this does nothing, with one warning per
    // method name. Failures of the host reach the caller.
    static void Call(std::string_view method);

    // Queues a host message for the next frame. Safe from any thread.
    static void SendToGame(std::string objectName, std::string methodName, std::string argument = {});

    // Delivers messages in `world`'s frames. Done by itself when the game calls the host,
    // registers a host method or sends from the main thread; the app calls it at start-up so
    // that a host answering on its own first is heard too.
    static void Attach(World& world);
    // Messages queued and not yet delivered.
    static std::size_t PendingCount();
    // Takes the host away and forgets queued messages and the warnings already given; for
    // tests and shutdown.
    static void Reset();
};

}  // namespace engine
