#include "tests/host/HostTestSupport.h"

#include "engine/host/DesktopHost.h"
#include "engine/host/SystemPageOpener.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using engine::SystemPageOpener;

// A stand-in for xdg-open that writes the number of its arguments and each argument on its
// own line next to itself, then renames the file into place so a reader never sees half of it.
constexpr const char* FakeOpenerScript = R"(#!/bin/sh
out="$(dirname "$0")/args.txt"
{ printf '%s\n' "$#"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$out.tmp" && mv "$out.tmp" "$out"
)";

std::string MakeFakeOpener(const engine::testing::TempDir& dir) {
    dir.WriteFile("bin/fake-open", FakeOpenerScript);
    const std::string path = dir.File("bin/fake-open");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Waits for the child to write its file; a started process gets a long time to get there.
std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using SystemPageOpenerTest = HostTest;

TEST_F(SystemPageOpenerTest, HeadlessRunsOpenNothing) {
    engine::testing::TempDir dir;
    SystemPageOpener opener(MakeFakeOpener(dir));
    EXPECT_FALSE(opener.Open(dir.File("page.html")));
    EXPECT_EQ(opener.RunningCount(), 0u) << "nothing was started";
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "headless"));
}

TEST_F(SystemPageOpenerTest, AMissingOpenerIsLoggedAndNothingStarts) {
    engine::Application::SetHeadless(false);
    engine::testing::TempDir dir;
    for (const std::string& program : {std::string("leafyard-no-such-opener"), dir.File("bin/missing")}) {
        SCOPED_TRACE(program);
        engine::Log::Clear();
        SystemPageOpener opener(program);
        EXPECT_FALSE(opener.Open(dir.File("page.html")));
        EXPECT_EQ(opener.RunningCount(), 0u);
        EXPECT_TRUE(Warned({program, "not opened"}));
    }
}

TEST_F(SystemPageOpenerTest, TheOpenerGetsThePathAsOneArgumentWithoutAShell) {
    engine::Application::SetHeadless(false);
    engine::testing::TempDir dir;
    // A folder name a shell would split and run a command from.
    const std::string folder = dir.File("my pages; $(touch injected-by-shell)");
    dir.WriteFile("my pages; $(touch injected-by-shell)/privacy.html", "<html></html>");

    engine::DesktopHostSettings settings;
    settings.pagesFolder = folder;
    auto made = std::make_unique<engine::DesktopHost>(settings);
    made->SetPageOpener(std::make_unique<SystemPageOpener>(MakeFakeOpener(dir)));
    engine::HostBridge::Install(std::move(made));
    engine::HostBridge::Call("YinSi");

    const std::string expected = (fs::canonical(folder) / "privacy.html").string();
    EXPECT_EQ(WaitForFile(dir.File("bin/args.txt")), "1\n" + expected + "\n");
    EXPECT_FALSE(fs::exists("injected-by-shell"));
    EXPECT_FALSE(fs::exists(dir.File("bin/injected-by-shell")));
}

}  // namespace
}  // namespace hosttest
