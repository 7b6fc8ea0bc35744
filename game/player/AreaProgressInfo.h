#pragma once

#include "engine/core/FieldVisitor.h"

#include <cstdint>

namespace game {

// Progress of one yard area in the player record. The area is complete when TotalCount is
// set (above 0) and CollectedCount has reached it.
struct AreaProgressInfo {
    std::int32_t CollectedCount = 0;  // never negative
    std::int32_t TotalCount = 0;      // 0 or less: not set yet
    bool RewardClaimed = false;

    // Describes the members in stored order.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const AreaProgressInfo&, const AreaProgressInfo&) = default;
};

}  // namespace game
