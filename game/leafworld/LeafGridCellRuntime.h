#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace game {

// The run-time half of one grid cell: the leaves lying in it and its cached drawing matrices,
// one list per leaf type, refilled only when `dirty`.
struct LeafGridCellRuntime {
    std::vector<std::int32_t> leafIndices;
    std::vector<std::vector<engine::Matrix4>> matricesByType;
    bool dirty = true;

    LeafGridCellRuntime() = default;
    explicit LeafGridCellRuntime(int leafTypeCount) { EnsureTypeCount(leafTypeCount); }

    // Makes exactly `leafTypeCount` type lists (new empty ones, and the cell dirty) when it
    // has another number.
    void EnsureTypeCount(int leafTypeCount) {
        if (matricesByType.size() == static_cast<std::size_t>(leafTypeCount)) return;
        matricesByType.assign(static_cast<std::size_t>(leafTypeCount), {});
        dirty = true;
    }
    // Empties every list and keeps their memory.
    void ClearMatrices() {
        for (auto& list : matricesByType) list.clear();
    }
};

}  // namespace game
