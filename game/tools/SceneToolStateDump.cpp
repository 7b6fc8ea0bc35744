/*
 * Builds two JSON snapshots by querying the current world. One walks the SceneTool objects; the
 * other reads the inspection camera and the purchase panel, which each hold their own tool
 * reference. Both name tools through TypeOf and still return an array or object when no world
 * exists.
 */
#include "game/tools/SceneToolStateDump.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/tools/SceneTool.h"
#include "game/tools/SceneToolCameraController.h"
#include "game/tools/SceneToolUI.h"

#include <vector>

namespace game {

namespace {

engine::JsonValue TypeOf(const SceneTool* tool) {
    // Covers a missing tool as well as one without configuration, so callers can pass a lookup
    // result unchecked.
    if (!tool || !tool->HasToolInfo()) return nullptr;
    return std::string(engine::EnumName(tool->GetToolType()));
}

}  // namespace

engine::JsonValue SceneToolStateDump::Tools() {
    engine::JsonValue out = engine::JsonValue::MakeArray();
    const engine::World* world = engine::World::TryCurrent();
    if (!world) return out;
    std::vector<SceneTool*> tools;
    world->FindObjectsOfType(tools, engine::IncludeInactive::Yes);
    for (const SceneTool* tool : tools) {
        const engine::Vector3 p = tool->GetTransform().Position();
        engine::JsonValue entry = engine::JsonValue::MakeObject();
        entry.Add("object", tool->GetGameObject().GetName());
        entry.Add("toolType", TypeOf(tool));
        // Reflects the parents too: an active tool under an inactive parent gives false.
        entry.Add("shown", tool->GetGameObject().IsActiveInHierarchy());
        entry.Add("position", engine::JsonValue::Array{p.x, p.y, p.z});
        out.Push(std::move(entry));
    }
    return out;
}

engine::JsonValue SceneToolStateDump::Inspection() {
    engine::JsonValue out = engine::JsonValue::MakeObject();
    const SceneToolCameraController* camera = nullptr;
    const SceneToolUI* panel = nullptr;
    if (const engine::World* world = engine::World::TryCurrent()) {
        camera = world->FindObjectOfType<SceneToolCameraController>();
        panel = world->FindObjectOfType<SceneToolUI>();
    }
    out.Add("looking", camera != nullptr && camera->IsLookingSceneTool());
    out.Add("tool", TypeOf(camera ? camera->CurrentSceneTool() : nullptr));
    out.Add("panelOpen", panel != nullptr && panel->IsOpen());
    // The panel can keep its tool while the bars slide out, after IsOpen has turned false; without
    // this check a closing panel would report panelOpen false beside a tool name.
    out.Add("panelTool", TypeOf(panel && panel->IsOpen() ? panel->CurrentSceneTool() : nullptr));
    return out;
}

}  // namespace game
