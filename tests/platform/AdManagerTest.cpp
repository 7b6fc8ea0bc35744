// The bridge to the host: what reaches the host and when, the three answers, the reward
// callback taken once, the ad-free build, channel buttons, and hosts that cannot answer.
// The real desktop host answers where it can; a phone host (which cannot exist here) is stood
// in for by a recorder that answers only when the test sends the answer, or one that throws.

#include "tests/platform/PlatformTestSupport.h"

#include "engine/app/SceneManager.h"
#include "engine/host/HostMethods.h"
#include "engine/host/IHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiComponents.h"
#include "game/platform/AdStateDump.h"
#include "game/platform/PlantformBtns.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace game::platformtest {
namespace {

// A phone host: records each call; answers come only from the test.
class PhoneHost final : public engine::IHost {
public:
    explicit PhoneHost(std::vector<std::string>& calls, bool fails) : _calls(calls), _fails(fails) {}
    void Call(std::string_view method) override {
        _calls.emplace_back(method);
        if (_fails) throw std::runtime_error("java.lang.NoSuchMethodError: " + std::string(method));
    }

private:
    std::vector<std::string>& _calls;
    bool _fails;
};

class AdManagerTest : public PlatformTest {
protected:
    void InstallPhone(bool fails) {
        engine::HostBridge::Install(std::make_unique<PhoneHost>(phoneCalls, fails));
        host = nullptr;
    }
    // The host's "watched" answer, delivered at the start of the next frame.
    void AnswerVideo() { engine::HostBridge::SendToGame("AdManager", "GameVideoCallBack"); }

    std::vector<std::string> phoneCalls;
};

// Made at the same time as the bridge; asks for a video in its first frame.
class EagerRewardButton final : public engine::Component {
    ENGINE_COMPONENT(EagerRewardButton)
    int paid = 0;
    void OnStart() override {
        if (AdManager* ads = AdManager::instance()) ads->ShowVideo([this] { ++paid; });
    }
};

TEST_F(AdManagerTest, AWatchedVideoPaysOnceHoweverOftenTheHostAnswers) {
    InstallPhone(false);
    AdManager& ads = MakeAdManager();
    RunFrames(1);
    int paid = 0;
    ads.ShowVideo([&paid] { ++paid; });
    EXPECT_TRUE(ads.HasPendingVideo());
    EXPECT_EQ(paid, 0) << "nothing is paid before the host answers";
    AnswerVideo();
    AnswerVideo();  // a repeated answer
    RunFrames(1);
    AnswerVideo();  // a late one
    RunFrames(2);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(ads.HasPendingVideo());
    EXPECT_EQ(phoneCalls, (std::vector<std::string>{"GetGameName", "GameVideo"}));
}

TEST_F(AdManagerTest, TwoRequestsBeforeTheAnswerPayOnlyTheSecondOnce) {
    InstallPhone(false);
    AdManager& ads = MakeAdManager();
    RunFrames(1);
    int first = 0, second = 0;
    ads.ShowVideo([&first] { ++first; });
    RunFrames(1);
    ads.ShowVideo([&second] { ++second; });
    AnswerVideo();
    AnswerVideo();
    RunFrames(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The desktop host, headless, answers every request of one frame with one answer.
TEST_F(AdManagerTest, DesktopHostAnswersTwoRequestsOfOneFrameWithOnePayment) {
    AdManager& ads = MakeAdManager();
    RunFrames(1);
    int first = 0, second = 0;
    ads.ShowVideo([&first] { ++first; });
    ads.ShowVideo([&second] { ++second; });
    RunFrames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(HostReceived(), (std::vector<std::string>{"GetGameName", "GameVideo", "GameVideo"}));
}

// Every host call the game makes, against a host that cannot answer it (none installed, or a
// phone host without the method): the call is logged, nothing throws, the caller goes on and
// no reward is left waiting for a stray answer.
TEST_F(AdManagerTest, HostCallsThatCannotBeAnsweredAreLoggedAndNeverThrow) {
    for (const bool phoneFails : {false, true}) {
        SCOPED_TRACE(phoneFails ? "phone host without the methods" : "no host");
        NewWorld();
        engine::HostBridge::Reset();
        if (phoneFails) InstallPhone(true);
        engine::Log::Clear();
        AdManager& ads = MakeAdManager();
        ads.ChannName = "Oppo";
        ads.Gating().blackFwhiteT = false;
        SetNow("2026-03-14T10:00");
        EXPECT_NO_THROW(RunFrames(1));
        int paid = 0;
        EXPECT_NO_THROW(ads.ShowVideo([&paid] { ++paid; }));
        EXPECT_FALSE(ads.HasPendingVideo()) << "a video that was never asked for keeps no reward";
        EXPECT_NO_THROW(ads.StartVideo([&paid] { ++paid; }));
        EXPECT_NO_THROW(ads.ShowYuanSheng(false));
        EXPECT_NO_THROW(ads.ShowYuanSheng(true));
        EXPECT_NO_THROW(ads.ShowNativeAutoPopup());
        EXPECT_NO_THROW(ads.KeFu());
        EXPECT_NO_THROW(ads.More());
        EXPECT_NO_THROW(ads.YinSi());
        EXPECT_NO_THROW(ads.ZhuXiao_Button());
        EXPECT_NO_THROW(ads.CallAndroidControlPalformShow());
        AnswerVideo();
        EXPECT_NO_THROW(RunFrames(2));
        EXPECT_EQ(paid, 0);
        EXPECT_EQ(ads.HostCalls(), (std::vector<std::string>{"GetGameName", "GameVideo", "GameStartVideo", "ChaPing",
                                                             "OnPanelCha", "ChaPing", "KeFu", "More", "YinSi",
                                                             "ZhuXiao", "CallAndroidControlPalformShow"}));
        EXPECT_TRUE(engine::Log::Contains(phoneFails ? engine::LogLevel::Warning : engine::LogLevel::Info,
                                          "host call GameVideo"));
    }
}

// The ad-free build: every request is logged and dropped; only the game name is still asked.
TEST_F(AdManagerTest, AdFreeBuildSendsNoVideoInterstitialPageOrChannelRequest) {
    UseBuildConfig(true);
    AdManager& ads = MakeAdManager();
    ads.ChannName = "Oppo";
    ads.Gating().blackFwhiteT = false;
    SetNow("2026-03-14T10:00");  // rest time: every rule but the build's would let ads through
    RunFrames(1);
    int paid = 0;
    ads.ShowVideo([&paid] { ++paid; });
    ads.StartVideo([&paid] { ++paid; });
    ads.ShowYuanSheng(false);
    ads.ShowYuanSheng(true);
    ads.ShowNativeAutoPopup();
    ads.ShowADBox([&paid] { ++paid; });
    ads.KeFu();
    ads.More();
    ads.YinSi();
    ads.ZhuXiao_Button();
    ads.CallAndroidControlPalformShow();
    AnswerVideo();
    RunFrames(3);
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(ads.IsAdFree());
    EXPECT_EQ(HostReceived(), (std::vector<std::string>{"GetGameName"}));
    EXPECT_EQ(world->FindObjectOfType<BoxManager>(), nullptr);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "判断是否为白包 True"));
    const engine::JsonValue dump = AdStateDump::Build(&ads);
    EXPECT_TRUE(dump.Find("adFree")->AsBool());
    ASSERT_EQ(dump.Find("hostCalls")->Size(), 1u);
}

// The switch is read when the bridge is made, so a button that asks for a video in the very
// first frame, before the bridge's own first frame, already meets it.
TEST_F(AdManagerTest, AdFreeSwitchHoldsFromTheFirstFrameOfEveryComponent) {
    UseBuildConfig(true);
    auto* button = world->CreateGameObject("RewardButton")->AddComponent<EagerRewardButton>();
    MakeAdManager();
    AnswerVideo();
    RunFrames(3);
    EXPECT_FALSE(HostGot("GameVideo"));
    EXPECT_EQ(button->paid, 0);
}

// A build without its configuration is taken for the ad-free build, with an error.
TEST_F(AdManagerTest, MissingBuildConfigurationMeansNoAds) {
    engine::Assets::SetRoot(dir.Path());  // an asset folder without the configuration
    AdManager& ads = *world->CreateGameObject("AdManager")->AddComponent<AdManager>();
    EXPECT_TRUE(ads.IsAdFree());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "SO/AutoBuildConfig"));
    ads.ShowVideo([] {});
    EXPECT_FALSE(HostGot("GameVideo"));
}

TEST_F(AdManagerTest, OneBridgeForTheRunAndOnlyItsThreeAnswersAreOpenToTheHost) {
    AdManager& ads = MakeAdManager();
    engine::GameObject* second = world->CreateGameObject("AdManager");
    second->AddComponent<AdManager>();
    RunFrames(2);
    EXPECT_EQ(AdManager::instance(), &ads);
    std::vector<AdManager*> all;
    world->FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(ads.GameName, "Leafyard");  // the desktop host's answer to GetGameName
    const engine::GameObject& object = ads.GetGameObject();
    for (const char* open : {"GameVideoCallBack", "GetGameNameCallBack", "SetPalform"}) {
        EXPECT_TRUE(engine::HostMethods::Has(object, open)) << open;
    }
    for (const char* closed : {"ShowVideo", "ShowYuanSheng", "KeFu", "ShowADBox", "GetGameName"}) {
        EXPECT_FALSE(engine::HostMethods::Has(object, closed)) << closed;
    }
}

// ---- the platform page buttons by channel --------------------------------------------------

struct ChannelCase {
    const char* channel;
    bool yinsi, kefu, moregame, zhuxiao;  // shown after the host's answer
};
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << '"' << c.channel << '"'; }

class PlatformButtonsTest : public PlatformTest, public ::testing::WithParamInterface<ChannelCase> {
protected:
    engine::Button& MakeButton(const char* name, bool shown) {
        engine::GameObject* o = world->CreateGameObject(name);
        o->SetActive(shown);
        return *o->AddComponent<engine::Button>();
    }
};

// Laid out with the customer-service button hidden and the others shown, so "unchanged"
// shows as hidden and every "shown" is a change the answer made or kept.
const ChannelCase ChannelCases[] = {
    {"Vivo", true, true, false, false},   {"Oppo", true, true, true, false},
    {"HuaWei", true, false, false, true}, {"XiaoMi", true, false, false, false},
    {"Desktop", true, false, false, false}, {"vivo", true, false, false, false},
};

TEST_P(PlatformButtonsTest, HostAnswerShowsTheChannelsButtons) {
    const ChannelCase& c = GetParam();
    InstallHost(c.channel);
    AdManager& ads = MakeAdManager();
    auto* buttons = world->CreateGameObject("PlatformButtons")->AddComponent<PlantformBtns>();
    buttons->yinsiBtn = &MakeButton("YinSi", true);
    buttons->moreGameBtn = &MakeButton("MoreGame", true);
    buttons->zhuxiaoBtn = &MakeButton("ZhuXiao", true);
    buttons->KeFuBtn = &MakeButton("KeFu", false);
    buttons->OnEnable();  // the fields were set after the object became active
    RunFrames(1);
    EXPECT_TRUE(HostGot("CallAndroidControlPalformShow"));
    const auto shown = [&buttons](const engine::Ref<engine::Button>& b) { return b->GetGameObject().IsActiveSelf(); };
    EXPECT_TRUE(shown(buttons->moreGameBtn)) << "shown as laid out until the host answers";
    RunFrames(1);
    EXPECT_EQ(ads.ChannName, c.channel);
    EXPECT_EQ(shown(buttons->yinsiBtn), c.yinsi);
    EXPECT_EQ(shown(buttons->KeFuBtn), c.kefu);
    EXPECT_EQ(shown(buttons->moreGameBtn), c.moregame);
    EXPECT_EQ(shown(buttons->zhuxiaoBtn), c.zhuxiao);

    // Each shown button opens its page through the bridge; a hidden one cannot be pressed.
    Forget();
    buttons->yinsiBtn->Press();
    buttons->moreGameBtn->Press();
    buttons->zhuxiaoBtn->Press();
    buttons->KeFuBtn->Press();
    std::vector<std::string> pages;
    if (c.yinsi) pages.push_back("YinSi");
    if (c.moregame) pages.push_back("More");
    if (c.zhuxiao) pages.push_back("ZhuXiao");
    if (c.kefu) pages.push_back("KeFu");
    EXPECT_EQ(HostReceived(), pages);
}

INSTANTIATE_TEST_SUITE_P(Channels, PlatformButtonsTest, ::testing::ValuesIn(ChannelCases),
                         [](const ::testing::TestParamInfo<ChannelCase>& param) {
                             return std::string(param.param.channel) + (std::islower(param.param.channel[0]) ? "Lower" : "");
                         });

}  // namespace
}  // namespace game::platformtest

namespace game::platformtest {
namespace {

// Scene loads: the bridge of the first scene stays for the whole run, the one a reloaded menu
// brings destroys itself, and the reloaded menu's platform buttons ask the host again and
// answer on their own buttons.
TEST_F(PlatformTest, BridgeOutlivesSceneLoadsAndAReloadedMenuAsksTheHostAgain) {
    // A small menu scene of its own, beside the shipped configuration.
    engine::testing::TempDir assets;
    const std::string shipped = LEAFYARD_TEST_ASSET_DIR;
    std::filesystem::create_directories(assets.File("resources/SO"));
    std::filesystem::create_directories(assets.File("scenes"));
    for (const char* file : {"resources/SO/AutoBuildConfig.json", "resources/SO/AdCalendar.json"}) {
        std::filesystem::copy_file(shipped + "/" + file, assets.File(file));
    }
    assets.WriteFile("scenes/Menu.json", R"({"objects": [
        {"name": "AdManager", "components": [{"type": "AdManager", "fields": {"ChannName": "FromTheScene"}}]},
        {"name": "YinSi", "id": 1, "components": [{"type": "Button"}]},
        {"name": "More", "id": 2, "components": [{"type": "Button"}]},
        {"name": "ZhuXiao", "id": 3, "components": [{"type": "Button"}]},
        {"name": "KeFu", "id": 4, "components": [{"type": "Button"}]},
        {"name": "PlatformButtons", "components": [{"type": "PlantformBtns", "fields": {
            "yinsiBtn": {"ref": 1}, "moreGameBtn": {"ref": 2}, "zhuxiaoBtn": {"ref": 3}, "KeFuBtn": {"ref": 4}}}]}]})");
    engine::Assets::SetRoot(assets.Path());
    engine::Assets::ClearCache();
    InstallHost("Oppo");

    engine::SceneManager::LoadNow(*world, "Menu");
    AdManager* first = AdManager::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ChannName, "FromTheScene");
    RunFrames(2);
    EXPECT_EQ(first->ChannName, "Oppo");
    EXPECT_EQ(first->zhuxiao_Btn->IsActiveSelf(), false);

    engine::SceneManager::LoadNow(*world, "Menu");
    RunFrames(2);
    EXPECT_EQ(AdManager::instance(), first);
    std::vector<AdManager*> all;
    world->FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(first->ChannName, "Oppo") << "the surviving bridge keeps the host's channel";
    const auto calls = first->HostCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CallAndroidControlPalformShow"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetGameName"), 1);
    // The new scene's buttons were stored and set by the answer.
    ASSERT_NE(first->kefu_Btn.Get(), nullptr);
    EXPECT_EQ(first->kefu_Btn.Get(), world->Find("KeFu"));
    EXPECT_EQ(first->zhuxiao_Btn->IsActiveSelf(), false);
    EXPECT_EQ(first->moregame_Btn->IsActiveSelf(), true);
}

}  // namespace
}  // namespace game::platformtest
