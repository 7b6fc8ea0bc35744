/*
 * Builds the HUD through HudSpawner, once from scene JSON with a template reference and once
 * without a template. The first path goes from parsed objects through the scene builder to an
 * activated scene, after which the spawner holds a live HUD copy; the second stops at a logged
 * warning.
 */
#include "tests/gameui/HudTestSupport.h"

#include "engine/app/SceneFile.h"
#include "engine/json/Json.h"
#include "game/foundation/EventSystemManager.h"

namespace game::hudtest {
namespace {

using HudSpawnerTest = HudTest;

TEST_F(HudSpawnerTest, AHudSpawnerInASceneMakesTheWholeHudFromOneTemplateReference) {
    const engine::JsonValue document = engine::Json::Parse(R"({"objects": [
        {"name": "HUD", "components": [{"type": "HudSpawner", "fields": {"hudTemplate": {"template": "templates/Hud"}}}]}]})");
    // The scene stays inert while the builder works, so the spawner's fields are set before
    // ActivateScene brings it to life; it needs hudTemplate to make the copy.
    const engine::SceneId scene = world->CreateScene("Yard", engine::SceneState::Inert);
    engine::SceneBuilder builder(*world, scene, "test scene");
    builder.Begin(*document.Find("objects"));
    builder.BuildAll();
    world->SetActiveScene(scene);
    world->ActivateScene(scene);

    const HudSpawner* spawner = world->FindObjectOfType<HudSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(spawner->Hud(), nullptr);
    EXPECT_EQ(spawner->Hud()->GetTransform().GetParent(), &spawner->GetTransform());
    auto* counter = spawner->Hud()->GetComponentInChildren<CoinCountUI>();
    ASSERT_NE(counter, nullptr);
    EXPECT_NE(spawner->Hud()->GetComponentInChildren<GameInfoUI>(), nullptr);
    EXPECT_NE(spawner->Hud()->GetComponentInChildren<PopTipsUI>(), nullptr);
    EXPECT_NE(spawner->Hud()->GetComponentInChildren<Crosshair>(), nullptr);
    // Live and listening: the copy's references point into the copy.
    EXPECT_TRUE(counter->addCoinText.Get()->GetTransform().IsChildOf(spawner->GetTransform()));
    EventSystemManager::OnCoinCountChanged.Invoke(42);
    EXPECT_EQ(counter->addCoinText.Get()->GetText(), "+$42.00");
    EXPECT_TRUE(counter->IsAnimating());
}

TEST_F(HudSpawnerTest, AHudSpawnerWithoutATemplateWarnsAndMakesNothing) {
    engine::GameObject* object = world->CreateGameObject("HUD");
    auto* spawner = object->AddComponent<HudSpawner>();
    // No frame has run: adding the component to an active object is enough to log the warning,
    // before a template could be assigned.
    EXPECT_EQ(spawner->Hud(), nullptr);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "has no hudTemplate"));
}

}  // namespace
}  // namespace game::hudtest
