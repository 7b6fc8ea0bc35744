#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/OutlineHighlight.h"
#include "game/foundation/GameEnums.h"
#include "game/foundation/IPlayerRaycastTarget.h"
#include "game/foundation/SceneToolInfoSO.h"

#include <string>

namespace game {

// A tool standing in the yard that the player can buy. The aim finds it through a collider
// on its object or a child; aimed at, it is outlined and its look message shows; selected, the
// inspection camera flies to its look point and the purchase panel shows its description.
// Once the tool is owned its object leaves the yard for good: at the start when the loaded
// record owns it already, or the moment it is bought.
class SceneTool : public engine::Component, public IPlayerRaycastTarget {
    ENGINE_COMPONENT(SceneTool)

    static constexpr const char* DefaultLookMessage = "查看";  // look

    // ---- settings from the scene
    bool interactable = false;                              // the aim takes it as a target
    engine::Ref<engine::Transform> lookTransform;           // where the camera looks from; none: not selectable
    engine::Ref<engine::OutlineHighlight> highlightEffect;  // may be empty: no outline
    std::string lookMessage = DefaultLookMessage;           // empty: the aim's own prompt
    engine::AssetRef<SceneToolInfoSO> toolInfo;             // name, texts, type and price; none: not selectable

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    // ---- what the aim, the camera and the panel read
    engine::Transform* LookTransform() const { return lookTransform.Get(); }
    const std::string& LookMessage() const { return lookMessage; }
    // Whether the tool has its configuration asset. The properties below need it.
    bool HasToolInfo() const { return toolInfo.Get() != nullptr; }
    // A selectable tool has both its look point and its configuration.
    bool CanBeInspected() const { return LookTransform() != nullptr && HasToolInfo(); }
    ToolType GetToolType() const { return toolInfo->GetToolType(); }
    const std::string& ToolName() const { return toolInfo->ToolName(); }
    const std::string& ToolTitle() const { return toolInfo->ToolTitle(); }
    const std::string& ToolDescription() const { return toolInfo->ToolDescription(); }
    float ToolCoin() const { return toolInfo->Coin(); }

    // ---- IPlayerRaycastTarget
    PlayerRaycastTargetType TargetType() const override { return PlayerRaycastTargetType::SceneTool; }
    void SetHighlighted(bool highlighted) override;

    // Takes the whole object out of the yard.
    void HideSceneTool();
    // Hub handler of OnSceneToolPurchased: hides the tool when its own type was bought.
    void OnSceneToolPurchased(ToolType purchasedToolType);
};

}  // namespace game
