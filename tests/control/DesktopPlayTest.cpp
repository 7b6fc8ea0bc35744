// Desktop play on top of the touch controls: keys that hold on-screen buttons, key labels, the
// touch/desktop mode switch and the cursor lock on a click into the game.

#include "tests/control/ControlTestSupport.h"

#include "engine/app/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/control/GamepadBindings.h"
#include "game/control/InputModeSwitcher.h"
#include "game/control/KeyHoldsButton.h"

namespace controltest {
namespace {

using engine::KeyCode;
using engine::Vector2;
using game::KeyHoldsButton;

constexpr Vector2 HoldCentre{-300, 200};

class DesktopPlayTest : public ControlTest {
protected:
    // A button with a recorder of its notifications, and a key helper for it on its own object.
    engine::GameObject* AddRecordedButton(engine::GameObject& canvas, const std::string& name, Vector2 centre) {
        engine::GameObject* button = AddBox(name, canvas, centre, {ButtonSize, ButtonSize});
        button->AddComponent<PointerRecorder>()->log = &events;
        return button;
    }
    KeyHoldsButton* AddKey(KeyCode key, engine::GameObject* target) {
        auto* helper = Root("Key " + engine::EnumName(key))->AddComponent<KeyHoldsButton>();
        helper->key = key;
        helper->target = target;
        return helper;
    }
    std::vector<PointerEvent> Take() { return std::exchange(events, {}); }

    std::vector<PointerEvent> events;
};

TEST_F(DesktopPlayTest, AKeyHoldsAButtonExactlyAsAFingerHeldOnIt) {
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* button = AddRecordedButton(*canvas, "Discard", HoldCentre);
    KeyHoldsButton* q = AddKey(KeyCode::Q, button);
    Go();

    TouchDown(0, AtCanvas(HoldCentre));
    Frames();
    const std::vector<PointerEvent> fingerDown = Take();
    Frames(3);
    TouchUp(0);
    Frames();
    const std::vector<PointerEvent> fingerUp = Take();

    KeyDown(KeyCode::Q);
    Frames();
    // In the frame the key went down, as the finger's press came in its frame.
    EXPECT_EQ(Take(), fingerDown);
    EXPECT_TRUE(q->IsHolding());
    Frames(3);
    EXPECT_TRUE(Take().empty());
    KeyUp(KeyCode::Q);
    Frames();
    EXPECT_EQ(Take(), fingerUp);
    EXPECT_FALSE(q->IsHolding());

    const std::vector<PointerEvent> expectedDown{{"Discard", "enter"}, {"Discard", "down"}};
    const std::vector<PointerEvent> expectedUp{{"Discard", "up"}, {"Discard", "click"}, {"Discard", "exit"}};
    EXPECT_EQ(fingerDown, expectedDown);
    EXPECT_EQ(fingerUp, expectedUp);
    // The key's pointer is its own, never a finger's or a mouse button's.
    const std::vector<int>& ids = button->GetComponent<PointerRecorder>()->pointerIds;
    EXPECT_EQ(ids.back(), KeyHoldsButton::PointerIdFor(KeyCode::Q));
    EXPECT_LT(KeyHoldsButton::PointerIdFor(KeyCode::Q), engine::PointerEventData::MouseMiddleId);
}

TEST_F(DesktopPlayTest, AKeyDoesNotPressWhatAPointerCouldNotReach) {
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* hidden = AddRecordedButton(*canvas, "Hidden", {-300, 200});
    hidden->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    engine::GameObject* off = AddRecordedButton(*canvas, "Off", {0, 200});
    engine::GameObject* covered = AddRecordedButton(*canvas, "Covered", {300, 200});
    AddBox("Cover", *canvas, {300, 200}, {400, 400});  // drawn after it, so on top
    AddKey(KeyCode::Q, hidden);
    AddKey(KeyCode::R, off);
    AddKey(KeyCode::F, covered);
    Go();
    off->SetActive(false);
    for (KeyCode key : {KeyCode::Q, KeyCode::R, KeyCode::F}) KeyDown(key);
    Frames(2);
    for (KeyCode key : {KeyCode::Q, KeyCode::R, KeyCode::F}) KeyUp(key);
    Frames();
    EXPECT_TRUE(Take().empty());

    // A key held while its button is hidden presses it as soon as it shows (Q held while
    // turning to the bin), once, and lets go with the key.
    off->SetActive(true);
    KeyDown(KeyCode::R);
    off->SetActive(false);
    Frames(2);
    EXPECT_TRUE(Take().empty());
    off->SetActive(true);
    Frames(2);
    const std::vector<PointerEvent> pressed{{"Off", "enter"}, {"Off", "down"}};
    EXPECT_EQ(Take(), pressed);
    KeyUp(KeyCode::R);
    Frames();
    const std::vector<PointerEvent> released{{"Off", "up"}, {"Off", "click"}, {"Off", "exit"}};
    EXPECT_EQ(Take(), released);
}

TEST_F(DesktopPlayTest, SwitchingTheKeyHelperOffLiftsItsPointer) {
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* button = AddRecordedButton(*canvas, "Rake", HoldCentre);
    KeyHoldsButton* r = AddKey(KeyCode::R, button);
    Go();
    KeyDown(KeyCode::R);
    Frames();
    Take();
    r->SetEnabled(false);
    const std::vector<PointerEvent> lifted{{"Rake", "up"}, {"Rake", "click"}, {"Rake", "exit"}};
    EXPECT_EQ(Take(), lifted);
}

TEST_F(DesktopPlayTest, ShiftPressesTheDashButtonOnlyOnceTheDashIsEarned) {
    UseGameInfo();
    game::PlayerManager* player = AddPlayerState();
    TouchRig rig = AddTouchRig();
    AddKey(KeyCode::LeftShift, &rig.dash->GetGameObject());
    Go();
    const auto tapShift = [&] {
        KeyDown(KeyCode::LeftShift);
        Frames();
        const bool dashed = rig.hub->DashPressed();
        KeyUp(KeyCode::LeftShift);
        Frames();
        return dashed;
    };
    // Hidden before the reward: Shift reaches nothing.
    EXPECT_FALSE(tapShift());
    GrantReward(game::LeafArea::MenLang);
    EXPECT_TRUE(tapShift());
    EXPECT_FALSE(rig.hub->DashPressed());  // one frame per press
    // Shown, but without the ability the button's own rule still refuses the press.
    player->GetPlayerInfo()->canDash = false;
    EXPECT_FALSE(tapShift());
}

TEST_F(DesktopPlayTest, ButtonsShowTheirKeyInDesktopModeOnly) {
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* button = AddBox("Dash", *canvas, HoldCentre, {ButtonSize, ButtonSize});
    engine::GameObject* labelObject = Child("Key", *button);
    labelObject->AddComponent<engine::RectTransform>();
    auto* label = labelObject->AddComponent<engine::Text>();
    KeyHoldsButton* shift = AddKey(KeyCode::LeftShift, button);
    shift->keyLabel = label;
    Go();
    EXPECT_TRUE(labelObject->IsActiveSelf());
    EXPECT_EQ(label->GetText(), "Shift");
    engine::Application::SetForceTouchUi(true);
    Frames();
    EXPECT_FALSE(labelObject->IsActiveSelf());
    engine::Application::SetForceTouchUi(false);
    Frames();
    EXPECT_TRUE(labelObject->IsActiveSelf());

    const std::vector<std::pair<KeyCode, std::string>> names{
        {KeyCode::LeftShift, "Shift"}, {KeyCode::RightShift, "Shift"}, {KeyCode::Q, "Q"},    {KeyCode::Tab, "Tab"},
        {KeyCode::Space, "Space"},     {KeyCode::Alpha1, "1"},         {KeyCode::Mouse0, "LMB"}, {KeyCode::LeftControl, "Ctrl"}};
    for (const auto& [key, name] : names) EXPECT_EQ(KeyHoldsButton::KeyDisplayName(key), name) << engine::EnumName(key);
}

// With a game controller in use the label names the pad's button for the key (the game's
// own table: X throws the leaves, B dashes); a key or the mouse brings the key back, and so
// does unplugging the pad. The pad's button presses the on-screen button as the key does.
TEST_F(DesktopPlayTest, ButtonsShowThePadsButtonWhileAPadIsInUse) {
    game::GamepadBindings::Install();
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* button = AddRecordedButton(*canvas, "Discard", HoldCentre);
    engine::GameObject* labelObject = Child("Key", *button);
    labelObject->AddComponent<engine::RectTransform>();
    auto* label = labelObject->AddComponent<engine::Text>();
    KeyHoldsButton* q = AddKey(KeyCode::Q, button);
    q->keyLabel = label;
    Go();
    Take();
    EXPECT_EQ(label->GetText(), "Q");
    engine::Input::Feed(engine::InputEvent::PadAddedEvent());
    Frames();
    EXPECT_EQ(label->GetText(), "Q") << "plugged in, not used yet";
    engine::Input::Feed(engine::InputEvent::PadDown(engine::PadButton::X));
    Frames();
    EXPECT_EQ(label->GetText(), "X");
    const std::vector<PointerEvent> pressed{{"Discard", "enter"}, {"Discard", "down"}};
    EXPECT_EQ(Take(), pressed);
    engine::Input::Feed(engine::InputEvent::PadUp(engine::PadButton::X));
    Frames();
    Take();
    KeyDown(KeyCode::W);
    Frames();
    EXPECT_EQ(label->GetText(), "Q");
    KeyUp(KeyCode::W);
    engine::Input::Feed(engine::InputEvent::PadAxisMoved(engine::PadAxis::LeftY, -1));
    Frames();
    EXPECT_EQ(label->GetText(), "X");
    engine::Input::Feed(engine::InputEvent::PadRemovedEvent());
    Frames();
    EXPECT_EQ(label->GetText(), "Q");
    for (const auto& b : game::GamepadBindings::Table()) engine::Input::SetPadBinding(b.button, KeyCode::None);
}

class InputModeTest : public ControlTest {
protected:
    void BuildWithSwitcher() {
        rig = AddTouchRig();
        switcher = Root("InputMode")->AddComponent<game::InputModeSwitcher>();
        switcher->touchOnlyObjects = {&rig.stick->GetGameObject(), &rig.look->GetGameObject(), &rig.jump->GetGameObject()};
        uiBox = AddBox("Panel", *rig.canvas, {-300, 300}, {200, 200});
    }
    bool TouchControlsShown() const {
        return rig.stick->GetGameObject().IsActiveSelf() && rig.look->GetGameObject().IsActiveSelf() &&
               rig.jump->GetGameObject().IsActiveSelf();
    }
    bool TouchControlsHidden() const {
        return !rig.stick->GetGameObject().IsActiveSelf() && !rig.look->GetGameObject().IsActiveSelf() &&
               !rig.jump->GetGameObject().IsActiveSelf();
    }
    void ClickAt(Vector2 p) {
        MouseTo(p);
        Frames();
        MouseDown();
        Frames();
        MouseUp();
        Frames();
    }
    static bool Locked() { return engine::Cursor::LockState() == engine::CursorLockMode::Locked; }

    TouchRig rig;
    game::InputModeSwitcher* switcher = nullptr;
    engine::GameObject* uiBox = nullptr;
};

TEST_F(InputModeTest, TouchControlsShowWithATouchScreenOrWhenAskedFor) {
    BuildWithSwitcher();
    Go();
    EXPECT_TRUE(TouchControlsHidden());
    EXPECT_TRUE(rig.dash->GetGameObject().IsActiveSelf());  // a button, shown with its key
    engine::Application::SetForceTouchUi(true);
    Frames();
    EXPECT_TRUE(TouchControlsShown());
    engine::Application::SetForceTouchUi(false);
    Frames();
    EXPECT_TRUE(TouchControlsHidden());

    // A phone that did not say it has a touch screen: the first touch turns touch mode on.
    TouchDown(0, AtCanvas({0, 0}));
    Frames();
    EXPECT_TRUE(TouchControlsShown());
    TouchUp(0);
    Frames();
}

TEST_F(InputModeTest, TouchModeStartsWhenTheDeviceHasATouchScreen) {
    BuildWithSwitcher();
    engine::Input::SetTouchSupported(true);
    Go();
    EXPECT_TRUE(TouchControlsShown());
}

TEST_F(InputModeTest, AClickIntoTheGameLocksTheCursorAndAClickOnTheUiDoesNot) {
    BuildWithSwitcher();
    engine::Input::SetHasWindow(true);
    Go();
    ASSERT_FALSE(Locked());
    ClickAt(AtCanvas({-300, 300}));  // on the panel
    EXPECT_FALSE(Locked());
    ClickAt(AtCanvas({0, 0}));  // on the game
    EXPECT_TRUE(Locked());
    EXPECT_FALSE(engine::Cursor::IsVisible());

    // Escape frees it (the engine does that in a window), and a click takes it back.
    KeyDown(KeyCode::Escape);
    Frames();
    KeyUp(KeyCode::Escape);
    Frames();
    EXPECT_FALSE(Locked());
    EXPECT_TRUE(engine::Cursor::IsVisible());
    ClickAt(AtCanvas({100, -100}));
    EXPECT_TRUE(Locked());
}

TEST_F(InputModeTest, TouchModeFreesTheCursorAndNeverLocksIt) {
    BuildWithSwitcher();
    Go();
    ClickAt(AtCanvas({0, 0}));
    ASSERT_TRUE(Locked());
    engine::Application::SetForceTouchUi(true);
    Frames();
    EXPECT_FALSE(Locked());
    EXPECT_TRUE(engine::Cursor::IsVisible());
    // The left half has no touch control: a click there is a click on the game, and still
    // leaves the mouse free for the controls.
    ClickAt(AtCanvas({-100, 300}));
    EXPECT_FALSE(Locked());
}

}  // namespace
}  // namespace controltest
