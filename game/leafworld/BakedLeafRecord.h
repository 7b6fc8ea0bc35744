#pragma once

#include "engine/core/Math.h"
#include "game/foundation/GameEnums.h"

#include <bit>
#include <cstdint>
#include <type_traits>

namespace game {

// One authored leaf as the leaf placer bakes it and the run time reads it: the five values of
// a leaf's record that come from authoring. The layout is the sidecar file's record layout
// (36 bytes, little-endian, no padding), so a whole file of them is read in one go.
struct BakedLeafRecord {
    float positionX = 0, positionY = 0, positionZ = 0;
    float rotationX = 0, rotationY = 0, rotationZ = 0, rotationW = 1;
    float scale = 1;
    std::uint16_t leafType = 0;
    std::int16_t leafArea = 0;

    BakedLeafRecord() = default;
    BakedLeafRecord(const engine::Vector3& position, const engine::Quaternion& rotation, float uniformScale, int type,
                    LeafArea area)
        : positionX(position.x), positionY(position.y), positionZ(position.z), rotationX(rotation.x),
          rotationY(rotation.y), rotationZ(rotation.z), rotationW(rotation.w), scale(uniformScale),
          leafType(static_cast<std::uint16_t>(type)), leafArea(static_cast<std::int16_t>(area)) {}

    engine::Vector3 Position() const { return {positionX, positionY, positionZ}; }
    engine::Quaternion Rotation() const { return engine::Quaternion(rotationW, rotationX, rotationY, rotationZ); }
    LeafArea Area() const { return static_cast<LeafArea>(leafArea); }

    friend bool operator==(const BakedLeafRecord&, const BakedLeafRecord&) = default;
};

static_assert(sizeof(BakedLeafRecord) == 36, "the sidecar's leaf records are 36 packed bytes");
static_assert(std::is_trivially_copyable_v<BakedLeafRecord>);
static_assert(std::endian::native == std::endian::little, "the sidecar is read as it lies in memory");

}  // namespace game
