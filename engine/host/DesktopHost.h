#pragma once

#include "engine/host/IAdOverlay.h"
#include "engine/host/IHost.h"
#include "engine/host/IPageOpener.h"
#include "engine/host/WorldHook.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One call the game made to the host.
struct HostCall {
    std::string method;
    std::uint64_t frame = 0;    // Time::FrameCount() when it was made
    double unscaledTime = 0;    // Time::UnscaledTime() when it was made
};

struct DesktopHostSettings {
    // The object the answers are addressed to (the one carrying the game's ad bridge).
    std::string callbackObject = "AdManager";
    // Reported by GetGameName.
    std::string gameName = "Leafyard";
    // Reported by CallAndroidControlPalformShow.
    std::string channel = "Desktop";
    // Real seconds the stand-in video runs before it counts as watched.
    float videoSeconds = 3;
    // Caption of the stand-in video.
    std::string videoText = "广告";
    // Folder of the platform pages; empty means "pages" under the asset folder at the moment
    // a page is opened.
    std::string pagesFolder;
};

// The host on the desktop, standing in for the phone's activity.
//
// Videos ("GameVideo", "GameStartVideo") show the overlay with a countdown of real time and
// then answer GameVideoCallBack; headless runs answer at once (delivered next frame). A
// video requested while another is still running restarts the countdown, and both end in one
// answer: the player watched one video, and the game keeps only the last request's reward.
// In the same way, requests made in one headless frame share one answer.
//
// "GetGameName" answers GetGameNameCallBack(game name), "CallAndroidControlPalformShow"
// answers SetPalform(channel). "YinSi", "More", "KeFu" and "ZhuXiao" open the privacy,
// more-games, customer-service and account pages shipped with the game. Interstitials
// ("ChaPing", "OnPanelCha") have nothing to show here. Every call is recorded; unknown ones
// are also logged as warnings.
class DesktopHost : public IHost {
public:
    explicit DesktopHost(DesktopHostSettings settings = {});
    ~DesktopHost() override;

    // Runs one host method (see the class comment).
    void Call(std::string_view method) override;

    // Every call made so far, in order.
    const std::vector<HostCall>& Calls() const { return _calls; }
    // Forgets the calls recorded so far.
    void ClearCalls() { _calls.clear(); }
    // The settings the host was made with.
    const DesktopHostSettings& Settings() const { return _settings; }

    // Puts the overlay the videos are shown on in place; none just waits the countdown out.
    void SetOverlay(std::unique_ptr<IAdOverlay> overlay);
    // Replaces the page opener (a SystemPageOpener by default).
    void SetPageOpener(std::unique_ptr<IPageOpener> opener);

    // Opens a page file of the pages folder. Refused with a warning when the name leads
    // outside the folder (through "..", an absolute path or a link) or names no file.
    bool OpenPage(std::string_view fileName);
    // The full path a page file name stands for, or none when it is refused (see OpenPage).
    std::optional<std::string> ResolvePage(std::string_view fileName) const;

    // True while a stand-in video counts down.
    bool IsVideoRunning() const { return _videoRunning; }
    // Real seconds the running video has left; 0 when none runs.
    double VideoSecondsLeft() const;

    // The page file each page method opens, or none for other methods.
    static std::optional<std::string_view> PageFor(std::string_view method);

private:
    void StartVideo();
    void StepVideo();
    void FinishVideo();
    void Answer(std::string method, std::string argument);
    std::string PagesFolder() const;

    DesktopHostSettings _settings;
    std::vector<HostCall> _calls;
    std::unique_ptr<IAdOverlay> _overlay;
    std::unique_ptr<IPageOpener> _opener;
    // The countdown steps in the UI phase: the overlay is UI, and an answer sent there always
    // arrives at the start of the next frame, whatever order the hooks were added in.
    WorldHook _videoHook;
    bool _videoRunning = false;
    double _videoElapsed = 0;
    std::uint64_t _videoStartFrame = 0;
    int _shownSeconds = 0;
    // Headless: the frame whose video answer is already queued, so later requests of that
    // frame do not queue another.
    std::optional<std::uint64_t> _answeredFrame;
};

}  // namespace engine
