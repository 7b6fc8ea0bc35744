#pragma once

// Shared pieces of the player-state tests: a fixture with a real store in a temp folder, a
// real world whose frames the tests run, the shipped asset folder, a recorder of every hub
// channel the player state raises, and a leaf world standing in for the one still to come.

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"
#include "engine/render/RenderAssets.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/FoundationModule.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/PlayerSkill.h"
#include "game/player/ILeafWorldLink.h"
#include "game/player/PlayerManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game::playertest {

inline std::string Name(LeafArea v) { return engine::EnumName(v); }
inline std::string Name(RankType v) { return engine::EnumName(v); }
inline std::string Name(ToolType v) { return engine::EnumName(v); }
inline std::string Name(AreaRewardType v) { return engine::EnumName(v); }
inline std::string Num(float v) { return engine::Json::Write(engine::JsonValue(v)); }
inline std::string Flag(bool v) { return v ? "true" : "false"; }

// Writes one line per raise of the channels the player state uses, in raise order, so a test
// can compare whole sequences. Also takes lines from the stand-in leaf world.
class HubRecorder {
public:
    HubRecorder() {
        using E = EventSystemManager;
        Track(E::OnCoinCountChanged, [this](float c) { Put("OnCoinCountChanged(" + Num(c) + ")"); });
        Track(E::OnCollectedLeafCountChanged,
              [this](int c, int m) { Put("OnCollectedLeafCountChanged(" + std::to_string(c) + "," + std::to_string(m) + ")"); });
        Track(E::OnPlayerInfoLoaded, [this](PlayerInfo&) { Put("OnPlayerInfoLoaded"); });
        Track(E::OnRankUpgraded,
              [this](RankType r, int n) { Put("OnRankUpgraded(" + Name(r) + "," + std::to_string(n) + ")"); });
        Track(E::OnRankUpgradeFailed, [this](RankType r) { Put("OnRankUpgradeFailed(" + Name(r) + ")"); });
        Track(E::OnAreaRewardClaimed,
              [this](LeafArea a, AreaRewardType t) { Put("OnAreaRewardClaimed(" + Name(a) + "," + Name(t) + ")"); });
        Track(E::OnPlayerMoveStatsChanged, [this] { Put("OnPlayerMoveStatsChanged"); });
        Track(E::OnLeafAreaChanged, [this](LeafArea a, int c, int t) {
            Put("OnLeafAreaChanged(" + Name(a) + "," + std::to_string(c) + "," + std::to_string(t) + ")");
        });
        Track(E::OnActiveLeafAreaChanged, [this](LeafArea a, bool has, int c, int t) {
            Put("OnActiveLeafAreaChanged(" + Name(a) + "," + Flag(has) + "," + std::to_string(c) + "," + std::to_string(t) + ")");
        });
        Track(E::OnLeafAreaCompletedTipRequested, [this](LeafArea a) { Put("OnLeafAreaCompletedTipRequested(" + Name(a) + ")"); });
        Track(E::ShowMessageEvent, [this](const std::string& m) { Put("ShowMessageEvent(" + m + ")"); });
        Track(E::OnSceneToolPurchased, [this](ToolType t) { Put("OnSceneToolPurchased(" + Name(t) + ")"); });
        Track(E::OnSceneToolPurchaseFailed, [this](ToolType t) { Put("OnSceneToolPurchaseFailed(" + Name(t) + ")"); });
    }
    ~HubRecorder() {
        for (auto& remove : _removers) remove();
    }
    HubRecorder(const HubRecorder&) = delete;
    HubRecorder& operator=(const HubRecorder&) = delete;

    void Put(std::string line) { lines.push_back(std::move(line)); }
    void Clear() { lines.clear(); }
    // Lines that start with `prefix`, in order.
    std::vector<std::string> Only(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
    }

    std::vector<std::string> lines;

private:
    template <class Channel, class Fn>
    void Track(Channel& channel, Fn fn) {
        const engine::DelegateToken token = channel.Add(fn);
        _removers.push_back([&channel, token] { channel.Remove(token); });
    }
    std::vector<std::function<void()>> _removers;
};

// Stands in for the leaf world: writes a record of its own on save, removes it on delete, and
// notes into the recorder what the store looked like at that moment.
class FakeLeafWorld final : public ILeafWorldLink {
public:
    static constexpr std::string_view RecordKey = "Quillmoor.LeafWorld.v1.MenLang";

    explicit FakeLeafWorld(HubRecorder* recorder) : _recorder(recorder) { Register(this); }
    ~FakeLeafWorld() override { Unregister(this); }
    FakeLeafWorld(const FakeLeafWorld&) = delete;
    FakeLeafWorld& operator=(const FakeLeafWorld&) = delete;

    void SaveLeafWorld() override {
        // What a flush would have cleared, had one come first.
        sawPlayerRecordPending = engine::Prefs::Store().HasPendingChanges() &&
                                 engine::Prefs::HasKey(PlayerManager::PlayerInfoPrefsKey);
        engine::Prefs::SetString(RecordKey, R"({"leaves":[]})");
        if (_recorder) _recorder->Put("SaveLeafWorld");
    }
    void DeleteLeafWorldSave() override {
        sawPlayerRecordGone = !engine::Prefs::HasKey(PlayerManager::PlayerInfoPrefsKey) &&
                              engine::Prefs::Store().HasPendingChanges();
        engine::Prefs::DeleteKey(RecordKey);
        if (_recorder) _recorder->Put("DeleteLeafWorldSave");
    }
    int DebugCollectAllLeavesInArea(LeafArea area) override {
        if (_recorder) _recorder->Put("DebugCollectAllLeavesInArea(" + Name(area) + ")");
        return debugCollected;
    }
    void GetSpawnAreaOrder(std::vector<LeafArea>& order) override { order = spawnOrder; }
    engine::JsonValue DumpState() override { return engine::Json::Parse(R"({"leaves":3})"); }

    bool sawPlayerRecordPending = false;
    bool sawPlayerRecordGone = false;
    int debugCollected = 0;
    std::vector<LeafArea> spawnOrder;

private:
    HubRecorder* _recorder;
};

// A table of one ability: `prices[i]` and `values[i]` make step i.
inline SkillInfo Ability(RankType rankType, std::vector<float> prices, std::vector<float> values) {
    SkillInfo info;
    info.rankType = rankType;
    info.name = Name(rankType);
    for (std::size_t i = 0; i < prices.size(); ++i) {
        Skill step;
        step.coastCoinCount = prices[i];
        if (i < values.size()) step.rankValue = {values[i]};
        info.skill.push_back(step);
    }
    return info;
}

inline LeafAreaInfo Row(LeafArea area, AreaRewardType type, float value, std::string message) {
    LeafAreaInfo row;
    row.leafArea = area;
    row.areaName = Name(area);
    row.rewardType = type;
    row.rewardValue = value;
    row.rewardMessage = std::move(message);
    return row;
}

// A real store in a temp folder, the shipped assets, and a fresh world per test.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        OpenStore();
        engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
        engine::Assets::ClearCache();
        RegisterFoundationTypes();
        engine::RegisterRenderAssetLoaders();
        GameInfo::ResetInstance();
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world.reset();
        engine::Prefs::SetStore(nullptr);
        store.reset();
        GameInfo::ResetInstance();
        engine::Assets::ClearCache();
        engine::Log::SetEcho(true);
    }

    std::string StorePath() const { return dir.File("x.sqlite3"); }
    void OpenStore() {
        engine::Prefs::SetStore(nullptr);
        store.reset();
        store = engine::KeyValueStore::Open(StorePath());
        engine::Prefs::SetStore(store.get());
    }
    // What the file holds under `key`, read through a second connection (empty when none).
    std::string OnDisk(std::string_view key) const {
        auto reader = engine::KeyValueStore::Open(StorePath());
        return reader->GetString(key, "");
    }
    bool OnDiskHas(std::string_view key) const { return engine::KeyValueStore::Open(StorePath())->HasKey(key); }

    // Makes the exact area table `rows` the game's GameInfo.
    void UseGameInfo(std::vector<LeafAreaInfo> rows) {
        auto info = std::make_shared<GameInfo>();
        info->SetPath("resources/GameInfo");
        info->LeafAreaInfoList = std::move(rows);
        engine::Assets::Add(info);
        GameInfo::ResetInstance();
    }
    // A three-area table with one reward of each plain kind.
    void UseSmallGameInfo() {
        UseGameInfo({Row(LeafArea::MenLang, AreaRewardType::ChongCi, 0, "获得冲刺能力"),
                     Row(LeafArea::LanQiuChang, AreaRewardType::SuDu, 0.2f, "移动速度提升"),
                     Row(LeafArea::CheDao, AreaRewardType::BangDaiNengLi, 0, "")});
    }

    // A player object in a scene of its own, built inert so its settings can be filled first
    // (as a scene file fills them: `fields` is the component's JSON), then made live. `setup`
    // may set the public settings. Runs one frame so OnStart has run too.
    PlayerManager* MakePlayer(std::string_view fields = "{}", const std::function<void(PlayerManager&)>& setup = {},
                              engine::Vector3 position = {0, 0, 0}) {
        const engine::SceneId scene = world->CreateScene("Yard", engine::SceneState::Inert);
        engine::GameObject* object = world->CreateGameObjectInScene("Player", scene);
        object->GetTransform().SetPosition(position);
        engine::GameObject* point = world->CreateGameObject("CollectPoint", &object->GetTransform());
        point->GetTransform().SetLocalPosition({0, 1, 0.5f});
        auto* player = object->AddComponent<PlayerManager>();
        const engine::JsonValue description = engine::Json::Parse(fields);
        engine::JsonFieldReader reader(description);
        player->VisitFields(reader);
        player->collectLeafRoot = &point->GetTransform();
        if (setup) setup(*player);
        world->ActivateScene(scene);
        world->RunFrame(1.0f / 30.0f);
        return player;
    }
    // Drops the world (and its player) for a fresh one; the store stays as it is.
    void FreshWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::Log::Clear();
    }
    void RunFrames(int count, float delta = 1.0f / 30.0f) {
        for (int i = 0; i < count; ++i) world->RunFrame(delta);
    }

    engine::testing::TempDir dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
};

}  // namespace game::playertest
