#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "game/leafworld/LeafDetailSettings.h"

#include <cstdint>
#include <vector>

namespace game {

// The level of detail of each grid cell's dormant leaves. Level 0 draws a cell as its cache
// holds it; level L draws the leaves whose pose hashes below 2^-L (so each level keeps about
// half of the one before, and the leaves it keeps are among those of every lower level),
// scaled about their centres so they cover the ground as the whole cell did. Which leaves a
// level keeps depends only on their poses, and a cell's level only on its distance from the
// camera: turning the view changes nothing, and the same eye always draws the same leaves.
class LeafDetailLevels {
public:
    using Batches = std::vector<std::vector<engine::Matrix4>>;

    // Forgets every cell's level (`cellCount` cells, none known).
    void Reset(std::size_t cellCount);
    // Resets when the number of cells differs.
    void EnsureCells(std::size_t cellCount) {
        if (_levels.size() != cellCount) Reset(cellCount);
    }
    // The level a cell of `leafCount` leaves over `cellArea` square metres has for an eye at
    // `distance` from its box.
    static int LevelFor(const LeafDetailSettings& settings, float distance, std::size_t leafCount, float cellArea);
    // The scale-up of the leaves a cell of that many leaves draws at `level`.
    static float ScaleFor(const LeafDetailSettings& settings, int level, std::size_t leafCount, float cellArea);
    // Distance from a point to a box (0 inside it).
    static float DistanceToBox(const engine::Vector3& point, const engine::Bounds& box);
    // Whether the leaf drawn by `matrix` is among those `level` keeps.
    static bool Keeps(const engine::Matrix4& matrix, int level);
    // Appends what `level` keeps of a cell's lists (one per leaf type, at most `types` of them)
    // to `target`, each matrix scaled by `scale` about its leaf's centre.
    static void AppendThinned(const Batches& lists, int level, float scale, std::size_t types, Batches& target);

    // The level the cell was last drawn at, or -1.
    int Stored(std::int32_t cell) const;
    void Store(std::int32_t cell, int level);

private:
    std::vector<std::int8_t> _levels;
};

}  // namespace game
