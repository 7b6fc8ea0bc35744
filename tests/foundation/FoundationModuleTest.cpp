/*
 * Writes small JSON asset files into a temporary folder, loads them through engine::Assets and
 * compares the resulting objects with expected values. The fixture points the process-wide asset
 * root at that folder and clears whatever earlier tests left in the cache and in GameInfo, so a
 * test sees just the files it writes. Tables are then loaded by path or, for GameInfo, through
 * Instance(). Sprites and clips are not read from disk: a test puts an object in the cache under
 * the path its JSON mentions.
 */
#include "game/foundation/FoundationModule.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/render/Sprite.h"
#include "game/foundation/AudioInfoSO.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/PlayerSkill.h"
#include "game/foundation/SceneToolInfoSO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// Authored configuration files, read through the real loader from a temporary asset folder.
// The member names in these files are the ones the content is authored with, so a field
// described under another spelling would be left at its default here.

namespace game {
namespace {

namespace fs = std::filesystem;

class FoundationModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldRoot = engine::Assets::Root();
        // The test name keeps tests of this fixture out of each other's folders. The seed can
        // repeat between runs, so a folder left by an interrupted run may have this same name; it
        // is deleted before use.
        _root = fs::temp_directory_path() /
                ("leafyard_foundation_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_root);
        fs::create_directories(_root);
        engine::Assets::SetRoot(_root.string());
        // Without this, a table cached under a path such as resources/GameInfo would be returned
        // instead of the file written here.
        engine::Assets::ClearCache();
        GameInfo::ResetInstance();
        // Runs before each test, so registration has to tolerate being repeated within one
        // process.
        RegisterFoundationTypes();
    }
    // Drops the loaded objects before the old root returns, so later tests in the process don't
    // receive tables read from this folder.
    void TearDown() override {
        GameInfo::ResetInstance();
        engine::Assets::ClearCache();
        engine::Assets::SetRoot(_oldRoot);
        fs::remove_all(_root);
    }

    // Takes the path in the form Load takes it, without the extension, and creates missing parent
    // folders. The temporary stream closes at the end of its statement, so the text is on disk
    // before the caller loads it.
    void Write(const std::string& path, const std::string& text) {
        const fs::path file = _root / (path + ".json");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    std::string _oldRoot;
    fs::path _root;
};

TEST_F(FoundationModuleTest, GameInfoLoadsFromItsResourceFile) {
    // Sprites come from PNG files; one already in the cache stands in for it.
    auto sprite = std::make_shared<engine::Sprite>();
    // The path must equal the rewardSprite text below, as Add receives no other key to file the
    // sprite under.
    sprite->SetPath("sprites/reward_speed");
    engine::Assets::Add(sprite);
    Write("resources/GameInfo", R"({"type": "GameInfo", "fields": {"LeafAreaInfoList": [
        {"leafArea": "LanQiuChang", "areaName": "篮球场", "rewardSprite": "sprites/reward_speed",
         "rewardMessage": "速度提升", "rewardType": "SuDu", "rewardValue": 0.2},
        {"leafArea": "GongJuPeng", "areaName": "", "rewardType": "BangDaiNengLi"}
    ]}})");

    GameInfo* info = GameInfo::Instance();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->LeafAreaInfoList.size(), 2u);
    const LeafAreaInfo* court = info->GetAreaName(LeafArea::LanQiuChang);
    ASSERT_NE(court, nullptr);
    EXPECT_EQ(*court, (LeafAreaInfo{LeafArea::LanQiuChang, "篮球场", sprite, "速度提升", AreaRewardType::SuDu, 0.2f}));
    const LeafAreaInfo* shed = info->GetAreaName(LeafArea::GongJuPeng);
    ASSERT_NE(shed, nullptr);
    EXPECT_EQ(shed->rewardType, AreaRewardType::BangDaiNengLi);
    EXPECT_FALSE(shed->rewardSprite);
    EXPECT_EQ(shed->rewardValue, 0.0f);  // absent members keep their defaults
}

// The first call runs against an empty folder. Its failure must not be remembered, or the file
// written next would never be picked up.
TEST_F(FoundationModuleTest, GameInfoIsNoneWithoutItsFileUntilTheFileAppears) {
    EXPECT_EQ(GameInfo::Instance(), nullptr);
    Write("resources/GameInfo", R"({"type": "GameInfo", "fields": {"LeafAreaInfoList": [{"leafArea": "CheKu"}]}})");
    ASSERT_NE(GameInfo::Instance(), nullptr);
    EXPECT_NE(GameInfo::Instance()->GetAreaName(LeafArea::CheKu), nullptr);
}

TEST_F(FoundationModuleTest, PlayerSkillLoadsEveryGroup) {
    Write("config/PlayerSkill", R"({"type": "PlayerSkill", "fields": {
        "handSkills": [{"name": "连续收集", "description": "按住持续收集", "upgradeName": ["解锁"],
                        "rankType": "ContinuesCollect", "skill": [{"coastCoinCount": 100, "rankValue": [1]}]}],
        "RakeSkills": [{"rankType": "RakeLength", "skill": [{"coastCoinCount": 50, "rankValue": [1.5, 7]},
                                                            {"coastCoinCount": -5, "rankValue": []}]}],
        "BlowerSkills": [{"rankType": "BlowerRadius"}]
    }})");
    auto skills = engine::Assets::Load<PlayerSkill>("config/PlayerSkill");
    ASSERT_EQ(skills->handSkills.size(), 1u);
    EXPECT_EQ(skills->handSkills[0],
              (SkillInfo{"连续收集", "按住持续收集", {"解锁"}, RankType::ContinuesCollect, {Skill{100.0f, {1.0f}}}}));
    ASSERT_EQ(skills->RakeSkills.size(), 1u);
    // Whole numbers and fractions both become floats, so [1.5, 7] gives {1.5f, 7.0f}. A negative
    // cost and an empty value list load as written.
    EXPECT_EQ(skills->RakeSkills[0].skill, (std::vector<Skill>{Skill{50.0f, {1.5f, 7.0f}}, Skill{-5.0f, {}}}));
    ASSERT_EQ(skills->BlowerSkills.size(), 1u);
    EXPECT_EQ(skills->BlowerSkills[0].rankType, RankType::BlowerRadius);
    EXPECT_TRUE(skills->BlowerSkills[0].skill.empty());  // an ability without steps loads as such
}

TEST_F(FoundationModuleTest, SceneToolInfoAndSoundTableLoad) {
    // Inside the raw string, \n is a JSON escape of two characters; the parser turns it into the
    // real line break expected below.
    Write("config/tools/Blower", R"({"type": "SceneToolInfoSO", "fields": {"toolType": "ChuiYeJi", "coin": 1200,
        "toolName": "吹叶机", "toolTitle": "强力吹叶机", "toolDescription": "第一行\n第二行"}})");
    auto tool = engine::Assets::Load<SceneToolInfoSO>("config/tools/Blower");
    EXPECT_EQ(tool->GetToolType(), ToolType::ChuiYeJi);
    EXPECT_EQ(tool->Coin(), 1200.0f);
    EXPECT_EQ(tool->ToolName(), "吹叶机");
    EXPECT_EQ(tool->ToolTitle(), "强力吹叶机");
    EXPECT_EQ(tool->ToolDescription(), "第一行\n第二行");

    auto clip = std::make_shared<engine::AudioClip>();
    clip->SetPath("audio/leaf_grab");
    engine::Assets::Add(clip);
    Write("config/AudioInfo", R"({"type": "AudioInfoSO", "fields": {"audioInfos": [
        {"audioType": "LeafGrab", "clip": "audio/leaf_grab"}]}})");
    auto sounds = engine::Assets::Load<AudioInfoSO>("config/AudioInfo");
    EXPECT_EQ(sounds->audioInfos, (std::vector<AudioInfo>{AudioInfo{AudioType::LeafGrab, clip}}));
}

// The file is well formed but declares another type. The same failure shows in two ways:
// Instance() returns nullptr, while a direct Load throws AssetError.
TEST_F(FoundationModuleTest, FileOfAnotherTypeIsRefused) {
    Write("resources/GameInfo", R"({"type": "PlayerSkill", "fields": {}})");
    EXPECT_EQ(GameInfo::Instance(), nullptr);
    EXPECT_THROW(engine::Assets::Load<GameInfo>("resources/GameInfo"), engine::AssetError);
}

}  // namespace
}  // namespace game
