#include "game/app/GameModule.h"

#include "engine/app/App.h"
#include "game/foundation/FoundationModule.h"

namespace game {

void RegisterGameTypes() { RegisterFoundationTypes(); }

void InstallGame(engine::App& app) {
    app.registerTypes = RegisterGameTypes;
    app.dumpState = [] { return std::string("{}"); };
}

}  // namespace game
