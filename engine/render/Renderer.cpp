#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderShaders.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

// Design notes.
// - Winding: the world is left-handed and front faces are clockwise seen from the front.
//   The view matrix flips Z into OpenGL's right-handed eye space, which keeps the on-screen
//   order of a triangle's corners, so front faces stay clockwise on screen: glFrontFace(GL_CW).
// - Instanced requests of a frame share one vertex buffer, filled once per frame (orphaned
//   first, so the driver never waits for the previous frame) and read by every camera. OpenGL
//   3.3 has no base-instance draw, so each request points the matrix attributes at its own
//   slice before drawing.
// - Instanced requests of small meshes (leaves) are expanded on the CPU by default: Mesa's
//   software renderer runs its vertex stage once per instance, at about a microsecond each,
//   while moving eight vertices into place costs a few dozen nanoseconds. The expanded
//   vertices go to one buffer per frame; each mesh keeps its indices repeated for up to 1023
//   copies, so a request is one plain draw with a base vertex.
// - Shading is deliberately small: one directional light, an ambient term, a texture, an
//   alpha cut-out. No shadows, no blending; everything is drawn as opaque.
// - The mesh programs come in four variants (instanced or not, alpha test or not) rather
//   than one with run-time switches: a discard anywhere in a fragment shader turns off early
//   depth rejection, which opaque geometry should not pay for.

namespace engine {

namespace {
Renderer* g_current = nullptr;

constexpr const char* ProgramDefines[4] = {
    "",
    "#define ALPHA_TEST\n",
    "#define INSTANCED\n",
    "#define INSTANCED\n#define ALPHA_TEST\n",
};

void SetState(GLenum capability, bool on) {
    if (on) glEnable(capability);
    else glDisable(capability);
}

// Hands this frame's `bytes` at `data` to `buffer`, orphaning its old storage (so the driver
// need not wait for the frame before) and growing it to at least double when too small.
void UploadStream(GLuint buffer, std::size_t& capacityBytes, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacityBytes) capacityBytes = std::max(bytes, capacityBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacityBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Writes the mesh's vertices moved into place by `model` (normals turned by `turn`) at `out`;
// returns the end of what was written.
float* AppendMovedVertices(float* out, const std::vector<float>& vertices, std::size_t vertexCount, const Matrix4& model,
                           const glm::mat3& turn) {
    constexpr std::size_t F = GpuMeshCache::FloatsPerVertex;
    for (std::size_t v = 0; v < vertexCount; ++v, out += F) {
        const float* in = vertices.data() + v * F;
        const Vector4 p = model * Vector4(in[0], in[1], in[2], 1.0f);
        const Vector3 n = turn * Vector3(in[3], in[4], in[5]);
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        out[3] = n.x, out[4] = n.y, out[5] = n.z;
        out[6] = in[6], out[7] = in[7];
    }
    return out;
}
}  // namespace

Renderer* Renderer::Current() { return g_current; }

Renderer::Renderer(World& world, Window& window) : _world(world), _window(window), _windowLifetime(window.Lifetime()) {
    _cameras.reserve(8);
    _highlightRenderers.reserve(64);
}

std::unique_ptr<Renderer> Renderer::Create(World& world, Window& window, std::string* error) {
    if (g_current && &g_current->_world == &world) {
        if (error) *error = "this world already has a renderer";
        return nullptr;
    }
    std::unique_ptr<Renderer> renderer(new Renderer(world, window));
    if (!renderer->Build(error)) {
        renderer->ReleaseGpu();
        return nullptr;
    }
    Renderer* raw = renderer.get();
    renderer->_hook = world.AddFrameHook(FramePhase::Render, [raw] { raw->RenderFrame(); });
    world.AddDestroyedCallback([alive = std::weak_ptr<bool>(renderer->_worldAlive)] {
        if (auto flag = alive.lock()) *flag = false;
    });
    g_current = raw;
    return renderer;
}

Renderer::~Renderer() {
    if (*_worldAlive) _world.RemoveFrameHook(_hook);
    if (!_windowLifetime.expired()) ReleaseGpu();
    if (g_current == this) g_current = nullptr;
}

bool Renderer::Build(std::string* error) {
    for (std::size_t i = 0; i < _programs.size(); ++i) {
        MeshProgram& p = _programs[i];
        if (!p.program.Build("mesh", ProgramDefines[i], shaders::MeshVertex, shaders::MeshFragment, error)) return false;
        p.viewProjection = p.program.Uniform("uViewProjection");
        p.model = p.program.Uniform("uModel");
        p.normalMatrix = p.program.Uniform("uNormalMatrix");
        p.color = p.program.Uniform("uColor");
        p.emission = p.program.Uniform("uEmission");
        p.alphaCutoff = p.program.Uniform("uAlphaCutoff");
        p.unlit = p.program.Uniform("uUnlit");
        p.maskOnly = p.program.Uniform("uMaskOnly");
        p.toLight = p.program.Uniform("uToLight");
        p.lightColor = p.program.Uniform("uLightColor");
        p.ambient = p.program.Uniform("uAmbient");
        p.texture = p.program.Uniform("uTexture");
        glUseProgram(p.program.Id());
        glUniform1i(p.texture, 0);
    }
    glUseProgram(0);
    if (!_outline.Build(error)) return false;

    glGenBuffers(1, &_instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    _instanceCapacityBytes = InstancedDrawQueue::InitialMatrixCapacity * sizeof(Matrix4);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacityBytes), nullptr, GL_STREAM_DRAW);
    glGenBuffers(1, &_expansionBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _expansionBuffer);
    _expansionCapacityBytes = 4096 * 8 * GpuMeshCache::FloatsPerVertex * sizeof(float);  // 4,096 leaves
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_expansionCapacityBytes), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _meshes.SetExpansionBuffer(_expansionBuffer);
    _expandedVertices.reserve(_expansionCapacityBytes / sizeof(float));
    _expandedFirstVertex.reserve(InstancedDrawQueue::InitialDrawCapacity);
    _batchItems.reserve(1024);
    _batches.reserve(64);
    _outlinedRenderers.reserve(64);
    return true;
}

void Renderer::ReleaseGpu() {
    for (MeshProgram& p : _programs) p.program.Release();
    _meshes.Release();
    _textures.Release();
    _outline.Release();
    if (_instanceBuffer) glDeleteBuffers(1, &_instanceBuffer);
    _instanceBuffer = 0;
    if (_expansionBuffer) glDeleteBuffers(1, &_expansionBuffer);
    _expansionBuffer = 0;
}

int Renderer::Width() const { return _windowLifetime.expired() ? 0 : _window.Target().Width(); }

int Renderer::Height() const { return _windowLifetime.expired() ? 0 : _window.Target().Height(); }

void Renderer::Finish() const {
    if (!_windowLifetime.expired()) glFinish();
}

std::vector<std::uint8_t> Renderer::ReadPixels() const {
    std::vector<std::uint8_t> pixels;
    if (!_windowLifetime.expired()) _window.Target().ReadPixels(pixels);
    return pixels;
}

bool Renderer::WritePng(const std::string& path, std::string* error) const {
    const std::vector<std::uint8_t> pixels = ReadPixels();
    const int width = Width(), height = Height();
    if (pixels.empty() || width < 1 || height < 1) {
        if (error) *error = "no picture to write to " + path;
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
        if (error) *error = "cannot write PNG " + path;
        return false;
    }
    return true;
}

// ---- frame --------------------------------------------------------------------------------

void Renderer::RenderFrame() {
    if (_windowLifetime.expired()) {
        _queue.Clear();
        return;
    }
    ++_frame;
    _stats = {};
    _trianglesSinceFlush = 0;
    const RenderTarget& target = _window.Target();
    Screen::SetSize(target.Width(), target.Height());
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, target.Width(), target.Height());
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // Few cameras: an insertion sort by depth keeps equal depths in enabling order and, unlike
    // std::stable_sort, needs no buffer.
    _cameras.clear();
    for (Camera* camera : Camera::AllCameras()) {
        auto at = _cameras.end();
        while (at != _cameras.begin() && (*(at - 1))->depth > camera->depth) --at;
        _cameras.insert(at, camera);
    }

    if (_cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        UploadInstances();
        Vector3 toLight{0, 1, 0};
        Vector3 lightColor{0, 0, 0};
        if (const Light* light = Light::MainDirectional()) {
            toLight = -light->GetTransform().Forward();
            lightColor = Vector3{light->color.r, light->color.g, light->color.b} * light->intensity;
        }
        const Color& ambient = RenderSettings::ambientColor;
        for (MeshProgram& p : _programs) {
            glUseProgram(p.program.Id());
            glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
            glUniform3f(p.lightColor, lightColor.x, lightColor.y, lightColor.z);
            glUniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
        }
        _currentProgram = nullptr;
        for (std::size_t c = 0; c < _cameras.size(); ++c) RenderCamera(*_cameras[c], c);
        _stats.cameras = static_cast<int>(_cameras.size());
    }
    glBindVertexArray(0);
    glUseProgram(0);
    _currentProgram = nullptr;
    _queue.Clear();
    _meshes.EvictUnused(_frame);
    _textures.EvictUnused(_frame);
}

void Renderer::UploadInstances() {
    ExpandInstances();
    ExpandRenderers();
    UploadExpansion();
    const std::vector<Matrix4>& matrices = _queue.Matrices();
    if (matrices.empty()) return;
    UploadStream(_instanceBuffer, _instanceCapacityBytes, matrices.data(), matrices.size() * sizeof(Matrix4));
}

// Moves the vertices of each small mesh's instances into place, as the instanced vertex shader
// would (the model matrix on the position, its upper 3 × 3 on the normal), and writes them all
// to the expansion buffer once for every camera of the frame.
void Renderer::ExpandInstances() {
    _expandedVertices.clear();
    _expandedFirstVertex.clear();
    const int limit = RenderSettings::expandMeshesUpToVertices;
    const std::vector<Matrix4>& matrices = _queue.Matrices();
    constexpr std::size_t F = GpuMeshCache::FloatsPerVertex;
    for (const InstancedDrawQueue::Draw& draw : _queue.Draws()) {
        const GpuMeshCache::Entry& gpu = _meshes.Get(*draw.mesh, _frame);
        if (limit <= 0 || gpu.vertexCount == 0 || gpu.vertexCount > static_cast<std::size_t>(limit) ||
            draw.matrixCount > GpuMeshCache::RepeatedInstances ||
            _expandedVertices.size() / F + draw.matrixCount * gpu.vertexCount > MaxExpandedVertices) {
            _expandedFirstVertex.push_back(NotExpanded);
            continue;
        }
        _expandedFirstVertex.push_back(_expandedVertices.size() / F);
        const std::size_t at = _expandedVertices.size();
        _expandedVertices.resize(at + draw.matrixCount * gpu.vertexCount * F);
        float* out = _expandedVertices.data() + at;
        for (std::size_t m = 0; m < draw.matrixCount; ++m) {
            const Matrix4& model = matrices[draw.firstMatrix + m];
            out = AppendMovedVertices(out, gpu.vertices, gpu.vertexCount, model, glm::mat3(model));
        }
    }
}

void Renderer::UploadExpansion() {
    if (_expandedVertices.empty()) return;
    UploadStream(_expansionBuffer, _expansionCapacityBytes, _expandedVertices.data(), _expandedVertices.size() * sizeof(float));
}

// Whether a mesh renderer is drawn in a batch rather than by itself: its mesh is small enough
// to expand, it has its materials, and it is not outlined (the outline's mask pass must land
// on exactly the depths its own draw wrote, which a CPU-moved copy need not).
bool Renderer::IsBatched(const MeshRenderer& renderer) {
    const int limit = RenderSettings::expandMeshesUpToVertices;
    const Mesh* mesh = renderer.mesh.Get();
    if (limit <= 0 || !mesh || mesh->positions.empty() || mesh->subMeshes.empty() || renderer.materials.empty()) return false;
    if (mesh->positions.size() > static_cast<std::size_t>(limit)) return false;
    const GpuMeshCache::Entry& gpu = _meshes.Get(*mesh, _frame);
    if (!gpu.expandedVertexArray || gpu.vertexCount != mesh->positions.size()) return false;
    return !std::binary_search(_outlinedRenderers.begin(), _outlinedRenderers.end(), &renderer);
}

// Gathers, for every camera, the batched renderers it sees, grouped by mesh, sub-mesh and
// material (in their order within a group), and moves their vertices into place as their own
// draw would (the model matrix on the position, its inverse transpose on the normal).
void Renderer::ExpandRenderers() {
    _batches.clear();
    _outlinedRenderers.clear();
    if (RenderSettings::expandMeshesUpToVertices <= 0) return;
    for (const OutlineHighlight* highlight : OutlineHighlight::ActiveHighlights()) {
        if (!highlight->IsHighlighted()) continue;
        _highlightRenderers.clear();
        highlight->GetGameObject().GetComponentsInChildren(_highlightRenderers);
        _outlinedRenderers.insert(_outlinedRenderers.end(), _highlightRenderers.begin(), _highlightRenderers.end());
    }
    std::sort(_outlinedRenderers.begin(), _outlinedRenderers.end());
    constexpr std::size_t F = GpuMeshCache::FloatsPerVertex;
    std::array<Plane, 6> planes;
    for (std::size_t c = 0; c < _cameras.size(); ++c) {
        _cameras[c]->CalculateFrustumPlanes(planes);
        _batchItems.clear();
        std::size_t order = 0;
        for (const MeshRenderer* renderer : MeshRenderer::ActiveRenderers()) {
            if (!IsBatched(*renderer)) continue;
            if (!Camera::TestPlanesAABB(planes, renderer->WorldBounds())) {
                ++_stats.renderersCulled;
                continue;
            }
            ++_stats.renderersDrawn;
            const Mesh* mesh = renderer->mesh.Get();
            const GpuMeshCache::Entry& gpu = _meshes.Get(*mesh, _frame);
            for (std::size_t s = 0; s < gpu.expandedSubMeshes.size(); ++s) {
                const Material* material = renderer->MaterialFor(s);
                if (!material || gpu.subMeshes[s].indexCount == 0) continue;
                _batchItems.push_back(BatchItem{mesh, s, material, renderer, order++});
            }
        }
        std::sort(_batchItems.begin(), _batchItems.end(), [](const BatchItem& a, const BatchItem& b) {
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
            if (a.material != b.material) return a.material < b.material;
            return a.order < b.order;
        });
        for (std::size_t i = 0; i < _batchItems.size();) {
            const BatchItem& head = _batchItems[i];
            const GpuMeshCache::Entry& gpu = _meshes.Get(*head.mesh, _frame);
            Batch batch{c, head.mesh, head.subMesh, head.material, _expandedVertices.size() / F, 0};
            for (; i < _batchItems.size() && batch.count < GpuMeshCache::RepeatedInstances; ++i) {
                const BatchItem& item = _batchItems[i];
                if (item.mesh != head.mesh || item.subMesh != head.subMesh || item.material != head.material) break;
                const Matrix4& model = item.renderer->GetTransform().LocalToWorldMatrix();
                const glm::mat3 turn = glm::inverseTranspose(glm::mat3(model));
                const std::size_t at = _expandedVertices.size();
                _expandedVertices.resize(at + gpu.vertexCount * F);
                AppendMovedVertices(_expandedVertices.data() + at, gpu.vertices, gpu.vertexCount, model, turn);
                ++batch.count;
            }
            _batches.push_back(batch);
        }
    }
}

// `copies` of a sub-mesh whose vertices were moved into place on the CPU, from `firstVertex` of
// the expansion buffer: the plain program with an identity model, the sub-mesh's repeated
// indices offset to those vertices.
void Renderer::DrawMovedCopies(const GpuMeshCache::Entry& gpu, std::size_t subMesh, const Material& material,
                               std::size_t copies, std::size_t firstVertex) {
    static const Matrix4 identity(1.0f);
    static const glm::mat3 identityNormal(1.0f);
    const GpuMeshCache::Range& range = gpu.subMeshes[subMesh];
    const GpuMeshCache::Range& repeated = gpu.expandedSubMeshes[subMesh];
    const MeshProgram& p = UseMaterial(material, Pass::Scene);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(identityNormal));
    glBindVertexArray(gpu.expandedVertexArray);
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount * copies), GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(repeated.firstIndex * sizeof(std::uint32_t)),
                             static_cast<GLint>(firstVertex));
}

void Renderer::SceneTrianglesDrawn(std::int64_t count) {
    _stats.triangles += count;
    _trianglesSinceFlush += count;
    const int every = RenderSettings::flushEveryTriangles;
    if (every <= 0 || _trianglesSinceFlush < every) return;
    glFlush();
    ++_stats.flushes;
    _trianglesSinceFlush = 0;
}

void Renderer::DrawBatches(std::size_t cameraIndex) {
    for (const Batch& batch : _batches) {
        if (batch.camera != cameraIndex) continue;
        const GpuMeshCache::Entry& gpu = _meshes.Get(*batch.mesh, _frame);
        const GpuMeshCache::Range& range = gpu.subMeshes[batch.subMesh];
        DrawMovedCopies(gpu, batch.subMesh, *batch.material, batch.count, batch.firstVertex);
        ++_stats.drawCalls;
        ++_stats.batchedDrawCalls;
        SceneTrianglesDrawn(static_cast<std::int64_t>(range.indexCount * batch.count / 3));
    }
}

// One expanded request, its copies drawn at once. False when the mesh has no expansion.
bool Renderer::DrawExpanded(const InstancedDrawQueue::Draw& draw, std::size_t firstVertex) {
    const GpuMeshCache::Entry& gpu = _meshes.Get(*draw.mesh, _frame);
    const auto sub = static_cast<std::size_t>(draw.subMesh);
    if (firstVertex == NotExpanded || !gpu.expandedVertexArray || sub >= gpu.expandedSubMeshes.size()) return false;
    DrawMovedCopies(gpu, sub, *draw.material, draw.matrixCount, firstVertex);
    _stats.instancesExpanded += static_cast<std::int64_t>(draw.matrixCount);
    return true;
}

void Renderer::RenderCamera(const Camera& camera, std::size_t cameraIndex) {
    switch (camera.clearFlags) {
        case CameraClearFlags::Sky:
        case CameraClearFlags::SolidColor: {
            const Color& c = camera.clearFlags == CameraClearFlags::Sky ? RenderSettings::skyColor : camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    std::array<Plane, 6> planes;
    camera.CalculateFrustumPlanes(planes);
    const Matrix4 viewProjection = camera.ViewProjectionMatrix();
    for (MeshProgram& p : _programs) {
        glUseProgram(p.program.Id());
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    }
    _currentProgram = nullptr;

    for (const MeshRenderer* renderer : MeshRenderer::ActiveRenderers()) {
        if (!IsBatched(*renderer)) DrawRenderer(*renderer, planes, Pass::Scene);
    }
    DrawBatches(cameraIndex);
    DrawInstanced();
    for (const OutlineHighlight* highlight : OutlineHighlight::ActiveHighlights()) {
        if (highlight->IsHighlighted()) DrawOutline(*highlight, viewProjection, planes);
    }
}

Renderer::MeshProgram& Renderer::UseMaterial(const Material& material, Pass pass) {
    const bool alphaTest = material.alphaCutoff > 0;
    MeshProgram& p = _programs[(pass == Pass::Instanced ? 2u : 0u) + (alphaTest ? 1u : 0u)];
    if (_currentProgram != &p) {
        glUseProgram(p.program.Id());
        _currentProgram = &p;
    }
    glUniform4f(p.color, material.color.r, material.color.g, material.color.b, material.color.a);
    glUniform3f(p.emission, material.emission.r, material.emission.g, material.emission.b);
    glUniform1f(p.alphaCutoff, material.alphaCutoff);
    glUniform1i(p.unlit, material.unlit ? 1 : 0);
    glUniform1i(p.maskOnly, pass == Pass::Mask ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _textures.Get(material.texture.Get(), _frame));
    SetState(GL_CULL_FACE, !material.twoSided);
    return p;
}

void Renderer::DrawRenderer(const MeshRenderer& renderer, const std::array<Plane, 6>& planes, Pass pass) {
    const Mesh* mesh = renderer.mesh.Get();
    if (!mesh || mesh->positions.empty() || mesh->subMeshes.empty() || renderer.materials.empty()) return;
    if (!Camera::TestPlanesAABB(planes, renderer.WorldBounds())) {
        if (pass == Pass::Scene) ++_stats.renderersCulled;
        return;
    }
    if (pass == Pass::Scene) ++_stats.renderersDrawn;
    const GpuMeshCache::Entry& gpu = _meshes.Get(*mesh, _frame);
    const Matrix4& model = renderer.GetTransform().LocalToWorldMatrix();
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    glBindVertexArray(gpu.vertexArray);
    for (std::size_t s = 0; s < gpu.subMeshes.size(); ++s) {
        const Material* material = renderer.MaterialFor(s);
        const GpuMeshCache::Range& range = gpu.subMeshes[s];
        if (!material || range.indexCount == 0) continue;
        const MeshProgram& p = UseMaterial(*material, pass);
        glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        if (s < gpu.subMeshClusters.size()) {
            DrawClusters(gpu, gpu.subMeshClusters[s], model, planes, pass);
            continue;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(range.firstIndex * sizeof(std::uint32_t)));
        ++_stats.drawCalls;
        if (pass == Pass::Scene) SceneTrianglesDrawn(static_cast<std::int64_t>(range.indexCount / 3));
    }
}

// The clusters of a sub-mesh the camera sees, each run of neighbours in the index buffer as
// one draw.
void Renderer::DrawClusters(const GpuMeshCache::Entry& gpu, const GpuMeshCache::Range& run, const Matrix4& model,
                            const std::array<Plane, 6>& planes, Pass pass) {
    const glm::mat3 linear(model);
    const glm::mat3 reach(glm::abs(linear[0]), glm::abs(linear[1]), glm::abs(linear[2]));
    std::size_t first = 0, count = 0;
    const auto flush = [&] {
        if (count == 0) return;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
        ++_stats.drawCalls;
        if (pass == Pass::Scene) SceneTrianglesDrawn(static_cast<std::int64_t>(count / 3));
        count = 0;
    };
    for (std::size_t k = run.firstIndex; k < run.firstIndex + run.indexCount; ++k) {
        const GpuMeshCache::Cluster& cluster = gpu.clusters[k];
        Bounds world;
        world.center = Vector3(model * Vector4(cluster.bounds.center, 1.0f));
        world.extents = reach * cluster.bounds.extents;
        if (!Camera::TestPlanesAABB(planes, world)) {
            if (pass == Pass::Scene) ++_stats.clustersCulled;
            flush();
            continue;
        }
        if (pass == Pass::Scene) ++_stats.clustersDrawn;
        if (count > 0 && first + count == cluster.firstIndex) {
            count += cluster.indexCount;
        } else {
            flush();
            first = cluster.firstIndex;
            count = cluster.indexCount;
        }
    }
    flush();
}

void Renderer::DrawInstanced() {
    const std::vector<InstancedDrawQueue::Draw>& draws = _queue.Draws();
    for (std::size_t d = 0; d < draws.size(); ++d) {
        const InstancedDrawQueue::Draw& draw = draws[d];
        const GpuMeshCache::Entry& gpu = _meshes.Get(*draw.mesh, _frame);
        if (draw.subMesh < 0 || static_cast<std::size_t>(draw.subMesh) >= gpu.subMeshes.size()) continue;
        const GpuMeshCache::Range& range = gpu.subMeshes[static_cast<std::size_t>(draw.subMesh)];
        if (range.indexCount == 0) continue;
        if (d < _expandedFirstVertex.size() && DrawExpanded(draw, _expandedFirstVertex[d])) {
            ++_stats.drawCalls;
            ++_stats.instancedDrawCalls;
            _stats.instancesDrawn += static_cast<std::int64_t>(draw.matrixCount);
            SceneTrianglesDrawn(static_cast<std::int64_t>(range.indexCount / 3 * draw.matrixCount));
            continue;
        }
        UseMaterial(*draw.material, Pass::Instanced);
        glBindVertexArray(gpu.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
        const std::size_t base = draw.firstMatrix * sizeof(Matrix4);
        for (unsigned column = 0; column < 4; ++column) {
            const unsigned slot = GpuMeshCache::InstanceMatrixSlot + column;
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                                  reinterpret_cast<const void*>(base + column * sizeof(Vector4)));
            glVertexAttribDivisor(slot, 1);
        }
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(range.firstIndex * sizeof(std::uint32_t)),
                                static_cast<GLsizei>(draw.matrixCount));
        ++_stats.drawCalls;
        ++_stats.instancedDrawCalls;
        SceneTrianglesDrawn(static_cast<std::int64_t>(range.indexCount / 3 * draw.matrixCount));
        _stats.instancesDrawn += static_cast<std::int64_t>(draw.matrixCount);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::DrawOutline(const OutlineHighlight& highlight, const Matrix4& viewProjection,
                           const std::array<Plane, 6>& planes) {
    _highlightRenderers.clear();
    highlight.GetGameObject().GetComponentsInChildren(_highlightRenderers);
    const RenderTarget& target = _window.Target();
    const float width = static_cast<float>(target.Width()), height = static_cast<float>(target.Height());

    // The pass only touches the pixels around the object: its screen rectangle grown by the
    // outline width (the whole picture when part of it is behind the camera).
    Vector2 lo{width, height}, hi{0, 0};
    bool any = false;
    for (const MeshRenderer* renderer : _highlightRenderers) {
        if (!renderer->IsActiveAndEnabled() || !renderer->mesh) continue;
        const Bounds& b = renderer->WorldBounds();
        if (!Camera::TestPlanesAABB(planes, b)) continue;
        any = true;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 offset{corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
            const Vector4 clip = viewProjection * Vector4(b.center + offset * b.extents, 1.0f);
            if (clip.w <= 1e-5f) {
                lo = {0, 0};
                hi = {width, height};
                continue;
            }
            const Vector2 pixel{(clip.x / clip.w + 1.0f) * 0.5f * width, (clip.y / clip.w + 1.0f) * 0.5f * height};
            lo = glm::min(lo, pixel);
            hi = glm::max(hi, pixel);
        }
    }
    if (!any) return;
    const float grow = std::ceil(std::clamp(highlight.width, 0.0f, OutlineHighlight::MaxWidth)) + 1.0f;
    PixelRect rect;
    rect.x = static_cast<int>(std::floor(std::clamp(lo.x - grow, 0.0f, width)));
    rect.y = static_cast<int>(std::floor(std::clamp(lo.y - grow, 0.0f, height)));
    rect.width = static_cast<int>(std::ceil(std::clamp(hi.x + grow, 0.0f, width))) - rect.x;
    rect.height = static_cast<int>(std::ceil(std::clamp(hi.y + grow, 0.0f, height))) - rect.y;
    if (rect.IsEmpty()) return;

    _outline.BeginMask(target, rect);
    if (highlight.mode == OutlineMode::Always) glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    for (const MeshRenderer* renderer : _highlightRenderers) {
        if (renderer->IsActiveAndEnabled()) DrawRenderer(*renderer, planes, Pass::Mask);
    }
    _outline.Composite(target, rect, highlight.color, highlight.width);
    _currentProgram = nullptr;
    ++_stats.drawCalls;
    ++_stats.outlinesDrawn;
}

}  // namespace engine
