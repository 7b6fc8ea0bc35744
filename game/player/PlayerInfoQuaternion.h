#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"

namespace game {

// A plain rotation of the stored records, written as {"x":..,"y":..,"z":..,"w":..}. The leaf
// world's records keep leaf orientations in it.
struct PlayerInfoQuaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    PlayerInfoQuaternion() = default;
    PlayerInfoQuaternion(float xValue, float yValue, float zValue, float wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}
    // Copies a rotation of the engine.
    explicit PlayerInfoQuaternion(const engine::Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}

    // The engine rotation with these components, as stored (not normalised).
    engine::Quaternion ToQuaternion() const { return engine::Quaternion(w, x, y, z); }

    // Describes the members in stored order.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const PlayerInfoQuaternion&, const PlayerInfoQuaternion&) = default;
};

}  // namespace game
