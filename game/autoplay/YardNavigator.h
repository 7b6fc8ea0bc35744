#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace game {

// Where a person of the player's size can walk in the yard, and the way from one point to
// another: a grid of square cells over the ground, each with the height of the ground under
// its centre and whether the body fits there, built once from the yard's colliders; A* over
// the eight neighbours of a cell, a step between cells allowed when the ground rises or falls
// no more than the body can step.
class YardNavigator {
public:
    struct Settings {
        engine::Vector3 origin{0, 0, 0};  // smallest x and z of the grid
        float cellSize = 0.5f;
        int columns = 0;
        int rows = 0;
        float bodyRadius = 0.5f;     // clearance kept from walls, posts and fences
        float maxStep = 0.3f;        // largest rise or drop between neighbouring cells
        float probeTop = 30.0f;      // height the ground rays start from (below any lintel)
        std::uint32_t groundMask = 0;    // what counts as ground
        std::uint32_t obstacleMask = 0;  // what blocks the body
    };

    // Probes the physics world; every cell is looked at once.
    void Build(const Settings& settings);
    bool IsBuilt() const { return !_cells.empty(); }
    const Settings& GetSettings() const { return _settings; }

    // The cell under a point, or -1 beside the grid.
    int CellAt(const engine::Vector3& point) const;
    engine::Vector3 CellCentre(int cell) const;
    bool IsWalkable(int cell) const;
    // The walkable cell nearest `point` within `searchRadius` metres, or -1.
    int NearestWalkable(const engine::Vector3& point, float searchRadius) const;

    // The way from `from` to `to` as points on the ground, ending at `to`'s cell centre (or the
    // cell nearest it that can be reached); empty when none is found. Straight stretches are
    // pulled tight, so the points are where the way turns.
    bool FindPath(const engine::Vector3& from, const engine::Vector3& to, std::vector<engine::Vector3>& path) const;
    // A straight walk between two cells crosses only walkable cells with small steps.
    bool CanWalkStraight(int fromCell, int toCell) const;

private:
    struct Cell {
        float ground = 0;
        bool walkable = false;
    };
    bool CanStep(int a, int b) const;

    Settings _settings;
    std::vector<Cell> _cells;
    // A* working lists, kept between searches.
    mutable std::vector<float> _cost;
    mutable std::vector<std::int32_t> _cameFrom;
    mutable std::vector<std::uint32_t> _visitStamp;
    mutable std::uint32_t _stamp = 0;
};

}  // namespace game
