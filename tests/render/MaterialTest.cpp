/*
 * Reads a material and a mesh renderer from JSON text and checks the resulting fields. Assets
 * named in the text are resolved by path through the global asset cache, so each test adds its
 * texture or material there before reading, and the fixture empties the cache afterwards.
 */
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"

#include <gtest/gtest.h>

namespace {

using engine::Material;

// Scene and asset files name these fields; the reader is the one scene loading uses.
class MaterialTest : public ::testing::Test {
protected:
    MaterialTest() { engine::RegisterRenderAssetLoaders(); }
    // Assets added by hand would otherwise still be found under their paths by later tests.
    ~MaterialTest() override { engine::Assets::ClearCache(); }

    // Taking an rvalue lets callers pass a temporary reader; inside, the named parameter is an
    // lvalue that VisitFields can use. The target can be any type with VisitFields, here a
    // material or a renderer.
    static void Read(engine::FieldVisitor&& reader, auto& target) {
        target.VisitFields(reader);
    }
};

TEST_F(MaterialTest, MaterialFieldsReadFromJson) {
    auto texture = std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{1, 2, 3, 4});
    // The path is the key the JSON refers to, so it is set before the texture is added.
    texture->SetPath("textures/leaf");
    engine::Assets::Add(texture);
    Material material;
    Read(engine::JsonFieldReader(engine::Json::Parse(R"({"color": [1, 0.5, 0.25, 1], "texture": "textures/leaf",
        "alphaCutoff": 0.4, "twoSided": true, "unlit": true, "emission": [0.1, 0.2, 0.3, 1]})")),
         material);
    EXPECT_EQ(material.color, (engine::Color{1, 0.5f, 0.25f, 1}));
    // Compares addresses: the field must refer to the cached texture itself, not to an equal copy.
    EXPECT_EQ(material.texture.Get(), texture.get());
    EXPECT_FLOAT_EQ(material.alphaCutoff, 0.4f);
    EXPECT_TRUE(material.twoSided);
    EXPECT_TRUE(material.unlit);
    EXPECT_EQ(material.emission, (engine::Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(MaterialTest, MeshRendererReadsItsMeshAndMaterialsAndFallsBackToTheLast) {
    auto red = std::make_shared<Material>(engine::Color{1, 0, 0});
    red->SetPath("materials/red");
    engine::Assets::Add(red);
    engine::World world;
    auto* renderer = world.CreateGameObject("Leaf")->AddComponent<engine::MeshRenderer>();
    Read(engine::JsonFieldReader(engine::Json::Parse(R"({"mesh": "builtin/leaf", "materials": [null, "materials/red"]})")),
         *renderer);
    ASSERT_TRUE(renderer->mesh);
    EXPECT_EQ(renderer->mesh->Path(), "builtin/leaf");
    ASSERT_EQ(renderer->materials.size(), 2u);
    EXPECT_EQ(renderer->MaterialFor(0), nullptr);  // an empty slot skips its sub-mesh
    EXPECT_EQ(renderer->MaterialFor(1), red.get());
    EXPECT_EQ(renderer->MaterialFor(5), red.get());  // past the list: the last one
}

}  // namespace
