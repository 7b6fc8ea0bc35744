#pragma once

namespace engine {

// Registers the loaders of the render module's assets: "Texture" and "Sprite" from
// assets/<path>.png, "Mesh" from assets/<path>.obj (and the built-in meshes under
// "builtin/<name>", see MeshFactory). Materials are configuration assets: the app registers
// them with RegisterConfigAsset<Material>().
void RegisterRenderAssetLoaders();

// Registers the render module's component classes (Camera, Light, MeshRenderer,
// OutlineHighlight) by name, so scene files and templates can name them.
void RegisterRenderComponentTypes();

}  // namespace engine
