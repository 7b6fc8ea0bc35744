// The Leafyard program: the engine's app with the game's types registered.

#include "engine/app/App.h"
#include "game/app/GameModule.h"
#include "tools/leafbaker/StressYardCache.h"

int main(int argc, char** argv) {
    engine::App app;
    game::InstallGame(app);
    app.prepareAssets = leafbaker::StressYardCache::PrepareFromCommandLine;
    return app.Run(argc, argv);
}
