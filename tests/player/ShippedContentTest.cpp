// The content the game ships with: the area table, the upgrade tables and the yard's player,
// read through the real loaders from the asset folder.

#include "tests/player/PlayerTestSupport.h"

#include "engine/app/App.h"
#include "engine/app/SceneManager.h"
#include "engine/render/Sprite.h"
#include "game/app/GameModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace game::playertest {
namespace {

// Leaves per area as the README's pacing notes give them (the yard is baked with these).
const std::map<LeafArea, int> LeavesPerArea = {
    {LeafArea::MenLang, 1500},  {LeafArea::RuKou, 2500},    {LeafArea::CheDao, 4000},     {LeafArea::CheKu, 3000},
    {LeafArea::LanQiuChang, 9000}, {LeafArea::QianYuan, 12000}, {LeafArea::GongJuPeng, 6000},
};

// The scene loader, installed into the test's world for as long as a test needs it.
// The yard names the engine's components and the whole game's, as the game program has them.
void RegisterYardTypes() {
    engine::RegisterEngineTypes();
    game::RegisterGameTypes();
}

struct SceneManagerGuard {
    explicit SceneManagerGuard(engine::World& world) { engine::SceneManager::Install(world); }
    ~SceneManagerGuard() { engine::SceneManager::Uninstall(); }
    SceneManagerGuard(const SceneManagerGuard&) = delete;
    SceneManagerGuard& operator=(const SceneManagerGuard&) = delete;
};

using ContentTest = PlayerTest;

TEST_F(ContentTest, TheAreaTableHasOneFullRowPerArea) {
    std::string error;
    const auto info = engine::Assets::TryLoad<GameInfo>("resources/GameInfo", &error);
    ASSERT_NE(info, nullptr) << error;
    ASSERT_EQ(info->LeafAreaInfoList.size(), 7u);
    std::set<LeafArea> areas;
    std::set<AreaRewardType> rewards;
    for (const LeafAreaInfo& row : info->LeafAreaInfoList) {
        SCOPED_TRACE(Name(row.leafArea));
        areas.insert(row.leafArea);
        rewards.insert(row.rewardType);
        EXPECT_FALSE(row.areaName.empty());
        EXPECT_GT(static_cast<unsigned char>(row.areaName[0]), 0x7f);  // a Chinese name
        EXPECT_FALSE(row.rewardMessage.empty());
        ASSERT_TRUE(row.rewardSprite);
        EXPECT_EQ(row.rewardSprite->Rect().z, 64.0f);
        const bool hasAmount = row.rewardType == AreaRewardType::SuDu || row.rewardType == AreaRewardType::LuoYeJiaZhi;
        EXPECT_EQ(row.rewardValue > 0, hasAmount);
    }
    EXPECT_EQ(areas.size(), 7u);
    EXPECT_EQ(rewards.size(), 5u);
}

// Each reward helps with what comes next: bag tying before the two large areas, the tool-shed
// key before the tool shed, both in the order the yard clears its areas.
TEST_F(ContentTest, RewardsComeBeforeTheAreasTheyHelpWith) {
    PlayerManager* player = MakePlayer();
    const std::vector<LeafArea> gameInfoOrder = player->GetLeafAreaOrder();  // no setting here: GameInfo's rows

    SceneManagerGuard guard(*world);
    RegisterYardTypes();
    engine::SceneManager::LoadNow(*world, "MainScene");
    PlayerManager* yardPlayer = PlayerManager::Instance();
    ASSERT_NE(yardPlayer, nullptr);
    const std::vector<LeafArea> order = yardPlayer->GetLeafAreaOrder();
    EXPECT_EQ(order, gameInfoOrder);  // the scene's order and the table's agree

    const auto position = [&](auto predicate) {
        return std::find_if(order.begin(), order.end(), predicate) - order.begin();
    };
    const auto rewardAt = [&](AreaRewardType type) {
        return position([&](LeafArea a) { return GameInfo::Instance()->GetAreaName(a)->rewardType == type; });
    };
    const auto areaAt = [&](LeafArea area) { return position([&](LeafArea a) { return a == area; }); };
    EXPECT_LT(rewardAt(AreaRewardType::BangDaiNengLi), areaAt(LeafArea::LanQiuChang));
    EXPECT_LT(rewardAt(AreaRewardType::BangDaiNengLi), areaAt(LeafArea::QianYuan));
    EXPECT_LT(rewardAt(AreaRewardType::GongJuPengDingYaoShi), areaAt(LeafArea::GongJuPeng));
    EXPECT_EQ(rewardAt(AreaRewardType::ChongCi), 0);  // the dash comes first: the yard is big
    // The two large areas hold the most leaves.
    for (LeafArea area : order) {
        if (area == LeafArea::LanQiuChang || area == LeafArea::QianYuan) continue;
        EXPECT_LT(LeavesPerArea.at(area), LeavesPerArea.at(LeafArea::LanQiuChang)) << Name(area);
    }
}

TEST_F(ContentTest, TheYardsPlayerIsWiredToItsTablesAndCollectPoint) {
    SceneManagerGuard guard(*world);
    RegisterYardTypes();
    engine::SceneManager::LoadNow(*world, "MainScene");
    PlayerManager* player = PlayerManager::Instance();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->skill);
    ASSERT_NE(player->CollectLeafRoot(), nullptr);
    EXPECT_EQ(player->CollectLeafRoot()->GetGameObject().GetName(), "CollectPoint");
    EXPECT_TRUE(player->CollectLeafRoot()->IsChildOf(player->GetTransform()));
    EXPECT_EQ(player->collectLeafDuration, 0.35f);
    EXPECT_EQ(player->collectLeafEase, engine::Ease::InQuad);
    EXPECT_TRUE(player->saveOnApplicationQuit && player->saveOnApplicationPause && player->loadOnAwake);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning) + engine::Log::Count(engine::LogLevel::Error), 0u);
}

TEST_F(ContentTest, EveryAbilityHasARisingPriceTable) {
    const auto table = engine::Assets::Load<PlayerSkill>("config/PlayerSkill");
    PlayerManager* player = MakePlayer("{}", [&](PlayerManager& p) { p.skill = engine::AssetRef<PlayerSkill>(table); });
    std::size_t entries = table->handSkills.size() + table->RakeSkills.size() + table->BlowerSkills.size();
    EXPECT_EQ(entries, 9u);  // one entry per ability, none hidden behind another
    for (RankType rankType : engine::EnumValues<RankType>()) {
        SCOPED_TRACE(Name(rankType));
        const SkillInfo* info = nullptr;
        ASSERT_TRUE(player->TryGetSkillInfo(rankType, info));
        EXPECT_FALSE(info->name.empty());
        EXPECT_FALSE(info->description.empty());
        ASSERT_FALSE(info->upgradeName.empty());
        const std::size_t steps = info->skill.size();
        if (rankType == RankType::ContinuesCollect) {
            EXPECT_EQ(steps, 1u);
        } else {
            EXPECT_GE(steps, 5u);
            EXPECT_LE(steps, 10u);
        }
        for (std::size_t i = 0; i < steps; ++i) {
            ASSERT_FALSE(info->skill[i].rankValue.empty()) << "step " << i;
            EXPECT_GT(info->skill[i].coastCoinCount, 0.0f);
            if (i == 0) continue;
            EXPECT_GT(info->skill[i].coastCoinCount, info->skill[i - 1].coastCoinCount) << "step " << i;
            const float before = info->skill[i - 1].rankValue[0], now = info->skill[i].rankValue[0];
            if (rankType == RankType::CollectTime) {
                EXPECT_LT(now, before);  // a shorter cooldown each step
            } else if (rankType != RankType::ContinuesCollect) {
                EXPECT_GT(now, before);
            }
        }
    }
    // The first steps improve on the settings they replace.
    EXPECT_LT(table->handSkills[1].skill[0].rankValue[0], 0.25f);
    EXPECT_GT(table->handSkills[2].skill[0].rankValue[0], 3.0f);
}

// A player who clears the areas in order, is paid for every leaf at the leaf value of the
// moment and buys the cheapest useful upgrade whenever it is affordable, buys about one
// upgrade per area and a half: 4 to 6 over the seven areas.
TEST_F(ContentTest, ClearingEveryAreaPaysForAboutOneUpgradePerAreaAndAHalf) {
    const auto table = engine::Assets::Load<PlayerSkill>("config/PlayerSkill");
    const GameInfo* info = GameInfo::Instance();
    std::vector<float> prices;  // every step of the three abilities that act on play
    for (const SkillInfo& ability : table->handSkills) {
        for (const Skill& step : ability.skill) prices.push_back(step.coastCoinCount);
    }
    std::sort(prices.begin(), prices.end());
    double coins = 0;
    double leafValue = 0.01;
    std::size_t bought = 0;
    std::vector<std::size_t> boughtAfterArea;
    for (const LeafAreaInfo& row : info->LeafAreaInfoList) {
        coins += LeavesPerArea.at(row.leafArea) * leafValue;
        if (row.rewardType == AreaRewardType::LuoYeJiaZhi) leafValue *= 1.0 + row.rewardValue;
        while (bought < prices.size() && coins >= prices[bought]) coins -= prices[bought++];
        boughtAfterArea.push_back(bought);
    }
    EXPECT_GE(bought, 4u);
    EXPECT_LE(bought, 6u);
    EXPECT_LE(boughtAfterArea[0], 1u);  // nothing much after the small first area
    EXPECT_GE(boughtAfterArea[2], 1u);  // but something by the third
}

}  // namespace
}  // namespace game::playertest
