#include "game/app/GameModule.h"

#include "engine/app/App.h"
#include "engine/app/SceneManager.h"
#include "engine/core/World.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAdOverlay.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/control/ControlModule.h"
#include "game/control/GamepadBindings.h"
#include "game/foundation/FoundationModule.h"
#include "game/foundation/GameInfo.h"
#include "game/handling/HandlingModule.h"
#include "game/leafworld/LeafManager.h"
#include "game/handling/RakeStateDump.h"
#include "game/handling/PlayerLeafBagManager.h"
#include "game/leafworld/LeafWorldModule.h"
#include "game/player/ILeafWorldLink.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerModule.h"
#include "game/platform/AdManager.h"
#include "game/platform/AdStateDump.h"
#include "game/platform/PlatformModule.h"
#include "game/player/PlayerStateDump.h"
#include "game/ui/GameUiModule.h"
#include "game/ui/GameSettings.h"
#include "game/ui/MenuDump.h"
#include "game/ui/MenusModule.h"
#include "game/ui/MobilePerformanceBootstrap.h"
#include "game/ui/LeafFinderUI.h"
#include "game/ui/JournalPanelUI.h"
#include "game/ui/PanelStack.h"
#include "game/ui/PopTipsUI.h"
#include "game/tools/SceneToolStateDump.h"
#include "game/tools/ToolsModule.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace game {

namespace {

// The pop-up tip as the player sees it at the end of the run: its text while it shows (or fades
// in), null while hidden or fading out. Scripted runs check prompts with it.
engine::JsonValue ShownTip() {
    const PopTipsUI* tips = engine::World::Current().FindObjectOfType<PopTipsUI>();
    if (!tips || !tips->messageText) return nullptr;
    const engine::GameObject* shown = tips->popTipsObject.Get();
    if (shown && !shown->IsActiveInHierarchy()) return nullptr;
    if (tips->RunningFade() == PopTipsUI::Fade::Out) return nullptr;
    if (const engine::CanvasGroup* group = tips->canvasGroup.Get();
        group && group->alpha <= 0.0f && tips->RunningFade() != PopTipsUI::Fade::In) {
        return nullptr;
    }
    return tips->messageText->text;
}

// The panels open at the end of the run, bottom to top, by component name.
engine::JsonValue OpenPanels() {
    engine::JsonValue panels = engine::JsonValue::MakeArray();
    for (const std::string& name : PanelStack::OpenNames()) panels.Push(name);
    return panels;
}

// The journal's selected tab ("Main", "Upgrade", "Favorite", "Tips"), null without a journal.
engine::JsonValue JournalTab() {
    const JournalPanelUI* journal = engine::World::Current().FindObjectOfType<JournalPanelUI>();
    if (!journal) return nullptr;
    return engine::EnumName(journal->SelectedTab());
}

}  // namespace

void RegisterGameTypes() {
    RegisterFoundationTypes();
    RegisterPlayerTypes();
    RegisterLeafWorldTypes();
    RegisterControlTypes();
    RegisterHandlingTypes();
    RegisterGameUiTypes();
    RegisterPlatformTypes();
    RegisterToolTypes();
    RegisterMenuTypes();
}

namespace {
// What the command line asked of the demo player.
bool g_autoplay = false;
int g_autoplayAreas = 0;
double g_autoplayShots = 0;
std::string g_autoplayShotBase;
}  // namespace

void InstallGame(engine::App& app) {
    app.readCommandLine = [](const engine::CommandLine& options) {
        g_autoplay = options.autoplay;
        g_autoplayAreas = options.autoplayAreas;
        g_autoplayShots = options.autoplayShots;
        g_autoplayShotBase = options.screenshot.empty() ? "autoplay.png" : options.screenshot;
    };
    app.registerTypes = [] {
        RegisterGameTypes();
        GamepadBindings::Install();
        if (g_autoplay) {
            // Kept across scene loads: it plays whatever scene the game is in.
            engine::GameObject* demo = engine::World::Current().CreateGameObjectInScene("AutoPlayer", engine::World::PersistentScene);
            AutoPlayer* player = demo->AddComponent<AutoPlayer>();
            player->areasToClear = g_autoplayAreas;
            player->shotSeconds = g_autoplayShots;
            player->shotBase = g_autoplayShotBase;
        }
        // On the desktop a stand-in plays the phone's host activity.
        auto host = std::make_unique<engine::DesktopHost>(engine::DesktopHostSettings{});
        host->SetOverlay(std::make_unique<engine::UiAdOverlay>());
        engine::HostBridge::Install(std::move(host));
        engine::HostBridge::Attach(engine::World::Current());
    };
    app.beforeFirstScene = [] {
        MobilePerformanceBootstrap::Apply();
        // The player's own settings go over the start-up ones (30 frames a second by default).
        GameSettings::Load();
    };
    app.beforeShutdown = [] { engine::HostBridge::Reset(); };
    // The area table is found by name, so no scene reference loads it: a missing or broken one
    // would silently mean areas without rewards. A table that is there must be readable, and
    // the yard's assets must have one. (A folder of test scenes may go without.)
    app.afterFirstScene = [] {
        const bool present = std::filesystem::exists(engine::Assets::FilePath("resources/GameInfo", ".json"));
        if (present || engine::SceneManager::SceneExists("MainScene")) GameInfo::Require();
    };
    // --save-every (crash tests): every save differs from the one before in every record, so a
    // file holding part of one save and part of another shows. The balance counts the saves on
    // from the balance loaded, and the first leaf of every area is lifted to that height.
    auto drillStart = std::make_shared<std::optional<float>>();
    app.saveDrill = [drillStart](std::int64_t saveNumber) {
        PlayerManager* player = PlayerManager::Instance();
        if (!player) return false;
        if (!*drillStart) *drillStart = std::floor(player->CoinCount());
        const float mark = **drillStart + static_cast<float>(saveNumber);
        player->SetCoin(mark);
        if (LeafManager* world = LeafManager::Instance()) {
            std::span<LeafEntity> leaves = world->AllLeaves();
            std::vector<LeafArea> seen;
            for (std::size_t i = 0; i < leaves.size(); ++i) {
                if (std::find(seen.begin(), seen.end(), leaves[i].leafArea) != seen.end()) continue;
                seen.push_back(leaves[i].leafArea);
                engine::Vector3 lifted = leaves[i].position;
                lifted.y = mark;
                world->SetLeafPose(&leaves[i], static_cast<int>(i), lifted, leaves[i].rotation);
            }
        }
        player->SaveGame();
        return !engine::Prefs::Store().HasPendingChanges();
    };
    app.dumpState = [] {
        engine::JsonValue dump = PlayerStateDump::Build(PlayerManager::Instance(), ILeafWorldLink::Current());
        engine::JsonValue screen = engine::JsonValue::MakeObject();
        screen.Add("tip", ShownTip());
        screen.Add("panels", OpenPanels());
        screen.Add("journalTab", JournalTab());
        dump.Add("screen", std::move(screen));
        MenuDump::AddTo(dump);
        if (GameSettings::IsLoaded()) dump.Add("settings", GameSettings::ToJson(GameSettings::Current()));
        if (const AutoPlayer* demo = engine::World::Current().FindObjectOfType<AutoPlayer>()) {
            dump.Add("autoplay", demo->DumpState());
        }
        if (const LeafFinderUI* finder = engine::World::Current().FindObjectOfType<LeafFinderUI>()) {
            dump.Add("finder", finder->DumpState());
        }
        dump.Add("rake", RakeStateDump::Build());
        // The tied bags standing in the yard (recycled ones are gone).
        dump.Add("bags", PlayerLeafBagManager::DumpBags());
        dump.Add("ads", AdStateDump::Build(AdManager::instance()));
        dump.Add("sceneTools", SceneToolStateDump::Tools());
        dump.Add("toolInspection", SceneToolStateDump::Inspection());
        return engine::Json::Write(dump);
    };
}

}  // namespace game
