#pragma once

#include "game/foundation/GameEnums.h"
#include "game/leafworld/BakedLeafRecord.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace game {
class LeafManager;
class LeafSpawnArea;
}  // namespace game

namespace leafbaker {

// Places the yard's leaves over the area polygons of a loaded scene, deterministically for a
// seed. Each area gets the count its polygons ask for (the largest `leafCount` among them, so
// a polygon rewritten with the area's total asks for the same again), or a share of a total
// in proportion to those counts; within an area a leaf picks a polygon by its world area
// (GetAreaWeight) and a point in it (TryGetRandomWorldPoint), and lands where a downward ray
// from the polygon's height + raycastHeight first meets something, when that is ground.
class LeafPlacer {
public:
    struct Options {
        std::uint64_t seed = 1;
        // Every leaf of the yard; none keeps each area's own count.
        std::optional<std::int64_t> totalLeaves;
        // Length of a leaf on the ground in metres, chosen per leaf; the scale follows from
        // the leaf type's mesh.
        float minLeafSize = 0.13f;
        float maxLeafSize = 0.24f;
    };

    struct AreaResult {
        game::LeafArea area = game::LeafArea::MenLang;
        std::int64_t requested = 0;
        std::int64_t placed = 0;
    };

    struct Result {
        std::vector<game::BakedLeafRecord> leaves;  // grouped by area, in area order
        std::vector<AreaResult> areas;              // in order of the polygons' first mention
        std::int64_t failed = 0;                    // leaves that found no ground in their tries
    };

    // Lift above the ground point, so the flat middle of a leaf does not flicker with the
    // ground it lies on.
    static constexpr float LeafGroundLift = 0.004f;

    // Places over `polygons` with the manager's leaf types and ray settings. Physics must know
    // the scene's colliders (one frame run).
    static Result Place(const game::LeafManager& manager, std::span<game::LeafSpawnArea* const> polygons,
                        const Options& options);
    // The placement polygons of a scene: the manager's polygonSpawnAreas, or else every
    // polygon that tracks the player and is not the manager's activation or rake region.
    static std::vector<game::LeafSpawnArea*> PlacementPolygons(const game::LeafManager& manager);
    // Splits `total` over the areas in proportion to `weights`, largest remainders first, so
    // the parts add up to `total` exactly.
    static std::vector<std::int64_t> Apportion(std::int64_t total, std::span<const std::int64_t> weights);
};

}  // namespace leafbaker
