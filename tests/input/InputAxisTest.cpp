/*
 * Checks how held keys, mouse motion and the wheel turn into axis values. Keys are fed straight
 * into Input and mouse events come from a timed script; either way a value is read only after a
 * frame has run. The raw axis jumps to its target at once, while the smoothed one moves towards it
 * by 3 per second, so the key tests count frames to know where it must be.
 */
#include "tests/input/InputTestSupport.h"

using namespace engine;

namespace {

// A short frame keeps the ramp visible: one step is 0.05, where a 0.1 s frame would already move
// the axis by 0.3.
constexpr float Frame60 = 1.0f / 60.0f;

class InputAxisTest : public inputtest::InputFixture {};

TEST_F(InputAxisTest, KeyboardAxisRisesInAThirdOfASecondAndFallsBack) {
    Input::Feed(InputEvent::KeyDown(KeyCode::D));
    RunFrames(1, Frame60);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.05f, 1e-5f);  // 3 per second × 1/60 s
    RunFrames(9, Frame60);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);  // 10 frames × 0.05
    RunFrames(10, Frame60);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.0f, 1e-4f);  // 20 frames = 1/3 s
    RunFrames(5, Frame60);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);  // and stays there, never beyond

    Input::Feed(InputEvent::KeyUp(KeyCode::D));
    RunFrames(1, Frame60);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.95f, 1e-4f);  // falls at 3 per second too
    RunFrames(19, Frame60);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-4f);
    // Twenty falling steps may leave a rounding remainder, so one more frame must land on exactly
    // zero without passing below it.
    RunFrames(1, Frame60);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputAxisTest, ReversingSnapsThroughZero) {
    Input::Feed(InputEvent::KeyDown(KeyCode::W));
    RunFrames(30, Frame60);
    ASSERT_EQ(Input::GetAxis("Vertical"), 1.0f);

    // Both events go in before the next frame, so the axis sees a direct reversal with no neutral
    // frame in between.
    Input::Feed(InputEvent::KeyUp(KeyCode::W));
    Input::Feed(InputEvent::KeyDown(KeyCode::S));
    RunFrames(1, Frame60);
    // From 1 straight to 0, then one step of 0.05 backwards, instead of 0.95.
    EXPECT_NEAR(Input::GetAxis("Vertical"), -0.05f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
}

TEST_F(InputAxisTest, OpposingKeysCancel) {
    Input::Feed(InputEvent::KeyDown(KeyCode::A));
    RunFrames(10, Frame60);
    // A stays held, so the two keys sum to a target of 0 and the axis eases back instead of
    // snapping.
    Input::Feed(InputEvent::KeyDown(KeyCode::RightArrow));
    RunFrames(1, Frame60);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.45f, 1e-4f);  // -0.5 falling back by 0.05
}

struct AxisKey {
    KeyCode key;
    const char* axis;
    float value;
};

// Joins the fixture to a parameter, so the body below runs as a separate test for every key in the
// list.
class AxisKeyTest : public InputAxisTest, public ::testing::WithParamInterface<AxisKey> {};

TEST_P(AxisKeyTest, WasdAndArrowsDriveTheAxes) {
    const AxisKey& c = GetParam();
    Input::Feed(InputEvent::KeyDown(c.key));
    RunFrames(1, Frame60);
    EXPECT_EQ(Input::GetAxisRaw(c.axis), c.value);
    // The other axis must stay at zero, which catches a key bound to both.
    EXPECT_EQ(Input::GetAxisRaw(std::string_view(c.axis) == "Vertical" ? "Horizontal" : "Vertical"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Keys, AxisKeyTest,
                         ::testing::Values(AxisKey{KeyCode::W, "Vertical", 1}, AxisKey{KeyCode::UpArrow, "Vertical", 1},
                                           AxisKey{KeyCode::S, "Vertical", -1}, AxisKey{KeyCode::DownArrow, "Vertical", -1},
                                           AxisKey{KeyCode::D, "Horizontal", 1}, AxisKey{KeyCode::RightArrow, "Horizontal", 1},
                                           AxisKey{KeyCode::A, "Horizontal", -1}, AxisKey{KeyCode::LeftArrow, "Horizontal", -1}));

TEST_F(InputAxisTest, MouseAxesAreThisFramesMotionScaledWithYUp) {
    UseScript(
        "0.1 mouse-move 10 -4\n"
        "0.1 mouse-move 5 0\n"
        "0.3 mouse-pos 100 100\n"
        "0.4 mouse-move 0 20\n"
        "0.4 mouse-wheel 0 2\n");
    RunFrames(1);
    // Both moves fall in frame 1: (15, -4) pixels × 0.1; screen y down is look up.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 1.5f, 1e-6f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), 0.4f, 1e-6f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), Input::GetAxis("Mouse X"));
    // Frame 2 has no events: motion belongs to one frame and must not carry over.
    RunFrames(1);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
    RunFrames(1);  // placing the pointer is no motion
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
    RunFrames(1);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -2.0f, 1e-6f);  // 20 pixels down × 0.1
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 2));
    // The wheel uses the same 0.1 scale: 2 notches read 0.2.
    EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.2f, 1e-6f);
    RunFrames(1);
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 0));
}

// Three reads of Jump through both getters share one warning and the lower-case horizontal adds
// the second, hence a count of 2. The count also relies on no earlier warning being in the log.
TEST_F(InputAxisTest, UnknownAxisReadsZeroAndWarnsOncePerName) {
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Jump"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("horizontal"), 0.0f);  // names are exact
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "'Jump'"));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "'horizontal'"));
}

}  // namespace
