#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/ui/ToogleType.h"

namespace game {

// A tab marker of the journal: the "selected" look of one tab, shown only while it is selected.
struct JournalToogle {
    ToogleType type = ToogleType::Main;
    engine::Ref<engine::GameObject> selectToogle;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Visit(v, "type", type);
        engine::Visit(v, "selectToogle", selectToogle);
    }
};

}  // namespace game
