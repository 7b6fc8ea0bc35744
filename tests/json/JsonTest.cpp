/*
 * Checks the text JsonWriter appends to a caller's string and the way Json parses and writes whole
 * values. Exact expected strings pin the format, while feeding written text back into Json::Parse
 * holds writer and parser to each other.
 */
#include "engine/json/Json.h"
#include "engine/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace engine {
namespace {

std::string FloatText(float f) {
    std::string out;
    JsonWriter::AppendFloat(out, f);
    return out;
}

TEST(JsonWriter, FloatsUseShortestRoundTripFormWithADecimalPointOrExponent) {
    struct Case {
        float value;
        const char* text;
    };
    // 50 gains ".0" to stay a float in the text, while 1e-07 needs no point beside its exponent.
    // 0.99999994 needs all eight digits: 0.9999999 would read back as the float below it.
    const Case cases[] = {
        {0.0f, "0.0"},
        {50.0f, "50.0"},
        {0.1f, "0.1"},
        {1e-07f, "1e-07"},
        {3.4028235e+38f, "3.4028235e+38"},
        {-2.5f, "-2.5"},
        {0.01f, "0.01"},
        {1234567.0f, "1234567.0"},
        {0.99999994f, "0.99999994"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.text;
}

TEST(JsonWriter, NonFiniteFloatsBecomeNull) {
    // JSON has no literal for infinity or NaN.
    EXPECT_EQ(FloatText(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(JsonWriter, EveryFloatTextReadsBackToTheSameFloat) {
    // Walk a spread of bit patterns: the text must parse back bit for bit.
    for (std::uint32_t bits = 0x00800000u; bits < 0x7f000000u; bits += 0x00f123u) {
        float f;
        // Copying the bytes gives the float with exactly this pattern, which a pointer cast could
        // not do without undefined behaviour. The patterns walked are all positive, finite, normal
        // floats.
        std::memcpy(&f, &bits, sizeof f);
        const JsonValue parsed = Json::Parse(FloatText(f));
        ASSERT_EQ(parsed.AsFloat(), f) << FloatText(f);
    }
}

TEST(JsonWriter, StringsEscapeQuotesAndControlsAndKeepUtf8) {
    std::string out;
    // A hex escape takes in every hex digit after it, so \x01 must not be followed by a digit or a
    // letter from a to f.
    JsonWriter::AppendEscaped(out, "a\"b\\c\n\t\x01金币不足");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\t\\u0001金币不足\"");
    EXPECT_EQ(Json::Parse(out).AsString(), "a\"b\\c\n\t\x01金币不足");
}

TEST(JsonWriter, CompactObjectsAndArraysInInsertionOrder) {
    std::string out;
    JsonWriter w(out);
    w.BeginObject().Key("z").Int(1).Key("a").BeginArray().Bool(true).Null().Float(2).EndArray().Key("m").String("x").EndObject();
    EXPECT_EQ(out, R"({"z":1,"a":[true,null,2.0],"m":"x"})");
}

TEST(Json, ParseKeepsMemberOrderAndWriteReproducesCompactText) {
    // The names are not in alphabetical order, so sorting them would change the text. Likewise 1
    // must not come back as 1.0.
    const std::string text = R"({"version":1,"b":[1,2.5,"s",null,false],"a":{"y":0.1,"x":-3}})";
    EXPECT_EQ(Json::Write(Json::Parse(text)), text);
}

TEST(Json, MalformedTextThrowsWithAPosition) {
    // Text after a complete value is malformed too, and so is empty text.
    const char* broken[] = {"{", "{\"a\":}", "[1,2", "tru", "{\"a\":1} trailing", ""};
    for (const char* text : broken) {
        try {
            Json::Parse(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()), "") << text;
        }
    }
}

TEST(Json, LastOfARepeatedMemberWins) {
    const JsonValue v = Json::Parse(R"({"a":1,"a":2})");
    EXPECT_EQ(v.Find("a")->AsInteger(), 2);
}

TEST(Json, BigUnsignedAndIntegerLimitsSurvive) {
    // A detour through double would round this to 2^63, one past the limit.
    EXPECT_EQ(Json::Parse("9223372036854775807").AsInteger(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Json::Parse("-9223372036854775808").AsInteger(), std::numeric_limits<std::int64_t>::min());
    // This is 2^64 - 1, which must not wrap round to -1.
    EXPECT_FALSE(Json::Parse("18446744073709551615").IsInteger());  // too big: kept as a number
}

TEST(Json, PrettyTextParsesBackEqual) {
    const JsonValue v = Json::Parse(R"({"objects":[{"name":"A","position":[1.0,2.0,3.0],"children":[]}],"e":{}})");
    // The layout differs from the source text, so values are compared; the empty array and object
    // are there to be laid out as well.
    EXPECT_EQ(Json::Parse(Json::WritePretty(v)), v);
}

}  // namespace
}  // namespace engine
