// The type-checked field reader every loader shares: defaults for missing
// members, defaults and a named error for members of the wrong kind.
#include <gtest/gtest.h>

#include <sstream>

#include <json/json.h>

#include "core/base/jsonfields.h"

using namespace quorvel;

namespace {

// A text that does not parse fails the calling test with the reader's message but does not stop
// it: ASSERT_TRUE needs a void function, so this one uses EXPECT_TRUE and returns v as it stands.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &v, &errors)) << errors;
    return v;
}

}  // namespace

TEST(JsonFields, EveryKindAgainstEveryReader)
{
    struct Case {
        const char* json;   // the value of "k"
        int asInt;          // read with fallback -7
        bool intOk;
        // Since the fallback is also true, only boolOk tells a true that was read from one that
        // was substituted: 12 gives true with no error, 4.5 gives true with one.
        bool asBool;        // read with fallback true
        bool boolOk;
        const char* asText; // read with fallback "fb"
        bool textOk;
    };
    // Whole numbers count as integers however they are written, so 4.0 reads as 4 while 4.5 falls
    // back to -7. 3000000000 is above the int maximum of 2147483647 and falls back too.
    const Case cases[] = {
        {"12", 12, true, true, true, "fb", false},
        {"0", 0, true, false, true, "fb", false},
        {"-3", -3, true, true, true, "fb", false},
        {"4.0", 4, true, true, true, "fb", false},
        {"4.5", -7, false, true, false, "fb", false},
        {"3000000000", -7, false, true, false, "fb", false},
        {"false", -7, false, false, true, "fb", false},
        {"\"12\"", -7, false, true, false, "12", true},
        {"\"\"", -7, false, true, false, "", true},
        {"null", -7, false, true, false, "fb", false},
        {"[1, 2]", -7, false, true, false, "fb", false},
        {"{\"a\": 1}", -7, false, true, false, "fb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json::Value obj = parse(std::string("{\"k\": ") + c.json + "}");
        JsonFields fields(obj);
        EXPECT_EQ(fields.getInt("k", -7), c.asInt);
        EXPECT_EQ(fields.ok(), c.intOk);
        // Errors stay in the reader, so each kind gets its own. For "\"12\"" the failed getInt
        // would otherwise leave ok() false for the valid getText.
        JsonFields b(obj);
        EXPECT_EQ(b.getBool("k", true), c.asBool);
        EXPECT_EQ(b.ok(), c.boolOk);
        JsonFields t(obj);
        EXPECT_EQ(t.getText("k", "fb"), c.asText);
        EXPECT_EQ(t.ok(), c.textOk);
        // The lenient forms give the same values without a list.
        EXPECT_EQ(JsonFields::intOf(obj, "k", -7), c.asInt);
        EXPECT_EQ(JsonFields::boolOf(obj, "k", true), c.asBool);
        EXPECT_EQ(JsonFields::textOf(obj, "k", "fb"), c.asText);
    }
}

TEST(JsonFields, MissingMembersAndNonObjectsGiveTheDefaultsWithoutErrors)
{
    // A root that is not an object reads as one without members, with no error. A member that is
    // present but null does count as an error, as the table above shows.
    for (const char* text : {"{}", "[1, 2]", "\"text\"", "5", "null"}) {
        SCOPED_TRACE(text);
        const Json::Value v = parse(text);
        JsonFields fields(v);
        EXPECT_FALSE(fields.has("k"));
        EXPECT_TRUE(fields.value("k").isNull());
        EXPECT_EQ(fields.getInt("k", 3), 3);
        EXPECT_FALSE(fields.getBool("k", false));
        EXPECT_EQ(fields.getText("k", "x"), "x");
        EXPECT_TRUE(fields.ok());
    }
}

TEST(JsonFields, ErrorsNameEachWrongMember)
{
    const Json::Value obj = parse(R"({"gameIdx": "3", "round": [1], "result": 1, "mode": "yes", "fine": 2})");
    JsonFields fields(obj);
    fields.getInt("gameIdx", 0);
    fields.getInt("round", 0);
    fields.getText("result");
    fields.getBool("mode", false);
    fields.getInt("fine", 0);
    // Five reads give four errors, because "fine" holds an integer. The text lists them in the
    // order of the reads.
    ASSERT_EQ(fields.errors().size(), 4u);
    EXPECT_EQ(fields.errorText(),
              "\"gameIdx\" is not an integer; \"round\" is not an integer; \"result\" is not a text; "
              "\"mode\" is not true or false");
}
