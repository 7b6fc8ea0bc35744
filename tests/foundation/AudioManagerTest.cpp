// The audio service in a real world: pooled players instanced from the shipped template,
// returned by their routine after the clip's length in game time, and the sound table's
// failure cases. The sound device is never opened, so every call works and nothing is heard.

#include "engine/app/ObjectTemplate.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/foundation/AudioEffect.h"
#include "game/foundation/AudioInfoSO.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/FoundationModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr float FrameTime = 1.0f / 30.0f;

// A silent clip of exactly `seconds` at 1000 samples a second.
engine::AssetRef<engine::AudioClip> Clip(float seconds) {
    const auto frames = static_cast<std::size_t>(seconds * 1000.0f + 0.5f);
    return engine::AssetRef<engine::AudioClip>(
        std::make_shared<engine::AudioClip>(std::vector<std::int16_t>(frames, 0), 1, 1000));
}

AudioInfo Row(AudioType type, engine::AssetRef<engine::AudioClip> clip) {
    AudioInfo row;
    row.audioType = type;
    row.clip = std::move(clip);
    return row;
}

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
        engine::Assets::ClearCache();
        engine::ObjectTemplate::RegisterLoader();
        engine::RegisterAudioAssetLoaders();
        RegisterFoundationTypes();
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world.reset();
        engine::Assets::ClearCache();
        engine::Log::SetEcho(true);
    }

    // The service with its pool under a child object, made live as a scene load would.
    AudioManager* MakeService(std::vector<AudioInfo> rows, int poolSize) {
        const engine::SceneId scene = world->CreateScene("Yard", engine::SceneState::Inert);
        engine::GameObject* object = world->CreateGameObjectInScene("AudioManager", scene);
        pool = &world->CreateGameObject("Pool", &object->GetTransform())->GetTransform();
        auto* service = object->AddComponent<AudioManager>();
        service->poolTransform = pool;
        service->audioEffectPrefab = Template();
        service->poolSize = poolSize;
        auto table = std::make_shared<AudioInfoSO>();
        table->audioInfos = std::move(rows);
        service->_audioInfoSo = engine::AssetRef<AudioInfoSO>(table);
        world->ActivateScene(scene);
        world->SetActiveScene(scene);
        return service;
    }
    // The shipped player template's effect.
    static AudioEffect* Template() {
        auto asset = engine::Assets::Load<engine::ObjectTemplate>("templates/AudioEffect");
        return asset->Root() ? asset->Root()->GetComponent<AudioEffect>() : nullptr;
    }
    int ActivePlayers() const {
        int active = 0;
        for (engine::Transform* child : pool->Children()) active += child->GetGameObject().IsActiveSelf() ? 1 : 0;
        return active;
    }
    engine::AudioSource* SourceOf(std::size_t child) const {
        return pool->GetChild(child)->GetGameObject().GetComponent<engine::AudioSource>();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->RunFrame(FrameTime);
    }

    std::unique_ptr<engine::World> world;
    engine::Transform* pool = nullptr;
};

TEST_F(AudioManagerTest, ShippedTableAndTemplateAreWired) {
    auto table = engine::Assets::Load<AudioInfoSO>("config/AudioInfo");
    ASSERT_EQ(table->audioInfos.size(), 1u);
    EXPECT_EQ(table->audioInfos[0].audioType, AudioType::LeafGrab);
    ASSERT_TRUE(table->audioInfos[0].clip);
    EXPECT_EQ(table->audioInfos[0].clip->Path(), "sounds/leaf_grab");
    EXPECT_GT(table->audioInfos[0].clip->Length(), 0.0f);
    AudioEffect* effect = Template();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->audioSource.Get(), effect->GetGameObject().GetComponent<engine::AudioSource>());
}

TEST_F(AudioManagerTest, PoolGrowsWhenEveryPlayerIsBusyAndKeepsTheNewOne) {
    AudioManager* service = MakeService({Row(AudioType::LeafGrab, Clip(0.5f))}, 2);
    EXPECT_EQ(AudioManager::Instance(), service);
    EXPECT_EQ(pool->ChildCount(), 2u);
    EXPECT_EQ(service->PooledEffectCount(), 2u);
    EXPECT_EQ(ActivePlayers(), 0);

    // Three sounds in one frame with two idle players: a third is made.
    for (int i = 0; i < 3; ++i) service->PlayOnShotRandom(AudioType::LeafGrab);
    EXPECT_EQ(pool->ChildCount(), 3u);
    EXPECT_EQ(service->PooledEffectCount(), 0u);
    EXPECT_EQ(ActivePlayers(), 3);

    // 0.5 s at 1/30 s frames: back in the 16th frame (15 frames are exactly 0.5 s; the wait
    // ends at the first frame at or after it).
    Frames(20);
    EXPECT_EQ(service->PooledEffectCount(), 3u);
    EXPECT_EQ(ActivePlayers(), 0);
    EXPECT_EQ(pool->ChildCount(), 3u);
    // The next three sounds need no new player.
    for (int i = 0; i < 3; ++i) service->PlayOnShot(AudioType::LeafGrab);
    EXPECT_EQ(pool->ChildCount(), 3u);
}

TEST_F(AudioManagerTest, APlayerReturnsAfterTheClipsFullLengthEvenAtPitchTwo) {
    AudioManager* service = MakeService({Row(AudioType::LeafGrab, Clip(0.5f))}, 1);
    SourceOf(0)->SetPitch(2);
    const double start = engine::Time::GameTime();
    service->PlayOnShot(AudioType::LeafGrab);  // keeps the pitch it finds
    EXPECT_EQ(SourceOf(0)->pitch, 2.0f);
    // At pitch 2 the sound lasts 0.25 s, but the player stays busy for the whole 0.5 s.
    while (engine::Time::GameTime() - start < 0.45) Frames(1);
    EXPECT_EQ(service->PooledEffectCount(), 0u);
    EXPECT_TRUE(pool->GetChild(0)->GetGameObject().IsActiveSelf());
    while (engine::Time::GameTime() - start < 0.5 + FrameTime) Frames(1);
    EXPECT_EQ(service->PooledEffectCount(), 1u);
    EXPECT_FALSE(pool->GetChild(0)->GetGameObject().IsActiveSelf());
}

TEST_F(AudioManagerTest, TheWaitRunsOnGameTimeAndStopsWhileTheGameIsPaused) {
    AudioManager* service = MakeService({Row(AudioType::LeafGrab, Clip(0.2f))}, 1);
    service->PlayOnShot(AudioType::LeafGrab);
    engine::Time::SetTimeScale(0);
    Frames(30);  // a real second, no game time
    EXPECT_EQ(service->PooledEffectCount(), 0u);
    engine::Time::SetTimeScale(1);
    Frames(8);  // 0.27 s of game time
    EXPECT_EQ(service->PooledEffectCount(), 1u);
}

TEST_F(AudioManagerTest, RandomPitchSpansOneToTwo) {
    engine::Random::InitState(11);
    AudioManager* service = MakeService({Row(AudioType::LeafGrab, Clip(0.1f))}, 1);
    float lowest = 3, highest = 0;
    for (int i = 0; i < 200; ++i) {
        service->PlayOnShotRandom(AudioType::LeafGrab);
        const float pitch = SourceOf(0)->pitch;
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
        Frames(4);  // 0.133 s: back in the pool, so the same player plays again
        ASSERT_EQ(pool->ChildCount(), 1u);
    }
    EXPECT_GE(lowest, AudioEffect::MinRandomPitch);
    EXPECT_LE(highest, AudioEffect::MaxRandomPitch);
    EXPECT_LT(lowest, 1.1f);
    EXPECT_GT(highest, 1.9f);
}

TEST_F(AudioManagerTest, ASoundWithoutAClipLogsTwoErrorsAndPlaysNothing) {
    AudioManager* service = MakeService({Row(AudioType::LeafGrab, nullptr)}, 1);
    engine::Log::Clear();
    service->PlayOnShotRandom(AudioType::LeafGrab);
    std::vector<std::string> errors;
    for (const engine::LogLine& line : engine::Log::Lines()) {
        if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"LeafGrab 没有被添加", "Audio effect not found: LeafGrab"}));
    EXPECT_EQ(service->PooledEffectCount(), 1u);
    EXPECT_EQ(ActivePlayers(), 0);
    engine::AssetRef<engine::AudioClip> clip;
    EXPECT_FALSE(service->GetAudioClip(AudioType::LeafGrab, clip));

    // A table without the row at all says the same.
    AudioManager* empty = MakeService({}, 0);
    engine::Log::Clear();
    empty->PlayOnShot(AudioType::LeafGrab);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "LeafGrab 没有被添加"));
}

TEST_F(AudioManagerTest, ADuplicateRowKeepsTheFirstClipAndWarns) {
    const engine::AssetRef<engine::AudioClip> first = Clip(0.2f);
    const engine::AssetRef<engine::AudioClip> second = Clip(1.0f);
    AudioManager* service = MakeService({Row(AudioType::LeafGrab, first), Row(AudioType::LeafGrab, second)}, 1);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "lists LeafGrab more than once"));
    EXPECT_EQ(service->KnownSoundCount(), 1u);
    engine::AssetRef<engine::AudioClip> clip;
    ASSERT_TRUE(service->GetAudioClip(AudioType::LeafGrab, clip));
    EXPECT_EQ(clip, first);
    // And the pool still works.
    service->PlayOnShot(AudioType::LeafGrab);
    Frames(8);
    EXPECT_EQ(service->PooledEffectCount(), 1u);
}

TEST_F(AudioManagerTest, APlayerWithoutAServiceDestroysItselfWhenDone) {
    AudioEffect* effect = engine::Instantiate(*Template());
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(AudioManager::Instance(), nullptr);
    engine::Ref<engine::GameObject> object = &effect->GetGameObject();
    effect->PlayOnShot(Clip(0.1f));
    Frames(5);
    EXPECT_TRUE(object.IsNone());
}

}  // namespace
}  // namespace game
