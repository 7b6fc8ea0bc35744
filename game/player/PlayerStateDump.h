#pragma once

#include "engine/json/JsonValue.h"

#include <string>

namespace game {

class PlayerManager;
class ILeafWorldLink;

// The state --dump-state prints at exit, for tests, checks and bug reports:
//   {"player":{...},"ranks":{<RankType>:rank},"tools":{<ToolType>:owned},
//    "areas":{<LeafArea>:{"collected","total","rewardClaimed","complete"}},"leafWorld":{...}}
// with enumerator names as strings, every ability, tool and area listed. Without a player
// state "player" is null and the lists are empty; without a leaf world "leafWorld" is {}.
class PlayerStateDump {
public:
    PlayerStateDump() = delete;

    // The dump of a given player state and leaf world (either may be none).
    static engine::JsonValue Build(const PlayerManager* player, ILeafWorldLink* leafWorld);
    // Compact text of the running game's dump.
    static std::string Text();
};

}  // namespace game
