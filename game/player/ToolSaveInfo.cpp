/*
 * Passes a tool's ownership and level to a field visitor by name.
 */
#include "game/player/ToolSaveInfo.h"

namespace game {

void ToolSaveInfo::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "Owned", Owned);
    engine::Visit(v, "Level", Level);
}

}  // namespace game
