// Configuration assets as the game reads them: an empty entry in a table is left out with one
// warning naming the file and the entry (instead of becoming a default entry that hides the
// real one), and the program refuses to start on a missing or broken table.

#include "engine/app/ConfigAssets.h"
#include "engine/audio/AudioAssets.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "game/foundation/AudioInfoSO.h"
#include "game/foundation/FoundationModule.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/PlayerSkill.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace game {
namespace {

using engine::testing::RunProgram;
using engine::testing::TempDir;

// Fixture that loads tables written by the test itself: the asset root is a temporary folder, so
// nothing from the shipped assets is found unless a test copies it in.
class EmptyEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        // The types and the audio loaders are registered before any load, because the files below
        // name their type as text and one of them refers to a sound.
        RegisterFoundationTypes();
        engine::RegisterAudioAssetLoaders();
        engine::Assets::SetRoot(dir.Path());
        // Without this, an asset cached by an earlier test under the same name could be returned
        // in place of the file just written.
        engine::Assets::ClearCache();
    }
    void TearDown() override {
        // TearDown runs before the dir member is destroyed, so cached assets are dropped while
        // their folder still exists.
        engine::Assets::ClearCache();
        engine::Log::SetEcho(true);
    }
    // Counts log lines of any level that contain the fragment; the comparison adds 0 or 1 per
    // line, so a line holding the fragment twice still counts once.
    std::size_t Warnings(const std::string& fragment) const {
        std::size_t n = 0;
        for (const auto& line : engine::Log::Lines()) n += line.text.find(fragment) != std::string::npos;
        return n;
    }
    TempDir dir;
};

TEST_F(EmptyEntryTest, EmptyEntriesAreLeftOutWithOneWarningNamingTheFileAndTheEntry) {
    // Covers an empty entry before a real one, two after it, and a whole list that is null. The
    // null list must load as an empty list and give no warning.
    dir.WriteFile("config/Skills.json", R"({"type":"PlayerSkill","fields":{
        "handSkills":[null,{"rankType":"ContinuesCollect","skill":[{"coastCoinCount":120.0,"rankValue":[1.0]}]}],
        "RakeSkills":[{"rankType":"RakeLength","skill":[]},null,null],
        "BlowerSkills":null}})");
    // The copy does not create missing parent folders, so sounds has to exist first. The clip must
    // be a real file for the row's reference to resolve below.
    std::filesystem::create_directories(dir.File("sounds"));
    std::filesystem::copy(std::string(LEAFYARD_TEST_ASSET_DIR) + "/sounds/leaf_grab.wav", dir.File("sounds/leaf_grab.wav"));
    dir.WriteFile("config/Sounds.json", R"({"type":"AudioInfoSO","fields":{"audioInfos":[null,{"audioType":"LeafGrab","clip":"sounds/leaf_grab"}]}})");
    dir.WriteFile("resources/GameInfo.json", R"({"type":"GameInfo","fields":{"LeafAreaInfoList":[
        {"leafArea":"CheDao","rewardType":"SuDu","rewardValue":0.2},null]}})");

    // Each of the three tables is loaded once; a reload that parsed a file again would repeat its
    // warnings and upset the exact counts at the end.
    const auto skills = engine::Assets::Load<PlayerSkill>("config/Skills");
    ASSERT_EQ(skills->handSkills.size(), 1u);
    EXPECT_EQ(skills->handSkills[0].rankType, RankType::ContinuesCollect);
    EXPECT_EQ(skills->handSkills[0].skill.size(), 1u);  // the real entry, not an empty stand-in
    EXPECT_EQ(skills->RakeSkills.size(), 1u);
    EXPECT_TRUE(skills->BlowerSkills.empty());
    const auto sounds = engine::Assets::Load<AudioInfoSO>("config/Sounds");
    ASSERT_EQ(sounds->audioInfos.size(), 1u);
    EXPECT_NE(sounds->audioInfos[0].clip.Get(), nullptr);  // the real row, not a clipless stand-in
    const auto table = engine::Assets::Load<GameInfo>("resources/GameInfo");
    ASSERT_EQ(table->LeafAreaInfoList.size(), 1u);
    // The file's only real row is CheDao, so asking for another area must give null and not a row
    // made from the empty entry.
    EXPECT_EQ(table->GetAreaName(LeafArea::MenLang), nullptr);

    const std::string skillsFile = dir.File("config/Skills.json");
    // The index in a warning is the position in the file, not in the loaded list: RakeSkills
    // reports 1 and 2 although one entry is kept. The last fragment matches all the others, 1 + 2
    // + 1 + 1 = 5.
    const std::pair<std::string, std::size_t> expected[] = {
        {skillsFile + ": fields.handSkills[0] is empty; skipped", 1},
        {skillsFile + ": fields.RakeSkills[1] is empty; skipped", 1},
        {skillsFile + ": fields.RakeSkills[2] is empty; skipped", 1},
        {dir.File("config/Sounds.json") + ": fields.audioInfos[0] is empty; skipped", 1},
        {dir.File("resources/GameInfo.json") + ": fields.LeafAreaInfoList[1] is empty; skipped", 1},
        {"is empty; skipped", 5},
    };
    for (const auto& [line, count] : expected) EXPECT_EQ(Warnings(line), count) << line;
    // Together with the count of five above, this shows that loading gave no warning of another
    // kind.
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 5u);
}

// A copy of the shipped assets with one file spoiled: the game stops at start-up with exit
// code 2 and one error line naming the file.
TEST(ConfigAssetStart, AMissingOrBrokenTableStopsTheStartWithExitCodeTwo) {
    const std::string files[] = {"resources/GameInfo.json", "config/PlayerSkill.json", "config/AudioInfo.json"};
    for (const std::string& file : files) {
        for (const bool missing : {true, false}) {
            SCOPED_TRACE(file + (missing ? " missing" : " malformed"));
            // Fresh folders for each of the six runs, so the one spoiled file is the only
            // difference from the shipped assets.
            TempDir assets, data;
            std::filesystem::copy(LEAFYARD_TEST_ASSET_DIR, assets.Path(), std::filesystem::copy_options::recursive);
            // The malformed text stops inside an array, so it is invalid JSON whichever of the
            // three tables it replaces.
            if (missing) std::filesystem::remove(assets.File(file));
            else assets.WriteFile(file, R"({"type":"GameInfo","fields":{"LeafAreaInfoList":[)");
            // The frame limit lets the program end by itself if it wrongly accepts the table, so
            // the test then fails on the exit code instead of hanging.
            const auto r = RunProgram("leafyard", "--headless --frames 3 --scene MainScene --assets " + assets.Path() +
                                                      " --data-dir " + data.Path());
            EXPECT_EQ(r.exitCode, 2) << r.err;
            std::size_t errors = 0;
            for (std::size_t at = r.err.find("[error]"); at != std::string::npos; at = r.err.find("[error]", at + 1)) ++errors;
            EXPECT_EQ(errors, 1u) << r.err;
            EXPECT_NE(r.err.find(assets.File(file)), std::string::npos) << r.err;
        }
    }
}

// The asset folder holds this scene file alone, and the run must still end normally.
TEST(ConfigAssetStart, ASceneListingTheEventHubLoadsItAsAComponentThatDoesNothing) {
    TempDir assets, data;
    assets.WriteFile("scenes/Hub.json", R"({"objects":[{"name":"EventSystem","components":[{"type":"EventSystemManager"}]}]})");
    const auto r = RunProgram("leafyard", "--headless --frames 3 --scene Hub --assets " + assets.Path() + " --data-dir " + data.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The exit code alone would not show a component that was reported and then passed over, so
    // the output is searched for both tags.
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace game
