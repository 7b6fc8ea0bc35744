#include "game/app/GameModule.h"

#include "engine/app/App.h"
#include "engine/core/World.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAdOverlay.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/control/ControlModule.h"
#include "game/control/GamepadBindings.h"
#include "game/foundation/FoundationModule.h"
#include "game/handling/HandlingModule.h"
#include "game/leafworld/LeafWorldModule.h"
#include "game/player/ILeafWorldLink.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerModule.h"
#include "game/platform/PlatformModule.h"
#include "game/player/PlayerStateDump.h"
#include "game/ui/GameUiModule.h"
#include "game/ui/GameSettings.h"
#include "game/ui/MenuDump.h"
#include "game/ui/MenusModule.h"
#include "game/ui/MobilePerformanceBootstrap.h"
#include "game/ui/LeafFinderUI.h"
#include "game/ui/PopTipsUI.h"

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

}  // namespace

void RegisterGameTypes() {
    RegisterFoundationTypes();
    RegisterPlayerTypes();
    RegisterLeafWorldTypes();
    RegisterControlTypes();
    RegisterHandlingTypes();
    RegisterGameUiTypes();
    RegisterPlatformTypes();
    RegisterMenuTypes();
}

namespace {
// What the command line asked of the demo player.
bool g_autoplay = false;
int g_autoplayAreas = 0;
}  // namespace

void InstallGame(engine::App& app) {
    app.readCommandLine = [&app](const engine::CommandLine& options) {
        g_autoplay = options.autoplay;
        g_autoplayAreas = options.autoplayAreas;
        // The demo player plays the yard: without --scene it starts there, not on the menu.
        if (g_autoplay) app.defaultScenes = {"MainScene"};
    };
    app.registerTypes = [] {
        RegisterGameTypes();
        GamepadBindings::Install();
        if (g_autoplay) {
            // Kept across scene loads: it plays whatever scene the game is in.
            engine::GameObject* demo = engine::World::Current().CreateGameObjectInScene("AutoPlayer", engine::World::PersistentScene);
            demo->AddComponent<AutoPlayer>()->areasToClear = g_autoplayAreas;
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
    app.dumpState = [] {
        engine::JsonValue dump = PlayerStateDump::Build(PlayerManager::Instance(), ILeafWorldLink::Current());
        engine::JsonValue screen = engine::JsonValue::MakeObject();
        screen.Add("tip", ShownTip());
        dump.Add("screen", std::move(screen));
        MenuDump::AddTo(dump);
        if (GameSettings::IsLoaded()) dump.Add("settings", GameSettings::ToJson(GameSettings::Current()));
        if (const AutoPlayer* demo = engine::World::Current().FindObjectOfType<AutoPlayer>()) {
            dump.Add("autoplay", demo->DumpState());
        }
        if (const LeafFinderUI* finder = engine::World::Current().FindObjectOfType<LeafFinderUI>()) {
            dump.Add("finder", finder->DumpState());
        }
        return engine::Json::Write(dump);
    };
}

}  // namespace game
