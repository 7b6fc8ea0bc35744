#pragma once

// For the tests that load the game's own scenes: the engine's components and the whole game's
// registered as the game program has them (once per test program), and the assets read from
// the repository's folder with nothing cached from an earlier test.

#include "engine/app/App.h"
#include "engine/core/Asset.h"
#include "game/app/GameModule.h"

namespace engine::testing {

inline void UseShippedGame() {
    static const bool registered = [] {
        engine::RegisterEngineTypes();
        game::RegisterGameTypes();
        return true;
    }();
    (void)registered;
    engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
    engine::Assets::ClearCache();
}

}  // namespace engine::testing
