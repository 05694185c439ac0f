/*
 * Checks how MixConfig reads, validates and writes its name and number range. The mix type is
 * passed to load, isValid and saveToJson alike, and it selects which from/to pair a range belongs
 * to. Pairs that were not loaded hold mixRangeUnset, which isValid rejects when the type needs
 * that pair.
 */
#include "engine/config/mixconfig.h"

#include <sstream>

#include <json/json.h>

#include <gtest/gtest.h>

using quorvel::MixConfig;
using quorvel::MixType;

namespace {

Json::Value parseMixJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

// The result of load is dropped here, so tests that check it call load themselves.
MixConfig loaded(const std::string& text, MixType type)
{
    MixConfig member;
    member.load(parseMixJson(text), type);
    return member;
}

TEST(MixConfig, RangeGoesToThePairOfTheType)
{
    const auto json = R"({"name":"A","range":[0,40]})";
    MixConfig byMove = loaded(json, MixType::rangeByMoveOrder);
    EXPECT_EQ(byMove.moveNumberFrom, 0);
    EXPECT_EQ(byMove.moveNumberTo, 40);
    EXPECT_EQ(byMove.scoreFrom, quorvel::mixRangeUnset);
    EXPECT_EQ(byMove.pieceTotalTo, quorvel::mixRangeUnset);

    MixConfig byScore = loaded(R"({"name":"A","range":[-100000,50]})", MixType::rangeByScores);
    EXPECT_EQ(byScore.scoreFrom, -100000);
    EXPECT_EQ(byScore.scoreTo, 50);

    // Only the first two numbers count; the 99 is ignored.
    MixConfig byPieces = loaded(R"({"name":"A","range":[10,33,99]})", MixType::rangeByPieceTotal);
    EXPECT_EQ(byPieces.pieceTotalFrom, 10);
    EXPECT_EQ(byPieces.pieceTotalTo, 33);

    // This type has no range pair, so the range in the JSON is dropped.
    MixConfig random = loaded(json, MixType::random);
    EXPECT_EQ(random.moveNumberFrom, quorvel::mixRangeUnset);

    // The type given on saving decides what is written: the loaded 0 to 40 is left out for random,
    // and comes back unchanged for the type it was loaded with.
    EXPECT_EQ(byMove.saveToJson(MixType::random), parseMixJson(R"({"name":"A"})"));
    EXPECT_EQ(byMove.saveToJson(MixType::rangeByMoveOrder), parseMixJson(json));
}

TEST(MixConfig, LoadEdges)
{
    MixConfig member;
    // Without a name load fails and leaves the pair unset, although [0,1] is a usable range.
    EXPECT_FALSE(member.load(parseMixJson(R"({"range":[0,1]})"), MixType::rangeByScores));
    EXPECT_EQ(member.scoreFrom, quorvel::mixRangeUnset);
    // Each of these has a name but no usable pair: missing, one number, text, texts in an array,
    // or a number too large for an int. Load still succeeds, and in the last case the good 0 is
    // not kept either, so a pair is taken whole or not at all.
    const char* partial[] = { R"({"name":"A"})", R"({"name":"A","range":[5]})",
                              R"({"name":"A","range":"0-5"})", R"({"name":"A","range":["0","5"]})",
                              R"({"name":"A","range":[0,1e20]})" };
    for (const char* text : partial) {
        MixConfig m;
        EXPECT_TRUE(m.load(parseMixJson(text), MixType::rangeByScores)) << text;
        EXPECT_EQ(m.name, "A");
        EXPECT_EQ(m.scoreFrom, quorvel::mixRangeUnset) << text;
        EXPECT_FALSE(m.isValid(MixType::rangeByScores)) << text;
        EXPECT_TRUE(m.isValid(MixType::random)) << text;
    }
    // An unset pair is still written out, as the "none" value.
    MixConfig unset = loaded(R"({"name":"A"})", MixType::rangeByScores);
    // The number is spelled out instead of using the constant, so a change to the value written to
    // JSON shows up here.
    EXPECT_EQ(unset.saveToJson(MixType::rangeByScores)["range"][0].asInt(), 0x0fffffff);
}

TEST(MixConfig, Validity)
{
    struct Case { MixType type; int from, to; bool valid; };
    // Scores may be negative, but move numbers and piece totals may not, and one unset end is
    // enough to make a range invalid.
    const Case cases[] = {
        { MixType::rangeByScores, -500, -100, true },
        { MixType::rangeByScores, -500, quorvel::mixRangeUnset, false },
        { MixType::rangeByMoveOrder, 0, 20, true },
        { MixType::rangeByMoveOrder, -1, 20, false },
        { MixType::rangeByPieceTotal, 0, 10, true },
        { MixType::rangeByPieceTotal, 10, -33, false },
    };
    for (const auto& c : cases) {
        Json::Value json;
        json["name"] = "E";
        json["range"].append(c.from);
        json["range"].append(c.to);
        MixConfig m;
        // Load accepts the invalid ranges too; judging them is left to isValid.
        ASSERT_TRUE(m.load(json, c.type));
        EXPECT_EQ(m.isValid(c.type), c.valid) << static_cast<int>(c.type) << " " << c.from << " " << c.to;
    }
    MixConfig unnamed;
    EXPECT_FALSE(unnamed.isValid(MixType::sequence));
    // Labels are found by position, so inserting or moving an entry before the eleventh breaks
    // these checks.
    EXPECT_STREQ(quorvel::mixTypeLabels[0], "Range by scores");
    EXPECT_STREQ(quorvel::mixTypeLabels[10], "The most nodes");
}

}  // namespace
