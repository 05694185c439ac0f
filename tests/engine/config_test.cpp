/*
 * Checks how an engine's configuration is read from JSON, judged, changed and written back. A test
 * builds a Config through uciConfig, by hand or from a JSON text, then looks at its fields and at
 * what isValid says. Loading and validity are separate questions: load can succeed on a
 * configuration that isValid refuses, and a failed load can leave some fields filled. The round
 * trips save, load into a fresh Config and save again, and the two JSON values have to be equal.
 * Tests share no state; the checkError test creates its file in a temporary folder of its own.
 */
#include "engine/config/config.h"

#include <fstream>
#include <sstream>

#include <json/json.h>

#include "common/testdata.h"

using quorvel::ChessVariant;
using quorvel::Config;
using quorvel::MixType;
using quorvel::Option;
using quorvel::OptionType;
using quorvel::Protocol;

namespace {

// A text that does not parse fails the test with the parser's message, but the value is still
// returned, since ASSERT cannot be used in a function that returns something.
Json::Value parseJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

Option spinOption(const std::string& name, int def, int lo, int hi)
{
    Option option(OptionType::spin, name);
    // Sets the current value along with the default: a Hash option made with 16 also reads 16 as
    // spinValue until it is changed.
    option.setDefaultValue(def, lo, hi);
    return option;
}

// The common starting point of many tests: complete enough for isValid to accept it, so a test can
// spoil or add one thing and see the effect of just that.
Config uciConfig()
{
    Config config;
    config.detailsPending = false;
    config.name = config.fullName = "Stockfish 15";
    config.protocol = Protocol::uci;
    config.command = "/engines/stockfish";
    config.workingFolder = "/engines";
    return config;
}

TEST(Config, ProtocolTexts)
{
    EXPECT_EQ(quorvel::protocolFromString("uci"), Protocol::uci);
    EXPECT_EQ(quorvel::protocolFromString("wb"), Protocol::wb);
    EXPECT_EQ(quorvel::protocolFromString("mix"), Protocol::mix);
    // Upper case is not recognised; an unknown text gives none and no error.
    EXPECT_EQ(quorvel::protocolFromString("UCI"), Protocol::none);
    EXPECT_EQ(quorvel::nameFromProtocol(Protocol::none), "");
    // A number outside the enumeration has to give an empty name too, and not read past the known
    // ones.
    EXPECT_EQ(quorvel::nameFromProtocol(static_cast<Protocol>(7)), "");
    EXPECT_EQ(quorvel::protocolList(), (std::vector<std::string>{ "uci", "wb", "mix" }));
}

TEST(Config, FreshConfigurationIsPlaceholder)
{
    Config config;
    EXPECT_TRUE(config.detailsPending);
    EXPECT_EQ(config.protocol, Protocol::none);
    EXPECT_TRUE(config.ponderable);
    // The top byte is the opacity and starts at full. The loop checks the three lower bytes, each
    // of which stays below 255.
    EXPECT_EQ(config.color & 0xff000000u, 0xff000000u);
    for (int shift : { 0, 8, 16 }) {
        EXPECT_LT((config.color >> shift) & 0xffu, 255u);
    }
    config.name = config.fullName = "x";
    // Names alone are not enough while there is no protocol or command. Marking it as a net engine
    // lifts that demand.
    EXPECT_FALSE(config.isValid());
    config.netEngine = true;
    EXPECT_TRUE(config.isValid());
    EXPECT_STREQ(config.className(), "Config");
}

TEST(Config, NameFromCommandWhenMissing)
{
    Config config;
    EXPECT_TRUE(config.load(parseJson(R"({"app":{"command":"/engines/sf15.exe","protocol":"uci"}})")));
    // The name is made from the command: the folder and the .exe ending go, and sf15 is put
    // between the angle brackets. The full name is left empty, so the configuration is still not
    // valid.
    EXPECT_EQ(config.name, "<<<sf15>>>");
    EXPECT_TRUE(config.fullName.empty());
    // With no working folder in the JSON, the folder of the command is used.
    EXPECT_EQ(config.workingFolder, "/engines");
    EXPECT_FALSE(config.isValid());

    Config noApp;
    // Without an "app" member there is nothing to load, and the configuration stays marked as
    // pending.
    EXPECT_FALSE(noApp.load(parseJson(R"({"name":"x"})")));
    EXPECT_TRUE(noApp.detailsPending);

    Config noCommand;
    // A wb engine needs a command, so load fails, yet the name has already been taken over.
    // Callers must go by the result, not by whether fields are filled.
    EXPECT_FALSE(noCommand.load(parseJson(R"({"app":{"name":"A","protocol":"wb"}})")));
    EXPECT_EQ(noCommand.name, "A");
}

TEST(Config, Colors)
{
    // Only the low 32 bits count, and a top byte of 0 is made 255. So 255 becomes 0xff0000ff, and
    // 4294967551, which is 2^32 + 255, ends up the same. 16777216 is 0x01000000: its top byte is
    // 1, not 0, so it stays nearly transparent. -1 sets all bits.
    const std::pair<const char*, uint32_t> cases[] = {
        { "255", 0xff0000ffu }, { "4278190335", 0xff0000ffu }, { "16777216", 0x01000000u },
        { "-1", 0xffffffffu }, { "4294967551", 0xff0000ffu },
    };
    for (const auto& c : cases) {
        Config config;
        config.load(parseJson(std::string(R"({"app":{"name":"A","command":"/a","color":)") + c.first + "}}"));
        EXPECT_EQ(config.color, c.second) << c.first;
    }
}

TEST(Config, UciRoundTrip)
{
    Config config = uciConfig();
    config.gpu = true;
    config.elo = 3500;
    config.color = 0xff102030u;
    config.comment = "strong";
    config.logo = "sf.png";
    config.countryCode = "NO";
    config.idName = "Stockfish 15.1";
    config.author = "the Stockfish developers";
    config.engineAbout = "about";
    config.benchmark = "bench 16 1 13";
    // The empty argument is dropped on the way, so only two of the three are written.
    config.arguments = { "--a", "", "--b" };
    config.initStrings = { "-x" };
    config.variantSet = { "normal", "fischerandom" };
    config.appendOption(spinOption("Hash", 16, 1, 1024));
    Option ponder(OptionType::check, "Ponder");
    // Appending an option with this name switches ponderable on. It is switched off afterwards to
    // show that the JSON does not carry the flag for uci.
    config.appendOption(ponder);
    config.ponderable = false;   // neither written nor read for uci

    const Json::Value json = config.saveToJson();
    EXPECT_FALSE(json["app"].isMember("ponderable"));
    // Never written, which is why it comes back empty below although it was set.
    EXPECT_FALSE(json["app"].isMember("engineAbout"));
    EXPECT_FALSE(json["app"].isMember("mixType"));
    EXPECT_FALSE(json.isMember("engines"));
    EXPECT_EQ(json["app"]["arguments"].size(), 2u);
    // With the opacity at 255 the number exceeds a signed 32-bit integer, so it has to be stored
    // unsigned.
    EXPECT_TRUE(json["app"]["color"].isUInt());

    Config back;
    ASSERT_TRUE(back.load(json));
    EXPECT_FALSE(back.detailsPending);
    EXPECT_TRUE(back.isValid());
    EXPECT_EQ(back.name, "Stockfish 15");
    EXPECT_EQ(back.fullName, "Stockfish 15");
    EXPECT_EQ(back.protocol, Protocol::uci);
    EXPECT_TRUE(back.gpu);
    EXPECT_EQ(back.elo, 3500);
    EXPECT_EQ(back.color, 0xff102030u);
    EXPECT_EQ(back.comment, "strong");
    EXPECT_EQ(back.logo, "sf.png");
    EXPECT_EQ(back.countryCode, "NO");
    EXPECT_EQ(back.idName, "Stockfish 15.1");
    EXPECT_EQ(back.author, config.author);
    EXPECT_EQ(back.engineAbout, "");
    EXPECT_EQ(back.benchmark, config.benchmark);
    EXPECT_EQ(back.command, config.command);
    EXPECT_EQ(back.workingFolder, "/engines");
    EXPECT_EQ(back.arguments, (std::vector<std::string>{ "--a", "--b" }));
    EXPECT_EQ(back.initStrings, config.initStrings);
    EXPECT_EQ(back.variantSet, config.variantSet);
    EXPECT_TRUE(back.ponderable);   // the Ponder option set it, and uci never reads the key
    ASSERT_EQ(back.optionList.size(), 2u);
    EXPECT_TRUE(back.optionList[0] == config.optionList[0]);
    // Saving the loaded copy again catches a difference in written fields that have no check of
    // their own above.
    EXPECT_EQ(back.saveToJson(), json);
}

TEST(Config, WbAndMixJsonShape)
{
    Config wb = uciConfig();
    wb.protocol = Protocol::wb;
    wb.ponderable = false;
    Json::Value json = wb.saveToJson();
    EXPECT_EQ(json["app"]["protocol"].asString(), "wb");
    // For wb the flag is written, since there it is read back from the JSON; compare the uci round
    // trip, where the key is absent.
    EXPECT_FALSE(json["app"]["ponderable"].asBool());
    EXPECT_FALSE(json["app"].isMember("variants"));
    EXPECT_FALSE(json["app"].isMember("benchmark"));
    // No options still gives an empty array, not a missing member.
    EXPECT_TRUE(json["options"].isArray());
    EXPECT_EQ(json["options"].size(), 0u);
    Config wbBack;
    ASSERT_TRUE(wbBack.load(json));
    EXPECT_FALSE(wbBack.ponderable);

    Config mix;
    mix.detailsPending = false;
    mix.name = mix.fullName = "Team";
    mix.protocol = Protocol::mix;
    mix.mixType = MixType::rangeByMoveOrder;
    // A mix runs through its members, so a command set on it is left out of the JSON.
    mix.command = "/ignored";
    quorvel::MixConfig a, b;
    // The ranges meet at move 20: A ends where B begins.
    a.name = "A"; a.moveNumberFrom = 0; a.moveNumberTo = 20;
    b.name = "B"; b.moveNumberFrom = 20; b.moveNumberTo = 500;
    mix.engines = { a, b };
    json = mix.saveToJson();
    // The way of mixing is stored as its number, which is 1 for rangeByMoveOrder.
    EXPECT_EQ(json["app"]["mixType"].asInt(), 1);
    for (const char* key : { "command", "working folder", "arguments", "initStrings", "ponderable" }) {
        EXPECT_FALSE(json["app"].isMember(key)) << key;
    }
    EXPECT_FALSE(json.isMember("options"));
    ASSERT_EQ(json["engines"].size(), 2u);
    // A range is stored as the pair from, to. This reads the upper end for the second member, B.
    EXPECT_EQ(json["engines"][1]["range"][1].asInt(), 500);

    Config back;
    ASSERT_TRUE(back.load(json));
    EXPECT_TRUE(back.isValid());
    EXPECT_EQ(back.mixType, MixType::rangeByMoveOrder);
    ASSERT_EQ(back.engines.size(), 2u);
    EXPECT_EQ(back.engines[0].moveNumberTo, 20);
    EXPECT_EQ(back.saveToJson(), json);

    Config noMembers;
    // A mix needs no command to load, unlike the wb case above, and a missing list of engines
    // counts as empty. It is isValid that refuses a mix without members.
    EXPECT_TRUE(noMembers.load(parseJson(R"({"app":{"name":"M","protocol":"mix"}})")));
    EXPECT_TRUE(noMembers.engines.empty());
    EXPECT_FALSE(noMembers.isValid());
}

TEST(Config, MixValidity)
{
    // Takes the type as a plain number so that values outside the enumeration can be tried as
    // well.
    auto mix = [](int type, int members) {
        Config config;
        config.detailsPending = false;
        config.name = config.fullName = "Team";
        config.protocol = Protocol::mix;
        config.mixType = static_cast<MixType>(type);
        for (int i = 0; i < members; ++i) {
            quorvel::MixConfig member;
            member.name = "E" + std::to_string(i);
            config.engines.push_back(member);
        }
        return config;
    };
    // The least number of members depends on the type: type 3 is content with two but not with
    // one, while type 5 is refused with two. Types 11 and -1 are refused even with three members.
    EXPECT_TRUE(mix(3, 2).isValid());
    EXPECT_FALSE(mix(3, 1).isValid());
    EXPECT_FALSE(mix(5, 2).isValid());
    EXPECT_TRUE(mix(6, 3).isValid());
    EXPECT_FALSE(mix(11, 3).isValid());
    EXPECT_FALSE(mix(-1, 3).isValid());
    EXPECT_FALSE(mix(0, 2).isValid());   // score ranges unset
    Config scores = mix(0, 2);
    // Negative bounds are fine for scores once both are set. Below, a move range beginning at -1
    // is refused.
    for (auto& member : scores.engines) { member.scoreFrom = -100000; member.scoreTo = -5; }
    EXPECT_TRUE(scores.isValid());
    Config moves = mix(1, 2);
    for (auto& member : moves.engines) { member.moveNumberFrom = -1; member.moveNumberTo = 5; }
    EXPECT_FALSE(moves.isValid());
    Config unnamed = mix(7, 2);
    // One member without a name makes the whole mix invalid, even though its number of members
    // suffices.
    unnamed.engines[1].name.clear();
    EXPECT_FALSE(unnamed.isValid());
}

TEST(Config, InvalidOptionsDroppedOnLoad)
{
    // Three of the five options are dropped: Hash has no min and max, "save" is not a kept type,
    // and the value of Bad is an array. Clear Hash stays, since a button needs no value.
    const Json::Value json = parseJson(R"({"app":{"name":"E","protocol":"uci","command":"/e"},
        "options":[
          {"name":"Hash","type":"spin","value":64,"default":16},
          {"name":"Threads","type":"spin","value":2,"default":1,"min":1,"max":64},
          {"name":"Save","type":"save"},
          {"name":"Bad","type":"check","value":[1],"default":false},
          {"name":"Clear Hash","type":"button"}]})");
    Config config;
    ASSERT_TRUE(config.load(json));
    ASSERT_EQ(config.optionList.size(), 2u);
    EXPECT_EQ(config.optionList[0].name, "Threads");
    EXPECT_EQ(config.optionList[1].name, "Clear Hash");
    // Losing options neither fails the load nor makes the configuration invalid.
    EXPECT_TRUE(config.isValid());

    // Options may also come as the values of an object.
    Config fromObject;
    // The key "x" plays no part; the option's name comes from inside the object.
    ASSERT_TRUE(fromObject.load(parseJson(R"({"app":{"name":"E","protocol":"uci","command":"/e"},
        "options":{"x":{"name":"Ponder","type":"check","value":true,"default":false}}})")));
    ASSERT_EQ(fromObject.optionList.size(), 1u);
    EXPECT_TRUE(fromObject.optionList[0].checkValue);
}

TEST(Config, WronglyTypedValueIsRejectedNotFatal)
{
    Config config;
    EXPECT_NO_THROW(config.load(parseJson(R"({"app":{"name":"E","protocol":"uci","command":"/e","elo":"high"}})")));
    EXPECT_FALSE(config.isValid());
}

TEST(Config, FieldsOfTheWrongKindNameThemselvesAndDropTheConfiguration)
{
    // Each row holds just the inside of the "app" object, and the loop adds the braces around it.
    const struct {
        const char* app;
        const char* problem;
    } cases[] = {
        {R"("name":"E","protocol":"uci","command":"/e","elo":"high")", "\"elo\" is not an integer"},
        {R"("name":"E","protocol":"uci","command":"/e","color":"red")", "\"color\" is not an integer"},
        {R"("name":"E","protocol":"uci","command":"/e","color":[1])", "\"color\" is not an integer"},
        {R"("name":"E","protocol":"uci","command":"/e","gpu":"yes")", "\"gpu\" is not true or false"},
        {R"("name":"E","protocol":7,"command":"/e")", "\"protocol\" is not a text"},
        {R"("name":"E","protocol":"uci","command":"/e","working folder":{})", "\"working folder\" is not a text"},
        {R"("name":["E"],"protocol":"uci","command":"/e")", "\"name\" is not a text"},
        {R"("name":"E","protocol":"mix","mixType":"fast")", "\"mixType\" is not an integer"},
        {R"("name":"E","protocol":"uci","command":"/e","elo":1.5,"author":3)",
         "\"author\" is not a text; \"elo\" is not an integer"},
    };
    // The last row has two wrong fields: both are named, joined by a semicolon, and author comes
    // first although elo stands first in the text. 1.5 is a number but not an integer, so it is
    // refused like a text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        Config config;
        // Starts as true, so the check below passes only if load really returned false and did not
        // leave by an exception.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = config.load(parseJson(std::string(R"({"app":{)") + c.app + "}}")));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(config.loadProblem, c.problem);
        EXPECT_FALSE(config.isValid());
    }

    // Not an object at all, members of other kinds where lists are wanted.
    Config notObject;
    EXPECT_NO_THROW(notObject.load(parseJson(R"({"app":[1,2]})")));
    EXPECT_EQ(notObject.loadProblem, "\"app\" is not an object");
    Config lists;
    // Lists are treated more mildly than single values: a text or number where a list is wanted
    // counts as an empty list, with no problem noted and load succeeding.
    ASSERT_TRUE(lists.load(parseJson(
        R"({"app":{"name":"E","protocol":"uci","command":"/e","arguments":"-x","variants":5},"options":"none"})")));
    EXPECT_TRUE(lists.arguments.empty());
    EXPECT_TRUE(lists.optionList.empty());
    EXPECT_EQ(lists.loadProblem, "");
    Config mix;
    // The member whose name is a number is kept with an empty name, while the plain text "x" is
    // skipped. That leaves two of the three.
    ASSERT_TRUE(mix.load(parseJson(R"({"app":{"name":"M","protocol":"mix"},"engines":[{"name":3},"x",{"name":"A"}]})")));
    ASSERT_EQ(mix.engines.size(), 2u);
    EXPECT_EQ(mix.engines[0].name, "");
    EXPECT_EQ(mix.engines[1].name, "A");

    // A command of another kind keeps the configuration, to be refused with its reason.
    Config numbered;
    // Loading succeeds here, so the entry is not lost; startProblem then says why it cannot be
    // run.
    EXPECT_TRUE(numbered.load(parseJson(R"({"app":{"name":"E","protocol":"uci","command":42}})")));
    EXPECT_EQ(numbered.startProblem(), "it has no command");
}

TEST(Config, OptionsOfAConfiguration)
{
    Config config = uciConfig();
    config.ponderable = false;
    config.appendOption(Option(OptionType::check, "Ponder"));
    EXPECT_TRUE(config.ponderable);

    // The choices of this option tell what the engine can play: "chess" stands for the standard
    // game and "fischerandom" for Chess960. Xiangqi is not among them and is refused.
    Option variant(OptionType::combo, "UCI_Variant");
    variant.setDefaultValue("chess", { "chess", "fischerandom" });
    Config variants = uciConfig();
    variants.appendOption(variant);
    EXPECT_TRUE(variants.supportVariant(ChessVariant::standard));
    EXPECT_TRUE(variants.supportVariant(ChessVariant::chess960));
    EXPECT_FALSE(variants.supportVariant(ChessVariant::xiangqi));

    Config plain = uciConfig();
    // With no variant declared, the standard game is assumed, and an unknown variant is let
    // through as well.
    EXPECT_TRUE(plain.supportVariant(ChessVariant::standard));
    EXPECT_TRUE(plain.supportVariant(ChessVariant::unknown));
    EXPECT_FALSE(plain.supportVariant(ChessVariant::xiangqi));
    EXPECT_FALSE(plain.supportVariant(ChessVariant::chess960));
    plain.appendOption(Option(OptionType::check, "UCI_Chess960"));
    EXPECT_TRUE(plain.supportVariant(ChessVariant::chess960));
    // A filled variant set replaces the assumption: standard chess is no longer supported unless
    // the set names it.
    plain.variantSet = { "xiangqi" };
    EXPECT_TRUE(plain.supportVariant(ChessVariant::xiangqi));
    EXPECT_FALSE(plain.supportVariant(ChessVariant::standard));
    plain.variantSet = { "Chess960" };   // case counts
    // Removes UCI_Chess960 too, so that the support seen above cannot come from the option and
    // only the set is tested.
    plain.optionList.clear();
    EXPECT_FALSE(plain.supportVariant(ChessVariant::chess960));

    Config hashes = uciConfig();
    hashes.appendOption(spinOption("Hash", 16, 1, 1024));
    // updateOption compares names exactly, so "hash" does not match "Hash" and is added as a
    // second option. getOption and updateOptionValue ignore case and take the first match, which
    // is why "HASH" finds the one with default 16.
    hashes.updateOption(spinOption("hash", 32, 1, 2048));
    ASSERT_EQ(hashes.optionList.size(), 2u);
    EXPECT_EQ(hashes.getOption("hash")->name, "Hash");
    EXPECT_EQ(hashes.getOption("HASH")->spinDefault, 16);
    EXPECT_TRUE(hashes.updateOptionValue("HASH", 100));
    EXPECT_EQ(hashes.optionList[0].spinValue, 100);
    EXPECT_FALSE(hashes.updateOptionValue("nothing", 1));
    // An exact match takes over the new limits but keeps the value in use: the maximum becomes
    // 4096 and the value stays 100, not the new default of 16.
    hashes.updateOption(spinOption("Hash", 16, 1, 4096));
    EXPECT_EQ(hashes.optionList.size(), 2u);
    EXPECT_EQ(hashes.optionList[0].maxValue, 4096);
    EXPECT_EQ(hashes.optionList[0].spinValue, 100);
}

TEST(Config, ChangedOptionMap)
{
    Config config = uciConfig();
    Option ponder(OptionType::check, "Ponder");
    ponder.setDefaultValue(true);
    ponder.setValue(false);
    config.appendOption(ponder);
    Option threads = spinOption("Threads", 1, 1, 64);
    config.appendOption(threads);
    threads.setValue(4);
    // The first Threads option is at its default of 1 and would not be listed. The later one has
    // 4, and that is what the map gives.
    config.appendOption(threads);   // a later one of the same name wins
    Option emptied(OptionType::string, "Book");
    emptied.setDefaultValue("book.bin");
    emptied.setValue("");
    config.appendOption(emptied);
    Option combo(OptionType::combo, "Style");
    combo.setDefaultValue("a", { "a", "b" });
    combo.setValue("b");
    config.appendOption(combo);
    const auto changed = config.getChangedOptionMap();
    // A check value is written as "0" for off. The emptied Book text and the Style combo moved
    // from a to b do not appear, so this map is not a full list of differences from the defaults.
    EXPECT_EQ(changed, (std::map<std::string, std::string>{ { "Ponder", "0" }, { "Threads", "4" } }));
}

TEST(Config, EngineFamilyAndLc0Stats)
{
    struct Case { const char* name; Protocol protocol; const char* option; int family; };
    // The name decides for Stockfish, Komodo and Crafty. Both Leela rows carry an option as well,
    // and either option alone leads to 3. Fishy and Fruit match nothing and give 0, so a part of a
    // known name is not enough.
    const Case cases[] = {
        { "Stockfish 15", Protocol::uci, nullptr, 1 }, { "Komodo 14", Protocol::uci, nullptr, 2 },
        { "Leela", Protocol::uci, "WeightsFile", 3 }, { "Leela", Protocol::uci, "FpuValue", 3 },
        { "Crafty 25", Protocol::wb, nullptr, 4 }, { "Fishy", Protocol::wb, nullptr, 0 },
        { "Fruit", Protocol::uci, nullptr, 0 },
    };
    for (const auto& c : cases) {
        Config config = uciConfig();
        config.name = c.name;
        config.protocol = c.protocol;
        if (c.option) config.appendOption(Option(OptionType::string, c.option));
        EXPECT_EQ(config.detectEngineFamily(), c.family) << c.name;
    }

    Config lc0 = uciConfig();
    Option stats(OptionType::check, "VerboseMoveStats"), live(OptionType::check, "LogLiveStats");
    stats.setValue(true);
    lc0.appendOption(stats);
    // Both options have to be there and switched on: first the second one is absent, then it is
    // present but off. Only the last step, which finds it by a lower-case name, completes the
    // pair.
    EXPECT_FALSE(lc0.isOnLc0VerboseMoveStats());
    lc0.appendOption(live);
    EXPECT_FALSE(lc0.isOnLc0VerboseMoveStats());
    lc0.updateOptionValue("loglivestats", true);
    EXPECT_TRUE(lc0.isOnLc0VerboseMoveStats());
}

TEST(Config, HumanProtocolNoneAndErrors)
{
    Config human;
    // The name alone marks a human player, who is valid without protocol or command. The engine
    // below, also with no protocol, is not.
    human.name = human.fullName = Config::humanFullName;
    EXPECT_TRUE(human.isHuman());
    EXPECT_TRUE(human.isValid());

    Config none = uciConfig();
    none.protocol = Protocol::none;
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.saveToJson()["app"]["protocol"].asString(), "");
    // No error is raised for a configuration without protocol, although the test does nothing to
    // provide a file at its command path.
    none.checkError();
    EXPECT_FALSE(none.error);

    qvgtest::TempDir dir;
    Config config = uciConfig();
    config.command = dir.file("engine");
    // checkError decides anew on each call, so the flag can go back to false. The steps run
    // through a missing file, an empty one, one with contents, and no command at all; only the
    // third passes.
    config.checkError();
    EXPECT_TRUE(config.error);
    { std::ofstream(dir.file("engine")); }
    config.checkError();
    EXPECT_TRUE(config.error);   // empty file
    { std::ofstream(dir.file("engine")) << "#!/bin/sh\n"; }
    // The stream is a temporary that closes at the end of its statement, so the contents are on
    // disk by now. The file is not made executable, and the check does not ask for that.
    config.checkError();
    EXPECT_FALSE(config.error);
    config.command.clear();
    config.checkError();
    EXPECT_TRUE(config.error);
    EXPECT_FALSE(config.isValid());
}

TEST(Config, CopiesAreIndependent)
{
    Config config = uciConfig();
    config.appendOption(spinOption("Hash", 16, 1, 1024));
    Config copy;
    copy.cloneFrom(&config);
    // Changing an option in the copy must not reach the original, so the option list has to be
    // copied and not shared. The name set used beside it has to come along too.
    copy.updateOptionValue("Hash", 512);
    copy.netEngine = true;
    EXPECT_EQ(config.getOption("Hash")->spinValue, 16);
    EXPECT_FALSE(config.netEngine);
    EXPECT_EQ(copy.color, config.color);
    EXPECT_EQ(copy.optionNameSet, config.optionNameSet);
}

TEST(Config, Text)
{
    Config config = uciConfig();
    config.idName = "SF";
    config.variantSet = { "normal" };
    config.appendOption(spinOption("Hash", 16, 1, 1024));
    // The exact layout matters here: each variant and each option ends with "; ", so those lines
    // have a trailing blank. An option shows its type, value, default and limits but not its name.
    EXPECT_EQ(config.toString(),
              "Config: Stockfish 15, SF, uci, /engines/stockfish, /engines\n"
              "variantSet sz: 1: normal; \n"
              "optionList sz: 1: spin: 16, default: 16, minmax: 1->1024; \n");
}

}  // namespace
