#pragma once

#include "engine/core/Bounds.h"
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
    // Neighbouring triangles of one sub-mesh, back to back in the index buffer, and their
    // bounds in the mesh's own space.
    struct Cluster {
        std::size_t firstIndex;
        std::size_t indexCount;
        Bounds bounds;
    };
    struct Entry {
        std::uint32_t vertexArray = 0;
        std::uint32_t vertexBuffer = 0;
        std::uint32_t indexBuffer = 0;
        std::uint64_t version = 0;
        std::uint64_t lastUsedFrame = 0;
        std::vector<Range> subMeshes;
        // For meshes small enough to expand (RenderSettings::expandMeshesUpToVertices when
        // uploaded): the interleaved vertices kept on the CPU, a second vertex array reading
        // the renderer's expansion buffer, and each sub-mesh's indices repeated for
        // RepeatedInstances copies (copy k naming vertices k · vertexCount on).
        std::vector<float> vertices;
        std::size_t vertexCount = 0;
        std::uint32_t expandedVertexArray = 0;
        std::uint32_t expandedIndexBuffer = 0;
        std::vector<Range> expandedSubMeshes;
        // For large meshes (RenderSettings::clusterMeshesFromTriangles when uploaded): each
        // sub-mesh's triangles ordered by cluster, and per sub-mesh its run of clusters
        // (first cluster, count). Empty for the others.
        std::vector<Cluster> clusters;
        std::vector<Range> subMeshClusters;
        bool clustersByHalving = false;  // how they were cut (RenderSettings::clusterByHalving)
    };
    // Interleaved floats per vertex: position 3, normal 3, uv 2.
    static constexpr std::size_t FloatsPerVertex = 8;
    // Copies of a sub-mesh's indices in an expandable mesh's repeated index buffer.
    static constexpr std::size_t RepeatedInstances = 1023;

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
    // The buffer expanded instances are written to; expandable meshes uploaded afterwards read
    // their vertices from it.
    void SetExpansionBuffer(std::uint32_t buffer) { _expansionBuffer = buffer; }

private:
    void Upload(const Mesh& mesh, Entry& entry);
    void UploadExpansion(Entry& entry);
    // Orders each sub-mesh's triangles in _indexScratch by cluster and records the clusters.
    void BuildClusters(const Mesh& mesh, Entry& entry);
    void BuildClustersByHalving(const Mesh& mesh, Entry& entry);
    void SetClusterBounds(const Mesh& mesh, Entry& entry) const;
    // Points attributes 0..2 of the bound vertex array at interleaved vertices in the bound
    // array buffer.
    static void PointAttributes();

    std::unordered_map<const Mesh*, Entry> _entries;
    std::vector<float> _vertexScratch;
    std::vector<std::uint32_t> _indexScratch;
    std::vector<Vector3> _normalScratch;
    std::vector<std::uint32_t> _clusterScratch;
    std::uint32_t _expansionBuffer = 0;
};

}  // namespace engine
