#include "game/app/GameModule.h"

#include "engine/app/App.h"
#include "engine/core/World.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/ui/UiAdOverlay.h"
#include "game/control/ControlModule.h"
#include "game/foundation/FoundationModule.h"
#include "game/handling/HandlingModule.h"
#include "game/leafworld/LeafWorldModule.h"
#include "game/player/PlayerModule.h"
#include "game/player/PlayerStateDump.h"
#include "game/ui/GameUiModule.h"

namespace game {

void RegisterGameTypes() {
    RegisterFoundationTypes();
    RegisterPlayerTypes();
    RegisterLeafWorldTypes();
    RegisterControlTypes();
    RegisterHandlingTypes();
    RegisterGameUiTypes();
}

void InstallGame(engine::App& app) {
    app.registerTypes = [] {
        RegisterGameTypes();
        // On the desktop a stand-in plays the phone's host activity.
        auto host = std::make_unique<engine::DesktopHost>(engine::DesktopHostSettings{});
        host->SetOverlay(std::make_unique<engine::UiAdOverlay>());
        engine::HostBridge::Install(std::move(host));
        engine::HostBridge::Attach(engine::World::Current());
    };
    app.beforeShutdown = [] { engine::HostBridge::Reset(); };
    app.dumpState = [] { return PlayerStateDump::Text(); };
}

}  // namespace game
