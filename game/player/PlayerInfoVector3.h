#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"

namespace game {

// A plain 3-vector of the stored records, written as {"x":..,"y":..,"z":..}.
struct PlayerInfoVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    PlayerInfoVector3() = default;
    PlayerInfoVector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
    // Copies a vector of the engine. Adding 0 turns a negative zero (Euler angles of an
    // unrotated object come out as -0) into 0, so the stored text reads 0.0, not -0.0.
    explicit PlayerInfoVector3(const engine::Vector3& v) : x(v.x + 0.0f), y(v.y + 0.0f), z(v.z + 0.0f) {}

    // The engine vector with these components.
    engine::Vector3 ToVector3() const { return {x, y, z}; }

    // Describes the members in stored order.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const PlayerInfoVector3&, const PlayerInfoVector3&) = default;
};

}  // namespace game
