/*
 * Chooses a position, turn, size and type for each leaf by rejection: it draws a point, shoots a
 * ray down and tries again until the hit is acceptable or the attempts run out. Place first groups
 * the polygons into one plan per leaf area and fixes each plan's count, with Apportion replacing
 * the counts when a total is given, and only then starts drawing. PlacementPolygons can supply its
 * polygon list. Because rejected attempts also draw from the shared stream, a change to a
 * collider, a setting or the order of the draws shifts the leaves that follow.
 */
#include "tools/leafbaker/LeafPlacer.h"

// The ground ray sees every solid collider except the player's body and physics leaves: a
// leaf only lands where the nearest surface below is ground, so none ends up inside the house,
// under the bin or beneath a fence, whatever the polygons overlap. Random numbers come from
// one seeded stream used in a fixed order (area by area, leaf by leaf), and physics queries are
// deterministic, so a seed always bakes the same yard.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/foundation/GameLayers.h"
#include "game/leafworld/LeafManager.h"
#include "game/leafworld/LeafSpawnArea.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace leafbaker {

namespace {

using game::LeafArea;
using game::LeafSpawnArea;

// The two vectors run in parallel: entry i of cumulativeWeights is the sum of the weights up to
// and including polygon i, so weights 30 and 10 are stored as 30 and 40. The sums must not
// decrease, since they are searched by bisection.
struct AreaPlan {
    LeafArea area;
    std::vector<LeafSpawnArea*> polygons;
    std::vector<float> cumulativeWeights;
    std::int64_t requested = 0;
};

// Leaf length on the ground of one unit of scale, per leaf type.
std::vector<float> MeshLengths(const game::LeafManager& manager) {
    std::vector<float> lengths;
    for (const game::LeafTypeInfo& type : manager.leafTypes) {
        float length = 1.0f;
        if (type.mesh) {
            const engine::Vector3 size = type.mesh->GetBounds().Size();
            // Only x and z count, so the mesh is taken to lie flat in its own space, with y as its
            // thickness.
            length = std::max(size.x, size.z);
        }
        // The length is later a divisor for the scale, so a mesh with hardly any extent counts as
        // 1. Each type adds one entry, which keeps the list indexable by leaf type.
        lengths.push_back(length > 1e-4f ? length : 1.0f);
    }
    return lengths;
}

}  // namespace

std::vector<LeafSpawnArea*> LeafPlacer::PlacementPolygons(const game::LeafManager& manager) {
    std::vector<LeafSpawnArea*> polygons;
    for (const auto& ref : manager.polygonSpawnAreas) {
        // Empty references are dropped, and so are repeats: a polygon listed twice would enter the
        // weights twice and draw twice its share of leaves.
        if (LeafSpawnArea* area = ref.Get(); area && std::find(polygons.begin(), polygons.end(), area) == polygons.end()) {
            polygons.push_back(area);
        }
    }
    if (!polygons.empty()) return polygons;
    engine::World::Current().ForEachLiveObject([&](engine::GameObject& object) {
        std::vector<LeafSpawnArea*> found;
        object.GetComponents(found);
        for (LeafSpawnArea* area : found) {
            if (area->notifyWhenPlayerEnter && area != manager.playerActivateArea.Get() &&
                area != manager.directionalMoveArea.Get()) {
                polygons.push_back(area);
            }
        }
        return true;
    });
    return polygons;
}

// Each part is rounded down first, then the leaves left over are handed out one by one. A total of
// 10 over weights 1, 1, 1 gives 3, 3, 3 with one left, which goes to the first: 4, 3, 3.
std::vector<std::int64_t> LeafPlacer::Apportion(std::int64_t total, std::span<const std::int64_t> weights) {
    std::vector<std::int64_t> parts(weights.size(), 0);
    const std::int64_t sum = std::accumulate(weights.begin(), weights.end(), std::int64_t{0});
    // With no weight to share by, all parts stay zero even when the total is not.
    if (sum <= 0 || total <= 0) return parts;
    std::vector<std::pair<double, std::size_t>> remainders;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double exact = static_cast<double>(total) * static_cast<double>(std::max<std::int64_t>(weights[i], 0)) /
                             static_cast<double>(sum);
        parts[i] = static_cast<std::int64_t>(std::floor(exact));
        given += parts[i];
        remainders.emplace_back(exact - std::floor(exact), i);
    }
    // Ties go to the earlier area, so the split is the same on every machine.
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // With weights that are not negative, rounding down loses less than one leaf per part, so one
    // pass over the remainders is enough.
    for (std::size_t k = 0; given < total && k < remainders.size(); ++k, ++given) ++parts[remainders[k].second];
    return parts;
}

LeafPlacer::Result LeafPlacer::Place(const game::LeafManager& manager, std::span<LeafSpawnArea* const> polygons,
                                     const Options& options) {
    Result result;
    std::vector<AreaPlan> plans;
    for (LeafSpawnArea* polygon : polygons) {
        // A null entry is skipped silently, while an invalid polygon is reported, because its area
        // may end up with fewer leaves or none.
        if (!polygon || !polygon->IsValid()) {
            if (polygon) engine::Log::Warning("leafbaker: the polygon of area " + engine::EnumName(polygon->leafArea) + " is not valid; no leaves there");
            continue;
        }
        auto plan = std::find_if(plans.begin(), plans.end(), [&](const AreaPlan& p) { return p.area == polygon->leafArea; });
        if (plan == plans.end()) {
            plans.push_back(AreaPlan{polygon->leafArea, {}, {}, 0});
            // The iterator is taken anew because push_back may have moved the vector's elements.
            plan = plans.end() - 1;
        }
        plan->polygons.push_back(polygon);
        const float before = plan->cumulativeWeights.empty() ? 0.0f : plan->cumulativeWeights.back();
        // A negative weight is raised to zero so that the running sums never fall.
        plan->cumulativeWeights.push_back(before + std::max(polygon->GetAreaWeight(), 0.0f));
        plan->requested = std::max<std::int64_t>(plan->requested, polygon->LeafCount());
    }
    // The test is whether a total was given, not whether it is positive: a total of 0 empties
    // every area, while no total keeps the counts of the polygons.
    if (options.totalLeaves) {
        std::vector<std::int64_t> weights;
        for (const AreaPlan& plan : plans) weights.push_back(plan.requested);
        const std::vector<std::int64_t> parts = Apportion(*options.totalLeaves, weights);
        for (std::size_t i = 0; i < plans.size(); ++i) plans[i].requested = parts[i];
    }

    std::vector<int> drawableTypes;
    for (std::size_t k = 0; k < manager.leafTypes.size(); ++k) {
        // The original index is kept, not the position in this shorter list, because the leaf
        // records refer to manager.leafTypes.
        if (manager.leafTypes[k].IsDrawable()) drawableTypes.push_back(static_cast<int>(k));
    }
    if (drawableTypes.empty()) {
        engine::Log::Warning("leafbaker: no leaf type has a mesh and a material; every leaf gets type 0");
        // The list must not be empty, since every accepted leaf draws an entry from it.
        drawableTypes.push_back(0);
    }
    const std::vector<float> meshLengths = MeshLengths(manager);

    engine::RandomStream random(options.seed);
    const auto notGround = static_cast<std::uint32_t>(game::GameLayers::Mask(game::GameLayers::Player) |
                                                      game::GameLayers::Mask(game::GameLayers::Leaf));
    const std::uint32_t rayMask = engine::Physics::AllLayers & ~notGround;
    const auto groundMask = static_cast<std::uint32_t>(manager.groundLayer);
    // The ray starts raycastHeight above the polygon, so adding that height lets it reach
    // raycastDistance below it. With 10 and 20 it is 30 long.
    const float rayLength = manager.raycastHeight + manager.raycastDistance;
    // The cosine falls as the slope grows, so too steep means a smaller dot product: with a limit
    // of 45 degrees (0.707), a slope of 60 degrees (0.5) is refused.
    const float cosMaxSlope = std::cos(manager.maxGroundSlope * engine::math::Deg2Rad);
    const int attempts = std::max(manager.maxPlacementAttemptsPerLeaf, 1);

    std::int64_t total = 0;
    for (const AreaPlan& plan : plans) total += plan.requested;
    result.leaves.reserve(static_cast<std::size_t>(std::max<std::int64_t>(total, 0)));

    for (const AreaPlan& plan : plans) {
        AreaResult areaResult{plan.area, plan.requested, 0};
        // A plan is created together with its first polygon, so there is always a last sum to
        // read.
        const float weightSum = plan.cumulativeWeights.back();
        for (std::int64_t n = 0; n < plan.requested; ++n) {
            bool placed = false;
            for (int attempt = 0; attempt < attempts && !placed; ++attempt) {
                // The first sum not below the pick names the polygon: with sums 30 and 40, a pick
                // of 12 gives the first and 35 the second, so three quarters of the picks go to
                // the first. The clamp below keeps the index valid if the search runs past the
                // end.
                const float pick = random.Range(0.0f, weightSum);
                const std::size_t which = static_cast<std::size_t>(
                    std::lower_bound(plan.cumulativeWeights.begin(), plan.cumulativeWeights.end(), pick) -
                    plan.cumulativeWeights.begin());
                const LeafSpawnArea& polygon = *plan.polygons[std::min(which, plan.polygons.size() - 1)];
                engine::Vector3 point;
                if (!polygon.TryGetRandomWorldPoint(point, random)) continue;
                const engine::Vector3 origin(point.x, polygon.GetRaycastStartHeight() + manager.raycastHeight, point.z);
                engine::RaycastHit hit;
                if (!engine::Physics::Raycast(origin, -engine::math::Up, hit, rayLength, rayMask)) continue;
                // The mask is tested after the hit and not passed to the ray. A ray limited to
                // ground would pass through a roof and put the leaf on the floor beneath it.
                if (!hit.gameObject || (groundMask & (1u << static_cast<unsigned>(hit.gameObject->GetLayer()))) == 0) continue;
                const engine::Vector3 normal = engine::math::Normalized(hit.normal);
                if (manager.limitGroundSlope && glm::dot(normal, engine::math::Up) < cosMaxSlope) continue;

                // Type, yaw and length are drawn only once the spot is accepted, so a rejected
                // attempt uses up just the draws for the polygon and the point.
                const int type = drawableTypes[static_cast<std::size_t>(random.RangeInt(0, static_cast<int>(drawableTypes.size())))];
                const float yaw = random.Range(0.0f, 360.0f);
                engine::Quaternion rotation = engine::math::AngleAxis(yaw, engine::math::Up);
                // The turn about up comes first and the tilt second. The other way round, the turn
                // would swing the tilted leaf off the slope it should lie on.
                if (manager.alignToGroundNormal) rotation = glm::rotation(engine::math::Up, normal) * rotation;
                const float length = random.Range(options.minLeafSize, options.maxLeafSize);
                const float meshLength = static_cast<std::size_t>(type) < meshLengths.size() ? meshLengths[static_cast<std::size_t>(type)] : 1.0f;
                const engine::Vector3 position = hit.point + engine::math::Up * LeafGroundLift;
                // The scale is the wanted length over the mesh's own: 0.2 m from a mesh 0.5 long
                // gives 0.4.
                result.leaves.emplace_back(position, rotation, length / meshLength, type, plan.area);
                placed = true;
            }
            if (placed) ++areaResult.placed;
            else ++result.failed;
        }
        result.areas.push_back(areaResult);
    }
    return result;
}

}  // namespace leafbaker
