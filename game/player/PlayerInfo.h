#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/OrderedMap.h"
#include "game/foundation/GameEnums.h"
#include "game/player/AreaProgressInfo.h"
#include "game/player/LeafBagSaveInfo.h"
#include "game/player/PlayerInfoVector3.h"
#include "game/player/ToolSaveInfo.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace game {

// Per-area progress, in the order the entries were first made. A value may be absent (null in
// the stored text); users treat such an entry like a missing one.
using AreaProgressEntries = engine::OrderedMap<LeafArea, std::optional<AreaProgressInfo>>;
// Per-tool ownership, likewise.
using ToolSaveEntries = engine::OrderedMap<ToolType, std::optional<ToolSaveInfo>>;

// Everything the player has achieved, stored as one compact JSON object under
// "Quillmoor.PlayerInfo.v1". The members are listed in stored order; their names are the
// stored names, so they keep the spelling of the first saves (the rank members do not follow
// the RankType names; see PlayerManager::GetRank).
class PlayerInfo {
public:
    std::int32_t version = 1;  // always written as 1; any value is accepted on reading
    bool newStart = false;     // the game has not been started before
    bool isUnLockContinuesCollectLeaf = false;  // rank of ContinuesCollect (0 or 1)
    std::int32_t continuesCollectLeafRank = 0;  // rank of CollectTime
    std::int32_t onceCollectLeafRank = 0;       // rank of CollectLeafCount
    bool isUnLockRake = false;
    std::int32_t rakeLengthRank = 0;
    std::int32_t rakeRadiusRank = 0;
    std::int32_t rakeStrengthRank = 0;
    bool isUnLockLeafBlower = false;
    std::int32_t blowerLengthRank = 0;  // rank of BlowerRadius
    std::int32_t blowerStrengthRank = 0;
    std::int32_t blowerAccuracyRank = 0;
    float coinCount = 0.0f;
    std::int32_t collectedLeafCount = 0;
    std::int32_t maxCollectedLeafCount = 0;
    float defaultLeafGloat = 0.0f;  // coins per leaf
    std::int32_t selectableLeafCount = 0;
    float collectCooldown = 0.0f;  // seconds
    PlayerInfoVector3 playerPosition;
    PlayerInfoVector3 playerRotation;  // Euler angles in degrees
    std::int32_t leafBagRank = 0;      // largest bag bought: 1 medium, 2 large
    bool canCreateLeafbag = false;
    bool canDash = false;
    float moveSpeedBonus = 0.0f;
    bool hasToolShedKey = false;
    bool hasActiveLeafArea = false;
    LeafArea activeLeafArea = LeafArea::MenLang;  // stored as its number
    AreaProgressEntries AreaProgressMap;            // keys stored as enumerator names
    ToolSaveEntries ToolSaveMap;
    // Tied bags not yet recycled, where they stood at the save; absent in older records.
    std::vector<LeafBagSaveInfo> leafBags;

    // Describes the members in stored order.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

}  // namespace game
