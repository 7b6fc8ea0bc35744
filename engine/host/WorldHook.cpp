#include "engine/host/WorldHook.h"

#include <algorithm>

// The world's destroyed callbacks cannot be taken back, so each one holds a weak token: when
// this hook object is gone first, the callback finds the token expired and does nothing.

namespace engine {

WorldHook::WorldHook(FramePhase phase, std::function<void()> step)
    : _phase(phase), _step(std::move(step)), _token(std::make_shared<Token>(Token{this})) {}

WorldHook::~WorldHook() { Detach(); }

void WorldHook::Attach(World& world) {
    if (_world == &world) return;
    Detach();
    _world = &world;
    _hookId = world.AddFrameHook(_phase, [this] { _step(); });
    if (std::find(_watched.begin(), _watched.end(), &world) == _watched.end()) {
        _watched.push_back(&world);
        std::weak_ptr<Token> token = _token;
        World* watchedWorld = &world;
        world.AddDestroyedCallback([token, watchedWorld] {
            if (const std::shared_ptr<Token> alive = token.lock()) alive->owner->WorldDestroyed(watchedWorld);
        });
    }
}

void WorldHook::Detach() {
    if (!_world) return;
    _world->RemoveFrameHook(_hookId);
    _world = nullptr;
    _hookId = 0;
}

void WorldHook::WorldDestroyed(World* world) {
    std::erase(_watched, world);
    if (_world != world) return;
    // The world is going, and its hooks with it.
    _world = nullptr;
    _hookId = 0;
    if (onWorldGone) onWorldGone();
}

}  // namespace engine
