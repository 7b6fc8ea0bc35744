/*
 * Ties a tool's type, price and three texts to the keys its asset stores them under.
 */
#include "game/foundation/SceneToolInfoSO.h"

namespace game {

void SceneToolInfoSO::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "toolType", toolType);
    engine::Visit(v, "coin", coin);
    engine::Visit(v, "toolName", toolName);
    engine::Visit(v, "toolTitle", toolTitle);
    engine::Visit(v, "toolDescription", toolDescription);
}

}  // namespace game
