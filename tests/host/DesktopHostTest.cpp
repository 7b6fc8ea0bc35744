#include "tests/host/HostTestSupport.h"

#include "engine/core/Asset.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/IAdOverlay.h"
#include "engine/host/IPageOpener.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using engine::DesktopHost;
using engine::DesktopHostSettings;
using engine::HostBridge;

// Writes what the overlay is told: "show <text> <seconds>" or "hide".
class RecordingOverlay : public engine::IAdOverlay {
public:
    explicit RecordingOverlay(std::vector<std::string>& events) : _events(events) {}
    void Show(std::string_view text, int secondsLeft) override {
        _events.push_back("show " + std::string(text) + " " + std::to_string(secondsLeft));
    }
    void Hide() override { _events.push_back("hide"); }

private:
    std::vector<std::string>& _events;
};

// Keeps the paths it is asked to open.
class RecordingOpener : public engine::IPageOpener {
public:
    explicit RecordingOpener(std::vector<std::string>& paths) : _paths(paths) {}
    bool Open(const std::string& path) override {
        _paths.push_back(path);
        return true;
    }

private:
    std::vector<std::string>& _paths;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

DesktopHostSettings Configured(std::string object, std::string gameName, std::string channel) {
    DesktopHostSettings settings;
    settings.callbackObject = std::move(object);
    settings.gameName = std::move(gameName);
    settings.channel = std::move(channel);
    return settings;
}

DesktopHostSettings InFolder(std::string pagesFolder) {
    DesktopHostSettings settings;
    settings.pagesFolder = std::move(pagesFolder);
    return settings;
}

// The desktop host installed in the bridge, the game's ad bridge on an object named as the
// host expects, and recorders in place of the overlay and the page opener.
class DesktopHostTest : public HostTest {
protected:
    DesktopHost& InstallHost(DesktopHostSettings settings = {}) {
        auto made = std::make_unique<DesktopHost>(std::move(settings));
        host = made.get();
        host->SetOverlay(std::make_unique<RecordingOverlay>(overlayEvents));
        host->SetPageOpener(std::make_unique<RecordingOpener>(openedPages));
        HostBridge::Install(std::move(made));
        return *host;
    }
    FakeAdBridge& MakeAdBridge(const std::string& name = "AdManager") {
        return *world->CreateGameObject(name)->AddComponent<FakeAdBridge>();
    }

    DesktopHost* host = nullptr;
    std::vector<std::string> overlayEvents;
    std::vector<std::string> openedPages;
};

TEST_F(DesktopHostTest, HeadlessVideoAnswersNextFrameOnceForAllRequestsOfAFrame) {
    InstallHost();
    FakeAdBridge& game = MakeAdBridge();
    RunFrames(1);

    HostBridge::Call("GameVideo");
    HostBridge::Call("GameVideo");  // a second request before the answer
    EXPECT_TRUE(game.answerFrames.empty()) << "the answer never comes during the call";
    RunFrames(1);
    EXPECT_EQ(game.answerFrames, (std::vector<std::uint64_t>{2}));  // asked after frame 1, answered in frame 2

    HostBridge::Call("GameStartVideo");  // after the first answer: a video of its own
    RunFrames(3);
    EXPECT_EQ(game.answerFrames, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_TRUE(overlayEvents.empty()) << "headless runs show nothing";
}

TEST_F(DesktopHostTest, CountdownRunsOnRealTimeAndASecondRequestRestartsItForOneAnswer) {
    engine::Application::SetHeadless(false);
    InstallHost();
    FakeAdBridge& game = MakeAdBridge();
    RunFrames(1);
    engine::Time::SetTimeScale(0);  // the game pauses behind the video; the countdown does not

    HostBridge::Call("GameVideo");  // after frame 1: frames 2..13 make the 3 s (12 × 0.25)
    EXPECT_TRUE(host->IsVideoRunning());
    RunFrames(4);                   // frames 2..5: 1 s gone
    EXPECT_DOUBLE_EQ(host->VideoSecondsLeft(), 2.0);
    HostBridge::Call("GameVideo");  // restart: frames 6..17
    RunFrames(11);                  // frames 6..16: 2.75 s gone
    EXPECT_TRUE(host->IsVideoRunning());
    EXPECT_TRUE(game.answerFrames.empty());
    RunFrames(1);                   // frame 17: done, answer queued
    EXPECT_FALSE(host->IsVideoRunning());
    EXPECT_TRUE(game.answerFrames.empty());
    RunFrames(5);
    EXPECT_EQ(game.answerFrames, (std::vector<std::uint64_t>{18})) << "one answer for both requests";

    // 3 s shown at the request, 2 at 1 s gone (frame 5), 3 again at the restart, then 2 after
    // 1 s more (frame 9), 1 after 2 s (frame 13), gone at 3 s (frame 17).
    EXPECT_EQ(overlayEvents,
              (std::vector<std::string>{"show 广告 3", "show 广告 2", "show 广告 3", "show 广告 2", "show 广告 1", "hide"}));
}

TEST_F(DesktopHostTest, WithoutAnOverlayTheCountdownStillRuns) {
    engine::Application::SetHeadless(false);
    DesktopHostSettings settings;
    settings.videoSeconds = 1;
    InstallHost(settings);
    host->SetOverlay(nullptr);
    FakeAdBridge& game = MakeAdBridge();
    HostBridge::Call("GameStartVideo");  // before frame 1: frames 1..4 make 1 s
    RunFrames(4);
    EXPECT_TRUE(game.answerFrames.empty());
    RunFrames(1);
    EXPECT_EQ(game.answerFrames, (std::vector<std::uint64_t>{5}));
}

TEST_F(DesktopHostTest, ACountdownEndsQuietlyWhenItsWorldOrItsHostGoes) {
    engine::Application::SetHeadless(false);
    InstallHost();
    MakeAdBridge();
    HostBridge::Call("GameVideo");
    world.reset();
    EXPECT_FALSE(host->IsVideoRunning());
    EXPECT_EQ(overlayEvents.back(), "hide");

    // The same host counts down again in the next world.
    world = std::make_unique<engine::World>();
    FakeAdBridge& game = MakeAdBridge();
    HostBridge::Call("GameVideo");
    RunFrames(13);  // frames 1..12 make 3 s, frame 13 delivers
    EXPECT_EQ(game.answerFrames, (std::vector<std::uint64_t>{13}));

    // A host taken away mid-countdown leaves no hook behind in the world.
    HostBridge::Call("GameVideo");
    HostBridge::Install(nullptr);
    RunFrames(20);
    EXPECT_EQ(game.answerFrames.size(), 1u);
}

TEST_F(DesktopHostTest, NameAndChannelAnswersCarryTheConfiguredValues) {
    struct Case {
        const char* name;
        DesktopHostSettings settings;
        const char* object;
        const char* gameName;
        const char* channel;
    };
    const Case cases[] = {
        {"defaults", {}, "AdManager", "Leafyard", "Desktop"},
        {"configured", Configured("Bridge", "落叶小院", "Oppo"), "Bridge", "落叶小院", "Oppo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallHost(c.settings);
        FakeAdBridge& game = MakeAdBridge(c.object);
        HostBridge::Call("GetGameName");
        HostBridge::Call("CallAndroidControlPalformShow");
        EXPECT_TRUE(game.gameName.empty() && game.channel.empty()) << "answers arrive next frame";
        RunFrames(1);
        EXPECT_EQ(game.gameName, c.gameName);
        EXPECT_EQ(game.channel, c.channel);
        world->DestroyImmediate(game.GetGameObject());
    }
}

TEST_F(DesktopHostTest, EveryCallIsRecordedAndOnlyUnknownOnesWarn) {
    DesktopHost& desktop = InstallHost();
    FakeAdBridge& game = MakeAdBridge();
    HostBridge::Call("ChaPing");
    RunFrames(2);
    HostBridge::Call("OnPanelCha");
    HostBridge::Call("ShowBanner");
    RunFrames(1);

    const std::vector<engine::HostCall>& calls = desktop.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "ChaPing");
    EXPECT_EQ(calls[0].frame, 0u);
    EXPECT_EQ(calls[1].method, "OnPanelCha");
    EXPECT_EQ(calls[1].frame, 2u);
    EXPECT_DOUBLE_EQ(calls[1].unscaledTime, 0.5);  // two frames of 0.25 s
    EXPECT_EQ(calls[2].method, "ShowBanner");

    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(Warned({"ShowBanner"}));
    // Interstitials have nothing to show or answer on the desktop.
    EXPECT_TRUE(game.answerFrames.empty());
    EXPECT_TRUE(overlayEvents.empty());
    EXPECT_TRUE(openedPages.empty());
}

TEST_F(DesktopHostTest, PageMethodsOpenTheShippedPagesInsideThePagesFolder) {
    const fs::path folder = fs::canonical(fs::path(LEAFYARD_TEST_ASSET_DIR) / "pages");
    InstallHost(InFolder(folder.string()));
    struct Case {
        const char* method;
        const char* file;
    };
    const Case cases[] = {
        {"YinSi", "privacy.html"},
        {"More", "more-games.html"},
        {"KeFu", "customer-service.html"},
        {"ZhuXiao", "account.html"},
    };
    // The recorder stands in for the system opener, which alone knows about headless runs.
    for (const Case& c : cases) HostBridge::Call(c.method);
    ASSERT_EQ(openedPages.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].method);
        const fs::path opened = openedPages[i];
        EXPECT_EQ(opened.string(), (folder / cases[i].file).string());
        EXPECT_TRUE(opened.is_absolute());
        const std::string page = ReadFile(opened);
        EXPECT_NE(page.find("<html lang=\"zh-CN\">"), std::string::npos);
        EXPECT_NE(page.find("Leafyard"), std::string::npos);
    }
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u);
}

TEST_F(DesktopHostTest, PageNamesLeadingOutsideThePagesFolderAreRefused) {
    engine::testing::TempDir dir;
    dir.WriteFile("pages/ok.html", "<html></html>");
    dir.WriteFile("pages/sub/inner.html", "<html></html>");
    dir.WriteFile("outside.html", "<html></html>");
    dir.WriteFile("pages-old/secret.html", "<html></html>");
    fs::create_symlink("../outside.html", dir.File("pages/link.html"));
    InstallHost(InFolder(dir.File("pages")));

    const std::string refused[] = {
        "../outside.html",
        "sub/../../outside.html",
        "../pages-old/secret.html",  // shares the folder's name as a prefix only
        "link.html",                 // a link pointing out
        dir.File("outside.html"),    // absolute
        "sub",                       // a folder, not a page
        "missing.html",
        "",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        engine::Log::Clear();
        EXPECT_FALSE(host->OpenPage(name));
        EXPECT_TRUE(Warned({"refused"}));
    }
    EXPECT_TRUE(openedPages.empty());

    const fs::path pages = fs::canonical(dir.File("pages"));
    EXPECT_TRUE(host->OpenPage("ok.html"));
    EXPECT_TRUE(host->OpenPage("sub/../sub/inner.html"));
    EXPECT_EQ(openedPages, (std::vector<std::string>{(pages / "ok.html").string(), (pages / "sub/inner.html").string()}));
}

TEST_F(DesktopHostTest, PagesAreLookedUpUnderTheAssetFolderByDefault) {
    engine::testing::TempDir dir;
    dir.WriteFile("pages/privacy.html", "<html></html>");
    const std::string oldRoot = engine::Assets::Root();
    engine::Assets::SetRoot(dir.Path());
    InstallHost();
    HostBridge::Call("YinSi");
    engine::Assets::SetRoot(oldRoot);
    EXPECT_EQ(openedPages, std::vector<std::string>{(fs::canonical(dir.Path()) / "pages/privacy.html").string()});
}

}  // namespace
}  // namespace hosttest
