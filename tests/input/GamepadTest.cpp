// Game controllers through SDL's virtual game controller and the engine's own translation:
// the sticks drive the axes, the buttons hold the keys they are bound to, triggers past half
// way count as buttons, and plugging and unplugging during play works.

#include "engine/core/Time.h"
#include "engine/input/Cursor.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

constexpr float Frame = 1.0f / 30.0f;

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        ASSERT_TRUE(InitSdlGamepads());
        Input::Reset();
        for (int b = 0; b < PadButtonCount; ++b) Input::SetPadBinding(static_cast<PadButton>(b), KeyCode::None);
        Input::SetPadBinding(PadButton::X, KeyCode::Q);
        Input::SetPadBinding(PadButton::A, KeyCode::Space);
        Input::SetPadBinding(PadButton::RightTrigger, KeyCode::Mouse0);
        Input::SetPadBinding(PadButton::Start, KeyCode::Escape);
        Time::Reset();
    }
    void TearDown() override {
        if (joystick) SDL_JoystickClose(joystick);
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        Pump();
        for (int b = 0; b < PadButtonCount; ++b) Input::SetPadBinding(static_cast<PadButton>(b), KeyCode::None);
        Input::Reset();
        SDL_Quit();
    }

    // Plugs in a virtual pad with a game controller's buttons and axes.
    void PlugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Test pad";
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(device);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(device));
        Frame1();
    }
    void Unplug() {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(device);
        device = -1;
        Frame1();
    }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        Frame1();
    }
    // Sticks -1..1; triggers 0..1, which SDL's mapping takes from the whole joystick range.
    void Axis(SDL_GameControllerAxis a, float value) {
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const float raw = trigger ? value * 2 - 1 : value;
        SDL_JoystickSetVirtualAxis(joystick, a, static_cast<Sint16>(raw * 32767.0f));
        Frame1();
    }
    // What the app's event pump does: SDL's events through the translation into Input.
    static void Pump() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            InputEvent event;
            if (TranslateSdlEvent(e, event, 1280, 720)) Input::Feed(event);
        }
    }
    static void Frame1() {
        Pump();
        Time::BeginFrame(Frame);
        Input::BeginFrame();
    }

    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(GamepadTest, ThePadsButtonsHoldTheirKeysAndTriggersPressPastHalfWay) {
    PlugIn();
    EXPECT_EQ(Input::PadCount(), 1);
    struct Case {
        SDL_GameControllerButton sdl;
        PadButton button;
        KeyCode key;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_X, PadButton::X, KeyCode::Q},
        {SDL_CONTROLLER_BUTTON_A, PadButton::A, KeyCode::Space},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start, KeyCode::Escape},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y, KeyCode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.button));
        Button(c.sdl, true);
        EXPECT_TRUE(Input::GetPadButtonDown(c.button));
        EXPECT_TRUE(Input::GetPadButton(c.button));
        if (c.key != KeyCode::None) {
            EXPECT_TRUE(Input::GetKeyDown(c.key));
            EXPECT_TRUE(Input::GetKey(c.key));
        }
        EXPECT_TRUE(Input::PadInUse());
        Frame1();
        EXPECT_FALSE(Input::GetPadButtonDown(c.button));
        EXPECT_TRUE(Input::GetPadButton(c.button));
        Button(c.sdl, false);
        EXPECT_TRUE(Input::GetPadButtonUp(c.button));
        if (c.key != KeyCode::None) {
            EXPECT_TRUE(Input::GetKeyUp(c.key));
        }
    }
    // The right trigger: a light touch is not a press, past half way it holds the left button.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_NEAR(Input::GetPadAxis(PadAxis::RightTrigger), 0.3f, 1e-3f);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetPadButton(PadButton::RightTrigger));
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.1f);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A key or the mouse puts the pad out of use again (the on-screen labels follow this).
    Input::Feed(InputEvent::KeyDown(KeyCode::W));
    Frame1();
    EXPECT_FALSE(Input::PadInUse());
    Input::Feed(InputEvent::KeyUp(KeyCode::W));
}

TEST_F(GamepadTest, TheLeftStickWalksAndTheRightStickLooks) {
    PlugIn();
    struct Case {
        SDL_GameControllerAxis axis;
        float value;
        const char* name;
        float expected;
    };
    // Past the 0.2 dead zone the stick is rescaled: 0.6 reads (0.6 - 0.2) / 0.8 = 0.5. Look:
    // 60 units a second at full tilt, so a half tilt for 1/30 s is 1 unit. Stick y is down.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTY, -1.0f, "Vertical", 1.0f},   {SDL_CONTROLLER_AXIS_LEFTY, 0.6f, "Vertical", -0.5f},
        {SDL_CONTROLLER_AXIS_LEFTX, 0.6f, "Horizontal", 0.5f},  {SDL_CONTROLLER_AXIS_LEFTX, 0.1f, "Horizontal", 0.0f},
        {SDL_CONTROLLER_AXIS_RIGHTX, 0.6f, "Mouse X", 1.0f},    {SDL_CONTROLLER_AXIS_RIGHTY, -1.0f, "Mouse Y", 2.0f},
        {SDL_CONTROLLER_AXIS_RIGHTX, 0.15f, "Mouse X", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        Axis(c.axis, c.value);
        EXPECT_NEAR(Input::GetAxisRaw(c.name), c.expected, 2e-3f);
        EXPECT_NEAR(Input::GetAxis(c.name), c.expected, 2e-3f);
        Axis(c.axis, 0);
        EXPECT_EQ(Input::GetAxis(c.name), 0.0f);
    }
    // A key of the axis wins over the stick.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 1.0f);
    Input::Feed(InputEvent::KeyDown(KeyCode::W));
    Frame1();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    Input::Feed(InputEvent::KeyUp(KeyCode::W));
    Frame1();
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), -1.0f, 1e-3f);
}

// With the cursor free the right stick moves the pointer (900 px a second at full tilt, 30 px
// in a frame of 1/30 s); locked, it only looks.
TEST_F(GamepadTest, WithTheCursorFreeTheRightStickMovesThePointer) {
    PlugIn();
    Input::Feed(InputEvent::MousePlace({640, 360}));
    Frame1();
    const Vector2 start = Input::MousePosition();
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    EXPECT_NEAR(Input::MousePosition().x - start.x, 30.0f, 0.5f);
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Axis(SDL_CONTROLLER_AXIS_RIGHTY, 1.0f);  // stick down: the pointer goes down (y up in Input)
    EXPECT_NEAR(Input::MousePosition().y - start.y, -30.0f, 0.5f);
    Axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    const Vector2 before = Input::MousePosition();
    Cursor::SetLockState(CursorLockMode::Locked);
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    Cursor::SetLockState(CursorLockMode::None);
    EXPECT_EQ(Input::MousePosition(), before);
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
}

// Unplugged while a button and a stick are held: everything lets go at once, no key stays
// stuck; a pad plugged in again plays on.
TEST_F(GamepadTest, UnpluggingDuringPlayLetsEverythingGoAndPluggingInAgainWorks) {
    PlugIn();
    Button(SDL_CONTROLLER_BUTTON_X, true);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    ASSERT_TRUE(Input::GetKey(KeyCode::Q));
    ASSERT_NEAR(Input::GetAxisRaw("Vertical"), 1.0f, 1e-3f);
    Unplug();
    EXPECT_EQ(Input::PadCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Q));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Q));
    EXPECT_FALSE(Input::GetPadButton(PadButton::X));
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_FALSE(Input::PadInUse());

    PlugIn();
    EXPECT_EQ(Input::PadCount(), 1);
    Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Button(SDL_CONTROLLER_BUTTON_A, false);
}

// Scripts drive a pad the same way.
TEST_F(GamepadTest, AnInputScriptPlaysAPad) {
    InputScript script = InputScript::Parse(
        "0.0 pad-added\n0.0 pad-button X down\n0.1 pad-axis LeftY -1\n0.2 pad-button x up\n0.3 pad-removed\n", "pad.txt");
    double t = 0;
    const auto step = [&] {
        script.Update(t, {});
        Time::BeginFrame(Frame);
        Input::BeginFrame();
        t += 0.1;
    };
    step();
    EXPECT_EQ(Input::PadCount(), 1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));
    step();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Q));
    step();
    EXPECT_EQ(Input::PadCount(), 0);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);

    for (const char* bad : {"0 pad-button Z down", "0 pad-button A sideways", "0 pad-axis LeftY 2", "0 pad-axis Tilt 0",
                            "0 pad-added now"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(InputScript::Parse(bad, "bad.txt"), ScriptError);
    }
}

}  // namespace
