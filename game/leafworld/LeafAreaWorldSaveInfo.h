#pragma once

#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"
#include "game/leafworld/LeafPoseSaveInfo.h"

#include <cstdint>
#include <vector>

namespace game {

// The saved state of one yard area's leaves, stored under "Quillmoor.LeafWorld.v1." + the
// area's name: which leaves are collected and where every leaf of the area lies. Members in
// stored order; `leafArea` is written as its number.
struct LeafAreaWorldSaveInfo {
    std::int32_t version = 1;
    LeafArea leafArea = LeafArea::MenLang;
    std::int32_t leafCount = 0;
    std::vector<std::int32_t> collectedLeafIds;
    std::vector<LeafPoseSaveInfo> leafPoses;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Visit(v, "version", version);
        engine::Visit(v, "leafArea", leafArea);
        engine::Visit(v, "leafCount", leafCount);
        engine::Visit(v, "collectedLeafIds", collectedLeafIds);
        engine::Visit(v, "leafPoses", leafPoses);
    }

    friend bool operator==(const LeafAreaWorldSaveInfo&, const LeafAreaWorldSaveInfo&) = default;
};

}  // namespace game
