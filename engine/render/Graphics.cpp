/*
 * Checks instanced draw requests, counts them and passes them on to the current renderer's queue.
 * The public entry point adds only the instance limit, then shares the unchecked path with direct
 * callers. Counters and observer are file-wide, so both routes feed the same totals.
 */
#include "engine/render/Graphics.h"

#include "engine/core/Log.h"
#include "engine/render/GraphicsUnchecked.h"
#include "engine/render/Renderer.h"

#include <string>

namespace engine {

namespace {
Graphics::Counters g_counters;
Graphics::InstancedDrawObserver g_observer;
}  // namespace

bool Graphics::DrawMeshInstanced(const Mesh& mesh, int subMeshIndex, const Material& material,
                                 std::span<const Matrix4> matrices) {
    // 1023 matrices pass and 1024 are refused whole; nothing is drawn in part.
    if (matrices.size() > MaxInstancesPerCall) {
        ++g_counters.refusedCalls;
        Log::Warning("Graphics::DrawMeshInstanced: " + std::to_string(matrices.size()) +
                     " matrices refused, at most " + std::to_string(MaxInstancesPerCall) +
                     " per call (split the list)");
        return false;
    }
    return detail::DrawMeshInstancedUnchecked(mesh, subMeshIndex, material, matrices);
}

// The reference follows later draws and resets; copy it to compare two moments.
const Graphics::Counters& Graphics::GetCounters() { return g_counters; }

void Graphics::ResetCounters() { g_counters = {}; }

void Graphics::SetInstancedDrawObserver(InstancedDrawObserver observer) { g_observer = std::move(observer); }

bool detail::DrawMeshInstancedUnchecked(const Mesh& mesh, int subMeshIndex, const Material& material,
                                        std::span<const Matrix4> matrices) {
    // Tested before the sub-mesh, so an empty list succeeds even with a bad index and leaves the
    // counters alone.
    if (matrices.empty()) return true;
    if (subMeshIndex < 0 || static_cast<std::size_t>(subMeshIndex) >= mesh.SubMeshCount()) {
        ++g_counters.refusedCalls;
        Log::Warning("Graphics::DrawMeshInstanced: mesh '" + mesh.Path() + "' has no sub-mesh " +
                     std::to_string(subMeshIndex) + " (it has " + std::to_string(mesh.SubMeshCount()) + ")");
        return false;
    }
    ++g_counters.instancedCalls;
    g_counters.instances += matrices.size();
    // Runs before queueing, and only for requests that passed the checks.
    if (g_observer) g_observer(mesh, subMeshIndex, material, matrices);
    if (Renderer* renderer = Renderer::Current()) renderer->Queue().Add(mesh, subMeshIndex, material, matrices);
    return true;
}

}  // namespace engine
