#pragma once

namespace game {

// Registers the scene-tool components (the tools in the yard, visibility by ownership, tool
// list entries, the garage door, the inspection camera, the purchase panel) by name, so
// scenes and templates can name them. Calling it again changes nothing.
void RegisterToolTypes();

}  // namespace game
