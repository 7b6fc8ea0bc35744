/*
 * Names each member of the player record to a visitor, so one list serves both saving and loading.
 * The strings are what the stored text is matched by: a renamed one would no longer find its value
 * in saves already made. PlayerManager fills the record before a save and applies it after a load.
 */
#include "game/player/PlayerInfo.h"

namespace game {

void PlayerInfo::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "version", version);
    engine::Visit(v, "newStart", newStart);
    engine::Visit(v, "isUnLockContinuesCollectLeaf", isUnLockContinuesCollectLeaf);
    engine::Visit(v, "continuesCollectLeafRank", continuesCollectLeafRank);
    engine::Visit(v, "onceCollectLeafRank", onceCollectLeafRank);
    engine::Visit(v, "isUnLockRake", isUnLockRake);
    engine::Visit(v, "rakeLengthRank", rakeLengthRank);
    engine::Visit(v, "rakeRadiusRank", rakeRadiusRank);
    engine::Visit(v, "rakeStrengthRank", rakeStrengthRank);
    engine::Visit(v, "isUnLockLeafBlower", isUnLockLeafBlower);
    engine::Visit(v, "blowerLengthRank", blowerLengthRank);
    engine::Visit(v, "blowerStrengthRank", blowerStrengthRank);
    engine::Visit(v, "blowerAccuracyRank", blowerAccuracyRank);
    engine::Visit(v, "coinCount", coinCount);
    engine::Visit(v, "collectedLeafCount", collectedLeafCount);
    engine::Visit(v, "maxCollectedLeafCount", maxCollectedLeafCount);
    engine::Visit(v, "defaultLeafGloat", defaultLeafGloat);
    engine::Visit(v, "selectableLeafCount", selectableLeafCount);
    engine::Visit(v, "collectCooldown", collectCooldown);
    // Taken from the object's pose at the save and put back on loading.
    engine::Visit(v, "playerPosition", playerPosition);
    engine::Visit(v, "playerRotation", playerRotation);
    engine::Visit(v, "leafBagRank", leafBagRank);
    engine::Visit(v, "canCreateLeafbag", canCreateLeafbag);
    engine::Visit(v, "canDash", canDash);
    engine::Visit(v, "moveSpeedBonus", moveSpeedBonus);
    engine::Visit(v, "hasToolShedKey", hasToolShedKey);
    // The flag decides whether the area after it counts; PlayerManager ignores the stored area
    // while the flag is false.
    engine::Visit(v, "hasActiveLeafArea", hasActiveLeafArea);
    engine::Visit(v, "activeLeafArea", activeLeafArea);
    engine::Visit(v, "AreaProgressMap", AreaProgressMap);
    engine::Visit(v, "ToolSaveMap", ToolSaveMap);
    engine::Visit(v, "leafBags", leafBags);
}

}  // namespace game
