#pragma once

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box: collider bounds, mesh bounds, grid cells, culling.
struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};  // half the size

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        Bounds b;
        b.SetMinMax(min, max);
        return b;
    }

    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    void SetMinMax(const Vector3& min, const Vector3& max) {
        center = (min + max) * 0.5f;
        extents = (max - min) * 0.5f;
    }
    // Grows the box to hold the point.
    void Encapsulate(const Vector3& p) { SetMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max())); }
    void Expand(float amount) { extents += Vector3(amount * 0.5f); }
    // Points on the faces count as inside.
    bool Contains(const Vector3& p) const {
        const Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Boxes that touch count as intersecting.
    bool Intersects(const Bounds& o) const {
        const Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
