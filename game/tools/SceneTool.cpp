/*
 * Keeps a buyable tool's object in the yard only while the tool is unowned. OnStart covers tools
 * the record already owns, and the purchase event covers those bought while this component is
 * enabled. Both paths end in HideSceneTool.
 */
#include "game/tools/SceneTool.h"

#include "engine/core/GameObject.h"
#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"

namespace game {

void SceneTool::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "interactable", interactable);
    engine::Visit(v, "lookTransform", lookTransform);
    engine::Visit(v, "highlightEffect", highlightEffect);
    engine::Visit(v, "lookMessage", lookMessage);
    engine::Visit(v, "toolInfo", toolInfo);
}

void SceneTool::OnEnable() { EventSystemManager::OnSceneToolPurchased.Add(this, &SceneTool::OnSceneToolPurchased); }

void SceneTool::OnDisable() { EventSystemManager::OnSceneToolPurchased.Remove(this, &SceneTool::OnSceneToolPurchased); }

void SceneTool::OnStart() {
    // Owned in the loaded record: the tool was bought in an earlier run.
    const PlayerManager* player = PlayerManager::Instance();
    // HasToolInfo comes first because GetToolType reads through the configuration asset.
    if (!HasToolInfo() || !player || !player->GetPlayerInfo()) return;
    if (player->IsToolOwned(GetToolType())) HideSceneTool();
}

void SceneTool::SetHighlighted(bool highlighted) {
    if (engine::OutlineHighlight* highlight = highlightEffect.Get()) highlight->SetHighlighted(highlighted);
}

void SceneTool::HideSceneTool() { GetGameObject().SetActive(false); }

// The event reaches every listening tool, so each compares types; two tools of one type both hide.
void SceneTool::OnSceneToolPurchased(ToolType purchasedToolType) {
    if (HasToolInfo() && purchasedToolType == GetToolType()) HideSceneTool();
}

}  // namespace game
