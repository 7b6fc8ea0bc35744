#pragma once

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

// The GPU copies of meshes, made on first use and made again when Mesh::Version() changes.
// Each copy is one vertex array: interleaved position, normal and UV (attributes 0, 1, 2) and
// one index buffer holding every sub-mesh back to back. Renderer internals only.
class GpuMeshCache {
public:
    // Vertex attribute slots; the instanced draw puts its matrix columns at 3..6.
    static constexpr unsigned PositionSlot = 0, NormalSlot = 1, UvSlot = 2, InstanceMatrixSlot = 3;
    // A copy unused for this many frames is freed (checked every EvictionInterval frames).
    static constexpr std::uint64_t EvictAfterFrames = 600;
    static constexpr std::uint64_t EvictionInterval = 256;

    struct Range {
        std::size_t firstIndex;
        std::size_t indexCount;
    };
    struct Entry {
        std::uint32_t vertexArray = 0;
        std::uint32_t vertexBuffer = 0;
        std::uint32_t indexBuffer = 0;
        std::uint64_t version = 0;
        std::uint64_t lastUsedFrame = 0;
        std::vector<Range> subMeshes;
    };

    GpuMeshCache() = default;
    // Frees nothing: the context may be gone by then. Call Release() while it is current.
    ~GpuMeshCache() = default;
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // The up-to-date copy of a mesh (made or refreshed now if needed).
    const Entry& Get(const Mesh& mesh, std::uint64_t frame);
    // Frees copies not used lately; call once a frame.
    void EvictUnused(std::uint64_t frame);
    void Release();
    std::size_t Size() const { return _entries.size(); }

private:
    void Upload(const Mesh& mesh, Entry& entry);

    std::unordered_map<const Mesh*, Entry> _entries;
    std::vector<float> _vertexScratch;
    std::vector<std::uint32_t> _indexScratch;
    std::vector<Vector3> _normalScratch;
};

}  // namespace engine
