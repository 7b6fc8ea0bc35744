/*
 * Keeps a shared list of the enabled mesh renderers and works out, per renderer, the material of a
 * sub-mesh and the box its mesh fills in the world. OnEnable appends to the list and remembers the
 * slot, which OnDisable needs to take the entry out without a search. WorldBounds caches in two
 * stages, the mesh's own box and then the world box, and redoes a stage when the versions it was
 * made from have changed.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<MeshRenderer*>& Registry() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}

Bounds TransformBounds(const Bounds& local, const Matrix4& m) {
    // The box around the transformed box: each world half-size is the sum of the absolute
    // axis contributions.
    const glm::mat3 axes(m);
    // Half-sizes (1, 2, 3) turned 90° about Y become (3, 2, 1); without the absolute values a turn
    // could make them negative.
    const glm::mat3 absAxes(glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2]));
    Bounds out;
    out.center = math::MultiplyPoint(m, local.center);
    out.extents = absAxes * local.extents;
    return out;
}
}  // namespace

void MeshRenderer::OnEnable() {
    // Renderers come and go with pooled objects all the time: a swap-remove keeps that O(1).
    _registryIndex = static_cast<std::int32_t>(Registry().size());
    Registry().push_back(this);
}

void MeshRenderer::OnDisable() {
    auto& list = Registry();
    // A renderer that is not in the list, its index still -1, leaves the list alone.
    if (_registryIndex < 0 || static_cast<std::size_t>(_registryIndex) >= list.size() ||
        list[static_cast<std::size_t>(_registryIndex)] != this) {
        return;
    }
    MeshRenderer* last = list.back();
    list[static_cast<std::size_t>(_registryIndex)] = last;
    last->_registryIndex = _registryIndex;
    list.pop_back();
    // Must come last: when this renderer is itself the last entry, the line that updates the moved
    // entry has just written this same field.
    _registryIndex = -1;
}

const std::vector<MeshRenderer*>& MeshRenderer::ActiveRenderers() { return Registry(); }

const Material* MeshRenderer::MaterialFor(std::size_t subMesh) const {
    if (materials.empty()) return nullptr;
    const std::size_t slot = subMesh < materials.size() ? subMesh : materials.size() - 1;
    return materials[slot].Get();
}

const Bounds& MeshRenderer::WorldBounds() const {
    const Mesh* current = mesh.Get();
    const std::uint64_t meshVersion = current ? current->Version() : 0;
    if (current != _boundsMesh || meshVersion != _boundsMeshVersion) {
        _localBounds = current ? current->GetBounds() : Bounds{};
        _boundsMesh = current;
        _boundsMeshVersion = meshVersion;
        // Makes the check below fail, so a new local box reaches the world box even if the object
        // has not moved.
        _boundsTransformVersion = 0;
    }
    const Transform& t = GetTransform();
    if (t.ChangeVersion() != _boundsTransformVersion) {
        _worldBounds = TransformBounds(_localBounds, t.LocalToWorldMatrix());
        _boundsTransformVersion = t.ChangeVersion();
    }
    return _worldBounds;
}

}  // namespace engine
