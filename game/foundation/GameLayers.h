#pragma once

#include <cstdint>

namespace game {

// The physics layers of the yard. Scene files name them ("layer": "Ground"); masks are built
// from these numbers.
struct GameLayers {
    static constexpr int Default = 0;
    static constexpr int Ground = 8;        // terrain, paths, steps, beds: what leaves lie on
    static constexpr int Leaf = 9;          // pooled physics leaves
    static constexpr int Player = 10;       // the player's body
    static constexpr int Interactable = 11; // bin, bags, tools: what the aim can pick
    static constexpr int Obstacle = 12;     // walls, fences, house: block movement, not ground

    static constexpr std::uint32_t Mask(int layer) { return 1u << static_cast<unsigned>(layer); }

    // Names the layers in the engine's layer table.
    static void Register();
};

}  // namespace game
