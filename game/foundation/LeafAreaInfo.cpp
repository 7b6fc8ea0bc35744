/*
 * Ties each field of an area row to its key; a field without a line here would keep its default
 * after loading.
 */
#include "game/foundation/LeafAreaInfo.h"

namespace game {

void LeafAreaInfo::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "leafArea", leafArea);
    engine::Visit(v, "areaName", areaName);
    engine::Visit(v, "rewardSprite", rewardSprite);
    engine::Visit(v, "rewardMessage", rewardMessage);
    engine::Visit(v, "rewardType", rewardType);
    engine::Visit(v, "rewardValue", rewardValue);
}

}  // namespace game
