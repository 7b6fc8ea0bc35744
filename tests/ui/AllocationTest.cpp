/*
 * Checks that routing pointers, changing values and building the draw list allocate nothing once a
 * busy interface has warmed up. The test builds buttons, labels, a dial and a slider, then plays a
 * scripted frame 320 times and counts allocations in the last 200. The click and graphics checks
 * at the end prove that those frames did real work.
 */
#include "engine/input/InputEvent.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/CountingAllocator.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace uitest {
namespace {

TEST_F(UiTest, SteadyFramesOfPointersAndLayoutAllocateNothing) {
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* group = AddBox("Group", canvas, {0, 0}, {1200, 800});
    group->AddComponent<engine::CanvasGroup>()->alpha = 0.8f;
    int clicks = 0;
    for (int i = 0; i < 12; ++i) {
        // Centres run from -500 to 490 in steps of 90, leaving 10 units between buttons 80 wide.
        engine::GameObject* b = AddBox("Button", group, {-500.0f + 90.0f * static_cast<float>(i), 200}, {80, 80});
        b->AddComponent<engine::Button>()->onClick.Add([&clicks] { ++clicks; });
        engine::GameObject* label = AddBox("Label", b, {0, 0}, {80, 80});
        auto* text = label->AddComponent<engine::Text>();
        text->text = i % 2 ? "金币不足" : "$12.50";
        text->fontSize = 24;
    }
    engine::GameObject* dial = AddBox("Dial", group, {0, -100}, {200, 200});
    auto* fill = dial->GetComponent<engine::Image>();
    fill->type = engine::ImageType::Filled;
    auto* slider = AddBox("Bar", group, {0, -300}, {800, 40})->AddComponent<engine::Slider>();
    slider->fillRect = AddBox("Fill", &slider->GetGameObject(), {0, 0}, {0, 40})->GetComponent<engine::RectTransform>();
    auto* coins = AddBox("Coins", group, {400, -100}, {300, 80})->AddComponent<engine::Text>();
    coins->text = "$12.50";

    // A finger taps the buttons in turn while the mouse sweeps over them and a second finger
    // drags; the dial and the slider move and the coin text changes among cached glyphs.
    const char* texts[] = {"$12.50", "$13.75", "$15.20", "$10.05"};
    auto frame = [&](int n, bool count) {
        // An even frame presses and the next odd one releases at the same spot, so each pair can
        // click one button; 24 frames visit the twelve.
        const engine::Vector2 tap = AtCanvas(-500.0f + 90.0f * static_cast<float>(n / 2 % 12), 200);
        if (n % 2 == 0) TouchDown(0, tap);
        else TouchUp(0, tap);
        if (n == 0) TouchDown(1, AtCanvas(0, -200));
        else TouchMove(1, AtCanvas(static_cast<float>(n % 40) * 5.0f, -200));
        MouseTo(AtCanvas(-500.0f + static_cast<float>(n % 100) * 11.0f, 200));
        coins->text = texts[n % 4];
        // Counting starts after the touches and the text assignment, so allocations made by the
        // test's own setup are left out.
        engine::testing::t_countAllocations = count;
        engine::Input::BeginFrame();
        ui->RoutePointers();
        fill->SetFillAmount(static_cast<float>(n % 10) / 10.0f);
        slider->SetValue(static_cast<float>(n % 7) / 7.0f);
        ui->BuildDrawList();
        engine::testing::t_countAllocations = false;
    };
    int n = 0;
    // 120 frames outlast the longest repeating input, the mouse's 100 frames, so each input's
    // values have been seen before counting.
    for (; n < 120; ++n) frame(n, false);  // glyphs rasterised, buffers grown

    engine::testing::g_countedAllocations = 0;
    for (; n < 320; ++n) frame(n, true);
    EXPECT_EQ(engine::testing::g_countedAllocations.load(), 0);
    EXPECT_GT(clicks, 50);
    // The twelve buttons alone give 36 graphics: a box, a label box and a text each.
    EXPECT_GT(ui->LastFrameStats().graphics, 30);
}

}  // namespace
}  // namespace uitest
