/*
 * Checks the built-in meshes by walking their vertex and index data: sizes, array lengths, index
 * ranges, winding and normals. A table of names and expected bounds drives the general test, and
 * further tests cover what is particular to round and flat shapes. The last one loads meshes by
 * path through the asset cache, which needs the loaders and the built-in meshes registered first.
 */
#include "engine/core/Asset.h"
#include "engine/core/Mesh.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/RenderAssets.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Mesh;
using engine::MeshFactory;
using engine::Vector3;
namespace math = engine::math;

struct Shape {
    const char* name;
    Vector3 size;  // of the bounds
};

// Default sizes: unit box, 10 × 10 plane, unit quad, cylinder and capsule 1 across and 2 high,
// unit sphere, unit leaf whose ends stand 0.08 above its middle line; its three segments put
// the lowest vertices a third of the way from the middle, at 0.08 / 9.
const Shape Shapes[] = {
    {"box", {1, 1, 1}},      {"plane", {10, 0, 10}},   {"quad", {1, 1, 0}},    {"cylinder", {1, 2, 1}},
    {"capsule", {1, 2, 1}},  {"sphere", {1, 1, 1}},     {"leaf", {1, 0.08f * (1 - 1.0f / 9), 1}},
};

TEST(MeshFactoryTest, BuiltInShapesAreWellFormedAndWoundClockwiseFromOutside) {
    for (const Shape& shape : Shapes) {
        SCOPED_TRACE(shape.name);
        const std::shared_ptr<Mesh> mesh = MeshFactory::CreateBuiltin(shape.name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Path(), std::string("builtin/") + shape.name);
        ASSERT_EQ(mesh->SubMeshCount(), 1u);
        // Normals and texture coordinates run parallel to the positions. These checks stop the
        // test on failure, because the loop below uses one index for both positions and normals.
        ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
        ASSERT_EQ(mesh->uvs.size(), mesh->positions.size());
        const auto& indices = mesh->subMeshes[0];
        ASSERT_GT(indices.size(), 0u);
        // Indices come in threes, one triangle each, so the loop can read i + 1 and i + 2 without
        // passing the end.
        ASSERT_EQ(indices.size() % 3, 0u);

        const Vector3 size = mesh->GetBounds().Size();
        EXPECT_NEAR(size.x, shape.size.x, 1e-3f);
        EXPECT_NEAR(size.y, shape.size.y, 1e-3f);
        EXPECT_NEAR(size.z, shape.size.z, 1e-3f);

        int wrongWay = 0;
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            ASSERT_LT(indices[i], mesh->positions.size());
            ASSERT_LT(indices[i + 1], mesh->positions.size());
            ASSERT_LT(indices[i + 2], mesh->positions.size());
            const Vector3& a = mesh->positions[indices[i]];
            const Vector3& b = mesh->positions[indices[i + 1]];
            const Vector3& c = mesh->positions[indices[i + 2]];
            // In this left-handed space the cross product points towards the side from which the
            // corners run clockwise. For (0, 0, 0), (0, 0, 1), (1, 0, 0) it is (0, 1, 0), so that
            // triangle faces up.
            const Vector3 facing = glm::cross(b - a, c - a);
            // A collapsed triangle has no facing. It must be skipped before the dot product, since
            // a result of 0 would count as the wrong way.
            if (math::Magnitude(facing) < 1e-7f) continue;  // collapsed at a pole
            // Only the direction matters for the sign, so the three normals are summed without
            // averaging.
            const Vector3 normals =
                mesh->normals[indices[i]] + mesh->normals[indices[i + 1]] + mesh->normals[indices[i + 2]];
            if (glm::dot(facing, normals) <= 0) ++wrongWay;
        }
        EXPECT_EQ(wrongWay, 0) << "triangles facing against their normals";
        for (const Vector3& n : mesh->normals) EXPECT_NEAR(math::Magnitude(n), 1.0f, 1e-4f);
    }
}

TEST(MeshFactoryTest, RoundShapesHaveNormalsPointingOutwards) {
    for (const char* name : {"sphere", "capsule", "cylinder"}) {
        const std::shared_ptr<Mesh> mesh = MeshFactory::CreateBuiltin(name);
        for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
            // For these shapes around the origin, a vertex position also serves as a direction
            // outwards, so a normal pointing inwards gives a negative dot product.
            ASSERT_GE(glm::dot(mesh->normals[i], mesh->positions[i]), 0.0f) << name << " vertex " << i;
        }
    }
}

TEST(MeshFactoryTest, PlaneAndQuadFaceTheirDocumentedWay) {
    EXPECT_EQ(MeshFactory::CreatePlane(4, 3)->positions.size(), 16u);  // (3 + 1)² vertices
    const auto plane = MeshFactory::CreatePlane();
    for (const Vector3& n : plane->normals) EXPECT_EQ(n, Vector3(0, 1, 0));
    const auto quad = MeshFactory::CreateQuad();
    for (const Vector3& n : quad->normals) EXPECT_EQ(n, Vector3(0, 0, -1));
    // The leaf lies flat with its middle lowest and faces up.
    const auto leaf = MeshFactory::CreateLeaf();
    // The leaf is bent, so its normals tilt with the slope and cannot all be exactly up. A y above
    // 0.9 allows a tilt of about 25 degrees.
    for (const Vector3& n : leaf->normals) EXPECT_GT(n.y, 0.9f);
}

TEST(MeshFactoryTest, BuiltInsLoadByPathEvenAfterTheCacheIsCleared) {
    engine::RegisterRenderAssetLoaders();
    engine::RegisterBuiltinMeshes();
    const auto first = engine::Assets::Load<Mesh>("builtin/box");
    // Equal pointers show that the second load returned the same mesh and did not build another.
    EXPECT_EQ(engine::Assets::Load<Mesh>("builtin/box"), first);  // the cached one
    engine::Assets::ClearCache();
    // The cache is empty here, so the mesh has to be produced from its path again.
    const auto again = engine::Assets::Load<Mesh>("builtin/sphere");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Path(), "builtin/sphere");
    // An unknown built-in name is reported by an exception, not by a null pointer.
    EXPECT_THROW(engine::Assets::Load<Mesh>("builtin/teapot"), engine::AssetError);
    engine::Assets::ClearCache();
}

}  // namespace
