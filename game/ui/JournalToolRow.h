#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"

namespace game {

// One tool line of the journal's favourites page.
struct JournalToolRow {
    ToolType toolType = ToolType::Rake;
    engine::Ref<engine::Text> stateText;           // "已拥有" or "未拥有"
    engine::Ref<engine::GameObject> ownedObject;   // shown while the tool is owned

    void VisitFields(engine::FieldVisitor& v) {
        engine::Visit(v, "toolType", toolType);
        engine::Visit(v, "stateText", stateText);
        engine::Visit(v, "ownedObject", ownedObject);
    }
};

}  // namespace game
