#pragma once

#include "engine/app/CommandLine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;

// The program: reads the command line, sets up the asset folder, the save store and the
// world, loads the first scene and runs the frame loop until the game quits or the frame
// count is reached. The game fills in the hooks before calling Run.
class App {
public:
    // The flags the program was started with, as soon as they are read (before registerTypes).
    std::function<void(const CommandLine&)> readCommandLine;
    // Registers the game's component and asset types; called once before any scene loads.
    std::function<void()> registerTypes;
    // Start-up settings (frame rate, quality); called once before the first scene loads.
    std::function<void()> beforeFirstScene;
    // The text --dump-state prints on standard output at exit.
    std::function<std::string()> dumpState;
    // Called once at the end of a run, after the quit notice and the state dump, while the
    // world still exists.
    std::function<void()> beforeShutdown;
    // First scenes to try when --scene is not given, in order.
    std::vector<std::string> defaultScenes{"Menu", "MainScene"};

    // Runs the program; returns the process exit code (0 done, 1 run-time failure, 2 bad
    // flags, scene or asset).
    int Run(int argc, char** argv);

    // Frames a headless run takes when --frames is not given (10 s of game time).
    static constexpr std::int64_t DefaultHeadlessFrames = 300;
    // Frame time of a headless run.
    static constexpr float HeadlessFrameTime = 1.0f / 30.0f;

private:
    int RunLoop(World& world, std::optional<std::int64_t> frames, bool headless, const std::function<void()>& afterFrame);
};

// Folder the game finds its assets in: --assets, else $LEAFYARD_ASSETS, else share/leafyard
// of an installed layout (beside the program's bin/ folder), else the one it was built with.
std::string ResolveAssetFolder(const std::string& fromFlag);
// The share/leafyard folder of an installed layout for a program in `programFolder`, or
// empty when there is none.
std::string InstalledAssetFolder(const std::string& programFolder);

// Registers the engine's own asset loaders and component types, as a run does before its
// first scene; tools and tests that load scenes without the app call it too.
void RegisterEngineTypes();

}  // namespace engine
