/*
 * Ties an ability's texts, type and steps to their keys; the steps read here set its maximum rank.
 */
#include "game/foundation/SkillInfo.h"

namespace game {

void SkillInfo::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "name", name);
    engine::Visit(v, "description", description);
    engine::Visit(v, "upgradeName", upgradeName);
    engine::Visit(v, "rankType", rankType);
    engine::Visit(v, "skill", skill);
}

}  // namespace game
