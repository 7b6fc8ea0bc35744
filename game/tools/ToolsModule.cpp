/*
 * Makes the scene-tool components known to the engine's type registry through one plain function,
 * which has to run before a scene or template that names them is loaded.
 */
#include "game/tools/ToolsModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/tools/GarageDoor.h"
#include "game/tools/LeafBagTool.h"
#include "game/tools/SceneTool.h"
#include "game/tools/SceneToolCameraController.h"
#include "game/tools/SceneToolUI.h"
#include "game/tools/ToolItemUI.h"
#include "game/tools/ToolVisibilityByPurchase.h"

namespace game {

// A new component that scenes should name needs its own line here.
void RegisterToolTypes() {
    engine::ComponentTypes::Register<SceneTool>();
    engine::ComponentTypes::Register<LeafBagTool>();
    engine::ComponentTypes::Register<ToolVisibilityByPurchase>();
    engine::ComponentTypes::Register<ToolItemUI>();
    engine::ComponentTypes::Register<GarageDoor>();
    engine::ComponentTypes::Register<SceneToolCameraController>();
    engine::ComponentTypes::Register<SceneToolUI>();
}

}  // namespace game
