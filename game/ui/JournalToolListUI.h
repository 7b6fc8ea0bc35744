#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"
#include "game/ui/JournalToolRow.h"

#include <vector>

namespace game {

class PlayerInfo;

// The journal's favourites page: the yard's tools, each marked owned or not. Re-read whenever
// the page shows and when a tool is bought or the record is loaded.
class JournalToolListUI final : public engine::Component {
    ENGINE_COMPONENT(JournalToolListUI)

    // ---- settings from the scene
    std::vector<JournalToolRow> rows;

    static constexpr const char* OwnedText = "已拥有";
    static constexpr const char* NotOwnedText = "未拥有";

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void Refresh();

private:
    void OnToolPurchased(ToolType toolType);
    void OnPlayerInfoLoaded(PlayerInfo& info);
};

}  // namespace game
