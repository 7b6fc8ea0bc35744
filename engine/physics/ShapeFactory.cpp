/*
 * Turns a collider description and a world scale into a Bullet collision shape with the volume it
 * encloses. Boxes, spheres and capsules are self-contained. A mesh goes through MeshEntry, which
 * shares one unscaled triangle copy between colliders, and Build wraps that copy in a scaled
 * shape. The factory holds the copy weakly, so whoever takes the Built result must keep its mesh
 * alive for as long as the shape is in use.
 */
#include "engine/physics/ShapeFactory.h"

#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/physics/BulletMath.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

float Extent(float v) { return std::max(std::abs(v), ShapeFactory::MinimumExtent); }

// Keeps the sign, so a mirrored mesh stays mirrored: -0.00001 becomes -0.0001, while zero counts
// as positive and becomes 0.0001.
float SignedExtent(float v) {
    if (std::abs(v) >= ShapeFactory::MinimumExtent) return v;
    return v < 0 ? -ShapeFactory::MinimumExtent : ShapeFactory::MinimumExtent;
}

constexpr float SphereVolume(float r) { return 4.0f / 3.0f * math::Pi * r * r * r; }

}  // namespace

ShapeFactory::Built ShapeFactory::Build(const Collider::Shape& d, const Vector3& scale) {
    Built built;
    const Vector3 s = glm::abs(scale);
    switch (d.kind) {
        case Collider::Shape::Kind::Box: {
            // Sizes are full edge lengths, halved after the minimum is applied. With a smallest
            // half of 0.1 the margin below is 0.025; from 0.16 up it is the full 0.04.
            const Vector3 half{Extent(d.size.x * s.x) * 0.5f, Extent(d.size.y * s.y) * 0.5f,
                               Extent(d.size.z * s.z) * 0.5f};
            auto box = std::make_unique<btBoxShape>(ToBullet(half));
            // A margin thicker than half the box would turn it inside out.
            box->setMargin(std::min(BoxMargin, 0.25f * std::min({half.x, half.y, half.z})));
            built.volume = 8.0f * half.x * half.y * half.z;
            built.shape = std::move(box);
            break;
        }
        case Collider::Shape::Kind::Sphere: {
            const float r = Extent(d.radius * std::max({s.x, s.y, s.z}));
            built.volume = SphereVolume(r);
            built.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Shape::Kind::Capsule: {
            const int axis = std::clamp(d.axis, 0, 2);
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = Extent(d.radius * across);
            // Bullet's capsule height leaves out the two caps. Height 2 and radius 0.5 at scale 1
            // give a cylinder of 1; a height shorter than the caps gives 0, which is a sphere.
            const float cylinder = std::max(d.height * along - 2.0f * r, 0.0f);
            built.volume = math::Pi * r * r * cylinder + SphereVolume(r);
            if (axis == 0) built.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 2) built.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else built.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            break;
        }
        case Collider::Shape::Kind::Mesh: {
            // Without a mesh or without usable triangles the shape stays null, and a mesh's volume
            // stays 0 even when it has a shape.
            if (!d.mesh) break;
            built.mesh = MeshEntry(*d.mesh);
            if (!built.mesh) break;
            const Vector3 signedScale{SignedExtent(scale.x), SignedExtent(scale.y), SignedExtent(scale.z)};
            built.shape = std::make_unique<btScaledBvhTriangleMeshShape>(built.mesh->shape.get(), ToBullet(signedScale));
            break;
        }
    }
    return built;
}

std::shared_ptr<MeshShapeEntry> ShapeFactory::MeshEntry(const Mesh& mesh) {
    std::erase_if(_meshes, [](const std::weak_ptr<MeshShapeEntry>& e) { return e.expired(); });
    for (const auto& weak : _meshes) {
        if (auto entry = weak.lock(); entry && entry->meshVersion == mesh.Version()) return entry;
    }
    auto entry = std::make_shared<MeshShapeEntry>();
    entry->meshVersion = mesh.Version();
    entry->vertices.reserve(mesh.positions.size() * 3);
    for (const Vector3& p : mesh.positions) {
        entry->vertices.push_back(p.x);
        entry->vertices.push_back(p.y);
        entry->vertices.push_back(p.z);
    }
    const auto vertexCount = static_cast<std::uint32_t>(mesh.positions.size());
    for (const auto& subMesh : mesh.subMeshes) {
        for (std::size_t i = 0; i + 2 < subMesh.size(); i += 3) {
            const std::uint32_t a = subMesh[i], b = subMesh[i + 1], c = subMesh[i + 2];
            // An index past the positions would make Bullet read outside the vertex array, so the
            // whole triangle is dropped.
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
            entry->indices.push_back(static_cast<int>(a));
            entry->indices.push_back(static_cast<int>(b));
            entry->indices.push_back(static_cast<int>(c));
        }
    }
    if (entry->indices.empty()) {
        Log::Warning("A mesh collider's mesh '" + mesh.Path() + "' has no triangles; it collides with nothing");
        return nullptr;
    }
    // Bullet keeps pointers into these vectors instead of copying them, so neither may be resized
    // once the arrays exist.
    entry->arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(entry->indices.size() / 3), entry->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertexCount), entry->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    entry->shape = std::make_unique<btBvhTriangleMeshShape>(entry->arrays.get(), true);
    _meshes.push_back(entry);
    return entry;
}

}  // namespace engine::physics
