#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/foundation/GameEnums.h"

namespace game {

// One icon button of the upgrade detail view and the ability it shows.
struct RankInfo {
    RankType rankType = RankType::ContinuesCollect;
    engine::Ref<engine::Button> iconButton;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Visit(v, "rankType", rankType);
        engine::Visit(v, "iconButton", iconButton);
    }
};

}  // namespace game
