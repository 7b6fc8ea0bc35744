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
    // Prepares the asset folder the run loads from, after the built-in or --assets folder is
    // set and before anything is loaded (the game bakes a --stress-leaves yard here and points
    // the assets at it). False with `error` stops the run with exit code 1.
    std::function<bool(const CommandLine& options, std::string& error)> prepareAssets;
    // Start-up settings (frame rate, quality); called once before the first scene loads.
    std::function<void()> beforeFirstScene;
    // Checks of what the first scene needs beyond its own file (configuration assets found by
    // name); called once it is loaded, before its first frame. An exception stops the run with
    // its message and exit code 2.
    std::function<void()> afterFirstScene;
    // One save of --save-every: changes the game's state a little, saves it and returns true
    // once that save is on disk.
    std::function<bool(std::int64_t saveNumber)> saveDrill;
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

    // The flags of the run in progress (all defaults outside Run).
    static const CommandLine& Options();

    // Frames a headless run takes when --frames is not given (10 s of game time).
    static constexpr std::int64_t DefaultHeadlessFrames = 300;
    // Frame time of a headless run.
    static constexpr float HeadlessFrameTime = 1.0f / 30.0f;
    // The demo player's headless frames are those of a 60 Hz screen: at 1/30 s every click
    // would wait for a whole frame after the hand is ready, which no player at a screen does.
    static constexpr float AutoplayHeadlessFrameTime = 1.0f / 60.0f;
    // The frame time a headless run with these flags steps (--headless-fps, else the above).
    static float HeadlessFrameTimeOf(const CommandLine& options);

private:
    int RunLoop(World& world, std::optional<std::int64_t> frames, bool headless, float headlessFrameTime,
                const std::function<void()>& afterFrame);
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
