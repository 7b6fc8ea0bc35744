/*
 * Passes the detail settings through a field visitor under fixed names, for reading and writing
 * alike, then brings freshly read values into the ranges the level calculation relies on.
 */
#include "game/leafworld/LeafDetailSettings.h"

#include <algorithm>

namespace game {

void LeafDetailSettings::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "enabled", enabled);
    engine::Visit(v, "fullDetailDistance", fullDetailDistance);
    engine::Visit(v, "nearLeavesPerSquareMetre", nearLeavesPerSquareMetre);
    engine::Visit(v, "farLeavesPerSquareMetre", farLeavesPerSquareMetre);
    engine::Visit(v, "coverLeavesPerSquareMetre", coverLeavesPerSquareMetre);
    engine::Visit(v, "maxLevel", maxLevel);
    engine::Visit(v, "maxScale", maxScale);
    engine::Visit(v, "simpleLeafDistance", simpleLeafDistance);
    // Writing leaves the values untouched. The density floors keep the allowances above zero
    // before distance falloff, and a level of at most 24 fits the signed byte LeafDetailLevels
    // stores per cell.
    if (v.IsReading()) {
        simpleLeafDistance = std::max(simpleLeafDistance, 0.0f);
        fullDetailDistance = std::max(fullDetailDistance, 0.0f);
        nearLeavesPerSquareMetre = std::max(nearLeavesPerSquareMetre, 0.01f);
        farLeavesPerSquareMetre = std::max(farLeavesPerSquareMetre, 0.01f);
        coverLeavesPerSquareMetre = std::max(coverLeavesPerSquareMetre, 0.0f);
        maxLevel = std::clamp(maxLevel, 0, 24);
        maxScale = std::max(maxScale, 1.0f);
    }
}

}  // namespace game
