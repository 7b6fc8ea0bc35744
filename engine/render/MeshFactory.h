#pragma once

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

// Meshes built in code, centred on the origin, with normals and UVs and one sub-mesh. All
// triangles are clockwise seen from outside (the front), as the renderer expects.
class MeshFactory {
public:
    // A box; faces have their own vertices (sharp edges) and UVs 0..1 each.
    static std::shared_ptr<Mesh> CreateBox(const Vector3& size = {1, 1, 1});
    // A flat square on the XZ plane facing up (+Y), cut into subdivisions × subdivisions
    // cells; UVs 0..1 across. The default is 10 × 10 units for grounds.
    static std::shared_ptr<Mesh> CreatePlane(float size = 10.0f, int subdivisions = 10);
    // A square on the XY plane facing -Z (towards a camera looking along +Z at it).
    static std::shared_ptr<Mesh> CreateQuad(float size = 1.0f);
    // Along Y, with flat caps.
    static std::shared_ptr<Mesh> CreateCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    // Along Y: a cylinder with half spheres on both ends; `height` is the whole length.
    static std::shared_ptr<Mesh> CreateCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                               int rings = 8);
    static std::shared_ptr<Mesh> CreateSphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // A leaf lying on the ground: a strip `width` across (X) and `length` long (Z), facing up,
    // its tip and stem bent up by `curvature` (in units of length) like a drying leaf. UV u
    // runs across, v from stem (0) to tip (1), for a cut-out leaf texture.
    static std::shared_ptr<Mesh> CreateLeaf(float width = 1.0f, float length = 1.0f, float curvature = 0.08f,
                                            int lengthSegments = 3);

    // The built-in mesh of a name ("box", "plane", "quad", "cylinder", "capsule", "sphere",
    // "leaf") with default sizes, its path set to "builtin/<name>"; none for another name.
    static std::shared_ptr<Mesh> CreateBuiltin(std::string_view name);
    static const std::vector<std::string_view>& BuiltinNames();
};

// Puts every built-in mesh into the asset cache as "builtin/<name>". The "Mesh" loader makes
// them on demand too, so they come back after Assets::ClearCache.
void RegisterBuiltinMeshes();

}  // namespace engine
