#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"

#include <string>

namespace game {

// One purchasable tool's description, referenced by the tool object in the yard.
class SceneToolInfoSO final : public engine::Asset {
    ENGINE_ASSET(SceneToolInfoSO)

public:
    ToolType toolType = ToolType::Rake;  // buying purchases this type
    float coin = 0.0f;                   // price in coins
    std::string toolName;
    std::string toolTitle;
    std::string toolDescription;  // several lines

    // Read-only views of the fields, for the purchase panel and the yard tool.
    ToolType GetToolType() const { return toolType; }
    float Coin() const { return coin; }
    const std::string& ToolName() const { return toolName; }
    const std::string& ToolTitle() const { return toolTitle; }
    const std::string& ToolDescription() const { return toolDescription; }

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
