#include "engine/render/GpuMeshCache.h"

#include <epoxy/gl.h>

namespace engine {

namespace {
constexpr std::size_t FloatsPerVertex = 8;  // position 3, normal 3, uv 2

void FreeEntry(GpuMeshCache::Entry& entry) {
    if (entry.vertexArray) glDeleteVertexArrays(1, &entry.vertexArray);
    if (entry.vertexBuffer) glDeleteBuffers(1, &entry.vertexBuffer);
    if (entry.indexBuffer) glDeleteBuffers(1, &entry.indexBuffer);
    entry.vertexArray = entry.vertexBuffer = entry.indexBuffer = 0;
}
}  // namespace

void GpuMeshCache::Release() {
    for (auto& [mesh, entry] : _entries) FreeEntry(entry);
    _entries.clear();
}

const GpuMeshCache::Entry& GpuMeshCache::Get(const Mesh& mesh, std::uint64_t frame) {
    Entry& entry = _entries[&mesh];
    if (entry.version != mesh.Version() || !entry.vertexArray) Upload(mesh, entry);
    entry.lastUsedFrame = frame;
    return entry;
}

void GpuMeshCache::EvictUnused(std::uint64_t frame) {
    if (frame % EvictionInterval != 0) return;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.lastUsedFrame + EvictAfterFrames < frame) {
            FreeEntry(it->second);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuMeshCache::Upload(const Mesh& mesh, Entry& entry) {
    const std::size_t count = mesh.positions.size();
    const bool hasNormals = mesh.normals.size() == count;
    const bool hasUvs = mesh.uvs.size() == count;

    // Triangles naming a missing vertex are dropped here: the GPU would read past the buffer.
    _indexScratch.clear();
    entry.subMeshes.clear();
    for (const auto& indices : mesh.subMeshes) {
        const std::size_t first = _indexScratch.size();
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] >= count || indices[i + 1] >= count || indices[i + 2] >= count) continue;
            _indexScratch.insert(_indexScratch.end(), {indices[i], indices[i + 1], indices[i + 2]});
        }
        entry.subMeshes.push_back(Range{first, _indexScratch.size() - first});
    }

    if (!hasNormals) {
        // Same rule as Mesh::RecalculateNormals, without touching the shared mesh.
        _normalScratch.assign(count, Vector3{0, 0, 0});
        for (std::size_t i = 0; i + 2 < _indexScratch.size(); i += 3) {
            const std::uint32_t a = _indexScratch[i], b = _indexScratch[i + 1], c = _indexScratch[i + 2];
            const Vector3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            _normalScratch[a] += n;
            _normalScratch[b] += n;
            _normalScratch[c] += n;
        }
        for (Vector3& n : _normalScratch) n = math::Normalized(n);
    }
    const std::vector<Vector3>& normals = hasNormals ? mesh.normals : _normalScratch;

    _vertexScratch.resize(count * FloatsPerVertex);
    for (std::size_t i = 0; i < count; ++i) {
        float* v = _vertexScratch.data() + i * FloatsPerVertex;
        const Vector3& p = mesh.positions[i];
        const Vector3& n = normals[i];
        const Vector2 uv = hasUvs ? mesh.uvs[i] : Vector2{0, 0};
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        v[3] = n.x, v[4] = n.y, v[5] = n.z;
        v[6] = uv.x, v[7] = uv.y;
    }

    if (!entry.vertexArray) {
        glGenVertexArrays(1, &entry.vertexArray);
        glGenBuffers(1, &entry.vertexBuffer);
        glGenBuffers(1, &entry.indexBuffer);
    }
    glBindVertexArray(entry.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertexScratch.size() * sizeof(float)),
                 _vertexScratch.empty() ? nullptr : _vertexScratch.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indexScratch.size() * sizeof(std::uint32_t)),
                 _indexScratch.empty() ? nullptr : _indexScratch.data(), GL_STATIC_DRAW);
    const GLsizei stride = static_cast<GLsizei>(FloatsPerVertex * sizeof(float));
    glEnableVertexAttribArray(PositionSlot);
    glVertexAttribPointer(PositionSlot, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(NormalSlot);
    glVertexAttribPointer(NormalSlot, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(UvSlot);
    glVertexAttribPointer(UvSlot, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    entry.version = mesh.Version();
}

}  // namespace engine
