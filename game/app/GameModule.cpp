#include "game/app/GameModule.h"

#include "engine/app/App.h"
#include "engine/core/World.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "game/foundation/FoundationModule.h"
#include "game/player/PlayerModule.h"
#include "game/player/PlayerStateDump.h"

namespace game {

void RegisterGameTypes() {
    RegisterFoundationTypes();
    RegisterPlayerTypes();
}

void InstallGame(engine::App& app) {
    app.registerTypes = [] {
        RegisterGameTypes();
        // On the desktop a stand-in plays the phone's host activity.
        engine::HostBridge::Install(std::make_unique<engine::DesktopHost>(engine::DesktopHostSettings{}));
        engine::HostBridge::Attach(engine::World::Current());
    };
    app.beforeShutdown = [] { engine::HostBridge::Reset(); };
    app.dumpState = [] { return PlayerStateDump::Text(); };
}

}  // namespace game
