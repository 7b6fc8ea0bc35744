#pragma once

#include "engine/app/ObjectTemplate.h"
#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

#include <vector>

namespace game {

// One kind of leaf: its mesh and its materials (one per sub-mesh), shared by the instanced
// drawing of dormant leaves and by the physics leaves that take on the type. `prefab` and
// `colliderSize` are for authoring only.
struct LeafTypeInfo {
    engine::AssetRef<engine::ObjectTemplate> prefab;
    engine::AssetRef<engine::Mesh> mesh;
    std::vector<engine::AssetRef<engine::Material>> materials;
    engine::Vector3 colliderSize{0.2f, 0.02f, 0.2f};

    void VisitFields(engine::FieldVisitor& v);

    // The mesh and materials to draw with: false when the mesh is missing or has no
    // sub-mesh, or there is no material.
    bool TryGetRenderInfo(const engine::Mesh*& sharedMesh, const std::vector<engine::AssetRef<engine::Material>>*& sharedMaterials) const;
    bool IsDrawable() const;
};

}  // namespace game
