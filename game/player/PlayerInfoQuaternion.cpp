/*
 * Lists the four components in x, y, z, w order for the store.
 */
#include "game/player/PlayerInfoQuaternion.h"

namespace game {

void PlayerInfoQuaternion::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "x", x);
    engine::Visit(v, "y", y);
    engine::Visit(v, "z", z);
    engine::Visit(v, "w", w);
}

}  // namespace game
