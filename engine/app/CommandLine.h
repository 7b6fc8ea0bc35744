#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The program's command-line flags. Every flag the game understands is listed in Help().
struct CommandLine {
    bool help = false;
    bool headless = false;
    std::string scene;                  // empty: the default first scene
    std::optional<std::int64_t> frames; // stop after this many frames
    std::string dataDir;                // empty: the user's data directory
    std::string assetsDir;              // empty: the built-in asset folder
    bool dumpState = false;
    std::optional<std::uint64_t> seed;
    std::string screenshot;             // PNG of the last frame, written at exit
    int width = 1280;
    int height = 720;
    std::string inputScript;
    bool touchUi = false;               // show the on-screen touch controls on any device
    bool frameStats = false;            // print the frame time figures at exit
    bool autoplay = false;              // the demo player plays the game
    int autoplayAreas = 0;              // areas the demo player clears before it stops; 0: all
    double autoplayShots = 0;           // seconds of game time between the demo player's pictures; 0: none
    int headlessFps = 0;                // frames per second of game time headless; 0: 60 for the demo player, else 30
    std::optional<std::int64_t> saveEvery;  // tests: save every N frames (App::saveDrill)
    std::optional<std::int64_t> stressLeaves;  // play a yard of this many leaves (baked once)

    // Most leaves --stress-leaves takes (the leaf records of 20 million fill some 4 GB).
    static constexpr std::int64_t MaxStressLeaves = 20000000;
    std::string now;                    // local date and time at start (YYYY-MM-DDTHH:MM[:SS]); empty: the system's
    std::string geoipUrl;               // address of the geo-IP service; empty: the configured one

    // Parses argv. Returns an error message for an unknown flag or a bad value.
    static std::optional<std::string> Parse(int argc, char** argv, CommandLine& out);
    static std::string Help(const std::string& program);
};

}  // namespace engine
