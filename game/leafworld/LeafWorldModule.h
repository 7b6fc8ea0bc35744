#pragma once

namespace game {

// Registers the leaf world's components by name (LeafManager, LeafSpawnArea, LeafMoveLine,
// GeneratedLeafObject) and the loader of the baked-leaf sidecars, so scene files can name
// them. Called once at start-up, before the first scene loads; calling it again changes
// nothing.
void RegisterLeafWorldTypes();

}  // namespace game
