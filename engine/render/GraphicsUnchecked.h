#pragma once

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

#include <span>

namespace engine::detail {

// Graphics::DrawMeshInstanced without the per-call instance limit. For benchmarks that
// compare one call for everything with calls of Graphics::MaxInstancesPerCall; game code
// keeps to the limit.
bool DrawMeshInstancedUnchecked(const Mesh& mesh, int subMeshIndex, const Material& material,
                                std::span<const Matrix4> matrices);

}  // namespace engine::detail
