#pragma once

// The shipped yard scene loaded for real: the game's types, the repository's assets, a save
// file of its own in a temp folder, and the first frame run. Undone in reverse on destruction.

#include "engine/app/App.h"
#include "engine/app/SceneManager.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/app/GameModule.h"
#include "tests/support/ShippedGame.h"
#include "tests/support/TempDir.h"

#include <memory>

namespace yardtest {

class ShippedYard {
public:
    static constexpr float Frame = 1.0f / 30.0f;

    ShippedYard() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::testing::UseShippedGame();
        store = engine::KeyValueStore::Open(dir.File("leafyard.sqlite3"));
        engine::Prefs::SetStore(store.get());
        world = std::make_unique<engine::World>();
        engine::SceneManager::Install(*world);
        engine::SceneManager::LoadNow(*world, "MainScene");
        world->RunFrame(Frame);
    }
    ~ShippedYard() {
        engine::SceneManager::Uninstall();
        world.reset();
        engine::Prefs::SetStore(nullptr);
        engine::Assets::ClearCache();
        engine::Log::SetEcho(true);
    }
    ShippedYard(const ShippedYard&) = delete;
    ShippedYard& operator=(const ShippedYard&) = delete;

    engine::testing::TempDir dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
};

}  // namespace yardtest
