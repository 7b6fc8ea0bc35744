#include "game/app/GameModule.h"

#include "engine/app/App.h"
#include "engine/core/World.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAdOverlay.h"
#include "game/control/ControlModule.h"
#include "game/foundation/FoundationModule.h"
#include "game/handling/HandlingModule.h"
#include "game/leafworld/LeafWorldModule.h"
#include "game/player/ILeafWorldLink.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerModule.h"
#include "game/platform/PlatformModule.h"
#include "game/player/PlayerStateDump.h"
#include "game/ui/GameUiModule.h"
#include "game/ui/JournalPanelUI.h"
#include "game/ui/PanelStack.h"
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
}

void InstallGame(engine::App& app) {
    app.registerTypes = [] {
        RegisterGameTypes();
        // On the desktop a stand-in plays the phone's host activity.
        auto host = std::make_unique<engine::DesktopHost>(engine::DesktopHostSettings{});
        host->SetOverlay(std::make_unique<engine::UiAdOverlay>());
        engine::HostBridge::Install(std::move(host));
        engine::HostBridge::Attach(engine::World::Current());
    };
    app.beforeShutdown = [] { engine::HostBridge::Reset(); };
    app.dumpState = [] {
        engine::JsonValue dump = PlayerStateDump::Build(PlayerManager::Instance(), ILeafWorldLink::Current());
        engine::JsonValue screen = engine::JsonValue::MakeObject();
        screen.Add("tip", ShownTip());
        screen.Add("panels", OpenPanels());
        screen.Add("journalTab", JournalTab());
        dump.Add("screen", std::move(screen));
        return engine::Json::Write(dump);
    };
}

}  // namespace game
