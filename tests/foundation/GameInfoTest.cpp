#include "game/foundation/GameInfo.h"

#include "engine/core/Asset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

LeafAreaInfo Row(LeafArea area, std::string name) {
    LeafAreaInfo row;
    row.leafArea = area;
    row.areaName = std::move(name);
    return row;
}

TEST(GameInfoTest, GetAreaNameReturnsTheFirstMatchingRowOrNone) {
    GameInfo info;
    info.LeafAreaInfoList = {Row(LeafArea::CheDao, "driveway"), Row(LeafArea::MenLang, "porch"),
                             Row(LeafArea::CheDao, "driveway again")};
    struct Case {
        LeafArea area;
        int expectedRow;  // index into the list, -1 for none
    };
    const std::vector<Case> cases = {
        {LeafArea::CheDao, 0},     // two rows: the earlier wins
        {LeafArea::MenLang, 1},
        {LeafArea::GongJuPeng, -1},
    };
    for (const Case& c : cases) {
        const LeafAreaInfo* row = info.GetAreaName(c.area);
        if (c.expectedRow < 0) {
            EXPECT_EQ(row, nullptr) << engine::EnumName(c.area);
        } else {
            EXPECT_EQ(row, &info.LeafAreaInfoList[static_cast<std::size_t>(c.expectedRow)]) << engine::EnumName(c.area);
        }
    }
    EXPECT_EQ(GameInfo{}.GetAreaName(LeafArea::MenLang), nullptr);  // empty table
}

// Stands in for the asset file: counts loads and fails while told to.
class GameInfoInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::ClearCache();
        GameInfo::ResetInstance();
        engine::Assets::RegisterLoader("GameInfo", [this](const std::string& path) -> std::shared_ptr<engine::Asset> {
            ++loads;
            lastPath = path;
            if (fail) throw engine::AssetError("no file for " + path);
            auto info = std::make_shared<GameInfo>();
            info->LeafAreaInfoList.push_back(Row(LeafArea::RuKou, "entrance"));
            return info;
        });
    }
    void TearDown() override {
        GameInfo::ResetInstance();
        engine::Assets::ClearCache();
    }

    int loads = 0;
    bool fail = false;
    std::string lastPath;
};

TEST_F(GameInfoInstanceTest, FirstUseLoadsByResourceNameAndCaches) {
    GameInfo* first = GameInfo::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(lastPath, "resources/GameInfo");
    ASSERT_NE(first->GetAreaName(LeafArea::RuKou), nullptr);
    EXPECT_EQ(first->GetAreaName(LeafArea::RuKou)->areaName, "entrance");

    EXPECT_EQ(GameInfo::Instance(), first);
    EXPECT_EQ(loads, 1);
}

TEST_F(GameInfoInstanceTest, MissingAssetGivesNoneAndTheNextUseTriesAgain) {
    fail = true;
    EXPECT_EQ(GameInfo::Instance(), nullptr);
    EXPECT_EQ(GameInfo::Instance(), nullptr);
    EXPECT_EQ(loads, 2);  // a failure is not cached

    fail = false;
    GameInfo* found = GameInfo::Instance();
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(GameInfo::Instance(), found);
    EXPECT_EQ(loads, 3);
}

TEST_F(GameInfoInstanceTest, ResetForgetsTheInstanceSoAFreshAssetIsPickedUp) {
    GameInfo* first = GameInfo::Instance();
    ASSERT_NE(first, nullptr);

    // Still in the asset cache: the same table comes back without reading it again.
    GameInfo::ResetInstance();
    EXPECT_EQ(GameInfo::Instance(), first);
    EXPECT_EQ(loads, 1);

    // Cache dropped too: the table is loaded afresh. keepAlive holds the old one, so the new
    // one cannot take its address.
    auto keepAlive = engine::Assets::Load<GameInfo>("resources/GameInfo");
    GameInfo::ResetInstance();
    engine::Assets::ClearCache();
    GameInfo* second = GameInfo::Instance();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(loads, 2);
}

}  // namespace
}  // namespace game
