/*
 * Checks how the cursor's lock and visibility respond to scripted mouse motion, Escape, clicks and
 * a reset. A test plays its script through the fixture's input hook in frames of 0.1 s, then reads
 * Input and Cursor. Some tests also install a platform handler that records what it is told, so
 * the order of the notifications can be compared as one list. Cursor and Input state is static and
 * outlives a test, which is why the fixture clears it on both sides.
 */
#include "tests/input/InputTestSupport.h"

using namespace engine;

namespace {

struct HandlerCall {
    CursorLockMode lock;
    bool visible;
    // Lets EXPECT_EQ compare one call or a whole vector of them.
    bool operator==(const HandlerCall&) const = default;
};

// GoogleTest picks this up by the argument's type, so a failed comparison prints "Locked/hidden"
// rather than raw bytes.
void PrintTo(const HandlerCall& c, std::ostream* os) { *os << EnumName(c.lock) << (c.visible ? "/shown" : "/hidden"); }

class InputCursorTest : public inputtest::InputFixture {
protected:
    void InstallHandler() {
        // The lambda holds `this`. The base destructor removes the handler before it calls
        // Input::Reset, since `calls` is already destroyed by then.
        Cursor::SetPlatformHandler([this](CursorLockMode lock, bool visible) { calls.push_back({lock, visible}); });
    }
    // Two separate changes, so an installed handler hears two calls: Locked/shown, then
    // Locked/hidden.
    void LockAndHide() {
        Cursor::SetLockState(CursorLockMode::Locked);
        Cursor::SetVisible(false);
    }

    std::vector<HandlerCall> calls;
};

// Script coordinates count down from the top of the window, while MousePosition counts up from the
// bottom.
TEST_F(InputCursorTest, MousePositionIsPixelsFromTheBottomLeft) {
    UseScript(
        "0.1 mouse-pos 100 50\n"
        "0.2 mouse-move 10 10\n"
        "0.3 mouse-move -1000 0\n");
    EXPECT_EQ(Input::MousePosition(), Vector2(400, 300));  // the centre before any motion
    RunFrames(1);
    EXPECT_EQ(Input::MousePosition(), Vector2(100, 550));  // 600 - 50
    RunFrames(1);
    EXPECT_EQ(Input::MousePosition(), Vector2(110, 540));  // moving down the window lowers y
    // 110 - 1000 is far left of the window, so x stops at 0.
    RunFrames(1);
    EXPECT_EQ(Input::MousePosition(), Vector2(0, 540));  // kept on the screen
}

TEST_F(InputCursorTest, LockedPointerReadsTheCentreAndTheHandlerFollows) {
    InstallHandler();
    ASSERT_EQ(calls.size(), 1u);  // told the starting state at once
    EXPECT_EQ(calls[0], (HandlerCall{CursorLockMode::None, true}));

    UseScript("0.1 mouse-pos 100 50\n0.2 mouse-move 30 0\n");
    RunFrames(1);
    // Locked between frames: the jump to (100, 50) is made free, the 30-pixel move under the lock.
    LockAndHide();
    RunFrames(1);
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Cursor::IsVisible());
    EXPECT_EQ(Input::MousePosition(), Vector2(400, 300));
    // 30 pixels at 0.1 per pixel.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 3.0f, 1e-6f);  // motion still counts while locked
    Cursor::SetLockState(CursorLockMode::Locked);  // no change, no call

    Cursor::SetLockState(CursorLockMode::None);
    EXPECT_EQ(Input::MousePosition(), Vector2(130, 550));  // the pointer kept being tracked
    // The second request for Locked adds no entry, and unlocking leaves the cursor hidden.
    EXPECT_EQ(calls, (std::vector<HandlerCall>{{CursorLockMode::None, true},
                                               {CursorLockMode::Locked, true},
                                               {CursorLockMode::Locked, false},
                                               {CursorLockMode::None, false}}));
}

TEST_F(InputCursorTest, EscapeInAWindowFreesTheCursorAndAClickTakesItBack) {
    Input::SetHasWindow(true);
    InstallHandler();
    LockAndHide();
    // Drops the starting state and the two calls of LockAndHide, so the list holds just what
    // Escape and the click cause.
    calls.clear();
    UseScript("0.1 key-down escape\n0.2 key-up escape\n0.3 mouse-down left\n");

    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));  // the game still sees the key
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::None);
    EXPECT_TRUE(Cursor::IsVisible());
    // Frame 2 plays the key-up, frame 3 the click.
    RunFrames(2);
    // The click only takes the cursor back: the game does not see it.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Cursor::IsVisible());
    // Escape and the click each change lock and visibility in a single call, so the handler never
    // sees a half-changed state here.
    EXPECT_EQ(calls, (std::vector<HandlerCall>{{CursorLockMode::None, true}, {CursorLockMode::Locked, false}}));
}

// The fixture leaves HasWindow false, so Escape is an ordinary key.
TEST_F(InputCursorTest, EscapeWithoutAWindowLeavesTheCursorLocked) {
    LockAndHide();
    UseScript("0.1 key-down escape\n");
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Cursor::IsVisible());
}

TEST_F(InputCursorTest, AGameThatTakesEscapeForItselfKeepsTheCursorAsItWasUntilItDecides) {
    // The fixture does not put this static setting back. A destructor does so even if the test
    // returns early.
    struct Restore {
        ~Restore() { Input::SetEscapeFreesCursor(true); }
    } restore;
    Input::SetHasWindow(true);
    Input::SetEscapeFreesCursor(false);
    EXPECT_FALSE(Input::EscapeFreesCursor());
    LockAndHide();
    UseScript("0.1 key-down escape\n0.2 key-up escape\n0.3 mouse-down left\n");
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));  // the key still reaches the game
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Cursor::IsVisible());
    // Freed by the game through the same release, the next click takes it back as before.
    Cursor::ReleaseForEscape();
    // The key-down alone left the lock in place; the explicit release is what arms the click in
    // frame 3.
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::None);
    RunFrames(2);
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Cursor::IsVisible());
}

TEST_F(InputCursorTest, ACursorSetByTheGameAfterEscapeIsNotOverriddenByAClick) {
    Input::SetHasWindow(true);
    LockAndHide();
    UseScript("0.1 key-down escape\n0.3 mouse-down left\n");
    // Escape frees the cursor in frame 1; the click is still to come in frame 3.
    RunFrames(2);
    Cursor::SetLockState(CursorLockMode::Confined);  // e.g. a menu opened
    RunFrames(1);
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::Confined);
    // Escape showed the cursor, and the ignored click does not hide it again.
    EXPECT_TRUE(Cursor::IsVisible());
}

TEST_F(InputCursorTest, ResetFreesAndShowsTheCursor) {
    InstallHandler();
    LockAndHide();
    Input::Reset();
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::None);
    EXPECT_TRUE(Cursor::IsVisible());
    // The reset is reported to the handler too, so the platform's cursor follows.
    EXPECT_EQ(calls.back(), (HandlerCall{CursorLockMode::None, true}));
}

}  // namespace
