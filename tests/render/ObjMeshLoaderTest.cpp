/*
 * Feeds small OBJ texts to the loader and checks the mesh or the error that comes back. Three
 * tests hand strings straight to the parser; the last writes the square to a temporary folder and
 * goes through the asset registry by path. That one swaps the process-wide asset root, loads, then
 * clears the cache and puts the old root back.
 */
#include "engine/core/Asset.h"
#include "engine/core/Mesh.h"
#include "engine/render/ObjMeshLoader.h"
#include "engine/render/RenderAssets.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::AssetError;
using engine::Mesh;
using engine::ObjMeshLoader;
using engine::Vector2;
using engine::Vector3;

// A unit square facing +Z in the file's right-handed terms, counter-clockwise from +Z.
constexpr const char* SquareObj = R"(# square
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
f 1/1/1 2/2/1 3/3/1 4/4/1
)";

TEST(ObjMeshLoaderTest, MirrorsXAndKeepsFrontFacesFacingTheirNormals) {
    const auto mesh = ObjMeshLoader::Parse(SquareObj, "square.obj");
    ASSERT_EQ(mesh->positions.size(), 4u);
    ASSERT_EQ(mesh->SubMeshCount(), 1u);
    ASSERT_EQ(mesh->subMeshes[0].size(), 6u);  // the square as a fan of two triangles
    EXPECT_EQ(mesh->positions[1], Vector3(-1, 0, 0));
    EXPECT_EQ(mesh->normals[0], Vector3(0, 0, 1));
    EXPECT_EQ(mesh->uvs[2], Vector2(1, 1));
    const auto& i = mesh->subMeshes[0];
    for (std::size_t t = 0; t < i.size(); t += 3) {
        // Mirroring x alone would turn the first triangle over: (0, 0), (-1, 0), (-1, 1) has a
        // cross product with z = -1. The corner order has to be reversed as well, which gives z =
        // +1 and keeps the face on its normal's side.
        const Vector3 facing = glm::cross(mesh->positions[i[t + 1]] - mesh->positions[i[t]],
                                          mesh->positions[i[t + 2]] - mesh->positions[i[t]]);
        EXPECT_GT(glm::dot(facing, Vector3(0, 0, 1)), 0.0f) << "triangle " << t / 3;
    }
}

TEST(ObjMeshLoaderTest, MaterialAndGroupLinesSplitSubMeshesAndSharedCornersAreReused) {
    // Negative indices count back from the last vertex read: with four read, -4 -2 -3 means 1 3 2,
    // the first front triangle wound the other way.
    const auto mesh = ObjMeshLoader::Parse(R"(
o leaf
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
g empty
usemtl front
f 1 2 3
f 1 3 4
usemtl back
f -4 -2 -3
)", "two.obj");
    // "o" and "g" before any face open no sub-mesh of their own.
    ASSERT_EQ(mesh->SubMeshCount(), 2u);
    EXPECT_EQ(mesh->subMeshes[0].size(), 6u);
    EXPECT_EQ(mesh->subMeshes[1].size(), 3u);
    EXPECT_EQ(mesh->positions.size(), 4u);  // same corner, same vertex
    EXPECT_TRUE(mesh->uvs.empty());
    // No normals in the file: worked out from the triangles. The fourth corner belongs to
    // the front pair only, which faces +Z.
    ASSERT_EQ(mesh->normals.size(), 4u);
    EXPECT_GT(mesh->normals[3].z, 0.99f);
}

TEST(ObjMeshLoaderTest, MalformedFilesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 7\n", "bad.obj:3: position index out of range"},
        {"v 0 0\n", "bad.obj:1: expected 3 numbers"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: a face needs at least three corners"},
        {"v 0 0 0\nf 1/x/1 1 1\n", "bad.obj:2: bad face corner"},
        {"# nothing\n", "bad.obj: no faces"},
    };
    // ADD_FAILURE and EXPECT_NE do not stop the test, so one failing case still lets the rest run.
    for (const Case& c : cases) {
        try {
            ObjMeshLoader::Parse(c.text, "bad.obj");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(ObjMeshLoaderTest, MeshAssetsLoadFromObjFilesUnderTheAssetFolder) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "render_obj_assets";
    std::filesystem::create_directories(root / "models");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // load reads it.
    std::ofstream(root / "models" / "square.obj") << SquareObj;
    const std::string previousRoot = engine::Assets::Root();
    // From here to the restore only EXPECT checks are used; a failing ASSERT would return at once
    // and leave the new root for later tests.
    engine::Assets::SetRoot(root.string());
    engine::RegisterRenderAssetLoaders();

    const auto mesh = engine::Assets::Load<Mesh>("models/square");
    EXPECT_EQ(mesh->Path(), "models/square");
    EXPECT_EQ(mesh->positions.size(), 4u);
    try {
        engine::Assets::Load<Mesh>("models/missing");
        ADD_FAILURE() << "a missing mesh loaded";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("models/missing.obj"), std::string::npos) << e.what();
    }
    engine::Assets::ClearCache();
    engine::Assets::SetRoot(previousRoot);
}

}  // namespace
