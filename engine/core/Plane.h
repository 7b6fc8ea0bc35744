#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ray.h"

#include <cmath>

namespace engine {

// An infinite plane: the points p with dot(normal, p) + distance == 0. Camera frustum planes
// point their normals into the frustum.
struct Plane {
    Vector3 normal{0, 1, 0};  // unit length
    float distance = 0;

    Plane() = default;
    Plane(const Vector3& unitNormal, float d) : normal(unitNormal), distance(d) {}
    // The plane through `point` facing `inNormal` (normalised here).
    Plane(const Vector3& inNormal, const Vector3& point)
        : normal(math::Normalized(inNormal)), distance(-glm::dot(math::Normalized(inNormal), point)) {}

    // Signed distance: positive on the side the normal points to.
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0; }
    // Distance along the ray to the plane; false when the ray runs parallel to it or the plane
    // lies behind the origin.
    bool Raycast(const Ray& ray, float& enter) const {
        const float along = glm::dot(ray.direction, normal);
        const float from = -GetDistanceToPoint(ray.origin);
        if (std::abs(along) < math::Epsilon) {
            enter = 0;
            return false;
        }
        enter = from / along;
        return enter > 0;
    }
};

}  // namespace engine
