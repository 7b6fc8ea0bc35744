#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/ui/ToogleType.h"

namespace game {

// A page of the journal: the tab button that selects it and its content, shown only while its
// tab is selected.
struct JournalPage {
    ToogleType type = ToogleType::Main;
    engine::Ref<engine::Button> toogleButton;
    engine::Ref<engine::GameObject> journal;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Visit(v, "type", type);
        engine::Visit(v, "toogleButton", toogleButton);
        engine::Visit(v, "journal", journal);
    }
};

}  // namespace game
