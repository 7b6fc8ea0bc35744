#pragma once

#include "engine/core/Math.h"

namespace engine {

// A half-line from a point: camera rays through the screen, physics ray casts.
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length

    Ray() = default;
    // The direction is normalised.
    Ray(const Vector3& from, const Vector3& towards) : origin(from), direction(math::Normalized(towards)) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
