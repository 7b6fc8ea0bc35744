/*
 * Checks how SDL events become the engine's InputEvents. TranslateSdlEvent fills its output and
 * returns true, or returns false for an event that should not reach the game. The events are built
 * by hand, so no window is opened. Translated positions are still pixels counted from the top;
 * Input turns y around later, as the test that feeds translated events into a frame shows. These
 * tests do not use the shared input fixture, so that one sets up and clears Input itself.
 */
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

using namespace engine;

namespace glm {
// Placed in glm because GoogleTest looks for PrintTo in the namespace of the argument's type.
inline void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace glm

namespace {

// Passed with each translation; finger events need them to become pixels.
constexpr int Width = 800;
constexpr int Height = 600;

// The key's place (scancode) and its printed letter (keycode) are separate arguments so that a
// test can make them disagree. A nonzero repeat marks the events SDL sends while a key is held.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode printed, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = printed;
    e.key.repeat = repeat;
    return e;
}

// x and y are fractions of the window from 0 to 1, as SDL reports fingers.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(SdlInputTest, KeysFollowThePlaceNotThePrintedLetter) {
    InputEvent out;
    // On a French layout the key at W's place prints Z; it still walks forward.
    ASSERT_TRUE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_z), out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::KeyDown);
    EXPECT_EQ(out.key, KeyCode::W);
    // The same layout prints Q at A's place.
    ASSERT_TRUE(TranslateSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_q), out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::KeyUp);
    EXPECT_EQ(out.key, KeyCode::A);
    // Held-key repeats are not new presses; keys without a code are dropped.
    EXPECT_FALSE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, 1), out, Width, Height));
    EXPECT_FALSE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION, SDLK_APPLICATION), out, Width, Height));
}

TEST(SdlInputTest, ScancodesMapToKeyCodes) {
    // Mostly the ends of each run of keys, where a mapping by offset would slip. SDL places 0
    // after 9, both in the digit row and on the keypad, so 0 is checked apart from 1 and 9.
    const std::pair<SDL_Scancode, KeyCode> table[] = {
        {SDL_SCANCODE_A, KeyCode::A},           {SDL_SCANCODE_Z, KeyCode::Z},
        {SDL_SCANCODE_1, KeyCode::Alpha1},      {SDL_SCANCODE_9, KeyCode::Alpha9},
        {SDL_SCANCODE_0, KeyCode::Alpha0},      {SDL_SCANCODE_SPACE, KeyCode::Space},
        {SDL_SCANCODE_RETURN, KeyCode::Return}, {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
        {SDL_SCANCODE_TAB, KeyCode::Tab},       {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
        {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift}, {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
        {SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, {SDL_SCANCODE_RALT, KeyCode::RightAlt},
        {SDL_SCANCODE_UP, KeyCode::UpArrow},    {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
        {SDL_SCANCODE_F1, KeyCode::F1},         {SDL_SCANCODE_F12, KeyCode::F12},
        {SDL_SCANCODE_KP_0, KeyCode::Keypad0},  {SDL_SCANCODE_KP_9, KeyCode::Keypad9},
        {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
    };
    for (const auto& [scancode, key] : table) {
        // Names the key in the message, since one loop covers the whole table.
        EXPECT_EQ(KeyCodeFromScancode(scancode), key) << SDL_GetScancodeName(scancode);
    }
}

TEST(SdlInputTest, MouseEventsCarryPositionAndMotion) {
    InputEvent out;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // A real mouse; SDL_TOUCH_MOUSEID here would get the event dropped.
    e.motion.which = 0;
    e.motion.x = 10;
    e.motion.y = 20;
    e.motion.xrel = 3;
    e.motion.yrel = -4;
    ASSERT_TRUE(TranslateSdlEvent(e, out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::MouseMove);
    EXPECT_TRUE(out.hasPosition);
    EXPECT_EQ(out.position, Vector2(10, 20));
    // The motion keeps SDL's sign, so -4 means up the window.
    EXPECT_EQ(out.delta, Vector2(3, -4));

    // SDL_Event is a union, so fields left from the motion event would be read as button fields.
    // It is cleared before a new kind of event is built.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 5;
    e.button.y = 6;
    ASSERT_TRUE(TranslateSdlEvent(e, out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::MouseButtonDown);
    // SDL numbers the middle button 2 and the right one 3, while the engine has right as Mouse1
    // and middle as Mouse2, so the number cannot simply be reduced by one.
    EXPECT_EQ(out.key, KeyCode::Mouse1);
    EXPECT_EQ(out.position, Vector2(5, 6));
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_MIDDLE;
    ASSERT_TRUE(TranslateSdlEvent(e, out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::MouseButtonUp);
    EXPECT_EQ(out.key, KeyCode::Mouse2);

    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    // The whole-number wheel field stays 0, so a result of 1.5 proves that the precise value is
    // the one read.
    e.wheel.preciseY = 1.5f;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_TRUE(TranslateSdlEvent(e, out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::MouseWheel);
    EXPECT_EQ(out.delta, Vector2(0, 1.5f));
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way round
    ASSERT_TRUE(TranslateSdlEvent(e, out, Width, Height));
    // The sign is turned back, so the same value in a flipped event gives the opposite result.
    EXPECT_EQ(out.delta, Vector2(0, -1.5f));
}

// SDL can send a mouse event for a touch as well, marked by its mouse id. Passing it on would make
// one tap count both as a touch and as a click, so motion, button and wheel are each checked.
TEST(SdlInputTest, MouseEventsMadeUpFromTouchesAreDropped) {
    InputEvent out;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(TranslateSdlEvent(e, out, Width, Height));
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    // A valid button, so that the touch mark is the reason for the drop.
    e.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(TranslateSdlEvent(e, out, Width, Height));
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(TranslateSdlEvent(e, out, Width, Height));
}

TEST(SdlInputTest, FingersBecomeWindowPixels) {
    InputEvent out;
    ASSERT_TRUE(TranslateSdlEvent(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f), out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::TouchDown);
    // SDL's own id passes through unchanged; Input gives out the small ids later.
    EXPECT_EQ(out.finger, 77);
    EXPECT_EQ(out.position, Vector2(200, 300));  // 0.25 × 800, 0.5 × 600, still top-down
    ASSERT_TRUE(TranslateSdlEvent(Finger(SDL_FINGERMOTION, 77, 0.5f, 0.25f), out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::TouchMove);
    EXPECT_EQ(out.position, Vector2(400, 150));
    ASSERT_TRUE(TranslateSdlEvent(Finger(SDL_FINGERUP, 77, 1.0f, 1.0f), out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::TouchUp);
    // The far edge maps to the full size, 800 and 600, and is not pulled back to the last pixel.
    EXPECT_EQ(out.position, Vector2(800, 600));
}

// Losing focus matters because held keys must then be released; gaining it changes no input.
// SDL_QUIT also returns false, so a caller has to handle it separately.
TEST(SdlInputTest, FocusLossIsTheOnlyWindowEventTaken) {
    InputEvent out;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_TRUE(TranslateSdlEvent(e, out, Width, Height));
    EXPECT_EQ(out.type, InputEventType::FocusLost);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_FALSE(TranslateSdlEvent(e, out, Width, Height));
    e = SDL_Event{};
    e.type = SDL_QUIT;
    EXPECT_FALSE(TranslateSdlEvent(e, out, Width, Height));
}

// Follows a key and a finger from SDL event to game state: translate, feed, begin the frame, read.
TEST(SdlInputTest, TranslatedEventsReachTheGame) {
    // The height is needed to turn y around, and the reset drops whatever earlier tests left in
    // the static state.
    Input::SetScreenSize(Width, Height);
    Input::Reset();
    InputEvent out;
    ASSERT_TRUE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE), out, Width, Height));
    Input::Feed(out);
    ASSERT_TRUE(TranslateSdlEvent(Finger(SDL_FINGERDOWN, 123456, 0.25f, 0.25f), out, Width, Height));
    Input::Feed(out);
    // Feed only queues; the events count from here on.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    ASSERT_EQ(Input::TouchCount(), 1);
    // 123456 is too large to keep, so the finger gets the lowest free id.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(200, 450));  // 600 - 150
    // Leaves no held key or touch behind for the tests that follow.
    Input::Reset();
}

TEST(SdlInputTest, HintsKeepTouchAndMouseApart) {
    SetSdlInputHints();
    // "0" stops SDL from making mouse events out of touches, and the next hint stops the reverse.
    // A hint that was never set reads as null, which EXPECT_STREQ reports as a mismatch.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
}

}  // namespace
