#pragma once

#include "tools/leafbaker/LeafGridBuilder.h"
#include "tools/leafbaker/LeafPlacer.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace leafbaker {

// A bake that cannot be done (no scene, no leaf world in it, nothing writable); the message
// names the file or what is missing.
struct BakeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What leafbaker does, as one call: load a scene's file into a headless world with every game
// type registered, run a frame so physics knows its colliders, place the leaves, bake the
// grid, and write the sidecar (scenes/<Name>.leaves.bin) and the scene again with each area
// polygon's leafCount set to the leaves placed in its area and the leaf world pointing at the
// sidecar. Into the asset folder itself, or into another folder for a stress yard, which gets
// links to every other asset so it loads as an asset folder of its own.
struct BakeOptions {
    std::string assetsDir;             // where the scene is read from
    std::string scene = "MainScene";
    std::string outDir;                // empty: write into assetsDir
    std::uint64_t seed = 1;
    std::optional<std::int64_t> leaves;  // every leaf of the yard; none: the polygons' counts
    float minLeafSize = LeafPlacer::Options{}.minLeafSize;
    float maxLeafSize = LeafPlacer::Options{}.maxLeafSize;
};

struct BakeReport {
    std::vector<LeafPlacer::AreaResult> areas;
    std::int64_t leaves = 0;
    std::int64_t failed = 0;
    int columns = 0;
    int rows = 0;
    LeafGridBuilder::Report grid;
    std::string sceneFile;
    std::string sidecarFile;
    double seconds = 0;  // wall time of the whole bake
};

// Registers the engine's and the game's types once (safe to call again).
void RegisterBakerTypes();

// Runs a bake; throws BakeError (or the engine's scene and asset errors) when it cannot.
BakeReport BakeYard(const BakeOptions& options);

// The asset path a scene's leaf world names its sidecar by: "scenes/<Name>.leaves".
std::string SidecarAssetPath(const std::string& scene);

}  // namespace leafbaker
