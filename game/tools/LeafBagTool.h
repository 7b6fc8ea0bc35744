#pragma once

#include "game/tools/SceneTool.h"

namespace game {

// Marks the leaf-bag tools among the yard's tools; it behaves exactly as any other tool.
class LeafBagTool final : public SceneTool {
    ENGINE_COMPONENT(LeafBagTool)
};

}  // namespace game
