#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"

namespace game {

// One area line of the journal's main page.
struct JournalAreaRow {
    LeafArea area = LeafArea::MenLang;
    engine::Ref<engine::Text> nameText;      // the area's name
    engine::Ref<engine::Text> progressText;  // collected of total, or its state
    engine::Ref<engine::Image> progressFill; // a horizontal fill of the collected share
    engine::Ref<engine::Text> rewardText;    // what clearing it gives

    void VisitFields(engine::FieldVisitor& v) {
        engine::Visit(v, "area", area);
        engine::Visit(v, "nameText", nameText);
        engine::Visit(v, "progressText", progressText);
        engine::Visit(v, "progressFill", progressFill);
        engine::Visit(v, "rewardText", rewardText);
    }
};

}  // namespace game
