/*
 * Keeps OpenGL buffers for meshes, made on first use and made again when the mesh's version or the
 * relevant render settings change. Get is the way in: it calls Upload, which filters the
 * triangles, has BuildClusters reorder them into compact groups with bounds, fills the vertex and
 * index buffers, and ends with UploadExpansion for small meshes. These steps hand data on through
 * shared scratch lists, so their order matters. EvictUnused drops entries that have gone unused
 * for a while, and Release drops the rest. Calls that touch buffers need the OpenGL context to be
 * current.
 */
#include "engine/render/GpuMeshCache.h"

#include "engine/render/RenderSettings.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
constexpr std::size_t FloatsPerVertex = GpuMeshCache::FloatsPerVertex;

// Zeroing the names afterwards marks the entry as having no buffers, which is what Get and Upload
// test before reusing or generating them.
void FreeEntry(GpuMeshCache::Entry& entry) {
    if (entry.vertexArray) glDeleteVertexArrays(1, &entry.vertexArray);
    if (entry.vertexBuffer) glDeleteBuffers(1, &entry.vertexBuffer);
    if (entry.indexBuffer) glDeleteBuffers(1, &entry.indexBuffer);
    if (entry.expandedVertexArray) glDeleteVertexArrays(1, &entry.expandedVertexArray);
    if (entry.expandedIndexBuffer) glDeleteBuffers(1, &entry.expandedIndexBuffer);
    entry.vertexArray = entry.vertexBuffer = entry.indexBuffer = 0;
    entry.expandedVertexArray = entry.expandedIndexBuffer = 0;
}
}  // namespace

void GpuMeshCache::Release() {
    for (auto& [mesh, entry] : _entries) FreeEntry(entry);
    _entries.clear();
}

const GpuMeshCache::Entry& GpuMeshCache::Get(const Mesh& mesh, std::uint64_t frame) {
    // Keyed by the mesh's address, creating an empty entry the first time. The version test below
    // tells whether the buffers still match what the mesh holds now.
    Entry& entry = _entries[&mesh];
    const int limit = RenderSettings::expandMeshesUpToVertices;
    const bool expandable = _expansionBuffer && limit > 0 && !mesh.positions.empty() &&
                            mesh.positions.size() <= static_cast<std::size_t>(limit);
    std::size_t indices = 0;
    // Counts the triangles kept by the last upload, not those in the mesh. BuildClusters compares
    // the same number with the threshold; counting dropped triangles here could ask for clusters
    // it never makes, and the mesh would be uploaded again on each call.
    for (const Range& range : entry.subMeshes) indices += range.indexCount;
    const int from = RenderSettings::clusterMeshesFromTriangles;
    const bool clustered = from > 0 && indices / 3 >= static_cast<std::size_t>(from);
    // Made again, too, when the settings have since changed whether it is expanded or clustered.
    if (entry.version != mesh.Version() || !entry.vertexArray || (expandable && !entry.expandedVertexArray) ||
        clustered == entry.clusters.empty() ||
        (clustered && entry.clustersByHalving != RenderSettings::clusterByHalving)) {
        Upload(mesh, entry);
    }
    entry.lastUsedFrame = frame;
    return entry;
}

// Frees entries whose last Get lies more than EvictAfterFrames back, looking just on frames that
// are multiples of EvictionInterval. A reference returned by Get must not be kept across this
// call.
void GpuMeshCache::EvictUnused(std::uint64_t frame) {
    if (frame % EvictionInterval != 0) return;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // Adding to the older frame, rather than subtracting from the current one, avoids unsigned
        // wrap-around during the first frames.
        if (it->second.lastUsedFrame + EvictAfterFrames < frame) {
            FreeEntry(it->second);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Describes the interleaved layout Upload writes: position at byte 0, normal at 12, texture
// coordinates at 24. OpenGL records this in the bound vertex array together with the buffer bound
// to GL_ARRAY_BUFFER, so both must be bound before the call.
void GpuMeshCache::PointAttributes() {
    const GLsizei stride = static_cast<GLsizei>(FloatsPerVertex * sizeof(float));
    glEnableVertexAttribArray(PositionSlot);
    glVertexAttribPointer(PositionSlot, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(NormalSlot);
    glVertexAttribPointer(NormalSlot, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(UvSlot);
    glVertexAttribPointer(UvSlot, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
}

// Halves each sub-mesh's triangles again and again across the longer side of their
// centroids' box, at the middle centroid, until a part holds at most ClusterTriangles; each
// part is a cluster, its triangles in their order in the mesh, the parts in the order of
// the halving (so neighbours lie next to each other in the index buffer and a view's
// clusters join into few draws). Unlike a grid over the whole mesh, the clusters stay
// small where the triangles are dense: the yard's ground is a fine grid inside the fence
// and a coarse one for the streets round it.
void GpuMeshCache::BuildClustersByHalving(const Mesh& mesh, Entry& entry) {
    const auto centroid = [&](std::size_t t) {
        return (mesh.positions[_indexScratch[t * 3]] + mesh.positions[_indexScratch[t * 3 + 1]] +
                mesh.positions[_indexScratch[t * 3 + 2]]) / 3.0f;
    };
    // Triangles are gathered here in their new order, because _indexScratch is still being read
    // until the last sub-mesh is done.
    _clusterScratch.resize(_indexScratch.size());
    std::vector<std::uint32_t> order;
    std::vector<Vector3> centroids;
    struct Part {
        std::size_t begin, end;
    };
    std::vector<Part> stack;
    for (std::size_t s = 0; s < entry.subMeshes.size(); ++s) {
        // Order and centroids are numbered from the sub-mesh's first triangle, so a cluster cannot
        // take triangles from two sub-meshes.
        const Range range = entry.subMeshes[s];
        const std::size_t firstTriangle = range.firstIndex / 3, triangleCount = range.indexCount / 3;
        order.resize(triangleCount);
        centroids.resize(triangleCount);
        for (std::size_t t = 0; t < triangleCount; ++t) {
            order[t] = static_cast<std::uint32_t>(t);
            centroids[t] = centroid(firstTriangle + t);
        }
        // Here a Range counts clusters rather than indices: firstIndex is the sub-mesh's first
        // cluster, and indexCount, filled in at the end, is how many it has.
        const Range clusterRun{entry.clusters.size(), 0};
        entry.subMeshClusters.push_back(clusterRun);
        std::size_t written = 0;
        stack.clear();
        if (triangleCount > 0) stack.push_back({0, triangleCount});
        while (!stack.empty()) {
            const Part part = stack.back();
            stack.pop_back();
            const std::size_t count = part.end - part.begin;
            if (count > static_cast<std::size_t>(RenderSettings::ClusterTriangles)) {
                Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
                for (std::size_t i = part.begin; i < part.end; ++i) {
                    lo = glm::min(lo, centroids[order[i]]);
                    hi = glm::max(hi, centroids[order[i]]);
                }
                const Vector3 extent = hi - lo;
                const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
                // When the centroids all coincide no cut can separate them, so the part becomes
                // one cluster even if it is over the limit.
                if (extent[axis] > 0) {
                    // An odd count gives the far half the extra triangle: 5 triangles split into 2
                    // and 3. Halving by count keeps the depth logarithmic however unevenly the
                    // triangles are spread.
                    const std::size_t middle = part.begin + count / 2;
                    // Ties broken by the triangle's place, so the halving is the same on every machine.
                    std::nth_element(order.begin() + static_cast<std::ptrdiff_t>(part.begin),
                                     order.begin() + static_cast<std::ptrdiff_t>(middle),
                                     order.begin() + static_cast<std::ptrdiff_t>(part.end),
                                     [&](std::uint32_t x, std::uint32_t y) {
                                         const float cx = centroids[x][axis], cy = centroids[y][axis];
                                         return cx < cy || (cx == cy && x < y);
                                     });
                    // The far half waits on the stack under the near half, which is cut first.
                    stack.push_back({middle, part.end});
                    stack.push_back({part.begin, middle});
                    continue;
                }
            }
            // The partitioning above shuffled this part; sorting the triangle numbers brings back
            // mesh order inside the cluster.
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(part.begin),
                      order.begin() + static_cast<std::ptrdiff_t>(part.end));
            // Taken before the loop advances written. With the sub-mesh starting at index 300 and
            // 10 triangles already placed, the cluster starts at 330.
            const std::size_t firstIndex = range.firstIndex + written * 3;
            for (std::size_t i = part.begin; i < part.end; ++i, ++written) {
                for (std::size_t corner = 0; corner < 3; ++corner) {
                    _clusterScratch[range.firstIndex + written * 3 + corner] =
                        _indexScratch[(firstTriangle + order[i]) * 3 + corner];
                }
            }
            entry.clusters.push_back(Cluster{firstIndex, count * 3, Bounds{}});
        }
        entry.subMeshClusters.back().indexCount = entry.clusters.size() - clusterRun.firstIndex;
    }
    // The sub-mesh ranges remain valid, since triangles moved just within their own range. The
    // bounds are read through _indexScratch, so they have to wait for this copy.
    std::copy(_clusterScratch.begin(), _clusterScratch.end(), _indexScratch.begin());
    SetClusterBounds(mesh, entry);
}

// Buckets each sub-mesh's triangles by the cell of a grid over the mesh's two longest sides
// that their centroid falls in (keeping their order within a cell), about ClusterTriangles
// to a cell; each non-empty cell of a sub-mesh is a cluster.
void GpuMeshCache::BuildClusters(const Mesh& mesh, Entry& entry) {
    // Cleared before the early return, so a mesh below the threshold ends up with no clusters, the
    // state Get compares against.
    entry.clusters.clear();
    entry.subMeshClusters.clear();
    const std::size_t triangles = _indexScratch.size() / 3;
    const int from = RenderSettings::clusterMeshesFromTriangles;
    if (from <= 0 || triangles < static_cast<std::size_t>(from)) return;
    // The box covers the vertices that kept triangles use; a stray unused vertex would otherwise
    // stretch the grid and leave cells empty.
    Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const std::uint32_t i : _indexScratch) {
        low = glm::min(low, mesh.positions[i]);
        high = glm::max(high, mesh.positions[i]);
    }
    // Remembered so that Get can notice when the setting is switched and have the clusters
    // rebuilt.
    entry.clustersByHalving = RenderSettings::clusterByHalving;
    if (RenderSettings::clusterByHalving) {
        BuildClustersByHalving(mesh, entry);
        return;
    }
    const Vector3 size = high - low;
    // The two longest axes carry the grid.
    int a = 0, b = 1, c = 2;
    // Three compare-and-swap steps sort the axes by length. For a size of (2, 1, 8) the first does
    // nothing, the second brings z ahead of y and the third ahead of x, leaving a = z, b = x, c =
    // y.
    if (size[b] > size[a]) std::swap(a, b);
    if (size[c] > size[b]) std::swap(b, c);
    if (size[b] > size[a]) std::swap(a, b);
    // The grid is shaped like the box so that cells come out roughly square. For 100 cells over 40
    // by 10 the ratio is 4, giving sqrt(400) = 20 across and 5 down. A mesh with no second extent
    // uses the cell count as ratio, giving 100 across and 1 down.
    const double cells = std::max(1.0, static_cast<double>(triangles) / RenderSettings::ClusterTriangles);
    const double ratio = size[b] > 0 ? static_cast<double>(size[a]) / size[b] : cells;
    const int across = std::clamp(static_cast<int>(std::lround(std::sqrt(cells * ratio))), 1, 256);
    const int down = std::clamp(static_cast<int>(std::lround(cells / across)), 1, 256);
    const auto cellOf = [&](std::size_t t) {
        const Vector3 centroid = (mesh.positions[_indexScratch[t * 3]] + mesh.positions[_indexScratch[t * 3 + 1]] +
                                  mesh.positions[_indexScratch[t * 3 + 2]]) / 3.0f;
        // An axis without extent puts everything in its first cell instead of dividing by zero. A
        // centroid on the far edge has a fraction of 1, one cell too far, which the clamps below
        // bring back.
        const float u = size[a] > 0 ? (centroid[a] - low[a]) / size[a] : 0, v = size[b] > 0 ? (centroid[b] - low[b]) / size[b] : 0;
        const int x = std::clamp(static_cast<int>(u * static_cast<float>(across)), 0, across - 1);
        const int y = std::clamp(static_cast<int>(v * static_cast<float>(down)), 0, down - 1);
        return static_cast<std::size_t>(y * across + x);
    };
    const std::size_t cellCount = static_cast<std::size_t>(across) * static_cast<std::size_t>(down);
    // One slot more than there are cells, so that the last cell's end can be read the same way as
    // the others'.
    std::vector<std::size_t> counts(cellCount + 1);
    _clusterScratch.resize(_indexScratch.size());
    for (std::size_t s = 0; s < entry.subMeshes.size(); ++s) {
        const Range range = entry.subMeshes[s];
        const std::size_t firstTriangle = range.firstIndex / 3, triangleCount = range.indexCount / 3;
        std::fill(counts.begin(), counts.end(), 0);
        // Counting one slot ahead lets the running sum turn counts into starts. Cells holding 2, 0
        // and 3 triangles give 0, 2, 0, 3 and then 0, 2, 2, 5: the third cell starts at 2 and
        // holds 5 - 2 = 3.
        for (std::size_t t = 0; t < triangleCount; ++t) ++counts[cellOf(firstTriangle + t) + 1];
        for (std::size_t k = 1; k <= cellCount; ++k) counts[k] += counts[k - 1];  // counts[k]: first slot of cell k
        const Range clusterRun{entry.clusters.size(), 0};
        entry.subMeshClusters.push_back(clusterRun);
        for (std::size_t k = 0; k < cellCount; ++k) {
            const std::size_t n = counts[k + 1] - counts[k];
            if (n == 0) continue;
            entry.clusters.push_back(Cluster{range.firstIndex + counts[k] * 3, n * 3, Bounds{}});
        }
        entry.subMeshClusters.back().indexCount = entry.clusters.size() - clusterRun.firstIndex;
        // A separate copy of the starts moves forward as triangles are placed. Going through them
        // in mesh order keeps that order within a cell.
        std::vector<std::size_t> next(counts.begin(), counts.end() - 1);
        for (std::size_t t = 0; t < triangleCount; ++t) {
            const std::size_t slot = next[cellOf(firstTriangle + t)]++;
            for (std::size_t corner = 0; corner < 3; ++corner) {
                _clusterScratch[range.firstIndex + slot * 3 + corner] = _indexScratch[(firstTriangle + t) * 3 + corner];
            }
        }
    }
    // From here on the reordered list is the one Upload sends to the index buffer and
    // UploadExpansion repeats, so cluster ranges fit both the bounds and the buffer.
    std::copy(_clusterScratch.begin(), _clusterScratch.end(), _indexScratch.begin());
    SetClusterBounds(mesh, entry);
}

// Measures the clusters from their vertices, not their centroids, so the boxes enclose whole
// triangles and those of neighbours may overlap. Bounds are in the mesh's own space, with extents
// as half sizes.
void GpuMeshCache::SetClusterBounds(const Mesh& mesh, Entry& entry) const {
    for (Cluster& cluster : entry.clusters) {
        Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (std::size_t i = 0; i < cluster.indexCount; ++i) {
            const Vector3& p = mesh.positions[_indexScratch[cluster.firstIndex + i]];
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        cluster.bounds.center = (lo + hi) * 0.5f;
        cluster.bounds.extents = (hi - lo) * 0.5f;
    }
}

// Keeps a small mesh's vertices and repeats its indices, so that the renderer can draw many
// copies of it moved into place as one plain draw. Uses the scratch lists Upload filled.
void GpuMeshCache::UploadExpansion(Entry& entry) {
    const std::size_t count = _vertexScratch.size() / FloatsPerVertex;
    const int limit = RenderSettings::expandMeshesUpToVertices;
    entry.vertices.clear();
    entry.expandedSubMeshes.clear();
    entry.vertexCount = 0;
    // A mesh that no longer qualifies gives up the expanded buffers from an earlier upload, so a
    // non-zero expandedVertexArray means the expansion is usable.
    if (!_expansionBuffer || limit <= 0 || count == 0 || count > static_cast<std::size_t>(limit)) {
        if (entry.expandedVertexArray) glDeleteVertexArrays(1, &entry.expandedVertexArray);
        if (entry.expandedIndexBuffer) glDeleteBuffers(1, &entry.expandedIndexBuffer);
        entry.expandedVertexArray = entry.expandedIndexBuffer = 0;
        return;
    }
    entry.vertices = _vertexScratch;
    entry.vertexCount = count;
    std::vector<std::uint32_t> repeated;
    repeated.reserve(_indexScratch.size() * RepeatedInstances);
    for (const Range& range : entry.subMeshes) {
        const std::size_t first = repeated.size();
        for (std::size_t copy = 0; copy < RepeatedInstances; ++copy) {
            // Copy k refers to the k-th block of vertices: in a mesh of 4 vertices, index 2
            // becomes 14 in copy 3. Copies of a sub-mesh lie one after another, so drawing the
            // first n of them takes the first n * range.indexCount indices of its range.
            const auto offset = static_cast<std::uint32_t>(copy * count);
            for (std::size_t i = 0; i < range.indexCount; ++i) repeated.push_back(_indexScratch[range.firstIndex + i] + offset);
        }
        entry.expandedSubMeshes.push_back(Range{first, repeated.size() - first});
    }
    if (!entry.expandedVertexArray) {
        glGenVertexArrays(1, &entry.expandedVertexArray);
        glGenBuffers(1, &entry.expandedIndexBuffer);
    }
    // The vertex array must be bound first, because the element buffer binding is stored in it.
    // Vertices come from the cache's one _expansionBuffer, which is merely attached here; whoever
    // draws has to fill it with the moved copies.
    glBindVertexArray(entry.expandedVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _expansionBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.expandedIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(repeated.size() * sizeof(std::uint32_t)),
                 repeated.empty() ? nullptr : repeated.data(), GL_STATIC_DRAW);
    PointAttributes();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Rebuilds an entry from the mesh, keeping its buffer names if it has them. Normals or texture
// coordinates whose count differs from the positions are treated as absent.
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
        // Pushed even when no triangle was kept, so sub-mesh numbers still match those of the
        // mesh.
        entry.subMeshes.push_back(Range{first, _indexScratch.size() - first});
    }

    // Has to come before the index buffer is filled, since it changes the order of _indexScratch.
    BuildClusters(mesh, entry);

    if (!hasNormals) {
        // Same rule as Mesh::RecalculateNormals, without touching the shared mesh.
        _normalScratch.assign(count, Vector3{0, 0, 0});
        for (std::size_t i = 0; i + 2 < _indexScratch.size(); i += 3) {
            const std::uint32_t a = _indexScratch[i], b = _indexScratch[i + 1], c = _indexScratch[i + 2];
            // The cross product is left unnormalised: its length is twice the triangle's area, so
            // larger triangles weigh more in the shared vertex normal.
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
    PointAttributes();
    // Unbinding keeps later element buffer bindings from changing this vertex array.
    glBindVertexArray(0);
    entry.version = mesh.Version();
    // Comes last because it reads the finished _vertexScratch and the reordered _indexScratch,
    // which the next mesh's upload overwrites.
    UploadExpansion(entry);
}

}  // namespace engine
