#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Mesh.h"
#include "engine/physics/Collider.h"

namespace engine {

// A static triangle mesh: ground, walls, props. All sub-meshes take part; triangles block from
// both sides, while ray casts ignore the back faces (as drawing does). It never joins a rigid
// body: under a Rigidbody it stays on its own and follows the transform like a static collider.
// After changing the mesh's data, assign it again so the collision copy is rebuilt.
class MeshCollider final : public Collider {
    ENGINE_COMPONENT(MeshCollider)

    const AssetRef<Mesh>& SharedMesh() const { return _sharedMesh; }
    // Takes a loaded asset or a mesh built in code.
    void SetSharedMesh(AssetRef<Mesh> mesh);

    void VisitFields(FieldVisitor& v) override;
    Shape DescribeShape() const override;
    bool CanAttachToBody() const override { return false; }

private:
    AssetRef<Mesh> _sharedMesh;
    // Local bounds of the mesh, kept per mesh version so describing the shape stays cheap.
    mutable std::uint64_t _boundsVersion = 0;
    mutable Bounds _bounds;
};

}  // namespace engine
