/*
 * Checks how Input turns finger events into the list of touches a game sees each frame. Events
 * come from a script or straight from Input::Feed, and take effect when a frame runs. Most
 * expectations are text pictures of the whole list, so ids, phases and order are checked together;
 * positions and deltas are read through Finger.
 */
#include "tests/input/InputTestSupport.h"

using namespace engine;
using inputtest::TouchPicture;

namespace {

class InputTouchTest : public inputtest::InputFixture {
protected:
    // The touch with this finger id in the current frame.
    static Touch Finger(int id) {
        // The list index is not the finger id, so the touch has to be searched for.
        for (int i = 0; i < Input::TouchCount(); ++i) {
            if (Input::GetTouch(i).fingerId == id) return Input::GetTouch(i);
        }
        // FAIL cannot be used in a function that returns a value. This records the failure and
        // lets the test go on with an empty touch.
        ADD_FAILURE() << "no touch " << id;
        return Touch{};
    }
};

TEST_F(InputTouchTest, TwoFingersKeepTheirIdsThroughTheirPhases) {
    UseScript(
        "0.1 touch-down 0 100 100\n"
        "0.2 touch-down 1 300 200\n"
        "0.2 touch-move 0 110 100\n"
        "0.3 touch-move 1 320 180\n"
        "0.4 touch-up 0\n"
        "0.6 touch-up 1\n");
    // One picture per frame. A lifted finger is listed once as Ended and is gone in the next
    // frame; frame 5 has no script line, so finger 1 just rests.
    const std::vector<std::string> expected{
        "0:Began",
        "0:Moved 1:Began",
        "0:Stationary 1:Moved",
        "0:Ended 1:Stationary",
        "1:Stationary",
        "1:Ended",
        "none",
    };
    for (std::size_t frame = 0; frame < expected.size(); ++frame) {
        RunFrames(1);
        EXPECT_EQ(TouchPicture(), expected[frame]) << "frame " << frame + 1;
        if (frame == 0) {
            EXPECT_EQ(Finger(0).position, Vector2(100, 500));  // 600 - 100: y up like the mouse
            // A new touch has no earlier position to differ from.
            EXPECT_EQ(Finger(0).deltaPosition, Vector2(0, 0));
        }
        if (frame == 1) {
            EXPECT_EQ(Finger(0).deltaPosition, Vector2(10, 0));
        }
        if (frame == 2) {
            EXPECT_EQ(Finger(1).position, Vector2(320, 420));
            // x goes from 300 to 320; y goes from 200 to 180 in the script, which is 400 to 420
            // from the bottom.
            EXPECT_EQ(Finger(1).deltaPosition, Vector2(20, 20));  // 20 px up the window is +20
            EXPECT_EQ(Finger(0).deltaPosition, Vector2(0, 0));
        }
        if (frame == 3) {
            // The touch-up line carries no position.
            EXPECT_EQ(Finger(0).position, Vector2(110, 500));  // lifted where it last was
        }
    }
}

// The move is folded into the Began frame, which already shows x = 12, and the lift waits a frame
// so that the game sees both phases.
TEST_F(InputTouchTest, ATapInsideOneFrameShowsBeganThenEnded) {
    UseScript("0.1 touch-down 0 10 10\n0.1 touch-move 0 12 10\n0.1 touch-up 0\n");
    RunFrames(1);
    EXPECT_EQ(TouchPicture(), "0:Began");
    EXPECT_EQ(Finger(0).position, Vector2(12, 590));
    RunFrames(1);
    EXPECT_EQ(TouchPicture(), "0:Ended");
    RunFrames(1);
    EXPECT_EQ(TouchPicture(), "none");
}

// A finger has one phase per frame, so the new press is held back until Ended has been shown.
TEST_F(InputTouchTest, TheSameFingerDownAgainInItsEndedFrameWaitsAFrame) {
    UseScript("0.1 touch-down 3 10 10\n0.2 touch-up 3\n0.2 touch-down 3 50 50\n");
    RunFrames(2);
    EXPECT_EQ(TouchPicture(), "3:Ended");
    RunFrames(1);
    EXPECT_EQ(TouchPicture(), "3:Began");
    EXPECT_EQ(Finger(3).position, Vector2(50, 550));
}

TEST_F(InputTouchTest, PlatformFingerIdsBecomeSmallIds) {
    // Small free platform ids are kept; anything else gets the lowest free id.
    Input::Feed(InputEvent::TouchDown(987654321, {10, 10}));
    Input::Feed(InputEvent::TouchDown(5, {20, 20}));
    Input::Feed(InputEvent::TouchDown(0, {30, 30}));
    Input::Feed(InputEvent::TouchDown(-7, {40, 40}));
    // In order of arrival: 987654321 gets 0, 5 stays 5, platform id 0 finds 0 taken and gets 1,
    // and -7 gets 2.
    RunFrames(1);
    EXPECT_EQ(TouchPicture(), "0:Began 5:Began 1:Began 2:Began");

    // Lifting the first frees id 0 for the next finger; the others keep theirs.
    Input::Feed(InputEvent::TouchUp(987654321));
    // The lifted touch still occupies this frame as Ended; id 0 is free in the next.
    RunFrames(1);
    Input::Feed(InputEvent::TouchDown(42, {50, 50}));
    // Platform finger 0 was given id 1, so this moves touch 1 and not the new finger that now
    // reads as 0.
    Input::Feed(InputEvent::TouchMove(0, {31, 30}));
    RunFrames(1);
    EXPECT_EQ(TouchPicture(), "5:Stationary 1:Moved 2:Stationary 0:Began");
}

// The two extra fingers are dropped, not queued, so the count stays the same in the second frame.
TEST_F(InputTouchTest, FingersBeyondTheLimitAreIgnored) {
    for (int i = 0; i < Input::MaxTouches + 2; ++i) {
        Input::Feed(InputEvent::TouchDown(i, {static_cast<float>(i), 0}));
    }
    RunFrames(1);
    EXPECT_EQ(Input::TouchCount(), Input::MaxTouches);
    Input::Feed(InputEvent::TouchMove(Input::MaxTouches, {1, 1}));  // a finger never tracked
    Input::Feed(InputEvent::TouchUp(Input::MaxTouches + 1));
    RunFrames(1);
    EXPECT_EQ(Input::TouchCount(), Input::MaxTouches);
}

TEST_F(InputTouchTest, FocusLossCancelsTouches) {
    UseScript("0.1 touch-down 0 10 10\n0.1 touch-down 1 20 20\n0.3 focus-lost\n");
    RunFrames(3);
    // Canceled rather than Ended, so a game can tell an interrupted touch from a lifted one.
    EXPECT_EQ(TouchPicture(), "0:Canceled 1:Canceled");
    RunFrames(1);
    EXPECT_EQ(TouchPicture(), "none");
}

TEST_F(InputTouchTest, TouchSupportTurnsOnWithTheFirstTouch) {
    EXPECT_FALSE(Input::TouchSupported());
    UseScript("0.2 touch-down 0 10 10\n");
    // The fixture switched touch support off, and frame 1 has no touch yet.
    RunFrames(1);
    EXPECT_FALSE(Input::TouchSupported());
    RunFrames(1);
    EXPECT_TRUE(Input::TouchSupported());
}

TEST_F(InputTouchTest, TouchOutOfRangeReadsAsNoFinger) {
    // No touch exists yet, so even index 0 is out of range. Later, one past the end and a negative
    // index give the same -1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
    UseScript("0.1 touch-down 0 10 10\n");
    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, -1);
    EXPECT_EQ(Input::GetTouch(-1).fingerId, -1);
}

}  // namespace
