#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "engine/render/Sprite.h"
#include "game/foundation/GameEnums.h"

#include <string>

namespace game {

// One yard area's row of the area table: its shown name and its completion reward.
struct LeafAreaInfo {
    LeafArea leafArea = LeafArea::MenLang;
    std::string areaName;                         // may be empty; users fall back as they see fit
    engine::AssetRef<engine::Sprite> rewardSprite;
    std::string rewardMessage;                    // may be empty
    AreaRewardType rewardType = AreaRewardType::ChongCi;
    float rewardValue = 0.0f;                     // speed bonus, or leaf value fraction; negative acts as 0

    // Describes every field for loading and copying.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const LeafAreaInfo&, const LeafAreaInfo&) = default;
};

}  // namespace game
