#include "engine/host/HostBridge.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/HostMethods.h"
#include "engine/host/WorldHook.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

// The message queue is the bridge's one lock. A phone host answers from its own thread, so
// SendToGame must be safe to call from anywhere; everything it feeds runs on the main thread. The lock only guards the incoming list: delivery swaps that list with a
// second one under the lock and works through its copy without it, so a handler may send (or
// call the host, which sends) without deadlocking, and what it sends waits for the next frame.
// Both lists keep their capacity across the swap, so a frame with messages allocates nothing
// beyond the messages themselves, and a frame without any only takes the lock once.
//
// Frame hooks are attached from the main thread only; SendToGame attaches only when it is
// called there (the engine runs on the thread that starts the program).

namespace engine {

namespace {

// Messages one frame normally carries; more only grow the lists once.
constexpr std::size_t QueueReserve = 16;

struct HostMessage {
    std::string objectName;
    std::string methodName;
    std::string argument;
};

void DeliverQueued();

struct BridgeState {
    std::unique_ptr<IHost> host;
    std::vector<std::string> warnedMethods;  // calls made without a host, warned once each
    std::mutex queueMutex;
    std::vector<HostMessage> incoming;  // guarded by queueMutex
    std::vector<HostMessage> delivering;
    WorldHook deliveryHook{FramePhase::Input, DeliverQueued};

    BridgeState() {
        incoming.reserve(QueueReserve);
        delivering.reserve(QueueReserve);
        deliveryHook.onWorldGone = [this] {
            // The objects the messages were for are gone with their world.
            {
                std::lock_guard lock(queueMutex);
                incoming.clear();
            }
            HostMethods::Clear();
        };
    }
};

BridgeState& State() {
    static BridgeState state;
    return state;
}

const std::thread::id g_mainThread = std::this_thread::get_id();

void DeliverOne(const World& world, const HostMessage& m) {
    GameObject* object = world.Find(m.objectName);
    if (!object) {
        Log::Warning("Host message " + m.objectName + "." + m.methodName + " refused: no active object named '" +
                     m.objectName + "'");
        return;
    }
    if (HostMethods::Invoke(*object, m.methodName, m.argument) == 0) {
        Log::Warning("Host message " + m.objectName + "." + m.methodName + " refused: '" + m.objectName +
                     "' has no host-callable method '" + m.methodName + "'");
    }
}

void DeliverQueued() {
    BridgeState& s = State();
    {
        std::lock_guard lock(s.queueMutex);
        if (s.incoming.empty()) return;
        std::swap(s.incoming, s.delivering);
    }
    // The hook only runs inside the frame of the world it is attached to.
    const World& world = *s.deliveryHook.AttachedWorld();
    for (const HostMessage& m : s.delivering) DeliverOne(world, m);
    s.delivering.clear();
}

}  // namespace

void HostBridge::Install(std::unique_ptr<IHost> host) {
    BridgeState& s = State();
    // Swapped out before the old host is destroyed, so its destructor sees the new state.
    std::unique_ptr<IHost> old = std::move(s.host);
    s.host = std::move(host);
    old.reset();
    if (World* world = World::TryCurrent()) Attach(*world);
}

IHost* HostBridge::Current() { return State().host.get(); }

void HostBridge::Call(std::string_view method) {
    BridgeState& s = State();
    if (World* world = World::TryCurrent()) Attach(*world);
    if (!s.host) {
        if (std::find(s.warnedMethods.begin(), s.warnedMethods.end(), method) == s.warnedMethods.end()) {
            s.warnedMethods.emplace_back(method);
            Log::Warning("No host is installed; host call '" + std::string(method) + "' does nothing");
        }
        return;
    }
    s.host->Call(method);
}

void HostBridge::SendToGame(std::string objectName, std::string methodName, std::string argument) {
    BridgeState& s = State();
    {
        std::lock_guard lock(s.queueMutex);
        s.incoming.push_back(HostMessage{std::move(objectName), std::move(methodName), std::move(argument)});
    }
    if (std::this_thread::get_id() == g_mainThread) {
        if (World* world = World::TryCurrent()) Attach(*world);
    }
}

void HostBridge::Attach(World& world) { State().deliveryHook.Attach(world); }

std::size_t HostBridge::PendingCount() {
    BridgeState& s = State();
    std::lock_guard lock(s.queueMutex);
    return s.incoming.size();
}

void HostBridge::Reset() {
    BridgeState& s = State();
    std::unique_ptr<IHost> old = std::move(s.host);
    old.reset();
    s.warnedMethods.clear();
    std::lock_guard lock(s.queueMutex);
    s.incoming.clear();
}

}  // namespace engine
