#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using engine::Color;
using engine::Matrix4;
using engine::Vector3;
using rendertest::Byte;
using rendertest::Bytes;
using rendertest::Near;
using rendertest::Rgba;
namespace math = engine::math;

// Orthographic views in these tests are 10 units high over 120 pixels: 12 pixels a unit, and
// world x = 0 at pixel 80 (the picture is 160 wide, 13.33 units).
constexpr float PixelsPerUnit = 12.0f;

class RenderSceneTest : public rendertest::RenderTest {
protected:
    engine::Camera* AddOrthographicCamera() {
        engine::Camera* camera = AddCamera({0, 0, -10});
        camera->orthographic = true;
        camera->orthographicSize = 5;
        return camera;
    }
    const Rgba sky = Bytes(engine::RenderSettings::skyColor);
};

TEST_F(RenderSceneTest, SkyGroundAndBoxesLandWhereTheCameraMathPutsThem) {
    engine::RenderSettings::skyColor = Color{0.5f, 0.7f, 0.9f};
    engine::RenderSettings::ambientColor = Color{0.2f, 0.2f, 0.2f};
    engine::Camera* camera = AddCamera({0, 2, -10});
    // Pitched 60 degrees down: shines along (0, -0.866, 0.5), so the ground (facing up) gets
    // cos 30 = 0.866 of it and a box's front (facing -Z) gets 0.5.
    AddLight({60, 0, 0}, 0.6f);
    AddMesh(engine::MeshFactory::CreatePlane(), LitMaterial({0.2f, 0.6f, 0.2f}), {0, 0, 0}, {5, 1, 5});
    AddMesh(box, UnlitMaterial({0.9f, 0.1f, 0.1f}), {-3, 1, 0}, {2, 2, 2});
    AddMesh(box, LitMaterial({0.2f, 0.3f, 1.0f}), {3, 1, 0}, {2, 2, 2});
    RenderFrame();

    // The red box's front face centre (-3, 1, -1) is 9 in front of the camera, where the view
    // is 2 · 9 · tan 30 = 10.39 high and 13.86 wide: x = 0.5 - 3 / 13.86 = 0.2835 across
    // (pixel 45.4), y = 0.5 - 1 / 10.39 = 0.4038 up (pixel 48.5).
    const Vector3 redCentre = camera->WorldToScreenPoint({-3, 1, -1});
    EXPECT_NEAR(redCentre.x, 45.36f, 0.05f);
    EXPECT_NEAR(redCentre.y, 48.45f, 0.05f);
    EXPECT_NEAR(redCentre.z, 9.0f, 1e-4f);
    EXPECT_TRUE(Near(Pixel(45, 48), {230, 26, 26}));  // unlit: its colour as it is
    // The blue box mirrors it on the right; lit: colour × (0.2 + 0.6 · 0.5).
    EXPECT_TRUE(Near(Pixel(114, 48), {Byte(0.2f * 0.5f), Byte(0.3f * 0.5f), Byte(1.0f * 0.5f)}));
    // Ground in front, between the boxes: colour × (0.2 + 0.6 · 0.866).
    const float groundLight = 0.2f + 0.6f * 0.8660254f;
    const Rgba ground{Byte(0.2f * groundLight), Byte(0.6f * groundLight), Byte(0.2f * groundLight)};
    EXPECT_TRUE(Near(Pixel(80, 10), ground));
    EXPECT_TRUE(Near(Pixel(80, 45), ground));
    // Sky above the horizon (the middle row, at the camera's height).
    EXPECT_TRUE(Near(Pixel(80, 110), {128, 179, 230}));
    EXPECT_TRUE(Near(Pixel(5, 65), {128, 179, 230}));
}

TEST_F(RenderSceneTest, RenderersOutsideTheViewAreCulled) {
    AddCamera({0, 0, 0});
    const auto material = UnlitMaterial({1, 0, 0});
    AddMesh(box, material, {0, 0, 5});     // in view
    AddMesh(box, material, {0, 0, -5});    // behind the camera
    AddMesh(box, material, {-50, 0, 5});   // far off to the left
    AddMesh(box, material, {0, 0, 5})->SetEnabled(false);  // not drawn at all
    RenderFrame();
    EXPECT_EQ(renderer->LastFrameStats().renderersDrawn, 1);
    EXPECT_EQ(renderer->LastFrameStats().renderersCulled, 2);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 1);
}

TEST_F(RenderSceneTest, CamerasDrawByDepthAndClearAsTheyAsk) {
    const auto red = UnlitMaterial({1, 0, 0});
    AddMesh(box, red, {0, 0, 0}, {2, 2, 2});
    engine::Camera* background = AddCamera({0, 0, -10});
    background->clearFlags = engine::CameraClearFlags::SolidColor;
    background->backgroundColor = Color{0, 0, 1};
    background->depth = 0;
    engine::Camera* overlay = AddCamera({0, 0, -10});
    overlay->clearFlags = engine::CameraClearFlags::Depth;
    overlay->depth = 1;
    RenderFrame();
    // The overlay draws last over the blue: box in the middle, blue around it.
    EXPECT_TRUE(Near(Pixel(80, 60), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(2, 2), {0, 0, 255}));
    EXPECT_EQ(renderer->LastFrameStats().cameras, 2);

    // Now the solid-colour camera comes last and its clear wipes the other's picture; it
    // draws the box again itself.
    background->depth = 2;
    background->GetTransform().SetPosition({0, 0, 10});  // looking away from the box
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(80, 60), {0, 0, 255}));
}

TEST_F(RenderSceneTest, InstancedQuadsShowForEveryCameraInTheFrameTheyAreAskedFor) {
    AddOrthographicCamera();
    // Twelve unit quads, each exactly 12 × 12 pixels (their edges fall on pixel borders),
    // asked for in three calls of four, one colour each: a wrong slice per call would show
    // as a wrong count per colour.
    const Color colours[3] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const Color& c : colours) materials.push_back(UnlitMaterial(c));
    std::vector<Matrix4> rows[3];
    for (int row = 0; row < 3; ++row) {
        for (const float x : {-4.5f, -1.5f, 1.5f, 4.5f}) {
            rows[row].push_back(math::TRS({x, -3.0f + 3.0f * static_cast<float>(row), 0}, {1, 0, 0, 0}, {1, 1, 1}));
        }
        ASSERT_TRUE(engine::Graphics::DrawMeshInstanced(*quad, 0, *materials[static_cast<std::size_t>(row)], rows[row]));
    }
    RenderFrame();
    for (const Color& c : colours) EXPECT_EQ(CountPixels(Bytes(c)), 4 * 144) << "colour " << c.r << c.g << c.b;
    EXPECT_EQ(renderer->LastFrameStats().instancedDrawCalls, 3);
    EXPECT_EQ(renderer->LastFrameStats().instancesDrawn, 12);

    // Requests last one frame: the next frame draws none.
    RenderFrame();
    EXPECT_EQ(CountPixels(Bytes(colours[0])), 0);

    // A second camera sees them too.
    engine::Camera* second = AddOrthographicCamera();
    second->clearFlags = engine::CameraClearFlags::Nothing;
    second->depth = 1;
    engine::Graphics::DrawMeshInstanced(*quad, 0, *materials[0], rows[0]);
    RenderFrame();
    EXPECT_EQ(renderer->LastFrameStats().instancesDrawn, 8);
    EXPECT_EQ(CountPixels(Bytes(colours[0])), 4 * 144);
}

TEST_F(RenderSceneTest, InstancedCallsOverTheLimitDrawNothing) {
    AddOrthographicCamera();
    const auto yellow = UnlitMaterial({1, 1, 0});
    const std::vector<Matrix4> matrices(1024, math::TRS({0, 0, 0}, {1, 0, 0, 0}, {4, 4, 4}));
    EXPECT_FALSE(engine::Graphics::DrawMeshInstanced(*quad, 0, *yellow, matrices));
    RenderFrame();
    EXPECT_EQ(CountPixels({255, 255, 0}), 0);
    EXPECT_EQ(renderer->LastFrameStats().instancedDrawCalls, 0);
}

TEST_F(RenderSceneTest, AlphaCutoutDiscardsTransparentTexels) {
    AddOrthographicCamera();
    // Two texels: the left one clear, the right one opaque; the quad is 8 units (96 pixels)
    // wide, so u = 0.25 and u = 0.75 lie 2 units left and right of the middle.
    auto texture = std::make_shared<engine::Texture>(2, 1, std::vector<std::uint8_t>{255, 255, 255, 0, 255, 255, 255, 255});
    const auto cutout = UnlitMaterial({1, 0.5f, 0});
    cutout->texture = texture;
    cutout->alphaCutoff = 0.5f;
    AddMesh(quad, cutout, {0, 0, 0}, {8, 8, 1});
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(80 - 24, 60), sky));
    EXPECT_TRUE(Near(Pixel(80 + 24, 60), {255, 128, 0}));

    cutout->alphaCutoff = 0;  // opaque: the clear texel is drawn too
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(80 - 24, 60), {255, 128, 0}));
}

TEST_F(RenderSceneTest, TexturesShowTheirTopRowAtTheTopOfAQuad) {
    AddOrthographicCamera();
    // 1 × 2 texture, top row first: red above blue.
    const auto textured = UnlitMaterial({1, 1, 1});
    textured->texture = std::make_shared<engine::Texture>(1, 2, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
    AddMesh(quad, textured, {0, 0, 0}, {8, 8, 1});
    RenderFrame();
    // The sampled pixels sit half a pixel past the texel centres (v = 0.25 and 0.75), so
    // filtering mixes in about 1% of the other texel.
    EXPECT_TRUE(Near(Pixel(80, 60 + 24), {255, 0, 0}, 4));
    EXPECT_TRUE(Near(Pixel(80, 60 - 24), {0, 0, 255}, 4));
}

TEST_F(RenderSceneTest, BackFacesAreCulledUnlessTheMaterialIsTwoSided) {
    engine::RenderSettings::ambientColor = Color{0.2f, 0.2f, 0.2f};
    AddOrthographicCamera();
    AddLight({0, 0, 0}, 0.6f);  // shines along +Z onto the quads' fronts
    struct Case {
        const char* name;
        float x;
        float turn;  // about Y, degrees
        bool twoSided;
        bool seen;
    };
    const Case cases[] = {
        {"front, one-sided", -3, 0, false, true},
        {"back, one-sided", 0, 180, false, false},
        {"back, two-sided", 3, 180, true, true},
    };
    for (const Case& c : cases) {
        auto material = LitMaterial(Color::White());
        material->twoSided = c.twoSided;
        engine::MeshRenderer* r = AddMesh(quad, material, {c.x, 0, 0}, {2, 2, 1});
        r->GetTransform().SetRotation(math::Euler(0, c.turn, 0));
    }
    RenderFrame();
    // Both visible sides are lit as facing the light: 0.2 + 0.6 = 0.8.
    for (const Case& c : cases) {
        const Rgba pixel = Pixel(static_cast<int>(80 + c.x * PixelsPerUnit), 60);
        if (c.seen) EXPECT_TRUE(Near(pixel, {204, 204, 204})) << c.name;
        else EXPECT_TRUE(Near(pixel, sky)) << c.name;
    }
}

TEST_F(RenderSceneTest, LightAmbientAndEmissionAddUp) {
    engine::RenderSettings::ambientColor = Color{0.2f, 0.2f, 0.2f};
    AddOrthographicCamera();
    engine::Light* light = AddLight({0, 0, 0}, 0.5f, {1, 0.5f, 0.5f});
    AddMesh(quad, LitMaterial(Color::White()), {-3, 0, 0}, {2, 2, 1});
    auto glowing = LitMaterial(Color::White());
    glowing->emission = Color{0.1f, 0, 0};
    AddMesh(quad, glowing, {0, 0, 0}, {2, 2, 1});
    AddMesh(quad, UnlitMaterial({0.5f, 0.5f, 0.5f}), {3, 0, 0}, {2, 2, 1});
    RenderFrame();
    // Lit: ambient 0.2 + light (1, 0.5, 0.5) × 0.5 = (0.7, 0.45, 0.45); emission adds 0.1 red.
    EXPECT_TRUE(Near(Pixel(44, 60), {Byte(0.7f), Byte(0.45f), Byte(0.45f)}));
    EXPECT_TRUE(Near(Pixel(80, 60), {Byte(0.8f), Byte(0.45f), Byte(0.45f)}));
    EXPECT_TRUE(Near(Pixel(116, 60), {128, 128, 128}));

    light->SetEnabled(false);  // ambient alone
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(44, 60), {51, 51, 51}));
    EXPECT_TRUE(Near(Pixel(116, 60), {128, 128, 128}));
}

TEST_F(RenderSceneTest, OutlineShowsOnlyWhileHighlightedAndEnabled) {
    AddOrthographicCamera();
    // The outline sits on the parent; the mesh on a child. The box is 4 units (48 pixels)
    // wide: pixels 56..103 across, 36..83 up.
    engine::GameObject* target = world.CreateGameObject("Target");
    auto* outline = target->AddComponent<engine::OutlineHighlight>();
    outline->color = Color{1, 0, 1};
    outline->width = 3;
    AddMesh(box, UnlitMaterial({0, 0.5f, 0}), {0, 0, 0}, {4, 4, 4}, &target->GetTransform());
    const Rgba magenta{255, 0, 255};
    const Rgba green{0, 128, 0};

    RenderFrame();
    EXPECT_TRUE(Near(Pixel(105, 60), sky));

    outline->SetHighlighted(true);
    RenderFrame();
    // Pixel centres 2 and 3 pixels right of the last box pixel are within the width, 4 not.
    EXPECT_TRUE(Near(Pixel(105, 60), magenta));
    EXPECT_TRUE(Near(Pixel(106, 60), magenta));
    EXPECT_TRUE(Near(Pixel(107, 60), sky));
    EXPECT_TRUE(Near(Pixel(54, 60), magenta));
    EXPECT_TRUE(Near(Pixel(80, 85), magenta));
    EXPECT_TRUE(Near(Pixel(80, 60), green));  // the object itself is untouched
    EXPECT_EQ(renderer->LastFrameStats().outlinesDrawn, 1);

    outline->SetEnabled(false);
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(105, 60), sky));

    outline->SetEnabled(true);
    outline->SetHighlighted(false);
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(105, 60), sky));
    EXPECT_EQ(CountPixels(magenta), 0);
}

TEST_F(RenderSceneTest, VisibleOutlinesHideBehindOtherObjectsAndAlwaysOutlinesDoNot) {
    AddOrthographicCamera();
    engine::MeshRenderer* hidden = AddMesh(box, UnlitMaterial({0, 0.5f, 0}), {0, 0, 0}, {2, 2, 2});
    AddMesh(box, UnlitMaterial({0.5f, 0.5f, 0.5f}), {0, 0, -3}, {6, 6, 1});  // in front, wider
    auto* outline = hidden->GetGameObject().AddComponent<engine::OutlineHighlight>();
    outline->color = Color{1, 0, 1};
    outline->SetHighlighted(true);

    RenderFrame();
    EXPECT_EQ(CountPixels({255, 0, 255}), 0);

    // The hidden box spans pixels 68..91; its outline shows on the box in front.
    outline->mode = engine::OutlineMode::Always;
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(93, 60), {255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(80, 60), {128, 128, 128}));
}

TEST_F(RenderSceneTest, WritePngStoresTheLastFrame) {
    AddCamera({0, 2, -10});
    AddLight({50, 30, 0}, 0.8f);
    AddMesh(box, LitMaterial({0.8f, 0.4f, 0.1f}), {0, 1, 0}, {3, 3, 3});
    RenderFrame();
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "render_frame.png").string();
    std::string error;
    ASSERT_TRUE(renderer->WritePng(path, &error)) << error;
    const auto image = engine::Texture::LoadPng(path);
    EXPECT_EQ(image->Width(), rendertest::TargetWidth);
    EXPECT_EQ(image->Height(), rendertest::TargetHeight);
    EXPECT_EQ(image->Pixels(), pixels);

    EXPECT_FALSE(renderer->WritePng("/nonexistent-folder/frame.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/frame.png"), std::string::npos) << error;
}

TEST_F(RenderSceneTest, ResizingTheWindowResizesThePicture) {
    engine::Camera* camera = AddCamera({0, 0, -10});
    AddMesh(box, UnlitMaterial({1, 0, 0}), {0, 0, 0});
    window->SetSize(200, 100);
    RenderFrame();
    EXPECT_EQ(renderer->Width(), 200);
    EXPECT_EQ(renderer->Height(), 100);
    EXPECT_EQ(window->DrawableWidth(), 200);
    EXPECT_EQ(engine::Screen::Width(), 200);
    EXPECT_EQ(pixels.size(), 200u * 100u * 4u);
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
    EXPECT_TRUE(Near(Pixel(100, 50), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(199, 99), sky));
}

TEST_F(RenderSceneTest, ChangedMeshesAreUploadedAgain) {
    AddOrthographicCamera();
    auto mesh = engine::MeshFactory::CreateQuad(2);
    AddMesh(mesh, UnlitMaterial({1, 0, 0}), {0, 0, 0});
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(80, 60), {255, 0, 0}));

    for (Vector3& p : mesh->positions) p.x += 4;  // 48 pixels to the right
    mesh->MarkChanged();
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(80, 60), sky));
    EXPECT_TRUE(Near(Pixel(128, 60), {255, 0, 0}));
    EXPECT_EQ(renderer->CachedMeshCount(), 1u);
}

TEST_F(RenderSceneTest, ASecondRendererForTheSameWorldIsRefused) {
    std::string error;
    EXPECT_EQ(engine::Renderer::Create(world, *window, &error), nullptr);
    EXPECT_NE(error.find("already"), std::string::npos) << error;
    EXPECT_EQ(engine::Renderer::Current(), renderer.get());
}

}  // namespace
