// The bot's JSON readers: what they read equals what jsoncpp's own reader
// gives, anything but one well-formed UTF-8 value is refused, and members
// absent or of another type read as absent in the jsoncpp tree and in the
// game streams' simdjson document alike.
#include <gtest/gtest.h>

#include <QByteArray>

#include <memory>
#include <string>

#include <json/reader.h>
#include <json/value.h>

#include "bot/core/libotdom.h"
#include "bot/core/libotjson.h"

namespace {

Json::Value readByJsoncpp(const std::string& text)
{
    Json::Value value;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) << text;
    return value;
}

TEST(BotJson, WellFormedTextsReadAsJsoncppReadsThem)
{
    const std::string longMoves = [] {
        std::string moves;
        for (int i = 0; i < 600; i++) moves += i % 2 ? "g8f6 " : "g1f3 ";
        return moves;
    }();
    const std::string texts[] = {
        R"({"type":"gameState","moves":"e2e4 e7e5","wtime":60000,"btime":59990,"winc":0,"binc":0,"status":"started"})",
        "{\"type\":\"gameState\",\"moves\":\"" + longMoves + "\",\"status\":\"mate\",\"winner\":\"black\"}",
        R"({"type":"challenge","challenge":{"id":"c1","challenger":{"id":"bob","name":"B\u00f6b \ud83d\ude00","rating":1500,
            "title":null},"variant":{"key":"standard"},"rated":true,"color":"random","speed":"blitz"}})",
        R"({"n":[0,-1,2147483648,-9223372036854775808,18446744073709551615,1.5,-2.5e-3,1e300],"b":[true,false,null]})",
        R"({"nul":"a\u0000b","esc":"\"\\\/\b\f\n\r\t","nested":{"a":{"b":{"c":[[],{}]}}}})",
        R"({"dup":1,"dup":"last"})",
        R"({"":"empty key","k":{"":[]}})",
        R"([{"name":"x","online":true},{"name":"y"}])",
        R"("just text")",
        "  {\"spaced\" : 1 }  \n",
    };
    for (const std::string& text : texts) {
        Json::Value ours(Json::arrayValue);
        ASSERT_TRUE(libotjson::parseLine(QByteArray::fromStdString(text), ours)) << text;
        const Json::Value theirs = readByJsoncpp(text);
        EXPECT_EQ(ours, theirs) << text << "\nours: " << ours.toStyledString() << "\ntheirs: " << theirs.toStyledString();
        EXPECT_EQ(ours.type(), theirs.type()) << text;
    }
    // A repeated key keeps its last value, as jsoncpp does.
    Json::Value dup;
    ASSERT_TRUE(libotjson::parseLine(R"({"dup":1,"dup":"last"})", dup));
    EXPECT_EQ(dup["dup"].asString(), "last");
    EXPECT_EQ(dup.size(), 1u);
}

TEST(BotJson, MalformedTextsAreRefusedAndTheValueIsLeftAlone)
{
    const QByteArray texts[] = {
        "",
        "{",
        R"({"a":1)",
        R"({"a":1} {"b":2})",
        R"({"a":1} trailing)",
        R"({"a":1} // a comment)",
        R"({'a':1})",
        R"({"a":01})",
        R"({"a":1,})",
        R"({"a":NaN})",
        R"({"a":"unterminated})",
        QByteArray("{\"a\":\"\xff\xfe\"}"),      // not UTF-8
        QByteArray("{\"a\":\"x\ny\"}"),          // a raw control character in a text
        QByteArray(2000, '[') + QByteArray(2000, ']'),  // deeper than any reader should follow
    };
    for (const QByteArray& text : texts) {
        Json::Value value("kept");
        EXPECT_FALSE(libotjson::parseLine(text, value)) << text.left(80).toStdString();
        EXPECT_EQ(value, Json::Value("kept")) << text.left(80).toStdString();
    }
}

TEST(BotJson, MembersOfTheWrongTypeReadAsAbsent)
{
    Json::Value v;
    ASSERT_TRUE(libotjson::parseLine(
        R"({"big":99999999999,"small":-99999999999,"half":1500.7,"text":"7","on":"yes","yes":true,"obj":{"k":"v"},"s":"x"})", v));
    EXPECT_EQ(libotjson::number(v, "big"), 2147483647);
    EXPECT_EQ(libotjson::number(v, "small"), -2147483647 - 1);
    EXPECT_EQ(libotjson::number(v, "half"), 1500);
    EXPECT_EQ(libotjson::number(v, "text"), 0);
    EXPECT_EQ(libotjson::number(v, "absent"), 0);
    EXPECT_FALSE(libotjson::flag(v, "on"));
    EXPECT_TRUE(libotjson::flag(v, "yes"));
    EXPECT_EQ(libotjson::text(libotjson::member(v, "obj"), "k"), "v");
    // A member of a text or a number is null, never jsoncpp's exception.
    EXPECT_TRUE(libotjson::member(libotjson::member(v, "s"), "k").isNull());
    EXPECT_TRUE(libotjson::member(libotjson::member(v, "big"), "k").isNull());
    EXPECT_EQ(libotjson::number(libotjson::member(v, "s"), "k"), 0);
}

TEST(BotJson, DocumentMembersOfTheWrongTypeReadAsAbsent)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const std::string text =
        R"({"big":99999999999,"small":-99999999999,"huge":18446744073709551615,"half":1500.7,"text":"7",)"
        R"("on":"yes","yes":true,"obj":{"k":"v"},"s":"x","moves":"e2e4 e7e5","utf":"é☺"})";
    ASSERT_EQ(parser.parse(text).get(root), simdjson::SUCCESS);
    const libotdom::Found v = libotdom::found(root);
    EXPECT_EQ(libotdom::number(v["big"]), 2147483647);
    EXPECT_EQ(libotdom::number(v["small"]), -2147483647 - 1);
    EXPECT_EQ(libotdom::number(v["huge"]), 2147483647);
    EXPECT_EQ(libotdom::number(v["half"]), 1500);
    EXPECT_EQ(libotdom::number(v["text"]), 0);
    EXPECT_EQ(libotdom::number(v["absent"]), 0);
    EXPECT_FALSE(libotdom::flag(v["on"]));
    EXPECT_TRUE(libotdom::flag(v["yes"]));
    EXPECT_EQ(libotdom::text(v["obj"]["k"]), "v");
    EXPECT_EQ(libotdom::text(v["utf"]), QString::fromUtf8("\xc3\xa9\xe2\x98\xba"));
    // Members of a text, a number or an absent member are absent too.
    EXPECT_TRUE(libotdom::text(v["s"]["k"]).isEmpty());
    EXPECT_EQ(libotdom::number(v["big"]["k"]), 0);
    EXPECT_TRUE(libotdom::textView(v["absent"]["k"]["j"]).empty());
    EXPECT_TRUE(libotdom::text(v["yes"]).isEmpty());

    // A move list is copied only when it changed; absent, it reads as empty.
    std::string moves;
    EXPECT_TRUE(libotdom::readText(v["moves"], moves));
    EXPECT_EQ(moves, "e2e4 e7e5");
    EXPECT_FALSE(libotdom::readText(v["moves"], moves));
    EXPECT_TRUE(libotdom::readText(v["obj"], moves));
    EXPECT_EQ(moves, "");
}

}  // namespace
