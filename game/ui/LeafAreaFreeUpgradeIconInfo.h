#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "engine/render/Sprite.h"
#include "game/foundation/GameEnums.h"

namespace game {

// The icon the completion panel shows for one ability.
struct LeafAreaFreeUpgradeIconInfo {
    RankType rankType = RankType::ContinuesCollect;
    engine::AssetRef<engine::Sprite> icon;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Visit(v, "rankType", rankType);
        engine::Visit(v, "icon", icon);
    }
};

}  // namespace game
