/*
 * Stores and reads one area's progress through a single list of named members.
 */
#include "game/player/AreaProgressInfo.h"

namespace game {

void AreaProgressInfo::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "CollectedCount", CollectedCount);
    engine::Visit(v, "TotalCount", TotalCount);
    engine::Visit(v, "RewardClaimed", RewardClaimed);
}

}  // namespace game
