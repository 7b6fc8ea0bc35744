/*
 * Lends out a leaf kind's mesh and material list as raw pointers; IsDrawable runs the same lookup
 * and drops them, so the two cannot disagree.
 */
#include "game/leafworld/LeafTypeInfo.h"

namespace game {

void LeafTypeInfo::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "prefab", prefab);
    engine::Visit(v, "mesh", mesh);
    engine::Visit(v, "materials", materials);
    engine::Visit(v, "colliderSize", colliderSize);
}

bool LeafTypeInfo::TryGetRenderInfo(const engine::Mesh*& sharedMesh,
                                    const std::vector<engine::AssetRef<engine::Material>>*& sharedMaterials) const {
    sharedMesh = nullptr;
    sharedMaterials = nullptr;
    if (!mesh || mesh->SubMeshCount() == 0 || materials.empty()) return false;
    sharedMesh = mesh.Get();
    // Points at this object's own vector, so the pointer lasts no longer than the object.
    sharedMaterials = &materials;
    return true;
}

bool LeafTypeInfo::IsDrawable() const {
    const engine::Mesh* m = nullptr;
    const std::vector<engine::AssetRef<engine::Material>>* list = nullptr;
    return TryGetRenderInfo(m, list);
}

}  // namespace game
