#pragma once

#include "engine/core/Component.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

// A method the host may call; it gets the message's one string argument (empty when the
// host sends none).
using HostMethod = std::function<void(const std::string& argument)>;

// The methods components open to host messages. Only what is registered here can be reached
// by name from the host; a registration ends when its component is destroyed (it is never
// called from the moment Destroy is requested) or when the component withdraws it.
// Main thread only.
class HostMethods {
public:
    // Opens `method` of `owner` to host messages addressed to owner's game object. A second
    // registration of the same name by the same component replaces the first.
    static void Register(Component& owner, std::string method, HostMethod handler);
    // Withdraws one method of `owner`; safe to call from OnDestroy.
    static void Unregister(const Component& owner, std::string_view method);
    // Withdraws every method of `owner`.
    static void UnregisterAll(const Component& owner);

    // Runs `method` on every live component of `object` that registered it, in the order they
    // registered; returns how many ran. A handler that throws is logged as an error and the
    // others still run.
    static std::size_t Invoke(const GameObject& object, std::string_view method, const std::string& argument);
    // True when some live component of `object` registered `method`.
    static bool Has(const GameObject& object, std::string_view method);

    // Registrations whose component is still alive.
    static std::size_t LiveCount();
    // Drops every registration (the bridge does this when the world goes).
    static void Clear();
};

// Shorthand for components: RegisterHostMethod(*this, "GameVideoCallBack", [this](const std::string&) { ... });
inline void RegisterHostMethod(Component& owner, std::string method, HostMethod handler) {
    HostMethods::Register(owner, std::move(method), std::move(handler));
}

}  // namespace engine
