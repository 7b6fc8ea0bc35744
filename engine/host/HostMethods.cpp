#include "engine/host/HostMethods.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"

#include <algorithm>
#include <memory>
#include <vector>

// One flat list for the whole run. A game opens a handful of methods (the ad bridge three),
// so a linear walk beats any index, and nothing here runs unless a host message arrives.
//
// Each entry holds a safe reference to its component, so a destroyed component reads as none
// at once and is never called, even before anyone withdraws its methods. Entries are matched
// for withdrawal by instance id instead, because by OnDestroy the reference already reads none.
// Handlers are shared pointers: a handler that withdraws itself (or re-registers) while it
// runs keeps its own copy alive, and the list is only compacted when no handler is running.

namespace engine {

namespace {

struct Entry {
    Ref<Component> owner;
    std::uint64_t ownerId = 0;
    std::string method;
    std::shared_ptr<const HostMethod> handler;  // none once withdrawn
};

struct Registry {
    std::vector<Entry> entries;
    int running = 0;  // handlers on the stack
};

Registry& State() {
    static Registry registry;
    return registry;
}

bool IsLive(const Entry& e) { return e.handler && !e.owner.IsNone(); }

void Compact() {
    Registry& r = State();
    if (r.running > 0) return;
    std::erase_if(r.entries, [](const Entry& e) { return !IsLive(e); });
}

bool OnObject(const Entry& e, const GameObject& object) {
    const Component* c = e.owner.Get();
    return c && e.handler && &c->GetGameObject() == &object;
}

}  // namespace

void HostMethods::Register(Component& owner, std::string method, HostMethod handler) {
    // Registration happens on the main thread with a world at hand, so this is where the
    // bridge makes sure host messages get delivered in that world.
    if (World* world = World::TryCurrent()) HostBridge::Attach(*world);
    Compact();
    auto shared = handler ? std::make_shared<const HostMethod>(std::move(handler)) : nullptr;
    for (Entry& e : State().entries) {
        if (e.ownerId == owner.GetInstanceId() && e.method == method && e.handler) {
            e.handler = std::move(shared);
            return;
        }
    }
    if (!shared) return;
    State().entries.push_back(Entry{Ref<Component>(&owner), owner.GetInstanceId(), std::move(method), std::move(shared)});
}

void HostMethods::Unregister(const Component& owner, std::string_view method) {
    for (Entry& e : State().entries) {
        if (e.ownerId == owner.GetInstanceId() && e.method == method) e.handler.reset();
    }
    Compact();
}

void HostMethods::UnregisterAll(const Component& owner) {
    for (Entry& e : State().entries) {
        if (e.ownerId == owner.GetInstanceId()) e.handler.reset();
    }
    Compact();
}

std::size_t HostMethods::Invoke(const GameObject& object, std::string_view method, const std::string& argument) {
    Registry& r = State();
    std::size_t ran = 0;
    // Registrations made by a handler are for later messages, not this one.
    const std::size_t count = r.entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Re-checked each time: an earlier handler may have destroyed this component.
        if (!OnObject(r.entries[i], object) || r.entries[i].method != method) continue;
        // Named before the call: a handler may destroy its own object.
        const std::string_view typeName = r.entries[i].owner->TypeName();
        const std::string objectName = object.GetName();
        const std::shared_ptr<const HostMethod> handler = r.entries[i].handler;
        ++ran;
        ++r.running;
        try {
            (*handler)(argument);
        } catch (const std::exception& e) {
            Log::Error("Host method " + std::string(method) + " of " + std::string(typeName) + " on '" + objectName +
                       "' failed: " + e.what());
        } catch (...) {
            Log::Error("Host method " + std::string(method) + " of " + std::string(typeName) + " on '" + objectName +
                       "' failed");
        }
        --r.running;
    }
    Compact();
    return ran;
}

bool HostMethods::Has(const GameObject& object, std::string_view method) {
    const auto& entries = State().entries;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return OnObject(e, object) && e.method == method; });
}

std::size_t HostMethods::LiveCount() {
    const auto& entries = State().entries;
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), IsLive));
}

void HostMethods::Clear() {
    for (Entry& e : State().entries) e.handler.reset();
    Compact();
}

}  // namespace engine
