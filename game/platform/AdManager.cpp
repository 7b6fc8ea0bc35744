#include "game/platform/AdManager.h"

#include "engine/app/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostMethods.h"
#include "engine/net/HttpRequest.h"
#include "game/platform/AutoBuildConfig.h"
#include "game/platform/BoxManager.h"

#include <exception>
#include <string>
#include <utility>

// The build configuration is read at creation, before any component's first frame, so a
// button that asks for a video in its own first frame already meets the ad-free switch. A
// build without its configuration is a broken build: it is treated as ad-free, since showing
// ads in a build that must not have them is the worse of the two mistakes.
//
// The ad-free build sends no video, no interstitial (the native pop-up included), no page
// and no channel request; only the game name is still asked for.
//
// Host calls never throw into the game. A host that cannot answer leaves the caller to carry
// on with its own action, and a video that could not be asked for keeps no reward waiting,
// so a stray answer later pays nothing.

namespace game {

namespace {
engine::Ref<AdManager> g_instance;

// Visibility of one platform button on a channel: shown, hidden, or left as laid out.
enum class Show { Yes, No, Keep };
struct ChannelButtons {
    std::string_view channel;  // empty: any other channel
    Show yinsi, kefu, moregame, zhuxiao;
};
constexpr ChannelButtons ChannelTable[] = {
    {"Vivo", Show::Yes, Show::Yes, Show::No, Show::No},
    {"Oppo", Show::Yes, Show::Yes, Show::Yes, Show::No},
    {"HuaWei", Show::Yes, Show::No, Show::No, Show::Yes},
    {"XiaoMi", Show::Yes, Show::No, Show::No, Show::No},
    {"", Show::Yes, Show::Keep, Show::No, Show::No},
};

void Apply(engine::GameObject* button, Show show) {
    if (button && show != Show::Keep) button->SetActive(show == Show::Yes);
}
}  // namespace

AdManager* AdManager::instance() { return g_instance.Get(); }

void AdManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "ChannName", ChannName);
    engine::Visit(v, "GameName", GameName);
    engine::Visit(v, "yinsi_Btn", yinsi_Btn);
    engine::Visit(v, "moregame_Btn", moregame_Btn);
    engine::Visit(v, "zhuxiao_Btn", zhuxiao_Btn);
    engine::Visit(v, "kefu_Btn", kefu_Btn);
    engine::Visit(v, "boxPanel", boxPanel);
    engine::Visit(v, "switchInterstitialInterval", _gating.switchInterstitialInterval);
    engine::Visit(v, "nativeAutoInterval", _gating.nativeAutoInterval);
    engine::Visit(v, "blackFwhiteT", _gating.blackFwhiteT);
    engine::Visit(v, "currentCity", _gating.currentCity);
}

void AdManager::OnCreate() {
    if (instance() && instance() != this) {
        engine::World::Current().Destroy(GetGameObject());
        return;
    }
    g_instance = this;
    engine::World::Current().DontDestroyOnLoad(GetGameObject());
    ReadBuildConfig();
    _gating.SetCalendar(engine::Resources::Load<AdCalendar>(CalendarName));
    if (!_gating.Calendar()) engine::Log::Warning("No holiday calendar (" + std::string(CalendarName) + "); weekdays and hours alone decide");
    engine::RegisterHostMethod(*this, "GameVideoCallBack", [this](const std::string&) { GameVideoCallBack(); });
    engine::RegisterHostMethod(*this, "GetGameNameCallBack", [this](const std::string& name) { GetGameNameCallBack(name); });
    engine::RegisterHostMethod(*this, "SetPalform", [this](const std::string& name) { SetPalform(name); });
}

void AdManager::ReadBuildConfig() {
    std::string error;
    const std::shared_ptr<AutoBuildConfig> config =
        engine::Assets::TryLoad<AutoBuildConfig>(std::string("resources/") + std::string(BuildConfigName), &error);
    if (config) {
        _useWhitePackage = config->useNoAdPackage;
        _geoIpAddress = config->geoIpUrl;
    } else {
        engine::Log::Error("Build configuration " + std::string(BuildConfigName) + " unreadable (" + error +
                           "); running as the ad-free build");
        _useWhitePackage = true;
    }
    if (const std::string& flag = engine::App::Options().geoipUrl; !flag.empty()) _geoIpAddress = flag;
    engine::Log::Info(std::string("判断是否为白包 ") + (_useWhitePackage ? "True" : "False"));
}

void AdManager::OnDestroy() {
    if (instance() == this) g_instance = nullptr;
}

void AdManager::OnStart() {
    GetGameName();
    if (_geoIpAddress.empty()) {
        engine::Log::Info("City lookup off: no geo-IP address is set");
        return;
    }
    StartRoutine(GetUrlText());
}

std::string_view AdManager::CityLookupName(CityLookup state) {
    switch (state) {
        case CityLookup::Off: return "off";
        case CityLookup::Refused: return "refused";
        case CityLookup::Pending: return "pending";
        case CityLookup::Done: return "done";
        case CityLookup::Failed: return "failed";
    }
    return "off";
}

engine::Routine AdManager::GetUrlText() {
    std::string why;
    const std::optional<std::string> url = AdGating::LookupUrl(_geoIpAddress, &why);
    if (!url) {
        engine::Log::Warning("City lookup refused: " + why);
        _cityLookup = CityLookup::Refused;
        _gating.blackFwhiteT = true;
        co_return;
    }
    _cityLookup = CityLookup::Pending;
    engine::HttpRequest request = engine::HttpRequest::Get(*url, AdGating::LookupTimeoutSeconds);
    co_await engine::WaitUntil{[&request] { return request.IsDone(); }};
    const bool failed = request.IsNetworkError() || request.IsHttpError();
    if (failed) engine::Log::Warning("City lookup failed: " + (request.IsHttpError() ? "HTTP " + std::to_string(request.ResponseCode()) : request.Error()));
    const AdGating::LookupResult result = _gating.ApplyLookup(failed, request.IsTruncated(), request.Text());
    _cityLookup = result == AdGating::LookupResult::Failed ? CityLookup::Failed : CityLookup::Done;
}

bool AdManager::CallHost(const char* method) {
    _hostCalls.emplace_back(method);
    try {
        if (!engine::HostBridge::Current()) {
            // Tests and tools run scenes without a host; that is not a fault of theirs.
            engine::Log::Info(std::string("host call ") + method + " not made: no host");
            return false;
        }
        engine::HostBridge::Call(method);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("host call ") + method + " failed: " + e.what());
    } catch (...) {
        engine::Log::Warning(std::string("host call ") + method + " failed");
    }
    return false;
}

void AdManager::ShowVideo(std::function<void()> callback) {
    engine::Log::Info("弹出了视频广告!!");
    if (_useWhitePackage) return;
    actionCallBack = std::move(callback);
    if (!CallHost("GameVideo")) actionCallBack = nullptr;
}

void AdManager::StartVideo(std::function<void()> callback) {
    engine::Log::Info("弹出了视频广告!!");
    // A video is an ad: the ad-free build shows none, whichever kind.
    if (_useWhitePackage) return;
    actionCallBack = std::move(callback);
    if (!CallHost("GameStartVideo")) actionCallBack = nullptr;
}

void AdManager::ShowYuanSheng(bool panel) {
    engine::Log::Info("播放插屏广告");
    if (_useWhitePackage) return;
    if (panel) {
        CallHost("OnPanelCha");
        return;
    }
    if (_gating.TakeGatedInterstitial(engine::LocalClock::Now(), engine::Time::UnscaledTime())) CallHost("ChaPing");
}

void AdManager::ShowNativeAutoPopup() {
    // The native pop-up is an interstitial too, and the ad-free build shows none.
    if (_useWhitePackage) return;
    if (_gating.TakeNativeAutoPopup(engine::Time::UnscaledTime())) CallHost("ChaPing");
}

void AdManager::ShowADBox(std::function<void()> callback) {
    if (_useWhitePackage) return;
    if (!_gating.MayOfferChest(engine::LocalClock::Now(), ChannName)) return;
    engine::GameObject* chestTemplate = boxPanel.Get();
    if (!chestTemplate) {
        engine::Log::Warning("No reward chest template; the chest is not offered");
        return;
    }
    // Always the template, never an earlier copy: a copy may be half filled or already gone.
    engine::GameObject* copy = engine::World::Current().Instantiate(*chestTemplate);
    if (!copy) return;
    engine::World::Current().DontDestroyOnLoad(*copy);
    if (BoxManager* box = copy->GetComponentInChildren<BoxManager>(engine::IncludeInactive::Yes)) {
        box->ShowADBox(std::move(callback));
    } else {
        engine::Log::Warning("The reward chest template has no BoxManager");
        engine::World::Current().Destroy(*copy);
    }
}

void AdManager::KeFu() {
    engine::Log::Info("联系客服");
    if (!_useWhitePackage) CallHost("KeFu");
}

void AdManager::More() {
    engine::Log::Info("更多精彩");
    if (!_useWhitePackage) CallHost("More");
}

void AdManager::YinSi() {
    engine::Log::Info("隐私政策");
    if (!_useWhitePackage) CallHost("YinSi");
}

void AdManager::ZhuXiao_Button() {
    engine::Log::Info("注销账户");
    if (!_useWhitePackage) CallHost("ZhuXiao");
}

void AdManager::CallAndroidControlPalformShow() {
    if (!_useWhitePackage) CallHost("CallAndroidControlPalformShow");
}

void AdManager::GetGameName() {
    engine::Log::Info("获取名字");
    CallHost("GetGameName");
}

void AdManager::SetBtn(engine::GameObject* yinsiBtn, engine::GameObject* moreBtn, engine::GameObject* zhuxiaoBtn,
                       engine::GameObject* keFuBtn) {
    yinsi_Btn = yinsiBtn;
    moregame_Btn = moreBtn;
    zhuxiao_Btn = zhuxiaoBtn;
    kefu_Btn = keFuBtn;
}

void AdManager::ShowBanner() { engine::Log::Info("展示banner"); }

void AdManager::GameVideoCallBack() {
    // Taken before it runs: a repeated or late answer pays nothing more.
    std::function<void()> callback = std::move(actionCallBack);
    actionCallBack = nullptr;
    if (callback) callback();
}

void AdManager::GetGameNameCallBack(const std::string& name) { GameName = name; }

void AdManager::SetPalform(const std::string& name) {
    ChannName = name;
    const ChannelButtons* row = &ChannelTable[std::size(ChannelTable) - 1];
    for (const ChannelButtons& r : ChannelTable) {
        if (r.channel == name) {
            row = &r;
            break;
        }
    }
    Apply(yinsi_Btn.Get(), row->yinsi);
    Apply(kefu_Btn.Get(), row->kefu);
    Apply(moregame_Btn.Get(), row->moregame);
    Apply(zhuxiao_Btn.Get(), row->zhuxiao);
}

bool AdManager::IsNative() { return _gating.IsNative(engine::LocalClock::Now()); }

bool AdManager::IsWorkDayAdBlockTime() { return _gating.IsWorkDayAdBlockTime(engine::LocalClock::Now()); }

bool AdManager::CanShowAd() { return _gating.CanShowAd(engine::LocalClock::Now()); }

bool AdManager::InTimeRange() { return AdGating::InTimeRange(engine::LocalClock::Now()); }

bool AdManager::IsNativeAutoOnCooldown() const { return _gating.IsNativeAutoOnCooldown(engine::Time::UnscaledTime()); }

}  // namespace game
