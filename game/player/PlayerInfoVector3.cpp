/*
 * Lists the three components in x, y, z order for the store.
 */
#include "game/player/PlayerInfoVector3.h"

namespace game {

void PlayerInfoVector3::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "x", x);
    engine::Visit(v, "y", y);
    engine::Visit(v, "z", z);
}

}  // namespace game
