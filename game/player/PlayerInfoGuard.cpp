#include "game/player/PlayerInfoGuard.h"

// A float beyond the 32-bit range reads as infinity and JSON can only write that as null,
// which the reader then refuses: one bad value (a coin total that overflowed, a player thrown
// to infinity by physics) would turn into a reset at the next start. So nothing that is not
// finite reaches the text: the capture keeps the last finite value, and the writer's last
// check falls back to the fresh record's value. Enumerations are guarded the same way: a value
// without a name would be written as a number and refused on reading.

#include "engine/core/EnumInfo.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

bool IsFinite(const PlayerInfoVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void MakeFinite(float& value, float fallback, const char* member, std::vector<std::string>& changed) {
    if (std::isfinite(value)) return;
    value = fallback;
    changed.push_back(std::string(member) + " was not finite");
}

void MakeFinite(PlayerInfoVector3& value, const PlayerInfoVector3& fallback, const char* member,
                std::vector<std::string>& changed) {
    if (IsFinite(value)) return;
    value = fallback;
    changed.push_back(std::string(member) + " was not finite");
}

template <class K, class V>
void DropUnnamedKeys(engine::OrderedMap<K, V>& map, const char* member, std::vector<std::string>& changed) {
    auto& entries = map.Entries();
    const auto unnamed = [](const auto& entry) {
        return !DescribeEnum(K{}).NameOf(static_cast<std::int32_t>(entry.first));
    };
    for (const auto& entry : entries) {
        if (unnamed(entry)) {
            changed.push_back(std::string(member) + " entry " + std::to_string(static_cast<std::int32_t>(entry.first)) +
                              " is not a " + std::string(DescribeEnum(K{}).TypeName()));
        }
    }
    std::erase_if(entries, unnamed);
}

}  // namespace

void PlayerInfoGuard::KeepFinite(float& stored, float value, const char* member, std::vector<std::string>& refused) {
    if (std::isfinite(value)) stored = value;
    else refused.emplace_back(member);
}

void PlayerInfoGuard::KeepFinite(PlayerInfoVector3& stored, const PlayerInfoVector3& value, const char* member,
                                 std::vector<std::string>& refused) {
    if (IsFinite(value)) stored = value;
    else refused.emplace_back(member);
}

std::vector<std::string> PlayerInfoGuard::MakeWritable(PlayerInfo& info) {
    const PlayerInfo fresh;
    std::vector<std::string> changed;
    MakeFinite(info.coinCount, fresh.coinCount, "coinCount", changed);
    MakeFinite(info.defaultLeafGloat, fresh.defaultLeafGloat, "defaultLeafGloat", changed);
    MakeFinite(info.collectCooldown, fresh.collectCooldown, "collectCooldown", changed);
    MakeFinite(info.playerPosition, fresh.playerPosition, "playerPosition", changed);
    MakeFinite(info.playerRotation, fresh.playerRotation, "playerRotation", changed);
    MakeFinite(info.moveSpeedBonus, fresh.moveSpeedBonus, "moveSpeedBonus", changed);
    if (!DescribeEnum(LeafArea{}).NameOf(static_cast<std::int32_t>(info.activeLeafArea))) {
        changed.push_back("activeLeafArea " + std::to_string(static_cast<std::int32_t>(info.activeLeafArea)) +
                          " is not a LeafArea");
        info.activeLeafArea = fresh.activeLeafArea;
        info.hasActiveLeafArea = false;
    }
    DropUnnamedKeys(info.AreaProgressMap, "AreaProgressMap", changed);
    DropUnnamedKeys(info.ToolSaveMap, "ToolSaveMap", changed);
    return changed;
}

void PlayerInfoGuard::ClampCounts(PlayerInfo& info) {
    // Ranks are left as stored: the upgrade paths already take a rank below 0 as 0.
    info.collectedLeafCount = std::max(0, info.collectedLeafCount);
    info.leafBagRank = std::max(0, info.leafBagRank);
    for (auto& [area, progress] : info.AreaProgressMap.Entries()) {
        if (!progress) continue;
        progress->CollectedCount = std::max(0, progress->CollectedCount);
        progress->TotalCount = std::max(0, progress->TotalCount);
    }
    for (auto& [tool, entry] : info.ToolSaveMap.Entries()) {
        if (entry) entry->Level = std::max(0, entry->Level);
    }
}

}  // namespace game
