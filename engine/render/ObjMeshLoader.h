#pragma once

#include "engine/core/Mesh.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Reads Wavefront OBJ meshes (assets/<path>.obj): positions, normals and UVs, polygons split
// into triangles, a new sub-mesh at each `usemtl`, `g` or `o` line that follows faces.
// OBJ files are right-handed with counter-clockwise front faces, as modelling tools write
// them; the loader mirrors X and reverses the winding so a model looks the same in this
// left-handed world. Meshes without normals get them from their triangles.
class ObjMeshLoader {
public:
    // Throws AssetError naming the file (and line) when it is missing or malformed.
    static std::shared_ptr<Mesh> LoadFile(const std::string& filePath);
    // `source` names the text in error messages.
    static std::shared_ptr<Mesh> Parse(std::string_view text, const std::string& source);
};

}  // namespace engine
