#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"
#include "game/ui/JournalAreaRow.h"

#include <string>
#include <vector>

namespace game {

class PlayerInfo;

// The journal's main page: every yard area with its name, how far it is cleared and its
// reward. An area is "已完成" once cleared, shows its count while it is the one being cleared,
// and "未解锁" before its turn. Re-read whenever the page shows and when progress changes.
class JournalAreaListUI final : public engine::Component {
    ENGINE_COMPONENT(JournalAreaListUI)

    // ---- settings from the scene
    std::vector<JournalAreaRow> rows;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void Refresh();
    // The progress line of `area`: "已完成", "已清扫 12/340" or "未解锁".
    static std::string ProgressText(LeafArea area);

private:
    void OnActiveAreaChanged(LeafArea area, bool hasActiveArea, int collectedCount, int totalCount);
    void OnPlayerInfoLoaded(PlayerInfo& info);
};

}  // namespace game
