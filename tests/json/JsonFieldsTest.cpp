/*
 * Checks how structs turn into JSON text and back, with a Record that mixes plain values, an enum,
 * a vector and containers of nested Entry structs. Each struct lists its fields once in
 * VisitFields, which serves ToJsonText and FromJsonText alike. Filled() gives every field a value
 * other than its default, so a field lost on the way shows in a comparison. The tests share no
 * state; each works on records of its own.
 */
#include "engine/json/JsonFields.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The order fixes the numbers: Plum is written as 2 and read back from 2, so a name inserted
// before it breaks the expected texts. The names double as map keys.
ENGINE_ENUM(Fruit, Apple, Pear, Plum)

struct Entry {
    std::int32_t count = 0;
    bool done = false;
    // The string is the member's name in the text, and the order of the calls is the order
    // written.
    void VisitFields(FieldVisitor& v) {
        Visit(v, "count", count);
        Visit(v, "done", done);
    }
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Record {
    // A member missing from the text leaves these starting values as they are.
    std::int32_t version = 1;
    bool fresh = true;
    float coins = 0;
    std::string name;
    Fruit favourite = Fruit::Apple;
    Vector3 where{0, 0, 0};
    std::vector<Entry> list;
    OrderedMap<Fruit, Entry> byFruit;
    std::optional<Entry> maybe;
    void VisitFields(FieldVisitor& v) {
        Visit(v, "version", version);
        Visit(v, "fresh", fresh);
        Visit(v, "coins", coins);
        Visit(v, "name", name);
        Visit(v, "favourite", favourite);
        Visit(v, "where", where);
        Visit(v, "list", list);
        Visit(v, "byFruit", byFruit);
        Visit(v, "maybe", maybe);
    }
    friend bool operator==(const Record&, const Record&) = default;
};

Record Filled() {
    Record r;
    r.version = 3;
    r.fresh = false;
    r.coins = 12.5f;
    r.name = "院子";
    r.favourite = Fruit::Plum;
    r.where = {1, -2, 0.25f};
    r.list = {{1, true}, {2, false}};
    r.byFruit[Fruit::Pear] = {5, false};
    r.byFruit[Fruit::Apple] = {7, true};  // created after Pear: written after it
    r.maybe = Entry{9, true};
    return r;
}

TEST(JsonFields, WritesMembersInDeclarationOrderAndMapKeysAsNamesInCreationOrder) {
    Record r = Filled();
    // By default an enum value is written as its number (Plum is 2) but an enum map key as its
    // name. Whole floats keep a decimal point, so 1 in a Vector3 becomes 1.0.
    EXPECT_EQ(ToJsonText(r),
              R"({"version":3,"fresh":false,"coins":12.5,"name":"院子","favourite":2,"where":[1.0,-2.0,0.25],)"
              R"("list":[{"count":1,"done":true},{"count":2,"done":false}],)"
              R"("byFruit":{"Pear":{"count":5,"done":false},"Apple":{"count":7,"done":true}},)"
              R"("maybe":{"count":9,"done":true}})");
}

TEST(JsonFields, ReadBackGivesAnEqualRecordAndByteIdenticalText) {
    Record original = Filled();
    const std::string text = ToJsonText(original);
    Record read;
    ASSERT_TRUE(FromJsonText(text, read));
    EXPECT_EQ(read, original);
    EXPECT_EQ(ToJsonText(read), text);
}

TEST(JsonFields, MembersInAnyOrderMissingKeepDefaultsUnknownIgnored) {
    Record r;
    ASSERT_TRUE(FromJsonText(R"({"name":"x","extra":{"deep":[1]},"version":7})", r));
    EXPECT_EQ(r.version, 7);
    EXPECT_EQ(r.name, "x");
    EXPECT_TRUE(r.fresh);       // missing: constructor value
    EXPECT_EQ(r.coins, 0.0f);
    EXPECT_TRUE(r.byFruit.Empty());
}

TEST(JsonFields, UnknownMembersAreReportedWhenAsked) {
    std::vector<std::string> unknown;
    JsonReadOptions options;
    options.unknownMember = [&](const std::string& path) { unknown.push_back(path); };
    Record r;
    FromJsonText(R"({"name":"x","speed":3,"list":[{"count":1,"colour":"red"}]})", r, options);
    // The nested member comes first although speed stands earlier in the text: what is unknown
    // inside a field is reported before the record's own leftovers.
    EXPECT_EQ(unknown, (std::vector<std::string>{"list[0].colour", "speed"}));
}

TEST(JsonFields, NullMapsAndListsReadAsEmptyAndNullOptionalAsAbsent) {
    Record r = Filled();
    // Starting from a filled record proves that null clears these members; a missing member would
    // have kept its contents.
    ASSERT_TRUE(FromJsonText(R"({"list":null,"byFruit":null,"maybe":null})", r));
    EXPECT_TRUE(r.list.empty());
    EXPECT_TRUE(r.byFruit.Empty());
    EXPECT_FALSE(r.maybe.has_value());
}

TEST(JsonFields, JsonNullTextLeavesTheRecordAlone) {
    Record r = Filled();
    // Null as the whole text is no error: the call returns false instead of throwing.
    EXPECT_FALSE(FromJsonText("null", r));
    EXPECT_EQ(r, Filled());
}

TEST(JsonFields, EnumsReadFromNumbersOrNames) {
    Record r;
    FromJsonText(R"({"favourite":"Pear"})", r);
    EXPECT_EQ(r.favourite, Fruit::Pear);
    FromJsonText(R"({"favourite":2})", r);
    EXPECT_EQ(r.favourite, Fruit::Plum);
}

TEST(JsonFields, WrongKindsThrowNamingThePath) {
    struct Case {
        const char* text;
        const char* pathInMessage;
    };
    // 4294967296 is 2^32, which cut to 32 bits would pass as 0. An error inside a list names the
    // element, as in list[0].count.
    const Case cases[] = {
        {R"({"version":"1"})", "version"},
        {R"({"version":1.5})", "version"},
        {R"({"version":4294967296})", "version"},
        {R"({"fresh":1})", "fresh"},
        {R"({"coins":"a lot"})", "coins"},
        {R"({"name":5})", "name"},
        {R"({"favourite":"Banana"})", "favourite"},
        {R"({"list":{}})", "list"},
        {R"({"list":[{"count":true}]})", "list[0].count"},
        {R"({"byFruit":{"Banana":{"count":1}}})", "byFruit"},
        {R"({"byFruit":[]})", "byFruit"},
        {R"({"where":[1,2]})", "where"},
    };
    for (const Case& c : cases) {
        Record r;
        try {
            FromJsonText(c.text, r);
            // This does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.pathInMessage), std::string::npos) << e.what();
        }
    }
}

TEST(JsonFields, IntegralFloatsReadIntoIntegers) {
    Record r;
    // 3.0 has no fraction and fits; 1.5 is refused in the cases above.
    FromJsonText(R"({"version":3.0})", r);
    EXPECT_EQ(r.version, 3);
}

TEST(JsonFields, RepeatedMapKeyKeepsFirstPlaceAndLastValue) {
    Record r;
    // Plum is created with 1, Pear follows with 2, then the second Plum overwrites the 1 with 3
    // without moving, leaving Plum 3 and Pear 2.
    FromJsonText(R"({"byFruit":{"Plum":{"count":1},"Pear":{"count":2},"Plum":{"count":3}}})", r);
    ASSERT_EQ(r.byFruit.Size(), 2u);
    EXPECT_EQ(r.byFruit.Entries()[0].first, Fruit::Plum);
    EXPECT_EQ(r.byFruit.Entries()[0].second.count, 3);
}

TEST(JsonFields, FloatsReadBackBitForBit) {
    Record r;
    r.coins = 0.99999934f;  // a hundred payments of 0.01 add up to about this
    const std::string text = ToJsonText(r);
    Record back;
    FromJsonText(text, back);
    // The comparison is exact on purpose: six significant digits would give 0.999999, which is a
    // different float.
    EXPECT_EQ(back.coins, r.coins);
}

TEST(JsonFields, EnumNamesStyleForFilesPeopleEdit) {
    Record r = Filled();
    JsonWriteOptions options;
    options.enums = EnumStyle::Name;
    EXPECT_NE(ToJsonText(r, options).find(R"("favourite":"Plum")"), std::string::npos);
}

}  // namespace
}  // namespace engine
