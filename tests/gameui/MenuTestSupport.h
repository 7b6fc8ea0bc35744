#pragma once

// The game's real scenes ("Menu", "MainScene") run in a test world as the program runs them:
// the game's types, the repository's assets, a save file in a temp folder, the scene manager,
// the UI (no window) and a host that records what the game asked of it and answers the game
// name when told to. Undone in reverse on destruction.

#include "engine/app/App.h"
#include "engine/app/SceneManager.h"
#include "engine/core/Asset.h"
#include "engine/core/LocalClock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "engine/host/IHost.h"
#include "engine/input/Input.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameModule.h"
#include "game/ui/GameNameListener.h"
#include "game/ui/GameSettings.h"
#include "game/platform/AdManager.h"
#include "game/ui/PanelStack.h"
#include "tests/support/ShippedGame.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menutest {

// A host that keeps every call; `onCall` runs inside the call (to look at the game's state at
// that moment, or to fail as a phone host may).
class RecordingHost final : public engine::IHost {
public:
    void Call(std::string_view method) override {
        calls.emplace_back(method);
        if (onCall) onCall(std::string(method));
    }
    int Count(const std::string& method) const {
        int n = 0;
        for (const std::string& c : calls) n += c == method ? 1 : 0;
        return n;
    }
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;
};

class GameScenes {
public:
    static constexpr float Frame = 1.0f / 30.0f;

    GameScenes() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::testing::UseShippedGame();
        engine::Input::Reset();
        // A Saturday morning: the interstitials the menu and the pause panel ask for may show
        // (with a listed city, see Load).
        engine::LocalClock::SetStart({2026, 3, 14, 10, 0, 0});
        game::GameNameListener::Forget();
        game::GameSettings::Reset();
        game::PanelStack::Clear();
        store = engine::KeyValueStore::Open(dir.File("leafyard.sqlite3"));
        engine::Prefs::SetStore(store.get());
        auto recording = std::make_unique<RecordingHost>();
        host = recording.get();
        engine::HostBridge::Install(std::move(recording));
        world = std::make_unique<engine::World>();
        world->AddFrameHook(engine::FramePhase::Input, [] { engine::Input::BeginFrame(); });
        engine::SceneManager::Install(*world);
        engine::UiSystem::Install(*world, nullptr);
        engine::HostBridge::Attach(*world);
    }
    ~GameScenes() {
        engine::SceneManager::Uninstall();
        world.reset();
        engine::HostBridge::Reset();
        game::PanelStack::Clear();
        game::GameNameListener::Forget();
        game::GameSettings::Reset();
        engine::Prefs::SetStore(nullptr);
        engine::Assets::ClearCache();
        engine::LocalClock::UseSystemClock();
        engine::Log::SetEcho(true);
    }
    GameScenes(const GameScenes&) = delete;
    GameScenes& operator=(const GameScenes&) = delete;

    // Loads a scene as the game does. The ad bridge then stands in a listed city, as the geo-IP
    // lookup would find it, and the journal a new game opens in the yard is closed again, as
    // a player closes it first.
    void Load(const char* scene) {
        engine::SceneManager::LoadNow(*world, scene);
        if (game::AdManager* ads = game::AdManager::instance()) ads->Gating().blackFwhiteT = false;
        if (std::string_view(scene) == "MainScene") {
            world->RunFrame(Frame);
            while (game::PanelStack::CloseTopmost()) {
            }
        }
    }
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) world->RunFrame(Frame);
    }
    // Runs frames until `done` holds, at most `limit`; true when it held.
    bool FramesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world->RunFrame(Frame);
        }
        return done();
    }
    // The host answers "GetGameName" with `name` (delivered at the next frame).
    static void AnswerGameName(const std::string& name) {
        engine::HostBridge::SendToGame("AdManager", "GetGameNameCallBack", name);
    }

    engine::testing::TempDir dir;
    std::unique_ptr<engine::KeyValueStore> store;
    RecordingHost* host = nullptr;
    std::unique_ptr<engine::World> world;
};

}  // namespace menutest
