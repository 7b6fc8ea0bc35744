/*
 * Describes a tied bag for the store, handing position and rotation on as nested records.
 */
#include "game/player/LeafBagSaveInfo.h"

namespace game {

void LeafBagSaveInfo::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "containedLeafCount", containedLeafCount);
    engine::Visit(v, "position", position);
    engine::Visit(v, "rotation", rotation);
}

}  // namespace game
