#pragma once

namespace engine {
class App;
}

namespace game {

// Hooks the game into the app: registers every subsystem's types, the start-up settings and
// the state dump.
void InstallGame(engine::App& app);

// Registers every game component and configuration asset type (also used by tests and tools
// that load the game's scenes without the app).
void RegisterGameTypes();

}  // namespace game
