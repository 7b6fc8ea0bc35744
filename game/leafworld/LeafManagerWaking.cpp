#include "game/leafworld/LeafManager.h"

// The waking cap. Where leaves lie thick (a stress yard has hundreds per square metre) the
// player's polygon covers thousands of them, and waking them all costs a physics body each.
// So proximity wakes at most maxAwakePhysicalLeaves, and the leaves nearest the player win:
// each frame the leaves that are past their activate delay are ranked together with the awake
// ones by their distance from the polygon's origin (the player's feet), and the nearest
// `cap` are awake afterwards; awake leaves rank a margin nearer than they are, so two leaves at
// about the same distance do not trade their objects frame by frame. A leaf that lost stays
// ready and tries again next frame. This costs nothing while the cap is not reached.
//
// The nearest win, but the aim may look past them: before the aim sweeps it asks the leaf
// world to wake the dormant leaves under its sweep that proximity would have woken without
// the cap, and those (and the awake ones under the sweep) are pinned against the cap until the
// next sweep. So every leaf the player can aim at today can still be picked, and the one
// under the crosshair is awake before the sweep looks for it.

#include "engine/core/Bounds.h"
#include "game/handling/PhysicalLeaf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

float HorizontalDistance(const engine::Vector3& a, const engine::Vector3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Distance from `p` to the segment from `origin` along unit `direction` over `length`, and
// how far along the segment its nearest point lies.
float DistanceToSegment(const engine::Vector3& p, const engine::Vector3& origin, const engine::Vector3& direction,
                        float length, float& along) {
    along = std::clamp(glm::dot(p - origin, direction), 0.0f, length);
    return glm::length(p - (origin + direction * along));
}

}  // namespace

bool LeafManager::IsAimPinned(std::int32_t index) const {
    return std::binary_search(_aimPinnedLeafIndices.begin(), _aimPinnedLeafIndices.end(), index);
}

void LeafManager::WakeReadyLeavesWithinCap() {
    if (_readyToWakeLeafIndices.empty()) return;
    const auto cap = static_cast<std::size_t>(std::max(maxAwakePhysicalLeaves, 0));
    const LeafSpawnArea* area = playerActivateArea.Get();
    if (!area) {
        _readyToWakeLeafIndices.clear();
        return;
    }
    // Within the cap: everything ready wakes, as without one.
    if (cap == 0 || _activePhysicalLeaves.size() + _readyToWakeLeafIndices.size() <= cap) {
        for (const std::int32_t index : _readyToWakeLeafIndices) {
            LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
            Activate(&leaf);
            if (leaf.isPhysical) leaf.activeDesireTimer = 0;
        }
        _readyToWakeLeafIndices.clear();
        return;
    }

    const engine::Vector3 player = area->GetTransform().Position();
    const float margin = std::max(awakeKeepMargin, 0.0f);
    _wakeRanking.clear();
    std::size_t pinned = 0;
    for (const std::int32_t index : _activePhysicalLeaves) {
        if (IsAimPinned(index)) {
            ++pinned;
            continue;
        }
        const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        _wakeRanking.push_back(WakeRank{HorizontalDistance(leaf.position, player) - margin, index, true});
    }
    const std::size_t slots = cap > pinned ? cap - pinned : 0;
    // With every slot taken, a ready leaf farther than the farthest awake one cannot win: it
    // is refused without being ranked (standing in a thick yard, that is nearly all of them).
    float farthestAwake = std::numeric_limits<float>::max();
    if (_wakeRanking.size() >= slots) {
        farthestAwake = -std::numeric_limits<float>::max();
        for (const WakeRank& rank : _wakeRanking) farthestAwake = std::max(farthestAwake, rank.key);
    }
    for (const std::int32_t index : _readyToWakeLeafIndices) {
        const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        const float distance = HorizontalDistance(leaf.position, player);
        if (distance > farthestAwake) {
            ++_cappedWakeRefusals;  // stays ready: it tries again next frame
            continue;
        }
        _wakeRanking.push_back(WakeRank{distance, index, false});
    }
    _readyToWakeLeafIndices.clear();
    if (slots < _wakeRanking.size()) {
        // Ties go to the lower index, so the same poses always give the same leaves.
        std::nth_element(_wakeRanking.begin(), _wakeRanking.begin() + static_cast<std::ptrdiff_t>(slots), _wakeRanking.end(),
                         [](const WakeRank& a, const WakeRank& b) { return a.key < b.key || (a.key == b.key && a.index < b.index); });
    }
    // Sleep first, so the objects freed serve the leaves that win.
    for (std::size_t i = slots; i < _wakeRanking.size(); ++i) {
        const WakeRank& rank = _wakeRanking[i];
        if (rank.awake) {
            Deactivate(&_allLeaves[static_cast<std::size_t>(rank.index)]);
        } else {
            ++_cappedWakeRefusals;  // stays ready: it tries again next frame
        }
    }
    for (std::size_t i = 0; i < std::min(slots, _wakeRanking.size()); ++i) {
        const WakeRank& rank = _wakeRanking[i];
        if (rank.awake) continue;
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(rank.index)];
        Activate(&leaf);
        if (leaf.isPhysical) leaf.activeDesireTimer = 0;
    }
}

int LeafManager::WakeDormantLeavesForAim(const engine::Vector3& origin, const engine::Vector3& direction, float radius,
                                         float distance, int maxLeaves) {
    _aimPinnedLeafIndices.clear();
    if (maxAwakePhysicalLeaves <= 0 || maxLeaves <= 0 || !enablePhysicalLeafActivation || !playerActivateArea ||
        !IsLeafGridEnabled()) {
        return 0;
    }
    const float length = glm::length(direction);
    if (!(length > 0.0f)) return 0;
    const engine::Vector3 forward = direction / length;
    const float reach = std::max(distance, 0.0f);
    const float sphere = std::max(radius, 0.0f);
    // The box round the swept segment; leaves are then tested one by one.
    const engine::Vector3 end = origin + forward * reach;
    const engine::Vector3 low = glm::min(origin, end) - engine::Vector3(sphere + 1.0f);
    const engine::Vector3 high = glm::max(origin, end) + engine::Vector3(sphere + 1.0f);
    QueryLeafIndices(engine::Bounds((low + high) * 0.5f, (high - low) * 0.5f), _aimCandidateLeafIndices);

    _aimWakeOrder.clear();
    for (const std::int32_t index : _aimCandidateLeafIndices) {
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
        const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        if (leaf.isCollected || leaf.isDirectionalMoving || !IsLeafInActiveArea(&leaf)) continue;
        float along = 0;
        // The leaf's collider reaches about its scale from its centre.
        const float tolerance = sphere + std::max(leaf.scale, 0.0f);
        if (DistanceToSegment(GetPhysicalLeafPosition(leaf), origin, forward, reach, along) > tolerance) continue;
        if (leaf.isPhysical) {
            if (!leaf.isCollecting) _aimPinnedLeafIndices.push_back(index);
            continue;
        }
        if (ShouldActivate(&leaf)) _aimWakeOrder.emplace_back(along, index);
    }
    std::sort(_aimWakeOrder.begin(), _aimWakeOrder.end());
    int woken = 0;
    for (const auto& [along, index] : _aimWakeOrder) {
        if (woken >= maxLeaves) break;
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        Activate(&leaf);
        if (!leaf.isPhysical) continue;
        leaf.activeDesireTimer = 0;
        _aimPinnedLeafIndices.push_back(index);
        ++woken;
    }
    _aimCandidateLeafIndices.clear();
    std::sort(_aimPinnedLeafIndices.begin(), _aimPinnedLeafIndices.end());
    return woken;
}

}  // namespace game
