#include "game/foundation/PlayerSkill.h"

namespace game {

void PlayerSkill::VisitFields(engine::FieldVisitor& v) {
    // An empty entry would read as a ContinuesCollect entry without steps, found before the
    // real one.
    engine::VisitSkippingEmpty(v, "handSkills", handSkills);
    engine::VisitSkippingEmpty(v, "RakeSkills", RakeSkills);
    engine::VisitSkippingEmpty(v, "BlowerSkills", BlowerSkills);
}

}  // namespace game
