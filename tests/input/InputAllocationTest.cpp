/*
 * Plays a long input script and checks that, once warmed up, running frames and reading axes,
 * keys, pointer and touches takes no heap memory. The script is built and loaded first, a few
 * uncounted frames follow, and only then is the allocation counter switched on.
 */
#include "tests/input/InputTestSupport.h"
#include "tests/support/CountingAllocator.h"

using namespace engine;

namespace {

class InputAllocationTest : public inputtest::InputFixture {};

TEST_F(InputAllocationTest, SteadyFramesAllocateNothing) {
    // Every frame: the mouse moves, a finger drags, W toggles and a tap lands on E.
    std::string text;
    for (int frame = 1; frame <= 200; ++frame) {
        const std::string t = std::to_string(frame / 10.0);
        text += t + " mouse-move 3 -2\n";
        text += t + " touch-move 0 " + std::to_string(100 + frame) + " 200\n";
        text += t + (frame % 2 ? " key-down w\n" : " key-up w\n");
        text += t + " key-down e\n" + t + " key-up e\n";
        if (frame == 1) text += t + " touch-down 0 100 200\n";
    }
    UseScript(text);
    float sink = 0;
    const auto readAll = [&] {
        sink += Input::GetAxis("Horizontal") + Input::GetAxis("Vertical") + Input::GetAxis("Mouse X") +
                Input::GetAxisRaw("Mouse Y") + Input::MousePosition().x + static_cast<float>(Input::GetKeyDown(KeyCode::E));
        for (int i = 0; i < Input::TouchCount(); ++i) sink += Input::GetTouch(i).position.x;
    };
    // Five uncounted frames let first-use allocations happen. The 150 counted ones then end at
    // frame 155, inside the 200 scripted frames, so input keeps arriving throughout.
    for (int i = 0; i < 5; ++i) {
        RunFrames(1);
        readAll();
    }

    const long before = engine::testing::g_countedAllocations;
    engine::testing::t_countAllocations = true;
    for (int i = 0; i < 150; ++i) {
        RunFrames(1);
        readAll();
    }
    // Counting stops before the checks, whose own allocations must not be included.
    engine::testing::t_countAllocations = false;
    EXPECT_EQ(engine::testing::g_countedAllocations - before, 0);
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_NE(sink, 0.0f);
}

}  // namespace
