/*
 * Fills configuration records with recognisable values, passes them through engine::CopyFields
 * into fresh ones and compares the results. Records with an equality operator are compared whole
 * or as lists, while the tool record is read back through its accessors. The tests share no state
 * and need neither a world nor asset files.
 */
#include "engine/audio/AudioClip.h"
#include "engine/core/FieldCopy.h"
#include "engine/render/Sprite.h"
#include "game/foundation/AudioInfoSO.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/PlayerSkill.h"
#include "game/foundation/SceneToolInfoSO.h"
#include "game/foundation/SkillRank.h"

#include <gtest/gtest.h>

#include <memory>

// Every loader, the template copier and the authoring tools see a record only through its
// field description. Copying a record whose every field differs from its default into a
// default one shows that the description leaves no field out.

namespace game {
namespace {

// The second skill costs twice the first and has no values, so price 10 gives entries of 10 and 20
// and the copy meets both a filled and an empty inner list.
SkillInfo FilledSkillInfo(RankType rank, float price) {
    SkillInfo info;
    info.name = "name " + engine::EnumName(rank);
    info.description = "description";
    info.upgradeName = {"value", "unused"};
    info.rankType = rank;
    info.skill = {Skill{price, {0.5f, 9.0f}}, Skill{price * 2.0f, {}}};
    return info;
}

TEST(ConfigRecordsTest, GameInfoDescriptionCoversEveryField) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->SetPath("sprites/reward_dash");
    GameInfo from;
    // One row has a sprite and text, the other a null sprite and an empty description, so both
    // forms must survive.
    from.LeafAreaInfoList = {
        LeafAreaInfo{LeafArea::CheKu, "garage", sprite, "dash unlocked", AreaRewardType::LuoYeJiaZhi, 0.25f},
        LeafAreaInfo{LeafArea::QianYuan, "front yard", nullptr, "", AreaRewardType::SuDu, 0.2f},
    };
    GameInfo to;
    engine::CopyFields(from, to);
    EXPECT_EQ(to.LeafAreaInfoList, from.LeafAreaInfoList);
    // Checks that the copy refers to the very same sprite object, not to an equal one.
    EXPECT_EQ(to.LeafAreaInfoList[0].rewardSprite.Get(), sprite.get());
}

TEST(ConfigRecordsTest, PlayerSkillDescriptionCoversEveryField) {
    PlayerSkill from;
    // Each list gets its own ranks and prices, so lists swapped by the description would not
    // compare equal.
    from.handSkills = {FilledSkillInfo(RankType::CollectTime, 10.0f), FilledSkillInfo(RankType::CollectLeafCount, 20.0f)};
    from.RakeSkills = {FilledSkillInfo(RankType::RakeStrength, 30.0f)};
    from.BlowerSkills = {FilledSkillInfo(RankType::BlowerAccuracy, 40.0f)};
    PlayerSkill to;
    engine::CopyFields(from, to);
    EXPECT_EQ(to.handSkills, from.handSkills);
    EXPECT_EQ(to.RakeSkills, from.RakeSkills);
    EXPECT_EQ(to.BlowerSkills, from.BlowerSkills);
}

// The three strings all differ, so an accessor that returned a neighbouring field would fail here.
TEST(ConfigRecordsTest, SceneToolInfoDescriptionCoversEveryFieldAndAccessorsReadThem) {
    SceneToolInfoSO from;
    from.toolType = ToolType::ChuiYeJi;
    from.coin = 880.0f;
    from.toolName = "blower";
    from.toolTitle = "Leaf blower";
    from.toolDescription = "line one\nline two";
    SceneToolInfoSO to;
    engine::CopyFields(from, to);
    EXPECT_EQ(to.GetToolType(), ToolType::ChuiYeJi);
    EXPECT_EQ(to.Coin(), 880.0f);
    EXPECT_EQ(to.ToolName(), "blower");
    EXPECT_EQ(to.ToolTitle(), "Leaf blower");
    EXPECT_EQ(to.ToolDescription(), "line one\nline two");
}

TEST(ConfigRecordsTest, SoundTableAndSkillRankDescriptionsCoverEveryField) {
    // LeafGrab is the only sound and also the default, so the clip carries the difference.
    auto clip = std::make_shared<engine::AudioClip>();
    AudioInfoSO from;
    // The rows differ only in the clip, which also makes a changed order visible.
    from.audioInfos = {AudioInfo{AudioType::LeafGrab, clip}, AudioInfo{AudioType::LeafGrab, nullptr}};
    AudioInfoSO to;
    engine::CopyFields(from, to);
    EXPECT_EQ(to.audioInfos, from.audioInfos);

    // The two numbers are unequal, so exchanging them would be noticed.
    SkillRank rankFrom{RankType::RakeLength, 15.0f, 2.5f};
    SkillRank rankTo;
    engine::CopyFields(rankFrom, rankTo);
    EXPECT_EQ(rankTo, rankFrom);
}

}  // namespace
}  // namespace game
