/*
 * Checks the engine's small text and lookup helpers: placeholder formatting, decimal printing,
 * enum names and values, and a map that keeps insertion order. Nothing here needs a World, so the
 * tests are plain calls compared with exact results.
 */
#include "engine/core/EnumInfo.h"
#include "engine/core/OrderedMap.h"
#include "engine/core/StringFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text {

// Besides the enum, the macro supplies the DescribeEnum that is called below without a qualifier.
ENGINE_ENUM(Tool, Rake, LeafBlower, Bag)

TEST(StringFormatTest, FillsNumberedPlaceholders) {
    EXPECT_EQ(engine::Format("{0} 没有被添加", {"LeafGrab"}), "LeafGrab 没有被添加");
    EXPECT_EQ(engine::Format("{1} before {0}, {1} again", {"a", "b"}), "b before a, b again");
    EXPECT_EQ(engine::Format("{2} stays", {"a"}), "{2} stays") << "no argument for it";
    // Doubled braces stand for single ones, and a brace pair without a number is copied as it is.
    EXPECT_EQ(engine::Format("{{0}} and {x}", {"a"}), "{0} and {x}");
    EXPECT_EQ(engine::Format("open {0", {"a"}), "open {0");
    // The index is read to its last digit: 10 picks "ten", where reading one digit would pick "1".
    EXPECT_EQ(engine::Format("{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}), "ten");
}

TEST(StringFormatTest, DecimalsRoundHalfAwayFromZero) {
    // FixedDecimals keeps trailing zeros and UpToDecimals drops them, hence two expected texts.
    // -0.001 at two decimals rounds to zero and must lose its minus sign.
    struct Case {
        double value;
        int decimals;
        const char* fixed;
        const char* upTo;
    };
    // 0.125 and 2.5 are exact in binary, so the half really is a half.
    const Case cases[] = {
        {12.5, 2, "12.50", "12.5"}, {0.125, 2, "0.13", "0.13"}, {-0.125, 2, "-0.13", "-0.13"},
        {2.5, 0, "3", "3"},         {3.0, 2, "3.00", "3"},      {-0.001, 2, "0.00", "0"},
        {0.25, 3, "0.250", "0.25"}, {100, 1, "100.0", "100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::FixedDecimals(c.value, c.decimals), c.fixed) << c.value;
        EXPECT_EQ(engine::UpToDecimals(c.value, c.decimals), c.upTo) << c.value;
    }
}

TEST(EnumInfoTest, DescribedEnumKnowsItsNamesAndValues) {
    EXPECT_EQ(engine::EnumName(Tool::LeafBlower), "LeafBlower");
    // A value without a name is given as its number.
    EXPECT_EQ(engine::EnumName(static_cast<Tool>(7)), "7");
    EXPECT_EQ(engine::ParseEnum<Tool>("Bag"), Tool::Bag);
    EXPECT_EQ(engine::ParseEnum<Tool>("Shovel"), std::nullopt);
    EXPECT_EQ(engine::EnumValues<Tool>(), (std::vector<Tool>{Tool::Rake, Tool::LeafBlower, Tool::Bag}));
    EXPECT_EQ(DescribeEnum(Tool{}).TypeName(), "Tool");
    // Blanks are trimmed and the empty item takes no value, so C gets 2 and not 3.
    const engine::EnumInfo spaced = engine::EnumInfo::FromList("Spaced", "  A ,B,, C  ");
    ASSERT_EQ(spaced.Entries().size(), 3u);
    EXPECT_EQ(spaced.Entries()[2].name, "C");
    EXPECT_EQ(spaced.Entries()[2].value, 2);
}

TEST(OrderedMapTest, KeepsFirstInsertionOrder) {
    engine::OrderedMap<std::string, int> prices;
    prices.Set("rake", 12);
    prices.Set("bag", 3);
    prices.Set("rake", 15);  // keeps its place
    // A key that is present is refused and keeps its value: bag stays at 3.
    EXPECT_FALSE(prices.TryAdd("bag", 1));
    EXPECT_TRUE(prices.TryAdd("gloves", 5));
    prices["hat"];  // added with a default value
    std::vector<std::string> keys;
    for (const auto& [key, value] : prices) keys.push_back(key + "=" + std::to_string(value));
    EXPECT_EQ(keys, (std::vector<std::string>{"rake=15", "bag=3", "gloves=5", "hat=0"}));
    EXPECT_TRUE(prices.Remove("bag"));
    EXPECT_FALSE(prices.Remove("bag"));
    EXPECT_FALSE(prices.Contains("bag"));
    EXPECT_EQ(prices.Size(), 3u);
}

}  // namespace text
