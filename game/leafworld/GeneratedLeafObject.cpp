/*
 * Hands a leaf object's owner, index, type and area to the field visitor, and does no other work.
 */
#include "game/leafworld/GeneratedLeafObject.h"

#include "engine/core/GameObject.h"
#include "game/leafworld/LeafManager.h"

namespace game {

void GeneratedLeafObject::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "owner", owner);
    engine::Visit(v, "leafIndex", leafIndex);
    engine::Visit(v, "leafType", leafType);
    engine::Visit(v, "leafArea", leafArea);
}

}  // namespace game
