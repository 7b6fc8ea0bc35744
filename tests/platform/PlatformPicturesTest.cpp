// The platform buttons and the reward chest drawn for real: a hidden window on SDL's off-screen
// driver, the renderer's frame with the UI over it, read back as pixels. The pictures are also
// written to build/bin (platform_buttons_<channel>.png, reward_chest.png) for a look by eye.

#include "tests/platform/PlatformTestSupport.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/UiPictures.h"

namespace game::platformtest {
namespace {

using engine::testing::Bytes;
using engine::testing::Near;
using engine::testing::Rgb;

constexpr int Width = 1280;
constexpr int Height = 720;
// The reference canvas (1920 × 1080) at this size.
constexpr float Scale = 2.0f / 3.0f;
constexpr engine::Color Lawn{0.38f, 0.55f, 0.31f, 1};

engine::Color Blend(const engine::Color& top, float alpha, const engine::Color& below) {
    return {top.r * alpha + below.r * (1 - alpha), top.g * alpha + below.g * (1 - alpha),
            top.b * alpha + below.b * (1 - alpha), 1};
}
Rgb Over(const engine::Color& top, float alpha, const engine::Color& below) {
    const engine::Color c = Blend(top, alpha, below);
    return Bytes(c.r, c.g, c.b);
}

class PlatformPictureTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        window = engine::testing::SharedHeadlessWindow();
        ASSERT_NE(window, nullptr);
        std::string error;
        renderer = engine::testing::StartUiPictures(*world, *window, Width, Height, Lawn, error);
        ASSERT_NE(renderer, nullptr) << error;
    }
    void TearDown() override {
        renderer.reset();
        PlatformTest::TearDown();
    }
    // A canvas on the reference resolution, as the start menu has.
    engine::GameObject& MakeCanvas() {
        engine::GameObject* canvas = world->CreateGameObject("MenuCanvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1920, 1080};
        scaler->matchWidthOrHeight = 0.5f;
        return *canvas;
    }
    void CaptureTo(const std::string& name) {
        pixels = renderer->ReadPixels();
        std::string error;
        EXPECT_TRUE(renderer->WritePng(std::string(LEAFYARD_TEST_BIN_DIR) + "/" + name, &error)) << error;
    }
    // x from the left, y from the bottom, in reference canvas units from the screen centre.
    Rgb PixelAt(float refX, float refY) const {
        return engine::testing::PixelOf(pixels, Width, Height, static_cast<int>(Width / 2 + refX * Scale),
                                        static_cast<int>(Height / 2 + refY * Scale));
    }

    engine::Window* window = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    std::vector<std::uint8_t> pixels;
};

struct ButtonsCase {
    const char* channel;
    bool yinsi, more, zhuxiao, kefu;  // left to right as laid out
};

// The template's row at the bottom of the screen, after the host's answer for two channels.
TEST_F(PlatformPictureTest, PlatformButtonsShowByChannel) {
    const ButtonsCase cases[] = {{"Oppo", true, true, false, true}, {"HuaWei", true, false, true, false}};
    for (const ButtonsCase& c : cases) {
        SCOPED_TRACE(c.channel);
        engine::HostBridge::Reset();
        InstallHost(c.channel);
        MakeAdManager();
        engine::GameObject& canvas = MakeCanvas();
        auto buttons = engine::Assets::Load<engine::ObjectTemplate>("templates/PlatformButtons");
        engine::GameObject* row = world->Instantiate(*buttons->Root(), &canvas.GetTransform());
        RunFrames(3);
        CaptureTo(std::string("platform_buttons_") + c.channel + ".png");
        // Each button's panel, left of its label: row centre 40 + 42 above the bottom edge.
        const float y = -540 + 82;
        const bool shown[] = {c.yinsi, c.more, c.zhuxiao, c.kefu};
        const Rgb panel = Over({0.06f, 0.09f, 0.08f, 1}, 0.78f, Lawn);
        const Rgb lawn = Bytes(Lawn.r, Lawn.g, Lawn.b);
        for (int i = 0; i < 4; ++i) {
            const float x = -450 + 300 * i - 115;
            EXPECT_TRUE(Near(PixelAt(x, y), shown[i] ? panel : lawn)) << "button " << i;
        }
        world->Destroy(*row);
        world->Destroy(*world->Find("AdManager"));
        world->Destroy(canvas);
        RunFrames(1);
    }
}

// The chest offered and tapped to 60 %: the dimmed screen, the chest picture, the bar filled
// from the left to just past half.
TEST_F(PlatformPictureTest, RewardChestShowsThePictureAndTheFill) {
    InstallHost("Oppo");
    AdManager& ads = MakeAdManager();
    ads.ChannName = "Oppo";
    ads.Gating().blackFwhiteT = false;
    SetNow("2026-03-14T10:00");
    RunFrames(1);
    ads.ShowADBox([] {});
    BoxManager* box = world->FindObjectOfType<BoxManager>();
    ASSERT_NE(box, nullptr);
    world->RunFrame(0.02f);
    for (int i = 0; i < 5; ++i) box->btn->Press();
    for (int i = 0; i < 20; ++i) world->RunFrame(0.02f);  // the tap punch settles; 0.6 − 0.12 = 0.48 left
    EXPECT_NEAR(box->filledValue, 0.6f - 0.3f * 0.4f, 1e-4f);
    CaptureTo("reward_chest.png");

    const Rgb gold = Bytes(1.0f, 0.76f, 0.2f);
    // The bar spans 620 − 10 units at y −230; 48 % of it from the left is gold, the rest dark.
    EXPECT_TRUE(Near(PixelAt(-305 + 610 * 0.2f, -230), gold, 4));
    EXPECT_TRUE(Near(PixelAt(-305 + 610 * 0.4f, -230), gold, 4));
    EXPECT_FALSE(Near(PixelAt(-305 + 610 * 0.6f, -230), gold, 40));
    // Outside the panel the lawn shows dimmed.
    EXPECT_TRUE(Near(PixelAt(-800, 0), Over({0.02f, 0.03f, 0.04f, 1}, 0.62f, Lawn)));
    // The chest picture sits in the middle: neither panel nor lawn.
    const Rgb middle = PixelAt(0, 40);
    const Rgb panel = Over({0.1f, 0.14f, 0.12f, 1}, 0.94f, Blend({0.02f, 0.03f, 0.04f, 1}, 0.62f, Lawn));
    EXPECT_FALSE(Near(middle, panel, 12)) << "rgb(" << middle.r << ", " << middle.g << ", " << middle.b << ")";
}

}  // namespace
}  // namespace game::platformtest
