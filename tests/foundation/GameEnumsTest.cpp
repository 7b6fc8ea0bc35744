/*
 * Checks the text names of the game's enumerations against fixed lists, from value to name and
 * back, and the type name each description reports. A name's position in its list is its expected
 * number, so renaming, reordering, inserting or removing an enumerator makes a test fail.
 */
#include "game/foundation/GameEnums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace game {
namespace {

// Saved records name enumerators by their text, so each name must sit at its fixed value.
template <class E>
void ExpectNamesInOrder(const std::vector<std::string>& names) {
    static_assert(std::is_same_v<std::underlying_type_t<E>, std::int32_t>);
    // E{} only selects the DescribeEnum overload; its value is not looked at.
    const auto& entries = DescribeEnum(E{}).Entries();
    // Stops this call before entries[i] could run past the end. The checks for the other
    // enumerations still run.
    ASSERT_EQ(entries.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For RankType, i = 3 must give "RakeLength", that text must parse back to the same value,
        // and entry 3 must hold 3.
        const auto value = static_cast<E>(static_cast<std::int32_t>(i));
        EXPECT_EQ(engine::EnumName(value), names[i]) << "value " << i;
        EXPECT_EQ(engine::ParseEnum<E>(names[i]), value) << names[i];
        EXPECT_EQ(entries[i].value, static_cast<std::int32_t>(i));
    }
    // Differs from LeafArea's "MenLang" only in case; for the other enumerations it is simply an
    // unknown name.
    EXPECT_EQ(engine::ParseEnum<E>("menlang"), std::nullopt);  // names are matched exactly
}

TEST(GameEnumsTest, NamesSitAtTheirFixedValues) {
    ExpectNamesInOrder<LeafArea>({"MenLang", "LanQiuChang", "CheDao", "CheKu", "RuKou", "QianYuan", "GongJuPeng"});
    ExpectNamesInOrder<RankType>({"ContinuesCollect", "CollectTime", "CollectLeafCount", "RakeLength", "RakeRadius",
                                  "RakeStrength", "BlowerStrength", "BlowerRadius", "BlowerAccuracy"});
    ExpectNamesInOrder<ToolType>({"Rake", "MediumLeafBag", "HighLeafBag", "ChuiYeJi"});
    ExpectNamesInOrder<AreaRewardType>({"ChongCi", "SuDu", "LuoYeJiaZhi", "GongJuPengDingYaoShi", "BangDaiNengLi"});
    ExpectNamesInOrder<PlayerRaycastTargetType>({"Leaf", "TrashBin", "Other", "LeafBag", "SceneTool"});
    ExpectNamesInOrder<AudioType>({"LeafGrab"});
}

TEST(GameEnumsTest, TypeNamesAreTheEnumerationNames) {
    EXPECT_EQ(DescribeEnum(LeafArea{}).TypeName(), "LeafArea");
    EXPECT_EQ(DescribeEnum(RankType{}).TypeName(), "RankType");
    EXPECT_EQ(DescribeEnum(ToolType{}).TypeName(), "ToolType");
    EXPECT_EQ(DescribeEnum(AreaRewardType{}).TypeName(), "AreaRewardType");
    EXPECT_EQ(DescribeEnum(PlayerRaycastTargetType{}).TypeName(), "PlayerRaycastTargetType");
    EXPECT_EQ(DescribeEnum(AudioType{}).TypeName(), "AudioType");
}

}  // namespace
}  // namespace game
