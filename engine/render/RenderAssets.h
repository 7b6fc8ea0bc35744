#pragma once

namespace engine {

// Registers the loaders of the render module's assets: "Texture" and "Sprite" from
// assets/<path>.png.
void RegisterRenderAssetLoaders();

}  // namespace engine
