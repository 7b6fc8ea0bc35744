#include "game/foundation/PlayerSkill.h"

namespace game {

void PlayerSkill::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "handSkills", handSkills);
    engine::Visit(v, "RakeSkills", RakeSkills);
    engine::Visit(v, "BlowerSkills", BlowerSkills);
}

}  // namespace game
