#pragma once

#include "engine/app/CommandLine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace leafbaker {

// The yard with a chosen number of leaves (`leafyard --stress-leaves N`), baked once from the
// yard in the asset folder into the user's cache and loaded from there afterwards. A cached
// yard is named by its leaf count and a hash of the source scene, so a changed yard is baked
// again; a bake goes into a folder of its own and is renamed into place only when whole, so
// an interrupted bake is never loaded.
class StressYardCache {
public:
    // $XDG_CACHE_HOME/leafyard/stress-yards when XDG_CACHE_HOME is absolute, otherwise
    // $HOME/.cache/leafyard/stress-yards.
    static std::string DefaultFolder();
    // The asset folder of the yard with `leaves` leaves baked from `sourceAssets` under
    // `cacheFolder`, baked first when it is not there. `progress` gets a line of text now and
    // then while it bakes. Throws when it cannot bake.
    static std::string Prepare(const std::string& sourceAssets, const std::string& cacheFolder, std::int64_t leaves,
                               const std::function<void(const std::string&)>& progress);
    // The program's hook: with --stress-leaves, prepares that yard (progress on standard
    // error) and makes it the asset folder; without, does nothing.
    static bool PrepareFromCommandLine(const engine::CommandLine& options, std::string& error);
};

}  // namespace leafbaker
