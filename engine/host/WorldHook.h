#pragma once

#include "engine/core/World.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A frame hook that follows the world it is attached to: it is removed from that world when
// this object goes, and forgotten (with a call to onWorldGone) when the world goes first.
// The host bridge and the desktop host are long-lived statics or app-owned objects, while
// worlds come and go (each test makes its own), so neither can hold a bare hook id.
class WorldHook {
public:
    WorldHook(FramePhase phase, std::function<void()> step);
    ~WorldHook();
    WorldHook(const WorldHook&) = delete;
    WorldHook& operator=(const WorldHook&) = delete;

    // Hooks into `world`, leaving the world hooked before (if any, and still alive).
    // Nothing happens when already hooked into `world`.
    void Attach(World& world);
    // Removes the hook from its world.
    void Detach();
    // The world hooked into, or none.
    World* AttachedWorld() const { return _world; }

    // Runs when the hooked world is destroyed, after its objects are gone.
    std::function<void()> onWorldGone;

private:
    struct Token {
        WorldHook* owner;
    };
    void WorldDestroyed(World* world);

    FramePhase _phase;
    std::function<void()> _step;
    World* _world = nullptr;
    FrameHookId _hookId = 0;
    // Worlds that will tell us when they die; a world gets one callback however often we
    // attach to it and leave it again.
    std::vector<World*> _watched;
    std::shared_ptr<Token> _token;
};

}  // namespace engine
