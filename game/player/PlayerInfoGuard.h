#pragma once

#include "game/player/PlayerInfo.h"

#include <string>
#include <vector>

namespace game {

// Keeps the stored player record round-trip safe: what is written is always readable again,
// and what was read holds no count that could index past a table.
class PlayerInfoGuard {
public:
    PlayerInfoGuard() = delete;

    // Copies `value` into `stored` when it is finite; otherwise `stored` keeps its last finite
    // value and the member's name is added to `refused`.
    static void KeepFinite(float& stored, float value, const char* member, std::vector<std::string>& refused);
    static void KeepFinite(PlayerInfoVector3& stored, const PlayerInfoVector3& value, const char* member,
                           std::vector<std::string>& refused);

    // Turns a record into one the reader accepts: a float that is not finite becomes the fresh
    // record's value, an active area outside the enumeration becomes none, and map entries whose
    // key names no enumerator are dropped. Returns what was changed, one line each.
    static std::vector<std::string> MakeWritable(PlayerInfo& info);

    // Counts read from a save that are below zero count as zero.
    static void ClampCounts(PlayerInfo& info);
};

}  // namespace game
