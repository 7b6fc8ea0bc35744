/*
 * Ties a rank's type, price and gift value to their keys.
 */
#include "game/foundation/SkillRank.h"

namespace game {

void SkillRank::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "rankType", rankType);
    engine::Visit(v, "coastCoin", coastCoin);
    engine::Visit(v, "giftValue", giftValue);
}

}  // namespace game
