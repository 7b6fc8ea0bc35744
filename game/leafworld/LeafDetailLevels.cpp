/*
 * Thins a cell's leaves with distance and enlarges the ones that stay, so that fewer matrices
 * cover similar ground. LevelFor turns leaf density and distance into a number of halvings,
 * ScaleFor turns that level into a size factor, and AppendThinned applies both, asking Keeps about
 * each matrix. These steps hold no state; only the per-cell level table does, and it needs sizing
 * by Reset before Store has any effect.
 */
#include "game/leafworld/LeafDetailLevels.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace game {

void LeafDetailLevels::Reset(std::size_t cellCount) { _levels.assign(cellCount, -1); }

int LeafDetailLevels::LevelFor(const LeafDetailSettings& settings, float distance, std::size_t leafCount, float cellArea) {
    if (leafCount == 0 || !(cellArea > 0.0f)) return 0;
    const float density = static_cast<float>(leafCount) / cellArea;
    const float near = std::max(settings.fullDetailDistance, 0.0f);
    float allowed = std::max(settings.nearLeavesPerSquareMetre, 0.01f);
    // Beyond the near distance the allowance falls with the square of distance: at twice that
    // distance it is a quarter of the far density.
    if (distance > near) {
        const float ratio = near / distance;
        allowed = std::max(settings.farLeavesPerSquareMetre, 0.01f) * ratio * ratio;
    }
    int level = 0;
    float kept = density;
    // Each level halves the density: 400 leaves per square metre with 60 allowed goes 200, 100,
    // 50, giving level 3. maxLevel also ends the loop when the allowance is 0.
    while (kept > allowed && level < settings.maxLevel) {
        kept *= 0.5f;
        ++level;
    }
    return level;
}

float LeafDetailLevels::ScaleFor(const LeafDetailSettings& settings, int level, std::size_t leafCount, float cellArea) {
    if (level <= 0 || leafCount == 0 || !(cellArea > 0.0f)) return 1.0f;
    const float density = static_cast<float>(leafCount) / cellArea;
    const float kept = density * std::pow(0.5f, static_cast<float>(level));
    // Capped at the real density, so a sparse cell is not inflated. With density 400, level 3 and
    // cover 200, kept is 50 and the scale is 2.
    const float cover = std::min(density, std::max(settings.coverLeavesPerSquareMetre, 0.0f));
    // Area grows with the square of the scale: kept · s² covers what `cover` leaves would.
    return std::clamp(std::sqrt(cover / kept), 1.0f, std::max(settings.maxScale, 1.0f));
}

float LeafDetailLevels::DistanceToBox(const engine::Vector3& point, const engine::Bounds& box) {
    const engine::Vector3 nearest = glm::clamp(point, box.center - box.extents, box.center + box.extents);
    return glm::length(point - nearest);
}

bool LeafDetailLevels::Keeps(const engine::Matrix4& matrix, int level) {
    if (level <= 0) return true;
    // The leaf's ground position picks it, hashed into 32 bits; level L keeps the lowest 2^-L.
    std::uint32_t h = std::bit_cast<std::uint32_t>(matrix[3].x) * 0x9e3779b1u;
    h ^= std::bit_cast<std::uint32_t>(matrix[3].z) * 0x85ebca77u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    const int shift = std::min(level, 31);
    // True when the top `shift` bits are zero; level 3 keeps hashes below 2^29. Widening first
    // preserves the bits shifted out.
    return (static_cast<std::uint64_t>(h) << shift) >> 32 == 0;
}

void LeafDetailLevels::AppendThinned(const Batches& lists, int level, float scale, std::size_t types, Batches& target) {
    const std::size_t count = std::min({lists.size(), types, target.size()});
    for (std::size_t k = 0; k < count; ++k) {
        for (const engine::Matrix4& matrix : lists[k]) {
            if (!Keeps(matrix, level)) continue;
            engine::Matrix4 scaled = matrix;
            // Only the three axis columns are scaled; the translation column stays, so the leaf
            // does not move.
            scaled[0] *= scale;
            scaled[1] *= scale;
            scaled[2] *= scale;
            target[k].push_back(scaled);
        }
    }
}

int LeafDetailLevels::Stored(std::int32_t cell) const {
    return cell >= 0 && static_cast<std::size_t>(cell) < _levels.size() ? _levels[static_cast<std::size_t>(cell)] : -1;
}

void LeafDetailLevels::Store(std::int32_t cell, int level) {
    if (cell >= 0 && static_cast<std::size_t>(cell) < _levels.size()) _levels[static_cast<std::size_t>(cell)] = static_cast<std::int8_t>(level);
}

}  // namespace game
