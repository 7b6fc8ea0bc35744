#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace game {

// One baked cell of the leaf grid: where it is, its box for the camera test and the ground
// heights sampled in it. The n × n samples include the cell's edges and corners: sample
// (i, j) lies at x = origin.x + cellSize · (x + i / (n − 1)), z = origin.z + cellSize ·
// (z + j / (n − 1)) and is stored at i · n + j. A sample that is not a number is missing.
struct LeafGridCellData {
    std::int32_t index = 0;
    std::int32_t x = 0;
    std::int32_t z = 0;
    engine::Bounds bounds;
    float minHeight = 0;
    float maxHeight = 0;
    float centerHeight = 0;
    engine::Vector3 averageNormal{0, 1, 0};
    bool hasGround = false;
    std::int32_t heightSampleAxis = 0;
    std::vector<float> heightSamples;
};

}  // namespace game
