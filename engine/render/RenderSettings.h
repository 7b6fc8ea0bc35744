#pragma once

#include "engine/core/Math.h"

namespace engine {

// Scene-wide lighting and background. Colours are linear and reach the picture as they are
// (no gamma step), so a value written here is the value read back from a screenshot.
class RenderSettings {
public:
    static constexpr Color DefaultSkyColor{0.53f, 0.72f, 0.90f, 1.0f};
    static constexpr Color DefaultAmbientColor{0.35f, 0.35f, 0.38f, 1.0f};

    // What cameras with CameraClearFlags::Sky clear to.
    static inline Color skyColor = DefaultSkyColor;
    // Light every lit surface gets whatever way it faces.
    static inline Color ambientColor = DefaultAmbientColor;

    // Meshes with at most this many vertices (a leaf has 8, a box 24) are drawn as vertices
    // moved into place on the CPU: every instanced request of one as one plain draw, and the
    // mesh renderers of one that share a material as one draw per camera (outlined ones
    // apart). Mesa's software renderer pays per instance and per draw several times what
    // moving the vertices costs; the picture is the same. 0 draws instances and renderers
    // one by one.
    static constexpr int DefaultExpandMeshesUpToVertices = 32;
    static inline int expandMeshesUpToVertices = DefaultExpandMeshesUpToVertices;

    // Meshes with at least this many triangles (the yard's ground has 62,000) are split into
    // clusters of about ClusterTriangles neighbouring triangles when uploaded, and each
    // camera draws only the clusters whose bounds it sees: the software renderer would move
    // and clip every vertex of the mesh otherwise. The picture is the same. 0 draws such
    // meshes whole.
    static constexpr int DefaultClusterMeshesFromTriangles = 8192;
    static constexpr int ClusterTriangles = 512;
    static inline int clusterMeshesFromTriangles = DefaultClusterMeshesFromTriangles;
    // How the clusters are cut: true halves the triangles across their longer side until a
    // part holds at most ClusterTriangles (small clusters wherever the mesh is dense); false
    // lays a grid of about ClusterTriangles a cell over the whole mesh (cells of 29 m over
    // the yard's ground, the yard inside nine of them). The picture is the same.
    static constexpr bool DefaultClusterByHalving = true;
    static inline bool clusterByHalving = DefaultClusterByHalving;

    // Textures get their mipmap levels uploaded as pictures (MipChain: built on the CPU for
    // sides that are powers of two, read back from glGenerateMipmap in a texture of their
    // own for the others) instead of made by glGenerateMipmap in the texture itself: the
    // same bytes, but Mesa's software renderer makes every later draw sampling a texture
    // whose levels it drew wait for the whole frame so far. false uses glGenerateMipmap.
    static constexpr bool DefaultUploadMipmapLevels = true;
    static inline bool uploadMipmapLevels = DefaultUploadMipmapLevels;

    // The scene's minified textures blend the two nearest mipmap levels (trilinear filtering)
    // when true; false samples the nearest level only (bilinear). The HUD's sprites, few and
    // small, keep blending. The software renderer's pixel work is
    // mostly texture reads, and trilinear reads twice the texels; on the yard's soft textures
    // the two look alike (under 1 % of a frame's pixels differ by more than a tenth, at leaf
    // edges). Read when a texture is uploaded.
    static constexpr bool DefaultBlendMipmapLevels = false;
    static inline bool blendMipmapLevels = DefaultBlendMipmapLevels;

    // The renderer hands the commands queued so far to the driver (glFlush) each time it has
    // drawn this many scene triangles since the last hand-over. Mesa's software renderer
    // rasterizes only what it has been handed, so without this its raster threads wait
    // idle until the end of the frame while the main thread transforms and bins the rest;
    // with it they rasterize the first parts meanwhile. A hardware driver takes a flush as a
    // hint. The picture is the same. 0 never flushes within a frame.
    static constexpr int DefaultFlushEveryTriangles = 12'000;
    static inline int flushEveryTriangles = DefaultFlushEveryTriangles;

    // Back to the defaults (tests, scene loads that want a clean slate).
    static void Reset() {
        skyColor = DefaultSkyColor;
        ambientColor = DefaultAmbientColor;
        expandMeshesUpToVertices = DefaultExpandMeshesUpToVertices;
        clusterMeshesFromTriangles = DefaultClusterMeshesFromTriangles;
        clusterByHalving = DefaultClusterByHalving;
        uploadMipmapLevels = DefaultUploadMipmapLevels;
        flushEveryTriangles = DefaultFlushEveryTriangles;
        blendMipmapLevels = DefaultBlendMipmapLevels;
    }
};

}  // namespace engine
