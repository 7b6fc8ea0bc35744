#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"

#include <string>

namespace game {

class PlayerInfo;

// One tool's entry in a tool list: its text says whether the tool is owned. Refreshed when it
// becomes active, before its first frame, when the tool is bought and whenever a player
// record is (re)announced. Without a player state the tool counts as not owned.
class ToolItemUI final : public engine::Component {
    ENGINE_COMPONENT(ToolItemUI)

    // ---- settings from the scene
    ToolType toolType = ToolType::Rake;
    engine::Ref<engine::Text> tooltipText;  // may be empty: nothing is written
    std::string activeTooltip;              // while owned
    std::string unActiveTooltip;            // while not owned

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    void RefreshState();
    void ActiveTooltip();
    void UnActiveTooltip();
    // Hub handlers.
    void OnSceneToolPurchased(ToolType purchasedToolType);
    void OnPlayerInfoLoaded(PlayerInfo& info);
};

}  // namespace game
