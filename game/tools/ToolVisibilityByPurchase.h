#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/foundation/GameEnums.h"

#include <vector>

namespace game {

class PlayerInfo;

// Shows one set of scene objects while a tool is owned and another while it is not: what a
// tool unlocks appears when it is bought. Refreshed when it becomes active, before its first
// frame, when the tool is bought and whenever a player record is (re)announced. Without a
// player state the tool counts as not owned.
class ToolVisibilityByPurchase final : public engine::Component {
    ENGINE_COMPONENT(ToolVisibilityByPurchase)

    // ---- settings from the scene
    ToolType toolType = ToolType::Rake;
    std::vector<engine::Ref<engine::GameObject>> visibleWhenOwned;     // empty entries are skipped
    std::vector<engine::Ref<engine::GameObject>> visibleWhenNotOwned;  // empty entries are skipped

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    // Applies the tool's ownership to both lists, the owned list first.
    void Refresh();
    static void SetObjectsActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active);
    // Hub handlers.
    void OnSceneToolPurchased(ToolType purchasedToolType);
    void OnPlayerInfoLoaded(PlayerInfo& info);
};

}  // namespace game
