#include "tests/input/InputTestSupport.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace {

// Reads one key in its per-frame step, as game code does, and writes down a letter per frame.
class KeyProbe : public Component {
    ENGINE_COMPONENT(KeyProbe)

    void OnUpdate() override { frames += inputtest::KeyLetter(key); }

    KeyCode key = KeyCode::None;
    std::string frames;
};

class InputKeyTest : public inputtest::InputFixture {
protected:
    // Plays `text` for `frameCount` frames and returns the key's letter per frame.
    std::string Pattern(std::string_view text, KeyCode key, int frameCount) {
        UseScript(text);
        auto* probe = world->CreateGameObject("Probe")->AddComponent<KeyProbe>();
        probe->key = key;
        RunFrames(frameCount);
        return probe->frames;
    }
};

struct PatternCase {
    const char* name;
    const char* script;
    KeyCode key;
    const char* frames;  // one letter per frame of 0.1 s, frame 1 first
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class KeyPatternTest : public InputKeyTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(KeyPatternTest, EachPressIsDownInExactlyOneFrame) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(Pattern(c.script, c.key, static_cast<int>(std::string_view(c.frames).size())), c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyPatternTest,
    ::testing::Values(
        // Down at 0.15 plays in frame 2 (t = 0.2), up at 0.45 in frame 5; keys in any case.
        PatternCase{"HoldAndRelease", "0.15 key-down space\n0.45 key-up SPACE\n", KeyCode::Space, "-DHHU--"},
        PatternCase{"TwoPresses", "0.1 key-down Space\n0.3 key-up Space\n0.5 key-down Space\n0.6 key-up Space\n",
                    KeyCode::Space, "DHU-DU-"},
        // Both in frame 1: the release waits one frame so the tap is seen.
        PatternCase{"TapInsideOneFrame", "0.1 key-down e\n0.1 key-up e\n", KeyCode::E, "DU--"},
        PatternCase{"TwoTapsInsideOneFrame", "0.1 key-down e\n0.1 key-up e\n0.1 key-down e\n0.1 key-up e\n",
                    KeyCode::E, "DUDU-"},
        // File order counts: a release of a key not held is nothing.
        PatternCase{"ReleaseBeforePressInOneFrame", "0.1 key-up e\n0.1 key-down e\n", KeyCode::E, "DHH"},
        // A tap waiting for the next frame is not merged with a press arriving in that frame.
        PatternCase{"TapThenPressNextFrame", "0.1 key-down e\n0.1 key-up e\n0.2 key-down e\n", KeyCode::E, "DUDH"},
        PatternCase{"ClickAsKey", "0.1 mouse-down left\n0.3 mouse-up 0\n", KeyCode::Mouse0, "DHU-"},
        PatternCase{"RightClick", "0.1 mouse-down right\n0.1 mouse-up right\n", KeyCode::Mouse1, "DU-"},
        PatternCase{"FocusLossReleasesHeldKey", "0.1 key-down w\n0.3 focus-lost\n", KeyCode::W, "DHU--"},
        // Focus lost in the frame of the press: held for that frame, released in the next.
        PatternCase{"FocusLossInThePressFrame", "0.1 key-down w\n0.1 focus-lost\n", KeyCode::W, "DU-"},
        // The release waits, so the loss and the press after it wait too: the press after the
        // loss must win, not be undone by it.
        // The second press waits for the next frame, and the loss after it waits behind it.
        PatternCase{"FocusLossAfterARepressStillReleases",
                    "0.1 key-down w\n0.2 key-up w\n0.2 key-down w\n0.2 focus-lost\n", KeyCode::W, "DUDU-"},
        PatternCase{"PressAfterFocusLossStays", "0.1 key-down w\n0.1 key-up w\n0.1 focus-lost\n0.1 key-down w\n",
                    KeyCode::W, "DUDH"}),
    [](const ::testing::TestParamInfo<PatternCase>& param) { return std::string(param.param.name); });

TEST_F(InputKeyTest, EventsFedBetweenFramesCountForTheNextFrame) {
    RunFrames(1);
    Input::Feed(InputEvent::KeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));  // nothing changes until the frame starts
    EXPECT_EQ(Input::QueuedEventCount(), 1u);
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_EQ(Input::QueuedEventCount(), 0u);
    RunFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputKeyTest, FocusLossReleasesEveryKeyAndButton) {
    UseScript("0.1 key-down w\n0.1 key-down leftshift\n0.1 mouse-down 0\n0.1 mouse-down middle\n0.3 focus-lost\n");
    RunFrames(2);
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButton(2));
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);

    RunFrames(1);
    for (KeyCode k : {KeyCode::W, KeyCode::LeftShift, KeyCode::Mouse0, KeyCode::Mouse2}) {
        EXPECT_TRUE(Input::GetKeyUp(k)) << EnumName(k);
        EXPECT_FALSE(Input::GetKey(k)) << EnumName(k);
    }
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(InputKeyTest, MouseButtonsAndTheirKeyCodesAgree) {
    UseScript("0.1 mouse-down 1\n");
    RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Buttons without a key code and KeyCode::None read as never pressed.
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputKeyTest, ResetForgetsHeldKeysAndQueuedEvents) {
    UseScript("0.1 key-down a\n");
    RunFrames(1);
    Input::Feed(InputEvent::KeyDown(KeyCode::B));
    Input::Reset();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Input::QueuedEventCount(), 0u);
    RunFrames(1);
    EXPECT_FALSE(Input::GetKey(KeyCode::B));
}

TEST(KeyCodeTest, NamesParseIgnoringCaseAndNoneIsNotAKey) {
    EXPECT_EQ(ParseKeyCode("leftshift"), KeyCode::LeftShift);
    EXPECT_EQ(ParseKeyCode("ALPHA7"), KeyCode::Alpha7);
    EXPECT_EQ(ParseKeyCode("Mouse0"), KeyCode::Mouse0);
    EXPECT_EQ(ParseKeyCode("f12"), KeyCode::F12);
    EXPECT_EQ(ParseKeyCode("None"), std::nullopt);
    EXPECT_EQ(ParseKeyCode("Shift"), std::nullopt);
    EXPECT_EQ(MouseButtonKey(2), KeyCode::Mouse2);
    EXPECT_EQ(MouseButtonKey(5), KeyCode::None);
}

}  // namespace
