#pragma once

#include "engine/core/Math.h"
#include "engine/core/Plane.h"
#include "engine/core/World.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/GpuTextureCache.h"
#include "engine/render/InstancedDrawQueue.h"
#include "engine/render/OutlinePass.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Material;
class MeshRenderer;
class OutlineHighlight;

// What the last frame drew, summed over its cameras.
struct RenderStats {
    int cameras = 0;
    int renderersDrawn = 0;   // mesh renderers that passed the camera test
    int renderersCulled = 0;  // mesh renderers outside a camera's view
    int drawCalls = 0;        // every OpenGL draw, outline masks included
    int instancedDrawCalls = 0;
    std::int64_t instancesDrawn = 0;
    std::int64_t instancesExpanded = 0;  // of those, drawn as vertices moved into place on the CPU
    int batchedDrawCalls = 0;  // draws of small mesh renderers grouped by mesh and material
    int clustersDrawn = 0;     // clusters of large meshes in view
    int clustersCulled = 0;    // and out of it
    int outlinesDrawn = 0;
    std::int64_t triangles = 0;  // handed to OpenGL for the scene (outline masks not counted)
    int flushes = 0;             // hand-overs within the frame (RenderSettings::flushEveryTriangles)
};

// Draws a world into a window's off-screen target during the world's render phase: for each
// enabled camera (lowest depth first) it clears as the camera asks, draws every active mesh
// renderer whose world bounds the camera sees, lit by the first directional light and the
// ambient colour, then this frame's instanced requests (Graphics::DrawMeshInstanced), then the
// outlines of highlighted objects. Works the same windowed and headless; the app presents
// the picture afterwards. One renderer per world, made after the window and destroyed before
// it (its OpenGL objects live in the window's context).
class Renderer {
public:
    // Compiles the shaders and hooks into the world's render phase; none, with the reason,
    // when a shader does not build or the world already has a renderer.
    static std::unique_ptr<Renderer> Create(World& world, Window& window, std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer made last and still alive, or none (headless runs without a window).
    static Renderer* Current();

    // Draws one frame now; the render phase hook calls it. Instanced requests are used up.
    void RenderFrame();

    // The last drawn frame as RGBA bytes, top row first, Width() × Height().
    std::vector<std::uint8_t> ReadPixels() const;
    // The last drawn frame as a PNG file; false, with the reason, when it cannot be written.
    bool WritePng(const std::string& path, std::string* error) const;
    // The picture's size in pixels (0 once the window is gone).
    int Width() const;
    int Height() const;

    const RenderStats& LastFrameStats() const { return _stats; }
    // This frame's instanced requests (filled by Graphics::DrawMeshInstanced).
    InstancedDrawQueue& Queue() { return _queue; }
    // Waits until the GPU has finished the frame (benchmarks time whole frames with it).
    void Finish() const;
    // GPU mesh copies currently kept.
    std::size_t CachedMeshCount() const { return _meshes.Size(); }

private:
    struct MeshProgram {
        ShaderProgram program;
        int viewProjection = -1, model = -1, normalMatrix = -1, color = -1, emission = -1, alphaCutoff = -1,
            unlit = -1, maskOnly = -1, toLight = -1, lightColor = -1, ambient = -1, texture = -1;
    };
    // Scene draws lit meshes, Instanced the frame's instanced requests, Mask the outline masks.
    enum class Pass { Scene, Instanced, Mask };

    Renderer(World& world, Window& window);
    bool Build(std::string* error);
    void ReleaseGpu();
    void RenderCamera(const Camera& camera, std::size_t cameraIndex);
    void DrawRenderer(const MeshRenderer& renderer, const std::array<Plane, 6>& planes, Pass pass);
    void DrawInstanced();
    void DrawClusters(const GpuMeshCache::Entry& gpu, const GpuMeshCache::Range& run, const Matrix4& model,
                      const std::array<Plane, 6>& planes, Pass pass);
    void DrawOutline(const OutlineHighlight& highlight, const Matrix4& viewProjection,
                     const std::array<Plane, 6>& planes);
    MeshProgram& UseMaterial(const Material& material, Pass pass);
    void UploadInstances();
    void ExpandInstances();
    void ExpandRenderers();
    bool IsBatched(const MeshRenderer& renderer);
    void DrawMovedCopies(const GpuMeshCache::Entry& gpu, std::size_t subMesh, const Material& material, std::size_t copies,
                         std::size_t firstVertex);
    bool DrawExpanded(const InstancedDrawQueue::Draw& draw, std::size_t firstVertex);
    void DrawBatches(std::size_t cameraIndex);
    // Counts scene triangles just handed to OpenGL and flushes every
    // RenderSettings::flushEveryTriangles of them.
    void SceneTrianglesDrawn(std::int64_t count);
    void UploadExpansion();

    World& _world;
    Window& _window;
    std::weak_ptr<const bool> _windowLifetime;
    std::shared_ptr<bool> _worldAlive = std::make_shared<bool>(true);
    FrameHookId _hook = 0;

    // Indexed by (instanced ? 2 : 0) + (alpha test ? 1 : 0).
    std::array<MeshProgram, 4> _programs;
    const MeshProgram* _currentProgram = nullptr;
    GpuMeshCache _meshes;
    GpuTextureCache _textures;
    OutlinePass _outline;
    InstancedDrawQueue _queue;
    std::uint32_t _instanceBuffer = 0;
    std::size_t _instanceCapacityBytes = 0;
    // Instanced requests of small meshes, expanded (RenderSettings::expandMeshesUpToVertices):
    // this frame's vertices, where each request's begin (NotExpanded for the others).
    static constexpr std::size_t NotExpanded = ~std::size_t{0};
    // A frame expands at most this many vertices of instanced requests (32,768 leaves, 8 MB);
    // requests past it are drawn as instances, so a frame of a quarter of a million leaves
    // does not hold a buffer of 70 MB.
    static constexpr std::size_t MaxExpandedVertices = 262'144;
    std::uint32_t _expansionBuffer = 0;
    std::size_t _expansionCapacityBytes = 0;
    std::vector<float> _expandedVertices;
    std::vector<std::size_t> _expandedFirstVertex;
    // Small mesh renderers drawn together: per camera, those in view grouped by mesh, sub-mesh
    // and material, each group's vertices in the expansion buffer.
    struct BatchItem {
        const Mesh* mesh;
        std::size_t subMesh;
        const Material* material;
        const MeshRenderer* renderer;
        std::size_t order;
    };
    struct Batch {
        std::size_t camera;
        const Mesh* mesh;
        std::size_t subMesh;
        const Material* material;
        std::size_t firstVertex;
        std::size_t count;
    };
    std::vector<BatchItem> _batchItems;
    std::vector<Batch> _batches;
    std::vector<const MeshRenderer*> _outlinedRenderers;  // sorted; never batched

    std::uint64_t _frame = 0;
    RenderStats _stats;
    // Scene triangles drawn since the last hand-over to the driver.
    std::int64_t _trianglesSinceFlush = 0;
    // Reused every frame.
    std::vector<Camera*> _cameras;
    std::vector<MeshRenderer*> _highlightRenderers;
};

}  // namespace engine
