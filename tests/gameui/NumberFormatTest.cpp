#include "game/ui/NumberFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

struct FormatCase {
    double value;
    const char* format;
    const char* expected;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value << " with \"" << c.format << "\""; }

class NumberFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatTest, WritesTheNumberAsThePictureSays) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(NumberFormat::Format(c.value, c.format), c.expected) << c.value << " with \"" << c.format << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, NumberFormatTest,
    ::testing::Values(
        // Money: exactly two decimals, half away from zero.
        FormatCase{12.5, "0.00", "12.50"}, FormatCase{3, "0.00", "3.00"}, FormatCase{0, "0.00", "0.00"},
        FormatCase{0.125, "0.00", "0.13"}, FormatCase{1234567.891, "0.00", "1234567.89"},
        FormatCase{-2.5, "0.00", "-2.50"}, FormatCase{-0.001, "0.00", "0.00"},
        // Percentages: at least two whole digits.
        FormatCase{5, "00.00", "05.00"}, FormatCase{33.333333, "00.00", "33.33"}, FormatCase{100, "00.00", "100.00"},
        // Ability values: at most two decimals.
        FormatCase{0.5, "0.##", "0.5"}, FormatCase{3, "0.##", "3"}, FormatCase{0.256, "0.##", "0.26"},
        FormatCase{1.999, "0.##", "2"}, FormatCase{0.5, "#.##", ".5"},
        // Grouping, standard letters, literal text around the number, no picture at all.
        FormatCase{1234.5, "#,##0.00", "1,234.50"}, FormatCase{999, "#,##0", "999"},
        FormatCase{1234567, "#,##0", "1,234,567"}, FormatCase{2.25, "F1", "2.3"}, FormatCase{1234.4, "N0", "1,234"},
        FormatCase{7, "x0 枚", "x7 枚"}, FormatCase{0.1, "", "0.1"}, FormatCase{4, "金币", "金币4"}));

}  // namespace
}  // namespace game
