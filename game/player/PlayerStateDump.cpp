/*
 * Turns the live player state and leaf world into one JSON tree and its text. Text fetches the two
 * running objects and passes them to Build, which fills the ranks, tools and areas itself. Build
 * leaves the single player values to PlayerPart and the leaf world section to that object's own
 * DumpState.
 */
#include "game/player/PlayerStateDump.h"

#include "engine/core/EnumInfo.h"
#include "engine/json/Json.h"
#include "game/player/ILeafWorldLink.h"
#include "game/player/PlayerManager.h"

namespace game {

namespace {

// Takes a reference, so Build must rule out a missing player before calling it.
engine::JsonValue PlayerPart(const PlayerManager& player) {
    const PlayerInfo* info = player.GetPlayerInfo();
    engine::JsonValue out = engine::JsonValue::MakeObject();
    out.Add("coinCount", player.CoinCount());
    out.Add("collectedLeafCount", player.CollectedLeafCount());
    out.Add("maxCollectedLeafCount", player.MaxCollectedLeafCount());
    out.Add("defaultLeafGloat", player.DefaultLeafGloat());
    out.Add("selectableLeafCount", player.SelectableLeafCount());
    out.Add("collectCooldown", player.CollectCooldown());
    out.Add("collectingLeafCount", player.CollectingLeafCount());
    // The area name is written even when no area is active and then holds a leftover or default
    // value, so it means something only while this flag is true.
    out.Add("hasActiveLeafArea", player.HasActiveLeafArea());
    out.Add("activeLeafArea", engine::EnumName(player.ActiveLeafArea()));
    out.Add("canDash", player.CanDash());
    out.Add("canCreateLeafbag", player.CanCreateLeafbag());
    out.Add("hasToolShedKey", player.HasToolShedKey());
    out.Add("moveSpeedBonus", player.MoveSpeedBonus());
    // The record is missing until the player state is created; newStart then reads false.
    out.Add("newStart", info != nullptr && info->newStart);
    return out;
}

}  // namespace

// The three maps exist before the player check, so without a player they still appear as empty
// objects and readers find the same keys.
engine::JsonValue PlayerStateDump::Build(const PlayerManager* player, ILeafWorldLink* leafWorld) {
    engine::JsonValue root = engine::JsonValue::MakeObject();
    engine::JsonValue ranks = engine::JsonValue::MakeObject();
    engine::JsonValue tools = engine::JsonValue::MakeObject();
    engine::JsonValue areas = engine::JsonValue::MakeObject();
    if (player) {
        for (RankType rankType : engine::EnumValues<RankType>()) ranks.Add(engine::EnumName(rankType), player->GetRank(rankType));
        for (ToolType toolType : engine::EnumValues<ToolType>()) tools.Add(engine::EnumName(toolType), player->IsToolOwned(toolType));
        for (LeafArea area : engine::EnumValues<LeafArea>()) {
            engine::JsonValue entry = engine::JsonValue::MakeObject();
            entry.Add("collected", player->GetAreaCollectedCount(area));
            entry.Add("total", player->GetAreaTotalCount(area));
            entry.Add("rewardClaimed", player->IsAreaRewardClaimed(area));
            entry.Add("complete", player->IsAreaCompleted(area));
            areas.Add(engine::EnumName(area), std::move(entry));
        }
    }
    // The explicit JsonValue gives both branches one type and writes null, which tells a missing
    // player apart from an empty object.
    root.Add("player", player ? PlayerPart(*player) : engine::JsonValue(nullptr));
    root.Add("ranks", std::move(ranks));
    root.Add("tools", std::move(tools));
    root.Add("areas", std::move(areas));
    root.Add("leafWorld", leafWorld ? leafWorld->DumpState() : engine::JsonValue::MakeObject());
    return root;
}

// Either lookup may yield none; Build accepts that for both.
std::string PlayerStateDump::Text() {
    return engine::Json::Write(Build(PlayerManager::Instance(), ILeafWorldLink::Current()));
}

}  // namespace game
