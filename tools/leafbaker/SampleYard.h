#pragma once

#include "game/foundation/GameEnums.h"

#include <array>
#include <cstdint>
#include <string>

namespace leafbaker {

// A small yard of the real layout's kind, for tests and measurements that must not depend on
// the shipped scene: a 60 × 40 m ground on the ground layer with a raised bed, a shed on the
// obstacle layer, the seven area polygons side by side, the player with the player state and
// a camera at the porch, and a leaf world with four leaf types that draws dormant leaves by
// instancing. It is written unbaked; leafbaker bakes it like the shipped scene.
struct SampleYard {
    // Leaves each area's polygon asks for, in LeafArea order; by default the shipped yard's
    // pacing, one twenty-fifth of it.
    std::array<std::int32_t, 7> leafCounts{60, 360, 160, 120, 100, 480, 240};
    // Where the player (and its camera) stands.
    float playerX = -21.0f;
    float playerZ = -16.0f;
    bool withPlayerState = true;

    // Writes assets/scenes/<scene>.json and its materials under `assetFolder`.
    void Write(const std::string& assetFolder, const std::string& scene) const;
};

}  // namespace leafbaker
