#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

// Triangle geometry shared by drawing (engine/render uploads it) and physics (mesh colliders
// read it). Vertices are shared by all sub-meshes; each sub-mesh is its own index list and is
// drawn with its own material.
class Mesh final : public Asset {
    ENGINE_ASSET(Mesh)

public:
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;               // one per position, or empty
    std::vector<Vector2> uvs;                   // one per position, or empty
    std::vector<std::vector<std::uint32_t>> subMeshes;  // triangle lists into the vertices

    std::size_t SubMeshCount() const { return subMeshes.size(); }
    Bounds GetBounds() const;
    // Fills normals from the triangles (area-weighted), for meshes built without them.
    void RecalculateNormals();
    // Call after changing the data, so drawing uploads it again.
    void MarkChanged() { _version = NextVersion(); }
    // Unique across all meshes of the run, so a GPU copy kept for a freed mesh can never be
    // taken for a new mesh that happens to reuse its address.
    std::uint64_t Version() const { return _version; }

private:
    static std::uint64_t NextVersion();

    std::uint64_t _version = NextVersion();
};

}  // namespace engine
