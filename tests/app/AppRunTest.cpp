// The game program run as a whole, headless, the way scripts and checks run it.

#include "engine/json/Json.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

using testing::RunProgram;
using testing::TempDir;

// Counts newline characters, so a last line without one is not counted; a result of 1 also means
// that the line was ended.
std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Lines that are not plain information: the failure must be said in exactly one.
std::size_t ProblemLines(const std::string& text) {
    std::size_t n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then lands past the
        // size and the loop stops.
        if (end == std::string::npos) end = text.size();
        // Blank lines do not count, and a line shorter than the tag does: "[info] a", an empty
        // line and "bad" give 1.
        if (text.compare(start, 6, "[info]") != 0 && end > start) ++n;
        start = end + 1;
    }
    return n;
}

TEST(AppRun, HeadlessYardRunsItsFramesAndExitsZero) {
    TempDir data;
    const auto r = RunProgram("leafyard", "--headless --scene MainScene --frames 30 --data-dir " + data.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The exit code alone is not enough, since a run can log an error and still exit with 0, as it
    // does with an unusable save file.
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}

TEST(AppRun, HelpListsEveryFlag) {
    const auto r = RunProgram("leafyard", "--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* flag : {"--headless", "--scene", "--frames", "--data-dir", "--assets", "--dump-state", "--seed",
                             "--frame-stats", "--headless-fps"}) {
        EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
    }
}

TEST(AppRun, BadFlagsAndScenesFailWithOneLineAndExitTwo) {
    TempDir data, assets;
    // Cut off in the middle of an object, so it fails as JSON; BadType.json is well-formed and
    // fails only on its component type.
    assets.WriteFile("scenes/Broken.json", R"({"objects":[{"name":)");
    assets.WriteFile("scenes/BadType.json", R"({"objects":[{"components":[{"type":"Nope"}]}]})");
    struct Case {
        std::string args;
        std::string inError;
    };
    // Each case pairs its arguments with the text the error must contain: the scene, the file or
    // the flag at fault.
    const Case cases[] = {
        {"--headless --frames 3 --scene NoSuchScene", "NoSuchScene"},
        {"--headless --frames 3 --scene Broken --assets " + assets.Path(), "Broken.json"},
        {"--headless --frames 3 --scene BadType --assets " + assets.Path(), "BadType.json"},
        {"--headless --frames lots", "--frames"},
        {"--headless --no-such-flag", "--no-such-flag"},
        {"--headless --scene", "--scene"},
    };
    for (const Case& c : cases) {
        // The data directory goes last, so in the final case --scene is followed by another flag
        // instead of a scene name.
        const auto r = RunProgram("leafyard", c.args + " --data-dir " + data.Path());
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.err;
        EXPECT_EQ(ProblemLines(r.err), 1u) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << c.args << "\n" << r.err;
    }
}

// A headless frame is 1/30 s of game time, the demo player's 1/60 s (a person's 60 Hz screen),
// and --headless-fps sets either; a rate out of 10 to 240 is refused.
TEST(AppRun, AHeadlessFrameStepsTheGameTimeItsRateSays) {
    struct Case {
        std::string flags;
        double gameTime;  // after 60 frames
    };
    // 60 frames at 30 a second are 2 s, at 60 a second 1 s and at 120 a second 0.5 s. The last
    // case shows that a given rate wins over the demo player's own.
    const Case cases[] = {
        {"", 2.0},
        {"--autoplay", 1.0},
        {"--headless-fps 120", 0.5},
        {"--autoplay --headless-fps 30", 2.0},
    };
    for (const Case& c : cases) {
        engine::testing::TempDir data;
        const auto r = RunProgram("leafyard", "--headless --frames 60 --dump-state " + c.flags + " --data-dir " + data.Path());
        // Stops here on failure, because the output of a failed run need not be JSON that can be
        // parsed.
        ASSERT_EQ(r.exitCode, 0) << c.flags << "\n" << r.err;
        const engine::JsonValue dump = engine::Json::Parse(r.out);
        EXPECT_NEAR(dump.Find("frames")->Find("gameTime")->AsDouble(), c.gameTime, 1e-4) << c.flags;
    }
    // 9 and 241 lie just outside the accepted range, one on each side.
    for (const char* bad : {"9", "241", "fast", ""}) {
        const auto r = RunProgram("leafyard", std::string("--headless --frames 2 --headless-fps ") + bad);
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--headless-fps"), std::string::npos) << bad << "\n" << r.err;
    }
}

TEST(AppRun, WithoutADisplayTheGameSaysSoAndRunsHeadless) {
    TempDir data;
    // Leaves out --headless and removes both the X11 and the Wayland variable from the program's
    // environment, so the fallback is tested even on a machine with a screen.
    const auto r = RunProgram("leafyard", "--scene MainScene --frames 5 --data-dir " + data.Path(),
                              "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
}

TEST(AppRun, AnUnusableSaveFileIsReportedOnceAndLeftUntouched) {
    TempDir data;
    const std::string garbage = "this is not a database, but it is somebody's file\n";
    // Has to be in place before the program starts, under the name it uses for its save.
    data.WriteFile("leafyard.sqlite3", garbage);
    const auto r = RunProgram("leafyard", "--headless --scene MainScene --frames 10 --data-dir " + data.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::size_t errors = 0;
    // Each search resumes one character after the last match, so every tag is counted once, even
    // several on one line.
    for (std::size_t at = r.err.find("[error]"); at != std::string::npos; at = r.err.find("[error]", at + 1)) ++errors;
    EXPECT_EQ(errors, 1u) << r.err;
    EXPECT_NE(r.err.find("leafyard.sqlite3"), std::string::npos) << r.err;
    // Binary mode keeps line endings untranslated, so the comparison is byte for byte.
    std::ifstream in(data.File("leafyard.sqlite3"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, garbage);
}

TEST(AppRun, DumpStateWritesOneJsonObjectOnStandardOutput) {
    TempDir data;
    const auto r = RunProgram("leafyard", "--headless --scene MainScene --frames 2 --dump-state --data-dir " + data.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Must stop the test when there is no output, since front() on an empty string is undefined.
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.front(), '{');
    EXPECT_EQ(LineCount(r.out), 1u);
}

}  // namespace
}  // namespace engine
