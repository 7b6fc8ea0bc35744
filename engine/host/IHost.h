#pragma once

#include <string_view>

namespace engine {

// The program the game runs inside: the Android activity on a phone, a stand-in on the
// desktop. The game calls it by method name, without arguments and without a result; the
// host answers later, if at all, through HostBridge::SendToGame.
class IHost {
public:
    virtual ~IHost() = default;

    // Asks the host to run `method`. Called on the main thread; a failure (an exception)
    // reaches the caller.
    virtual void Call(std::string_view method) = 0;
};

}  // namespace engine
