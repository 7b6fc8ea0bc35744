/*
 * Ties an upgrade step's price and values to their keys.
 */
#include "game/foundation/Skill.h"

namespace game {

void Skill::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "coastCoinCount", coastCoinCount);
    engine::Visit(v, "rankValue", rankValue);
}

}  // namespace game
