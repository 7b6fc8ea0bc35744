#include "engine/host/DesktopHost.h"

#include "engine/app/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "engine/host/SystemPageOpener.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

// Answers go through HostBridge::SendToGame like a phone host's, so the game meets the same
// timing on the desktop as on the phone: never during its own call, always in a later frame.
//
// Pages are checked by resolving the full path (links and ".." included) and comparing it
// component by component with the resolved pages folder; a name that only shares a prefix
// of the folder's name ("pages-old") does not pass.

namespace engine {

namespace {

// Calls to the host in a long session: menu visits, rewards, pages.
constexpr std::size_t CallRecordReserve = 64;
// Summed frame steps this close to the end count as there.
constexpr double CountdownTolerance = 1e-5;

struct PageEntry {
    std::string_view method;
    std::string_view file;
};
constexpr PageEntry Pages[] = {
    {"YinSi", "privacy.html"},
    {"More", "more-games.html"},
    {"KeFu", "customer-service.html"},
    {"ZhuXiao", "account.html"},
};

}  // namespace

DesktopHost::DesktopHost(DesktopHostSettings settings)
    : _settings(std::move(settings)),
      _opener(std::make_unique<SystemPageOpener>()),
      _videoHook(FramePhase::Ui, [this] { StepVideo(); }) {
    _calls.reserve(CallRecordReserve);
    _videoHook.onWorldGone = [this] {
        if (!_videoRunning) return;
        _videoRunning = false;
        if (_overlay) _overlay->Hide();
    };
}

DesktopHost::~DesktopHost() {
    if (_videoRunning && _overlay) _overlay->Hide();
}

void DesktopHost::Call(std::string_view method) {
    _calls.push_back(HostCall{std::string(method), Time::FrameCount(), Time::UnscaledTime()});
    Log::Info("Desktop host: call " + std::string(method));
    if (method == "GameVideo" || method == "GameStartVideo") {
        StartVideo();
    } else if (method == "GetGameName") {
        Answer("GetGameNameCallBack", _settings.gameName);
    } else if (method == "CallAndroidControlPalformShow") {
        Answer("SetPalform", _settings.channel);
    } else if (const std::optional<std::string_view> page = PageFor(method)) {
        OpenPage(*page);
    } else if (method == "ChaPing" || method == "OnPanelCha") {
        Log::Info("Desktop host: interstitial '" + std::string(method) + "' has nothing to show here");
    } else {
        Log::Warning("Desktop host has no method '" + std::string(method) + "'; call ignored");
    }
}

void DesktopHost::SetOverlay(std::unique_ptr<IAdOverlay> overlay) {
    if (_videoRunning && _overlay) _overlay->Hide();
    _overlay = std::move(overlay);
    if (_videoRunning && _overlay) _overlay->Show(_settings.videoText, _shownSeconds);
}

void DesktopHost::SetPageOpener(std::unique_ptr<IPageOpener> opener) { _opener = std::move(opener); }

std::optional<std::string_view> DesktopHost::PageFor(std::string_view method) {
    for (const PageEntry& p : Pages) {
        if (p.method == method) return p.file;
    }
    return std::nullopt;
}

std::string DesktopHost::PagesFolder() const {
    if (!_settings.pagesFolder.empty()) return _settings.pagesFolder;
    const std::string& root = Assets::Root();
    return root.empty() ? std::string("assets/pages") : root + "/pages";
}

std::optional<std::string> DesktopHost::ResolvePage(std::string_view fileName) const {
    namespace fs = std::filesystem;
    if (fileName.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path folder = fs::canonical(PagesFolder(), ec);
    if (ec) return std::nullopt;
    const fs::path full = fs::canonical(folder / fs::path(fileName), ec);
    if (ec) return std::nullopt;
    const auto [inFolder, inFull] = std::mismatch(folder.begin(), folder.end(), full.begin(), full.end());
    if (inFolder != folder.end() || inFull == full.end()) return std::nullopt;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    return full.string();
}

bool DesktopHost::OpenPage(std::string_view fileName) {
    const std::optional<std::string> path = ResolvePage(fileName);
    if (!path) {
        Log::Warning("Page '" + std::string(fileName) + "' refused: no such page file in " + PagesFolder());
        return false;
    }
    if (!_opener) {
        Log::Info("No page opener; page not opened: " + *path);
        return false;
    }
    return _opener->Open(*path);
}

double DesktopHost::VideoSecondsLeft() const {
    if (!_videoRunning) return 0;
    return std::max(0.0, static_cast<double>(_settings.videoSeconds) - _videoElapsed);
}

void DesktopHost::StartVideo() {
    const std::uint64_t frame = Time::FrameCount();
    if (Application::IsHeadless()) {
        if (_answeredFrame == frame) {
            Log::Info("Desktop host: video already answered for this frame");
            return;
        }
        _answeredFrame = frame;
        Answer("GameVideoCallBack", {});
        return;
    }
    World* world = World::TryCurrent();
    if (!world) {
        // Without frames there is nothing to count down in.
        Log::Warning("Desktop host: no world for the video countdown; answering at once");
        Answer("GameVideoCallBack", {});
        return;
    }
    if (_videoRunning) Log::Info("Desktop host: video requested again; countdown restarted");
    _videoHook.Attach(*world);
    _videoRunning = true;
    _videoElapsed = 0;
    _videoStartFrame = frame;
    _shownSeconds = static_cast<int>(std::ceil(_settings.videoSeconds - CountdownTolerance));
    if (_overlay) _overlay->Show(_settings.videoText, _shownSeconds);
}

void DesktopHost::StepVideo() {
    if (!_videoRunning) return;
    // The step of the frame the video was asked for in went by before the request.
    if (Time::FrameCount() <= _videoStartFrame) return;
    _videoElapsed += Time::UnscaledDeltaTime();
    const double left = VideoSecondsLeft();
    if (left <= CountdownTolerance) {
        FinishVideo();
        return;
    }
    const int seconds = static_cast<int>(std::ceil(left - CountdownTolerance));
    if (seconds != _shownSeconds) {
        _shownSeconds = seconds;
        if (_overlay) _overlay->Show(_settings.videoText, seconds);
    }
}

void DesktopHost::FinishVideo() {
    _videoRunning = false;
    _videoHook.Detach();
    if (_overlay) _overlay->Hide();
    Answer("GameVideoCallBack", {});
}

void DesktopHost::Answer(std::string method, std::string argument) {
    HostBridge::SendToGame(_settings.callbackObject, std::move(method), std::move(argument));
}

}  // namespace engine
