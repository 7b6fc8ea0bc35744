/*
 * Derives a mesh's box and vertex normals by scanning its public arrays, and draws change versions
 * from one process-wide counter. RecalculateNormals takes a new version itself through
 * MarkChanged, while code that edits the arrays directly has to call that.
 */
#include "engine/core/Mesh.h"

namespace engine {

std::uint64_t Mesh::NextVersion() {
    static std::uint64_t counter = 0;
    return ++counter;
}

Bounds Mesh::GetBounds() const {
    if (positions.empty()) return {};
    Vector3 lo = positions.front(), hi = positions.front();
    for (const Vector3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vector3{0, 0, 0});
    for (const auto& indices : subMeshes) {
        // One or two leftover indices form no triangle and are skipped: with 7 indices, i takes 0
        // and 3.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
            // Clockwise triangles seen from the front, as the left-handed world draws them.
            const Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
            // The cross product's length is twice the triangle's area, so adding it unnormalised
            // gives larger triangles more weight.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vector3& n : normals) n = math::Normalized(n);
    MarkChanged();
}

}  // namespace engine
