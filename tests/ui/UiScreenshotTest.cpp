// The UI drawn for real: a hidden window on SDL's off-screen driver (a real llvmpipe OpenGL
// context), the renderer's 3D frame, then the UI over it, read back as pixels.

#include "engine/app/SceneManager.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/HeadlessWindow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiAdOverlay.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::testing::Bytes;
using engine::testing::Near;
using engine::testing::Rgb;

constexpr int Width = 1280;
constexpr int Height = 720;

class UiPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        window = engine::testing::SharedHeadlessWindow();
        ASSERT_NE(window, nullptr);
        window->SetSize(Width, Height);
        engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
        engine::RegisterRenderAssetLoaders();
        engine::RegisterRenderComponentTypes();
        engine::RegisterUiComponentTypes();
        std::string error;
        renderer = engine::Renderer::Create(world, *window, &error);
        ASSERT_NE(renderer, nullptr) << error;
        ui = &engine::UiSystem::Install(world, window);
    }
    void TearDown() override {
        renderer.reset();
        engine::Assets::ClearCache();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.RunFrame(1.0f / 30.0f);
        pixels = renderer->ReadPixels();
    }
    // x from the left, y from the bottom.
    Rgb Pixel(int x, int y) const { return engine::testing::PixelOf(pixels, Width, Height, x, y); }
    Rect RectOf(const char* name) {
        engine::GameObject* g = world.Find(name);
        EXPECT_NE(g, nullptr) << name;
        return g ? engine::RectTransform::FrameOf(*g).ScreenRect() : Rect{};
    }
    // The pixel at a share of an object's rectangle (0, 0 its bottom-left corner).
    Rgb PixelIn(const char* name, float fx, float fy) {
        const Rect r = RectOf(name);
        return Pixel(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy));
    }
    // Pixels of an object's rectangle for which test(pixel) holds.
    template <class F>
    int CountIn(const char* name, F&& test) {
        const Rect r = RectOf(name);
        int n = 0;
        for (int y = static_cast<int>(r.YMin()); y < static_cast<int>(r.YMax()); ++y) {
            for (int x = static_cast<int>(r.XMin()); x < static_cast<int>(r.XMax()); ++x) n += test(Pixel(x, y)) ? 1 : 0;
        }
        return n;
    }

    engine::World world;
    engine::Window* window = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    engine::UiSystem* ui = nullptr;
    std::vector<std::uint8_t> pixels;
};

TEST_F(UiPictureTest, TheUiDemoDrawsItsWidgetsOverTheCamerasPicture) {
    engine::SceneManager::LoadNow(world, "UiDemo");
    Frames(2);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(Width) * Height * 4);

    // The camera's background outside the panel.
    EXPECT_TRUE(Near(Pixel(5, 5), Bytes(0.13f, 0.17f, 0.22f)));
    // The button's colour, left of its label.
    EXPECT_TRUE(Near(PixelIn("Button", 0.06f, 0.5f), Bytes(0.22f, 0.62f, 0.32f)));
    // The slider at 0.65: filled at 30 % of its length, empty at 90 %.
    EXPECT_TRUE(Near(PixelIn("Progress", 0.3f, 0.5f), Bytes(0.95f, 0.65f, 0.2f)));
    EXPECT_TRUE(Near(PixelIn("Progress", 0.9f, 0.5f), Bytes(0.25f, 0.28f, 0.33f)));
    // The dial, filled 0.7 clockwise from the top: the lower right is filled, the upper left
    // shows the disc behind it.
    EXPECT_TRUE(Near(PixelIn("Dial", 0.75f, 0.3f), Bytes(0.3f, 0.75f, 0.95f)));
    EXPECT_TRUE(Near(PixelIn("Dial", 0.3f, 0.7f), Bytes(0.24f, 0.28f, 0.34f)));
    // The half-transparent group: white at 0.5 over the panel, which is (0.07, 0.09, 0.12)
    // at 0.85 over the background: r = 0.5 + 0.5 · (0.07 · 0.85 + 0.13 · 0.15) = 0.5395.
    EXPECT_TRUE(Near(PixelIn("Faded Group", 0.04f, 0.5f), Bytes(0.5395f, 0.551f, 0.5675f)));

    // Text shows as pixels of its colour inside its rectangle.
    const int gold = CountIn("Coins", [](const Rgb& p) { return Near(p, {255, 214, 77}, 12); });
    const int white = CountIn("Level", [](const Rgb& p) { return p.r > 230 && p.g > 230 && p.b > 230; });
    const int label = CountIn("Label", [](const Rgb& p) { return p.r > 230 && p.g > 230 && p.b > 230; });
    const int dark = CountIn("Faded Group", [](const Rgb& p) { return p.r < 100; });
    EXPECT_GT(gold, 800) << "$12.50";
    EXPECT_GT(white, 400) << "等级.1/3";
    EXPECT_GT(label, 400) << "金币不足";
    EXPECT_GT(dark, 400) << "已满级";

    const engine::UiFrameStats& stats = ui->LastFrameStats();
    EXPECT_EQ(stats.canvases, 1);
    EXPECT_GT(stats.drawCalls, 0);
    EXPECT_LE(stats.drawCalls, stats.batches);
}

TEST_F(UiPictureTest, TheAdOverlayCoversTheScreenWithItsCaptionAndCountdown) {
    engine::GameObject* cameraObject = world.CreateGameObject("Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.9f, 0.9f, 0.9f, 1};
    engine::UiAdOverlay overlay;
    overlay.Show("广告", 3);
    Frames(1);
    // The dark panel, 0.94 over the light background: 0.04 · 0.94 + 0.9 · 0.06 = 0.0916.
    EXPECT_TRUE(Near(Pixel(5, 5), Bytes(0.0916f, 0.0916f, 0.0922f)));
    EXPECT_GT(CountIn("Caption", [](const Rgb& p) { return p.r > 230; }), 2000) << "广告";
    EXPECT_GT(CountIn("Countdown", [](const Rgb& p) { return p.r > 180; }), 300) << "3 秒";
    EXPECT_EQ(ui->RaycastTop({5, 5}), world.Find("Panel")) << "it catches every pointer";

    overlay.Hide();
    Frames(1);
    EXPECT_TRUE(Near(Pixel(5, 5), Bytes(0.9f, 0.9f, 0.9f)));
    EXPECT_EQ(ui->RaycastTop({5, 5}), nullptr);
}

}  // namespace
