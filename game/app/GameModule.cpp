#include "game/app/GameModule.h"

#include "engine/app/App.h"
#include "game/foundation/FoundationModule.h"
#include "game/player/PlayerModule.h"
#include "game/player/PlayerStateDump.h"

namespace game {

void RegisterGameTypes() {
    RegisterFoundationTypes();
    RegisterPlayerTypes();
}

void InstallGame(engine::App& app) {
    app.registerTypes = RegisterGameTypes;
    app.dumpState = [] { return PlayerStateDump::Text(); };
}

}  // namespace game
