/*
 * Fills the journal's area rows from two sources: names and rewards from GameInfo, progress from
 * PlayerManager. Both are looked up afresh on each refresh, and either may be absent. The event
 * handlers only trigger a full refresh, and they are attached just while the component is enabled.
 */
#include "game/ui/JournalAreaListUI.h"

#include "engine/core/EnumInfo.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/LeafAreaInfo.h"
#include "game/player/PlayerManager.h"

#include <algorithm>

namespace game {

void JournalAreaListUI::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "rows", rows); }

void JournalAreaListUI::OnEnable() {
    EventSystemManager::OnActiveLeafAreaChanged.Add(this, &JournalAreaListUI::OnActiveAreaChanged);
    EventSystemManager::OnPlayerInfoLoaded.Add(this, &JournalAreaListUI::OnPlayerInfoLoaded);
    // Events raised while the component was disabled were not heard, so the rows are brought up to
    // date here.
    Refresh();
}

void JournalAreaListUI::OnDisable() {
    EventSystemManager::OnActiveLeafAreaChanged.Remove(this, &JournalAreaListUI::OnActiveAreaChanged);
    EventSystemManager::OnPlayerInfoLoaded.Remove(this, &JournalAreaListUI::OnPlayerInfoLoaded);
}

void JournalAreaListUI::OnActiveAreaChanged(LeafArea, bool, int, int) { Refresh(); }

void JournalAreaListUI::OnPlayerInfoLoaded(PlayerInfo&) { Refresh(); }

std::string JournalAreaListUI::ProgressText(LeafArea area) {
    const PlayerManager* player = PlayerManager::Instance();
    if (!player) return "--";
    // Completion is tested first, so a cleared area reads as done whether or not it still counts
    // as active.
    if (player->IsAreaCompleted(area)) return "已完成";
    if (!player->IsActiveLeafArea(area)) return "未解锁";
    return "已清扫 " + std::to_string(player->GetAreaCollectedCount(area)) + "/" +
           std::to_string(player->GetAreaTotalCount(area));
}

void JournalAreaListUI::Refresh() {
    const PlayerManager* player = PlayerManager::Instance();
    const GameInfo* info = GameInfo::Instance();
    for (const JournalAreaRow& row : rows) {
        const LeafAreaInfo* areaInfo = info ? info->GetAreaName(row.area) : nullptr;
        if (engine::Text* t = row.nameText.Get()) {
            t->SetText(areaInfo && !areaInfo->areaName.empty() ? areaInfo->areaName : engine::EnumName(row.area));
        }
        if (engine::Text* t = row.rewardText.Get()) t->SetText(areaInfo ? areaInfo->rewardMessage : std::string());
        if (engine::Text* t = row.progressText.Get()) t->SetText(ProgressText(row.area));
        if (engine::Image* fill = row.progressFill.Get()) {
            // The bar stays empty without a player or with a total of 0, which also avoids
            // dividing by zero.
            float share = 0;
            if (player) {
                const int total = player->GetAreaTotalCount(row.area);
                if (player->IsAreaCompleted(row.area)) {
                    share = 1;
                } else if (total > 0) {
                    // Both counts are cast because integer division would give 0 until the last
                    // leaf: 12 of 340 fills about 0.035.
                    share = static_cast<float>(player->GetAreaCollectedCount(row.area)) / static_cast<float>(total);
                }
            }
            fill->SetFillAmount(std::clamp(share, 0.0f, 1.0f));
        }
    }
}

}  // namespace game
