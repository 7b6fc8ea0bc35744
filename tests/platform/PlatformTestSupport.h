#pragma once

// Shared pieces of the ad bridge tests: a fresh world per test with the shipped assets, the
// real store in a temp folder (for the player state), the real desktop host installed (headless,
// so a video is answered in the next frame), the local clock set by the test, and helpers that
// make the bridge with the build switch and the calendar the test asks for.

#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/app/ObjectTemplate.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/LocalClock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/foundation/FoundationModule.h"
#include "game/foundation/GameInfo.h"
#include "game/platform/AdCalendar.h"
#include "game/platform/AdManager.h"
#include "game/platform/AutoBuildConfig.h"
#include "game/platform/BoxManager.h"
#include "game/platform/PlatformModule.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerModule.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace game::platformtest {

class PlatformTest : public ::testing::Test {
protected:
    // Frames of 1/4 s: real time stays a whole number of quarters, so cooldown sums are exact.
    static constexpr float Step = 0.25f;

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::Application::SetHeadless(true);
        store = engine::KeyValueStore::Open(dir.File("prefs.sqlite3"));
        engine::Prefs::SetStore(store.get());
        engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
        engine::Assets::ClearCache();
        engine::RegisterEngineTypes();
        RegisterFoundationTypes();
        RegisterPlayerTypes();
        RegisterPlatformTypes();
        GameInfo::ResetInstance();
        world = std::make_unique<engine::World>();
        InstallHost("Desktop");
    }
    void TearDown() override {
        world.reset();
        engine::HostBridge::Reset();
        engine::LocalClock::UseSystemClock();
        engine::Prefs::SetStore(nullptr);
        store.reset();
        GameInfo::ResetInstance();
        engine::Assets::ClearCache();
        engine::Log::SetEcho(true);
    }

    // A fresh world (templates and assets are loaded again into it) with a desktop host.
    void NewWorld(const std::string& channel = "Desktop") {
        world.reset();
        engine::Assets::ClearCache();
        world = std::make_unique<engine::World>();
        InstallHost(channel);
    }

    // Puts a desktop host reporting `channel` in place.
    void InstallHost(const std::string& channel) {
        engine::DesktopHostSettings settings;
        settings.channel = channel;
        auto made = std::make_unique<engine::DesktopHost>(settings);
        host = made.get();
        engine::HostBridge::Install(std::move(made));
        engine::HostBridge::Attach(*world);
    }

    // The build configuration the next bridge reads, in place of the shipped one.
    static void UseBuildConfig(bool adFree, const std::string& geoIpUrl = "") {
        auto config = std::make_shared<AutoBuildConfig>();
        config->useNoAdPackage = adFree;
        config->geoIpUrl = geoIpUrl;
        config->SetPath("resources/" + std::string(AdManager::BuildConfigName));
        engine::Assets::Add(config);
    }
    // The shipped calendar with `extraHolidays` and `extraMakeUpDays` added.
    static void UseCalendarWith(const std::vector<std::string>& extraHolidays,
                                const std::vector<std::string>& extraMakeUpDays) {
        auto shipped = engine::Resources::Load<AdCalendar>(AdManager::CalendarName);
        ASSERT_NE(shipped, nullptr);
        auto calendar = std::make_shared<AdCalendar>(*shipped);
        calendar->holidays.insert(calendar->holidays.end(), extraHolidays.begin(), extraHolidays.end());
        calendar->vacations.insert(calendar->vacations.end(), extraMakeUpDays.begin(), extraMakeUpDays.end());
        calendar->SetPath("resources/" + std::string(AdManager::CalendarName));
        engine::Assets::Add(calendar);
    }

    // The bridge, as the yard has it: on an object named AdManager, with the chest template.
    AdManager& MakeAdManager() {
        engine::GameObject* object = world->CreateGameObject("AdManager");
        auto* ads = object->AddComponent<AdManager>();
        auto chest = engine::Assets::Load<engine::ObjectTemplate>("templates/RewardChest");
        ads->boxPanel = chest->Root();
        return *ads;
    }

    // A player state with `coins` (a fresh record from the empty store).
    PlayerManager& MakePlayer(float coins) {
        auto* manager = world->CreateGameObject("Player")->AddComponent<PlayerManager>();
        manager->SetCoin(coins, PlayerManager::Notify::No);
        return *manager;
    }

    static void SetNow(const char* text) {
        const auto now = engine::LocalDateTime::Parse(text);
        ASSERT_TRUE(now.has_value()) << text;
        engine::LocalClock::SetStart(*now);
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) world->RunFrame(Step);
    }

    // The host methods the desktop host received since the last Forget.
    std::vector<std::string> HostReceived() const {
        std::vector<std::string> names;
        for (const engine::HostCall& call : host->Calls()) names.push_back(call.method);
        return names;
    }
    bool HostGot(const std::string& method) const {
        const auto names = HostReceived();
        return std::find(names.begin(), names.end(), method) != names.end();
    }
    void Forget() { host->ClearCalls(); }

    engine::testing::TempDir dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    engine::DesktopHost* host = nullptr;
};

}  // namespace game::platformtest
