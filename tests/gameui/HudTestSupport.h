#pragma once

// Shared pieces of the HUD tests: a fresh world per test with the shipped assets, the real
// store in a temp folder (for the player state), the HUD made from its shipped template, and
// frames of a fixed step so the tween timings add up.

#include "engine/app/ObjectTemplate.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/render/RenderAssets.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "game/foundation/FoundationModule.h"
#include "game/foundation/GameInfo.h"
#include "game/player/PlayerManager.h"
#include "game/ui/CoinCountUI.h"
#include "game/ui/Crosshair.h"
#include "game/ui/GameInfoUI.h"
#include "game/ui/GameUiModule.h"
#include "game/ui/HudSpawner.h"
#include "game/ui/PopTipsUI.h"
#include "game/platform/PlatformModule.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game::hudtest {

class HudTest : public ::testing::Test {
protected:
    // Frames of 1/20 s: every duration of the HUD is a whole number of them.
    static constexpr float Step = 0.05f;

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        store = engine::KeyValueStore::Open(dir.File("prefs.sqlite3"));
        engine::Prefs::SetStore(store.get());
        engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
        engine::Assets::ClearCache();
        engine::RegisterRenderAssetLoaders();
        engine::RegisterUiComponentTypes();
        engine::ObjectTemplate::RegisterLoader();
        RegisterFoundationTypes();
        RegisterGameUiTypes();
        // The ad bridge reads its build configuration at creation.
        RegisterPlatformTypes();
        GameInfo::ResetInstance();
        engine::Cursor::Reset();
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world.reset();
        engine::Prefs::SetStore(nullptr);
        store.reset();
        GameInfo::ResetInstance();
        engine::Assets::ClearCache();
        engine::Cursor::Reset();
        engine::Log::SetEcho(true);
    }

    // The HUD as the yard shows it: a copy of the shipped template, live.
    engine::GameObject& MakeHud() {
        auto hudTemplate = engine::Assets::Load<engine::ObjectTemplate>("templates/Hud");
        hud = world->Instantiate(*hudTemplate->Root());
        coin = hud->GetComponentInChildren<CoinCountUI>();
        area = hud->GetComponentInChildren<GameInfoUI>();
        tips = hud->GetComponentInChildren<PopTipsUI>();
        crosshair = hud->GetComponentInChildren<Crosshair>();
        return *hud;
    }

    // A player state with `coins`, live in the world (a fresh record from the empty store).
    PlayerManager& MakePlayer(float coins) {
        engine::GameObject* object = world->CreateGameObject("Player");
        auto* manager = object->AddComponent<PlayerManager>();
        manager->SetCoin(coins, PlayerManager::Notify::No);
        player = manager;
        return *manager;
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) world->RunFrame(Step);
    }
    // Runs frames for `seconds` (a whole number of steps).
    void Play(float seconds) { RunFrames(static_cast<int>(seconds / Step + 0.5f)); }

    static engine::Vector2 AnchoredOf(const engine::Graphic& graphic) {
        return graphic.GetRectTransform()->AnchoredPosition();
    }

    engine::testing::TempDir dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    engine::GameObject* hud = nullptr;
    CoinCountUI* coin = nullptr;
    GameInfoUI* area = nullptr;
    PopTipsUI* tips = nullptr;
    Crosshair* crosshair = nullptr;
    PlayerManager* player = nullptr;
};

}  // namespace game::hudtest
