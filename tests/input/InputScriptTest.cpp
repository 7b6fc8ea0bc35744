/*
 * Checks the input script's parser messages and its playback. Bad scripts must throw a ScriptError
 * whose text is exactly the source name, the line number and the problem. Playback tests use the
 * fixture, whose input hook runs script->Update with the game time and then Input::BeginFrame, so
 * a line takes effect in the first frame that reaches its time. Key, mouse and touch lines show up
 * in Input's state, while screenshot and quit go to the callbacks.
 */
#include "tests/input/InputTestSupport.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// One faulty script and the full error text expected for it, compared character by character.
struct BadScript {
    const char* name;
    const char* text;
    const char* message;
};

// Shows the case by its name in GoogleTest's output.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class ScriptErrorTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrorTest, NamesTheFileAndLine) {
    const BadScript& c = GetParam();
    try {
        // The second argument is just the label that starts the message; the text itself comes
        // from the table.
        InputScript::Parse(c.text, "walk.input");
        // Reached when Parse accepts the text. FAIL returns from the test instead of throwing, so
        // the catch below is not involved.
        FAIL() << "no error for: " << c.text;
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrorTest,
    ::testing::Values(
        // Blank lines and comments count in the line numbers.
        BadScript{"UnknownVerb", "0 key-down w\n\n# walk\n0.5 jump\n", "walk.input:4: unknown event 'jump'"},
        BadScript{"MissingArgument", "1 key-down\n", "walk.input:1: missing arguments; expected: T key-down KEY"},
        BadScript{"ExtraArgument", "1 key-down w s\n", "walk.input:1: too many arguments; expected: T key-down KEY"},
        BadScript{"ArgumentToQuit", "1 quit now\n", "walk.input:1: too many arguments; expected: T quit"},
        BadScript{"FarTooManyWords", "1 mouse-pos 1 2 3 4 5 6 7 8\n",
                  "walk.input:1: too many arguments; expected: T mouse-pos X Y"},
        BadScript{"UnknownKey", "1 key-up Wkey\n", "walk.input:1: unknown key 'Wkey'"},
        BadScript{"NoneIsNoKey", "1 key-down none\n", "walk.input:1: unknown key 'none'"},
        BadScript{"BadTime", "1 quit\nsoon quit\n", "walk.input:2: bad time 'soon'"},
        BadScript{"NegativeTime", "-1 quit\n", "walk.input:1: time -1 is negative"},
        BadScript{"TimeGoesBack", "2 key-down w\n1.5 key-up w\n",
                  "walk.input:2: time 1.5 is earlier than the line before (2)"},
        BadScript{"OnlyATime", "3\n", "walk.input:1: missing the event after the time"},
        BadScript{"BadDistance", "1 mouse-move 3 abc\n", "walk.input:1: bad distance 'abc'"},
        BadScript{"NumberWithTail", "1 mouse-pos 3px 4\n", "walk.input:1: bad coordinate '3px'"},
        BadScript{"NotANumber", "1 touch-move 0 nan 4\n", "walk.input:1: bad coordinate 'nan'"},
        BadScript{"BadButton", "1 mouse-down 3\n", "walk.input:1: bad mouse button '3' (0, 1, 2, left, right or middle)"},
        BadScript{"NegativeFinger", "1 touch-down -1 0 0\n", "walk.input:1: bad finger id '-1' (a whole number, 0 or more)"},
        BadScript{"FractionalFinger", "1 touch-up 1.5\n", "walk.input:1: bad finger id '1.5' (a whole number, 0 or more)"}),
    [](const ::testing::TestParamInfo<BadScript>& param) { return std::string(param.param.name); });

TEST(InputScriptLoadTest, FileErrorsNameThePath) {
    engine::testing::TempDir dir;
    dir.WriteFile("bad.input", "# warm-up\n0.1 key-down w\r\n0.2 key-dwn w\r\n");
    const std::string path = dir.File("bad.input");
    try {
        InputScript::Load(path);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), path + ":3: unknown event 'key-dwn'");
    }
    try {
        InputScript::Load(dir.File("missing.input"));
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        // Without an open file there is no line to name, so the message has the path alone.
        EXPECT_EQ(std::string(e.what()), dir.File("missing.input") + ": cannot open the input script");
    }
}

class InputScriptTest : public inputtest::InputFixture {};

// One script covers comments, blank lines, extra spaces, mixed case and Windows line ends, then is
// followed frame by frame.
TEST_F(InputScriptTest, LoadedFilePlaysThroughTheWorldsFrames) {
    engine::testing::TempDir dir;
    dir.WriteFile("walk.input",
                  "# walk forward, look right, jump, click, take a picture\r\n"
                  "\r\n"
                  "   0.1   key-down   W\r\n"
                  "0.2 mouse-move 40 0\r\n"
                  "0.3 key-down SPACE\r\n"
                  "0.35 key-up space\r\n"
                  "0.4 mouse-pos 200 100\r\n"
                  "0.4 mouse-down Left\r\n"
                  "0.5 mouse-up LEFT\r\n"
                  "0.5 screenshot shots/yard.png\r\n"
                  "0.6 key-up w\r\n"
                  "0.7 quit\r\n");
    script = InputScript::Load(dir.File("walk.input"));
    // The comment and the blank line are not counted, only the ten lines with a time.
    EXPECT_EQ(script->LineCount(), 10u);
    EXPECT_DOUBLE_EQ(script->EndTime(), 0.7);

    std::vector<std::string> shots;
    std::vector<std::uint64_t> shotFrames;
    std::uint64_t quitFrame = 0;
    // The callbacks capture locals by reference, so no frame may run after the test body ends.
    callbacks.screenshot = [&](const std::string& file) {
        shots.push_back(file);
        shotFrames.push_back(Time::FrameCount());
    };
    callbacks.quit = [&] { quitFrame = Time::FrameCount(); };

    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-5f);  // 3 per second × 0.1 s
    RunFrames(1);
    // 40 pixels at 0.1 per pixel.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 4.0f, 1e-5f);
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));  // 0.35 plays in frame 4 (t = 0.4)
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // 600 - 100, as y counts from the bottom.
    EXPECT_EQ(Input::MousePosition(), Vector2(200, 500));
    RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(shots, std::vector<std::string>{"shots/yard.png"});
    // The callback runs inside frame 5's input phase, when FrameCount already reads 5.
    EXPECT_EQ(shotFrames, std::vector<std::uint64_t>{5});
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    // The quit line at 0.7 is still waiting.
    EXPECT_FALSE(script->Finished());
    RunFrames(1);
    EXPECT_EQ(quitFrame, 7u);
    EXPECT_TRUE(script->Finished());
}

// Quit ends the script at once: even the key-down with the same time, 0.1, is dropped because it
// stands after it.
TEST_F(InputScriptTest, LinesAfterQuitAreNotPlayed) {
    UseScript("0.1 quit\n0.1 key-down w\n0.2 key-down s\n");
    // A counter rather than a flag, so a quit repeated in frame 2 or 3 would show.
    int quits = 0;
    callbacks.quit = [&] { ++quits; };
    RunFrames(3);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(script->Finished());
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::S));
}

TEST_F(InputScriptTest, MissingCallbacksAreSkippedAndRewindPlaysAgain) {
    UseScript("0.1 screenshot a.png\n0.1 key-down e\n0.2 quit\n");
    RunFrames(2);  // no callbacks set: nothing breaks, the key still plays
    EXPECT_TRUE(Input::GetKey(KeyCode::E));
    EXPECT_TRUE(script->Finished());

    int shots = 0;
    callbacks.screenshot = [&](const std::string&) { ++shots; };
    // Rewind moves the script back but not the world's clock. The next frame is at 0.3, past every
    // line, so the whole script plays in that one frame. The quit line still has no callback and
    // is skipped.
    script->Rewind();
    RunFrames(1);
    EXPECT_EQ(shots, 1);
}

}  // namespace
