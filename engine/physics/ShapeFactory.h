#pragma once

// Bullet shapes for collider descriptions. Internal to engine/physics.

#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::physics {

// The collision copy of one version of a mesh, shared by every collider showing it.
struct MeshShapeEntry {
    std::uint64_t meshVersion = 0;
    std::vector<btScalar> vertices;  // x, y, z per vertex
    std::vector<int> indices;        // three per triangle, all sub-meshes together
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

class ShapeFactory {
public:
    // Finer than this the shapes stop behaving; smaller sizes are raised to it.
    static constexpr float MinimumExtent = 1e-4f;
    // Bullet rounds box corners by this much (less on thin boxes) to keep contacts stable.
    static constexpr float BoxMargin = 0.04f;

    struct Built {
        std::unique_ptr<btCollisionShape> shape;  // none for a mesh without triangles
        std::shared_ptr<MeshShapeEntry> mesh;
        float volume = 0;
    };

    // The shape of `description` under the world scale `scale`.
    Built Build(const Collider::Shape& description, const Vector3& scale);

private:
    std::shared_ptr<MeshShapeEntry> MeshEntry(const Mesh& mesh);

    // Mesh copies by mesh version (unique across all meshes); an entry goes with its last user.
    std::vector<std::weak_ptr<MeshShapeEntry>> _meshes;
};

}  // namespace engine::physics
