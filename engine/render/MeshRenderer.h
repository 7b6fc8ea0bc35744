#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

#include <cstdint>
#include <vector>

namespace engine {

// Draws a mesh at its object's transform, one material per sub-mesh (sub-meshes past the end
// of the list use the last material; a sub-mesh whose material slot is empty is skipped).
// Drawn by every camera while active and enabled, unless its world bounds lie outside the
// camera's view.
class MeshRenderer final : public Component {
    ENGINE_COMPONENT(MeshRenderer)

    AssetRef<Mesh> mesh;
    std::vector<AssetRef<Material>> materials;

    void VisitFields(FieldVisitor& v) override {
        Visit(v, "mesh", mesh);
        Visit(v, "materials", materials);
    }
    void OnEnable() override;
    void OnDisable() override;

    // The material a sub-mesh is drawn with, or none.
    const Material* MaterialFor(std::size_t subMesh) const;
    // The mesh's bounds in world space (a box around the transformed mesh box); empty at the
    // object's position without a mesh. Cached until the mesh or the transform changes.
    const Bounds& WorldBounds() const;

    // Renderers active in the hierarchy, in no particular order.
    static const std::vector<MeshRenderer*>& ActiveRenderers();

private:
    std::int32_t _registryIndex = -1;
    mutable const Mesh* _boundsMesh = nullptr;
    mutable std::uint64_t _boundsMeshVersion = 0;
    mutable std::uint64_t _boundsTransformVersion = 0;
    mutable Bounds _localBounds;
    mutable Bounds _worldBounds;
};

}  // namespace engine
