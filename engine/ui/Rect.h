#pragma once

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned rectangle: x, y is its bottom-left corner (y up, as screen points and
// canvas units run), width and height its size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float left, float bottom, float w, float h) : x(left), y(bottom), width(w), height(h) {}
    // The rectangle between two corners given in any order.
    static Rect MinMax(Vector2 a, Vector2 b) {
        const Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Inside, counting the left and bottom edges but not the right and top ones, so two
    // rectangles that share an edge never both hold a point on it.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
