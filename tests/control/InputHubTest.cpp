// The input hub merging real keyboard, mouse and touch input from a real canvas.

#include "tests/control/ControlTestSupport.h"

#include "engine/ui/Button.h"
#include "game/control/ICollectOrInteract.h"
#include "game/control/SelectButtonLink.h"

#include <optional>

namespace controltest {
namespace {

using engine::KeyCode;
using engine::Vector2;

// Stands in for target selection behind the select button.
class FakeSelection final : public engine::Component, public game::ICollectOrInteract {
    ENGINE_COMPONENT(FakeSelection)
    int calls = 0;
    bool TryCollectOrInteract() override {
        ++calls;
        return true;
    }
};

class InputHubTest : public ControlTest {
protected:
    Vector2 Stick(Vector2 offset) const { return AtCanvas(StickCentre + offset); }
};

struct DirectionCase {
    const char* name;
    std::vector<KeyCode> keys;            // held from the first frame
    int frames;                           // frames run before reading
    std::optional<Vector2> stickOffset;   // a finger held on the stick, from its centre
    bool keyboardMouse;
    bool mobile;
    Vector2 expected;
};

TEST_F(InputHubTest, DirectionMergesKeysAndStick) {
    // Keyboard axes ease in at 3 units per second: 0.1 per 1/30 s frame.
    const std::vector<DirectionCase> cases{
        {"keys (1, 1) are shortened to length 1", {KeyCode::W, KeyCode::D}, 15, {}, true, true, {0.70711f, 0.70711f}},
        {"half a key deflection stays as it is", {KeyCode::D}, 5, {}, true, true, {0.5f, 0}},
        // 3 units on a radius of 100: 0.03² = 0.0009, inside the 0.001 dead zone.
        {"a stick resting in its dead zone leaves the keys", {KeyCode::D}, 15, Vector2{0, 3}, true, true, {1, 0}},
        {"a deflected stick replaces the keys whole", {KeyCode::D}, 15, Vector2{0, 50}, true, true, {0, 0.5f}},
        {"the stick alone", {}, 3, Vector2{150, 0}, true, true, {1, 0}},
        {"keyboard off", {KeyCode::D}, 15, {}, false, true, {0, 0}},
        {"touch off ignores a held stick", {KeyCode::D}, 15, Vector2{0, 50}, true, false, {1, 0}},
        {"both off", {KeyCode::W}, 15, Vector2{0, 50}, false, false, {0, 0}},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        TouchRig rig = AddTouchRig();
        rig.hub->enableKeyboardMouseInput = c.keyboardMouse;
        rig.hub->enableMobileInput = c.mobile;
        Go();
        for (KeyCode key : c.keys) KeyDown(key);
        if (c.stickOffset) TouchDown(0, Stick(*c.stickOffset));
        Frames(c.frames);
        EXPECT_TRUE(Near(rig.hub->Direction(), c.expected, 1e-3f));
        EXPECT_LE(glm::length(rig.hub->Direction()), 1.0f + 1e-6f);
    }
}

TEST_F(InputHubTest, MouseAndJumpKeyAreIgnoredWhileATouchControlIsHeld) {
    TouchRig rig = AddTouchRig();
    Go();
    // Free hands: the mouse looks (0.1 axis units per pixel) and Space jumps.
    MouseMotion({10, -20});
    KeyDown(KeyCode::Space);
    Frames();
    EXPECT_TRUE(Near(rig.hub->MouseDelta(), {1, -2}));
    EXPECT_TRUE(rig.hub->JumpPressed());
    EXPECT_FALSE(rig.hub->MobileLookActive());
    KeyUp(KeyCode::Space);
    Frames();

    // A thumb on the stick: mouse and Space do nothing, the on-screen jump button still works.
    TouchDown(0, Stick({0, 0}));
    Frames();
    MouseMotion({30, 30});
    KeyDown(KeyCode::Space);
    Frames();
    EXPECT_TRUE(Near(rig.hub->MouseDelta(), {0, 0}));
    EXPECT_FALSE(rig.hub->JumpPressed());
    KeyUp(KeyCode::Space);
    TouchDown(1, AtCanvas(JumpCentre));
    Frames();
    EXPECT_TRUE(rig.hub->JumpPressed());
    TouchUp(1);
    TouchUp(0);
    Frames();

    // A finger on the look area: its drag is the look, flagged as such; the mouse is ignored.
    TouchDown(0, AtCanvas(LookCentre));
    Frames();
    EXPECT_TRUE(rig.hub->MobileLookActive());
    TouchMove(0, AtCanvas(LookCentre + Vector2{40, 0}));
    MouseMotion({500, 0});
    Frames();
    EXPECT_TRUE(rig.hub->MobileLookActive());
    EXPECT_TRUE(Near(rig.hub->MouseDelta(), {2, 0}));  // 40 px × 0.05
    TouchUp(0);
    Frames();
    EXPECT_FALSE(rig.hub->MobileLookActive());
}

TEST_F(InputHubTest, JumpIsTrueInOneFramePerPress) {
    TouchRig rig = AddTouchRig();
    Go();
    KeyDown(KeyCode::Space);
    int jumpFrames = 0;
    for (int i = 0; i < 10; ++i) {
        Frames();
        jumpFrames += rig.hub->JumpPressed() ? 1 : 0;
    }
    EXPECT_EQ(jumpFrames, 1);  // held for ten frames, one jump
    KeyUp(KeyCode::Space);
    Frames();

    // Two taps on the button between two of the hub's steps make one jump.
    rig.hub->SetEnabled(false);
    TouchDown(0, AtCanvas(JumpCentre));
    Frames();
    TouchUp(0);
    Frames();
    TouchDown(0, AtCanvas(JumpCentre));
    Frames();
    TouchUp(0);
    Frames();
    rig.hub->SetEnabled(true);
    Frames();
    EXPECT_TRUE(rig.hub->JumpPressed());
    Frames();
    EXPECT_FALSE(rig.hub->JumpPressed());

    // The key and the button in the same frame: one jump, and the button's press is taken
    // with it rather than left for the next frame.
    KeyDown(KeyCode::Space);
    TouchDown(0, AtCanvas(JumpCentre));
    Frames();
    EXPECT_TRUE(rig.hub->JumpPressed());
    Frames();
    EXPECT_FALSE(rig.hub->JumpPressed());
    KeyUp(KeyCode::Space);
    TouchUp(0);
    Frames();
}

TEST_F(InputHubTest, DashComesOnlyFromTheDashButton) {
    UseGameInfo();
    AddPlayerState();
    TouchRig rig = AddTouchRig();
    Go();
    GrantReward(game::LeafArea::MenLang);
    KeyDown(KeyCode::LeftShift);  // no key of the hub's own dashes
    Frames(3);
    EXPECT_FALSE(rig.hub->DashPressed());
    KeyUp(KeyCode::LeftShift);
    TouchDown(0, AtCanvas(DashCentre));
    Frames();
    EXPECT_TRUE(rig.hub->DashPressed());
    Frames();
    EXPECT_FALSE(rig.hub->DashPressed());
    TouchUp(0);
    Frames();
}

TEST_F(InputHubTest, KeyboardAndMouseWorkWithoutTouchControls) {
    auto* hub = Root("Input")->AddComponent<game::PlayerInputManager>();
    Go();
    KeyDown(KeyCode::W);
    Frames(15);
    MouseMotion({-5, 5});
    KeyDown(KeyCode::Space);
    Frames();
    EXPECT_TRUE(Near(hub->Direction(), {0, 1}, 1e-3f));
    EXPECT_TRUE(Near(hub->MouseDelta(), {-0.5f, 0.5f}));
    EXPECT_TRUE(hub->JumpPressed());
    EXPECT_FALSE(hub->DashPressed());
    EXPECT_FALSE(hub->MobileLookActive());
}

TEST_F(InputHubTest, MouseLooksOnlyThroughALockedCursorWhenAskedTo) {
    auto* hub = Root("Input")->AddComponent<game::PlayerInputManager>();
    hub->mouseLookNeedsLockedCursor = true;
    Go();
    MouseMotion({10, 0});
    Frames();
    EXPECT_TRUE(Near(hub->MouseDelta(), {0, 0}));
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    MouseMotion({10, 0});
    Frames();
    EXPECT_TRUE(Near(hub->MouseDelta(), {1, 0}));
}

TEST_F(InputHubTest, TheFirstHubStaysRegistered) {
    auto* first = Root("Input")->AddComponent<game::PlayerInputManager>();
    auto* second = Root("Input 2")->AddComponent<game::PlayerInputManager>();
    Go();
    EXPECT_EQ(game::PlayerInputManager::Instance(), first);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "PlayerInputManager has duplicate instance."));
    // The second one keeps sampling, though nobody reads it.
    KeyDown(KeyCode::D);
    Frames(15);
    EXPECT_TRUE(Near(second->Direction(), {1, 0}, 1e-3f));
}

TEST_F(InputHubTest, SelectButtonAsksSelectionToCollectOrInteract) {
    auto* hub = Root("Input")->AddComponent<game::PlayerInputManager>();
    auto* selection = Root("Selection")->AddComponent<FakeSelection>();
    hub->leafSelectionManager = selection;
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* button = AddBox("SelectButton", *canvas, {0, -300}, {160, 160});
    button->AddComponent<engine::Button>();
    button->AddComponent<game::SelectButtonLink>();
    hub->mobileSelectButton = button->GetComponent<engine::Button>();
    Go();
    MouseTo(AtCanvas({0, -300}));
    Frames();
    MouseDown();
    Frames();
    MouseUp();
    Frames();
    EXPECT_EQ(selection->calls, 1);

    // In a scene the field names the selection object; its component is found by what it does.
    const engine::RefTypeInfo& type = game::ICollectOrInteract::RefType();
    EXPECT_EQ(type.findOn(selection->GetGameObject()), selection);
    EXPECT_FALSE(type.accepts(&selection->GetTransform()));
    EXPECT_EQ(type.findOn(*button), nullptr);

    // Without a receiver the click does nothing.
    hub->leafSelectionManager = nullptr;
    hub->OnSelectButtonClick();
    EXPECT_EQ(selection->calls, 1);
}

}  // namespace
}  // namespace controltest
