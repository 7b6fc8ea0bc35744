#pragma once

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace engine {

// Immediate drawing requests from game code, for things that have no scene object of their
// own (dormant leaves).
class Graphics {
public:
    // Most instances one DrawMeshInstanced call takes; callers split longer lists.
    static constexpr std::size_t MaxInstancesPerCall = 1023;

    // Draws one sub-mesh with one material at each matrix (object-to-world), for every camera
    // of this frame: requests made before the frame's render phase (updates, late updates)
    // are drawn in it. The matrices are copied; the mesh and material must live until then.
    // Refused, with a warning, for more than MaxInstancesPerCall matrices or a sub-mesh the
    // mesh does not have; an empty list does nothing. Culling is the caller's job: every
    // instance is drawn. Without a renderer (headless runs) the request is only checked.
    // Returns false when refused.
    static bool DrawMeshInstanced(const Mesh& mesh, int subMeshIndex, const Material& material,
                                  std::span<const Matrix4> matrices);

    // Running totals since the start or the last ResetCounters.
    struct Counters {
        std::uint64_t instancedCalls = 0;  // accepted non-empty DrawMeshInstanced calls
        std::uint64_t instances = 0;       // matrices of those calls
        std::uint64_t refusedCalls = 0;
    };
    static const Counters& GetCounters();
    static void ResetCounters();

    // Sees every accepted instanced request, renderer or not: lets tests of game drawing
    // check what was asked for. None to stop.
    using InstancedDrawObserver =
        std::function<void(const Mesh&, int subMeshIndex, const Material&, std::span<const Matrix4>)>;
    static void SetInstancedDrawObserver(InstancedDrawObserver observer);
};

}  // namespace engine
