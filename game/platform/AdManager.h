#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/platform/AdGating.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The game's one bridge to the host activity: reward videos, interstitials and platform
// pages are asked for here, and the host's answers come back through the three host methods
// this component registers. One instance for the whole run: the first one created wins and
// is kept across scene loads; duplicates that come with a reloaded scene destroy themselves.
//
// Callers reach it as AdManager::instance() and test it for none (a scene without the bridge
// grants no reward and shows no ad).
class AdManager final : public engine::Component {
    ENGINE_COMPONENT(AdManager)

    // The one bridge, or none.
    static AdManager* instance();

    // Where the build configuration is found.
    static constexpr std::string_view BuildConfigName = "SO/AutoBuildConfig";
    // Where the holiday calendar is found.
    static constexpr std::string_view CalendarName = "SO/AdCalendar";

    // ---- settings from the scene
    std::string ChannName;                    // channel reported by the host (SetPalform)
    std::string GameName;                     // game name reported by the host (GetGameNameCallBack)
    engine::Ref<engine::GameObject> yinsi_Btn;     // privacy policy button
    engine::Ref<engine::GameObject> moregame_Btn;  // more games button
    engine::Ref<engine::GameObject> zhuxiao_Btn;   // account deletion button
    engine::Ref<engine::GameObject> kefu_Btn;      // customer service button
    engine::Ref<engine::GameObject> boxPanel;      // the reward chest template; each offer copies it

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;
    void OnStart() override;

    // Asks the host for a reward video; `callback` runs once when the host reports it watched.
    // A later request replaces the callback of an earlier unanswered one.
    void ShowVideo(std::function<void()> callback);
    // The same for the host's start video.
    void StartVideo(std::function<void()> callback);
    // Interstitial: the pause form (true: "OnPanelCha", never gated) or the gated one (false:
    // "ChaPing" in rest time, in a listed city, after its cooldown).
    void ShowYuanSheng(bool panel);
    // The native pop-up interstitial ("ChaPing"), after its cooldown.
    void ShowNativeAutoPopup();
    // Offers a copy of the reward chest in rest time, in a listed city, on the chest's
    // channels; `callback` is the reward, granted after the chest's video.
    void ShowADBox(std::function<void()> callback);

    // Platform pages.
    void KeFu();
    void More();
    void YinSi();
    void ZhuXiao_Button();
    // Asks the host to report the channel (answered by SetPalform).
    void CallAndroidControlPalformShow();
    // Asks the host to report the game name (answered by GetGameNameCallBack).
    void GetGameName();
    // Stores the four platform page buttons.
    void SetBtn(engine::GameObject* yinsiBtn, engine::GameObject* moreBtn, engine::GameObject* zhuxiaoBtn,
                engine::GameObject* keFuBtn);
    void ShowBanner();
    void QuitGame() {}

    // ---- host to game
    void GameVideoCallBack();
    void GetGameNameCallBack(const std::string& name);
    void SetPalform(const std::string& name);

    // ---- the ad rules, at the local time and real clock of now
    bool IsNative();
    bool IsWorkDayAdBlockTime();
    bool CanShowAd();
    static bool InTimeRange();
    bool IsNativeAutoOnCooldown() const;
    // The city lookup: one GET of "<address>/getIp", waited for frame by frame.
    engine::Routine GetUrlText();

    // The rules' settings and state (city flag, city, cooldowns, calendar).
    AdGating& Gating() { return _gating; }
    const AdGating& Gating() const { return _gating; }

    // Where the city lookup stands.
    enum class CityLookup { Off, Refused, Pending, Done, Failed };
    CityLookup CityLookupState() const { return _cityLookup; }
    static std::string_view CityLookupName(CityLookup state);
    // The geo-IP address in use: --geoip-url, else the build configuration's; empty for none.
    const std::string& GeoIpAddress() const { return _geoIpAddress; }

    // True in the ad-free build.
    bool IsAdFree() const { return _useWhitePackage; }
    // True while a video request waits for its answer.
    bool HasPendingVideo() const { return static_cast<bool>(actionCallBack); }
    // The host methods called so far, in order (also those the host could not answer).
    const std::vector<std::string>& HostCalls() const { return _hostCalls; }

private:
    // Calls `method` on the host; false (logged) when the host cannot answer. Never throws.
    bool CallHost(const char* method);
    void ReadBuildConfig();

    bool _useWhitePackage = false;
    std::function<void()> actionCallBack;  // callback of the last unanswered video request
    AdGating _gating;
    std::string _geoIpAddress;
    CityLookup _cityLookup = CityLookup::Off;
    std::vector<std::string> _hostCalls;
};

}  // namespace game
