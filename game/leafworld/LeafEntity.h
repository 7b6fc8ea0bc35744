#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/foundation/GameEnums.h"
#include "game/leafworld/BakedLeafRecord.h"

#include <cstdint>

namespace game {

class PhysicalLeaf;

// One leaf of the yard, owned by the leaf world and identified everywhere by its index in the
// leaf world's array (also its id in saves). `position` and `rotation` are the logical pose:
// saved, followed by the grid, used when the leaf becomes physical; the render pose differs
// from it only while a rake stroke animates the leaf. There is one of these per leaf, so the
// fields are laid out without padding (184 bytes).
struct LeafEntity {
    std::int32_t leafType = 0;
    engine::Vector3 position{0, 0, 0};
    engine::Quaternion rotation{0, 0, 0, 0};
    float scale = 0;
    LeafArea leafArea = LeafArea::MenLang;
    std::int32_t runtimeIndex = -1;
    std::int32_t gridCellIndex = -1;
    bool isCollected = false;
    bool isPhysical = false;
    bool isDirectionalMoving = false;
    bool isCollecting = false;  // physical and in a collect flight: saved as collected
    engine::Ref<PhysicalLeaf> physicalLeaf;
    engine::Ref<engine::GameObject> physicalGO;
    engine::Ref<engine::GameObject> visualGO;
    engine::Vector3 renderPosition{0, 0, 0};
    engine::Quaternion renderRotation{0, 0, 0, 0};
    engine::Vector3 moveStartPosition{0, 0, 0};
    engine::Vector3 moveTargetPosition{0, 0, 0};
    engine::Quaternion moveStartRotation{0, 0, 0, 0};
    engine::Quaternion moveTargetRotation{0, 0, 0, 0};
    float moveDelay = 0;
    float moveDuration = 0;
    float moveArcHeight = 0;
    float moveSideArc = 0;
    float activeDesireTimer = 0;
    float sleepDesireTimer = 0;

    LeafEntity() = default;
    // The run-time record of authored leaf `index`: the authored values, drawn where it lies,
    // nothing collected, physical or moving.
    LeafEntity(const BakedLeafRecord& baked, std::int32_t index)
        : leafType(baked.leafType), position(baked.Position()), rotation(baked.Rotation()), scale(baked.scale),
          leafArea(baked.Area()), runtimeIndex(index), renderPosition(position), renderRotation(rotation) {}
};

static_assert(sizeof(LeafEntity) == 184, "a leaf record grows the whole yard: keep it free of padding");

}  // namespace game
