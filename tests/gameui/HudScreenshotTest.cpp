// The HUD drawn for real over a plain camera picture: a hidden window on SDL's off-screen
// driver, the renderer's frame, the UI over it, read back as pixels. The picture is also
// written to build/bin/hud_screenshot.png for a look by eye.

#include "tests/gameui/HudTestSupport.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/UiPictures.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/EventSystemManager.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace game::hudtest {
namespace {

using engine::testing::Bytes;
using engine::testing::Near;
using engine::testing::Rgb;
// `top` at `alpha` over `below`, per channel.
Rgb Over(const engine::Color& top, float alpha, const engine::Color& below) {
    return Bytes(top.r * alpha + below.r * (1 - alpha), top.g * alpha + below.g * (1 - alpha),
                 top.b * alpha + below.b * (1 - alpha));
}

constexpr int Width = 1280;
constexpr int Height = 720;

// A lawn-like background, so the dark panels are seen as they are over the yard.
constexpr engine::Color Lawn{0.38f, 0.55f, 0.31f, 1};
// The panel colour of the template, at its alpha.
constexpr engine::Color Panel{0.05f, 0.07f, 0.06f, 1};
constexpr float PanelAlpha = 0.62f;

class HudPictureTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        window = engine::testing::SharedHeadlessWindow();
        ASSERT_NE(window, nullptr);
        engine::RegisterRenderComponentTypes();
        std::string error;
        renderer = engine::testing::StartUiPictures(*world, *window, Width, Height, Lawn, error);
        ASSERT_NE(renderer, nullptr) << error;
    }
    void TearDown() override {
        renderer.reset();
        HudTest::TearDown();
    }
    void Capture() { pixels = renderer->ReadPixels(); }
    // x from the left, y from the bottom.
    Rgb Pixel(int x, int y) const { return engine::testing::PixelOf(pixels, Width, Height, x, y); }
    engine::Rect RectOf(const char* name) const {
        const engine::GameObject* g = world->Find(name);
        EXPECT_NE(g, nullptr) << name;
        return g ? engine::RectTransform::FrameOf(*g).ScreenRect() : engine::Rect{};
    }
    // The pixel at a share of an object's rectangle (0, 0 its bottom-left corner).
    Rgb PixelIn(const char* name, float fx, float fy) const {
        const engine::Rect r = RectOf(name);
        return Pixel(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy));
    }
    template <class F>
    int CountIn(const char* name, F&& test) const {
        const engine::Rect r = RectOf(name);
        int n = 0;
        for (int y = static_cast<int>(r.YMin()); y < static_cast<int>(r.YMax()); ++y) {
            for (int x = static_cast<int>(r.XMin()); x < static_cast<int>(r.XMax()); ++x) n += test(Pixel(x, y)) ? 1 : 0;
        }
        return n;
    }

    engine::Window* window = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    std::vector<std::uint8_t> pixels;
};

TEST_F(HudPictureTest, TheHudShowsCoinsAreaTipAndCrosshairInTheirPlaces) {
    PlayerManager& p = MakePlayer(1234.5f);
    MakeHud();
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    EventSystemManager::OnLeafAreaChanged.Invoke(LeafArea::MenLang, 45, 120);  // 37.50%
    EventSystemManager::ShowMessageEvent.Invoke("捡起");
    Play(0.3f);
    p.AddCoin(3);
    Play(0.2f);  // the gain label still stands, fully drawn
    Capture();
    std::string error;
    const std::string file = std::string(LEAFYARD_TEST_BIN_DIR) + "/hud_screenshot.png";
    EXPECT_TRUE(renderer->WritePng(file, &error)) << error;

    // Lawn where the HUD leaves the view free.
    EXPECT_TRUE(Near(Pixel(200, 200), Bytes(Lawn.r, Lawn.g, Lawn.b)));

    // The coin counter: top-left, a dark panel over the lawn, the coin icon, gold digits and
    // the green gain label right of the panel.
    const engine::Rect counter = RectOf("CoinCounter");
    EXPECT_LT(counter.XMin(), Width * 0.05f);
    EXPECT_GT(counter.YMax(), Height * 0.93f);
    EXPECT_TRUE(Near(PixelIn("CoinCounter", 0.98f, 0.08f), Over(Panel, PanelAlpha, Lawn)));
    EXPECT_GT(CountIn("CoinIcon", [](const Rgb& c) { return c.r > 200 && c.g > 150 && c.b < 110; }), 200) << "gold coin";
    EXPECT_GT(CountIn("CoinCount", [](const Rgb& c) { return c.r > 200 && c.g > 170 && c.b < 120; }), 400) << "$1234.50";
    EXPECT_GT(CountIn("AddCoin", [](const Rgb& c) { return c.g > 200 && c.r < 180 && c.b < 150; }), 200) << "+$3.00";
    EXPECT_EQ(coin->coinCountText.Get()->GetText(), "$1234.50");

    // The area display: top-right, its slider filled to 37.5 % with leaf green, the track
    // (white at 0.14 over the panel) beyond; the reward picture and texts drawn.
    const engine::Rect areaRect = RectOf("AreaInfo");
    EXPECT_GT(areaRect.XMax(), Width * 0.95f);
    EXPECT_GT(areaRect.YMax(), Height * 0.93f);
    const engine::Color fill{0.47f, 0.8f, 0.33f, 1};
    EXPECT_TRUE(Near(PixelIn("AreaSlider", 0.2f, 0.5f), Bytes(fill.r, fill.g, fill.b)));
    const Rgb panel = Over(Panel, PanelAlpha, Lawn);
    const engine::Color panelColor{panel.r / 255.0f, panel.g / 255.0f, panel.b / 255.0f, 1};
    EXPECT_TRUE(Near(PixelIn("AreaSlider", 0.8f, 0.5f), Over(engine::Color::White(), 0.14f, panelColor)));
    EXPECT_GT(CountIn("RewardImage", [&](const Rgb& c) { return std::abs(c.r - panel.r) > 40; }), 500) << "dash picture";
    EXPECT_GT(CountIn("AreaName", [](const Rgb& c) { return c.r > 220 && c.g > 220; }), 300) << "门廊";
    EXPECT_GT(CountIn("AreaProgress", [](const Rgb& c) { return c.g > 200 && c.b < 180; }), 200) << "37.50%";
    EXPECT_GT(CountIn("RewardText", [](const Rgb& c) { return c.r > 220 && c.g > 180 && c.b < 170; }), 300) << "获得冲刺能力";

    // The tip: below the centre, white text on its dark panel.
    const engine::Rect tip = RectOf("TipPanel");
    EXPECT_NEAR(tip.x + tip.width / 2, Width / 2.0f, 1);
    EXPECT_LT(tip.YMax(), Height / 2.0f);
    EXPECT_GT(CountIn("TipText", [](const Rgb& c) { return c.r > 230 && c.g > 230 && c.b > 230; }), 150) << "捡起";

    // The crosshair: a white dot at the very centre, the lawn just beside it.
    EXPECT_GT(Pixel(Width / 2, Height / 2).r, 235);
    EXPECT_TRUE(Near(Pixel(Width / 2 + 40, Height / 2), Bytes(Lawn.r, Lawn.g, Lawn.b)));
}

}  // namespace
}  // namespace game::hudtest
