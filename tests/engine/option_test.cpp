#include "engine/config/option.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include <json/json.h>

#include "common/testdata.h"
#include "core/base/helpers.h"
#include "engine/config/config.h"
#include "engine/process/process.h"

using quorvel::Config;
using quorvel::Option;
using quorvel::OptionType;

namespace {

Json::Value parseOptionJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << " in " << text;
    return value;
}

Option loaded(const std::string& text)
{
    Option option;
    option.load(parseOptionJson(text));
    return option;
}

TEST(Option, TypeTexts)
{
    for (int i = 0; i <= 9; ++i) {
        auto type = static_cast<OptionType>(i);
        EXPECT_EQ(Option::stringToOptionType(Option::getName(type)), type) << i;
    }
    EXPECT_EQ(Option::getName(OptionType::none), "");
    EXPECT_EQ(Option::stringToOptionType("Spin"), OptionType::none);
    EXPECT_EQ(Option::stringToOptionType("slider"), OptionType::none);
}

TEST(Option, LoadResultsAndValidity)
{
    struct Case { const char* json; bool loads; bool valid; };
    const Case cases[] = {
        { R"({"name":"Hash","type":"spin","value":64,"default":16})", true, false },
        { R"({"name":"Hash","type":"spin","value":64,"default":16,"min":1,"max":1024})", true, true },
        { R"({"name":"X","type":"spin","value":1,"default":1,"min":1,"max":1})", true, false },
        { R"({"name":"X","type":"spin","value":9,"default":1,"min":1,"max":8})", true, false },
        { R"({"name":"X","type":"spin","value":1,"default":9,"min":1,"max":8})", true, false },
        { R"({"name":"C","type":"combo","value":"","default":"","choices":["a","b"]})", true, true },
        { R"({"name":"C","type":"combo","value":"c","default":"c","choices":["a","b"]})", true, false },
        { R"({"name":"C","type":"combo","value":"a","default":"a"})", true, false },
        { R"({"name":"C","type":"combo","value":"","default":"","choices":null})", true, false },
        { R"({"name":"R","type":"reset"})", true, false },
        { R"({"name":"S","type":"save"})", true, false },
        { R"({"name":"B","type":"button"})", true, true },
        { R"({"name":"P","type":"check","value":true})", false, true },
        { R"({"name":"","type":"button"})", false, false },
        { R"({"name":"N","type":"slider","value":1,"default":1})", false, false },
        { R"({"type":"button"})", false, false },
        { R"({"name":"N"})", false, false },
        // A wrongly typed value is no crash: the option is simply not taken.
        { R"({"name":"Hash","type":"spin","value":"lots","default":16,"min":1,"max":9})", false, false },
        // Values of another kind are not converted: the option is dropped.
        { R"({"name":"Hash","type":"spin","value":true,"default":16,"min":1,"max":9})", false, false },
        { R"({"name":"Hash","type":"spin","value":2.5,"default":16,"min":1,"max":9})", false, false },
        { R"({"name":"Hash","type":"spin","value":2,"default":16,"min":"1","max":9})", false, false },
        { R"({"name":"P","type":"check","value":"yes","default":false})", false, false },
        { R"({"name":"F","type":"file","value":7,"default":""})", false, false },
        { R"({"name":7,"type":"button"})", false, false },
        { R"({"name":"B","type":"button","overridable":"no"})", false, false },
        { R"({"name":"C","type":"combo","value":"a","default":"a","choices":["a",7,"c"]})", false, false },
        { R"({"name":"F","type":"file","value":"a.bin","default":""})", true, true },
        { R"({"name":"D","type":"path","value":"/tb","default":""})", true, true },
    };
    for (const auto& c : cases) {
        Option option;
        EXPECT_EQ(option.load(parseOptionJson(c.json)), c.loads) << c.json;
        EXPECT_EQ(option.isValid(), c.valid) << c.json;
    }
}

TEST(Option, LoadDetails)
{
    Option combo = loaded(R"({"name":"Style","type":"combo","value":"","default":"b",
                             "choices":["a","","b"]})");
    EXPECT_EQ(combo.valueString, "b");
    EXPECT_EQ(combo.choices, (std::vector<std::string>{ "a", "b" }));
    EXPECT_EQ(combo.lowerName, "style");
    EXPECT_TRUE(combo.overridable);
    // Empty choices are never written either.
    combo.choices = { "", "a", "b" };
    EXPECT_EQ(combo.saveToJson()["choices"].size(), 2u);

    Option empty(OptionType::combo, "E");
    EXPECT_TRUE(empty.saveToJson().isMember("choices"));
    EXPECT_TRUE(empty.saveToJson()["choices"].isNull());

    Option button = loaded(R"({"name":"Clear Hash","type":"button","overridable":false})");
    EXPECT_FALSE(button.overridable);
    Json::Value saved = button.saveToJson();
    EXPECT_EQ(saved.getMemberNames(), (std::vector<std::string>{ "name", "overridable", "type" }));
    EXPECT_FALSE(saved["overridable"].asBool());
}

TEST(Option, JsonRoundTrip)
{
    std::vector<Option> options;
    Option spin(OptionType::spin, "Hash");
    spin.setDefaultValue(16, 1, 33554432);
    spin.setValue(256);
    options.push_back(spin);
    Option check(OptionType::check, "Ponder");
    check.setDefaultValue(true);
    check.setValue(false);
    check.overridable = false;
    options.push_back(check);
    Option combo(OptionType::combo, "Style");
    combo.setDefaultValue("Normal", { "Solid", "Normal", "Risky" });
    combo.setValue("Risky");
    options.push_back(combo);
    Option text(OptionType::string, "SyzygyPath");
    text.setDefaultValue("<empty>");
    text.setValue("/tb/3-4-5");
    options.push_back(text);
    options.emplace_back(OptionType::button, "Clear Hash");
    Option path(OptionType::path, "BookDir");
    path.setDefaultValue("");
    options.push_back(path);

    for (const auto& original : options) {
        ASSERT_TRUE(original.isValid()) << original.name;
        Option back;
        ASSERT_TRUE(back.loadFromJsonString(original.saveToJsonString())) << original.name;
        EXPECT_TRUE(back == original) << original.saveToJsonString();
        EXPECT_EQ(back.saveToJson(), original.saveToJson());
        EXPECT_EQ(back.defaultString, original.defaultString);
        EXPECT_EQ(back.spinDefault, original.spinDefault);
        EXPECT_EQ(back.checkDefault, original.checkDefault);
        EXPECT_EQ(back.overridable, original.overridable);
        EXPECT_TRUE(back.isValid());
    }
}

TEST(Option, ComparisonAndUpdate)
{
    Option a(OptionType::combo, "Style"), b(OptionType::combo, "STYLE");
    a.setDefaultValue("x", { "x", "y" });
    b.setDefaultValue("y", { "x", "y" });
    b.setValue("x");
    EXPECT_TRUE(a == b);   // defaults of a combo are not compared
    b.choices = { "y", "x" };
    EXPECT_FALSE(a == b);

    Option s1(OptionType::string, "Book"), s2(OptionType::string, "Book");
    s1.defaultString = "one";
    s2.defaultString = "two";
    EXPECT_TRUE(s1 == s2);
    s2.valueString = "v";
    EXPECT_FALSE(s1 == s2);
    EXPECT_FALSE(Option(OptionType::string, "Book") == Option(OptionType::file, "Book"));

    Option spin(OptionType::spin, "Hash");
    spin.setDefaultValue(16, 1, 1024);
    spin.setValue(900);
    Option announced(OptionType::spin, "Hash");
    announced.setDefaultValue(32, 1, 512);
    announced.overridable = false;
    spin.update(announced);
    EXPECT_EQ(spin.spinValue, 900);   // the user's value survives, even out of range
    EXPECT_EQ(spin.spinDefault, 32);
    EXPECT_EQ(spin.maxValue, 512);
    EXPECT_FALSE(spin.overridable);
    EXPECT_FALSE(spin.isValid());

    // A value left at the old default follows the new one; a value of
    // another type is dropped; only a value the user set is kept.
    auto str = [](const std::string& def, const std::string& value) {
        Option o(OptionType::string, "EvalFile");
        o.setDefaultValue(def);
        o.setValue(value);
        return o;
    };
    auto spinOf = [](int def, int value) {
        Option o(OptionType::spin, "Move Overhead");
        o.setDefaultValue(def, 0, 5000);
        o.setValue(value);
        return o;
    };
    auto checkOf = [](bool def, bool value) {
        Option o(OptionType::check, "Move Overhead");
        o.setDefaultValue(def);
        o.setValue(value);
        return o;
    };
    const struct {
        Option saved, announced;
        std::string value;
    } cases[] = {
        {str("nn-old.nnue", "nn-old.nnue"), str("nn-new.nnue", "nn-new.nnue"), "nn-new.nnue"},
        {str("nn-old.nnue", "/nets/mine.nnue"), str("nn-new.nnue", "nn-new.nnue"), "/nets/mine.nnue"},
        {spinOf(30, 30), spinOf(10, 10), "10"},
        {spinOf(30, 100), spinOf(10, 10), "100"},
        {checkOf(false, false), checkOf(true, true), "true"},
        {checkOf(false, true), checkOf(true, true), "true"},
        {spinOf(30, 100), checkOf(false, false), "false"},
        {checkOf(false, true), spinOf(10, 10), "10"},
    };
    for (const auto& c : cases) {
        Option o = c.saved;
        o.update(c.announced);
        EXPECT_EQ(o.type, c.announced.type);
        EXPECT_EQ(o.getValueAsString(), c.value) << c.saved.getValueAsString() << " " << c.announced.getValueAsString();
    }
}

TEST(Option, ValuesAndDefaults)
{
    Option spin(OptionType::spin, "Threads");
    spin.setDefaultValue(1, 1, 512);
    EXPECT_TRUE(spin.isDefaultValue());
    spin.setValue(8);
    EXPECT_FALSE(spin.isDefaultValue());
    EXPECT_EQ(spin.getValueAsString(), "8");
    EXPECT_EQ(spin.getRangeAsString(), "1-512");
    EXPECT_TRUE(spin.resetToDefaultValue());
    EXPECT_EQ(spin.spinValue, 1);

    Option check(OptionType::check, "Ponder");
    check.setValue(true);
    EXPECT_EQ(check.getValueAsString(), "true");
    EXPECT_FALSE(check.isDefaultValue());

    Option combo(OptionType::combo, "Style");
    combo.setValue("Solid");
    combo.setDefaultValue("Normal", { "Solid", "Normal" });
    EXPECT_EQ(combo.valueString, "Solid");   // a set value is kept
    EXPECT_EQ(combo.getRangeAsString(), "");

    Option button(OptionType::button, "Clear Hash");
    EXPECT_FALSE(button.resetToDefaultValue());
    EXPECT_TRUE(button.isDefaultValue());

    // A literal must reach the text overload, not the bool one.
    Option text(OptionType::string, "Book");
    text.setValue("book.bin");
    EXPECT_EQ(text.valueString, "book.bin");
    EXPECT_FALSE(text.checkValue);
}

TEST(Option, SpecialNames)
{
    const std::pair<const char*, int> cases[] = {
        { "Threads", 0 }, { "Max CPUs", 0 }, { "SearchThreads", 0 }, { "Hash", 1 }, { "Memory", 1 },
        { "Ponder", 2 }, { "SyzygyPath", 3 }, { "Path of Syzygy", 3 }, { "Syzygy50MoveRule", 4 },
        { "HashFile", 4 }, { "SyzygyProbeDepth", 4 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Option::detectSpecific(c.first), c.second) << c.first;
        EXPECT_EQ(Option(c.first).detectSpecific(), c.second) << c.first;
    }
    EXPECT_EQ(quorvel::knownThreadNameSet.size(), 16u);
    EXPECT_TRUE(Option("Core Threads").isThreadSetup());
    EXPECT_TRUE(Option("HashSize").isHashSetup());
    EXPECT_FALSE(Option("Clear Hash").isHashSetup());
}

TEST(Option, Texts)
{
    Option spin(OptionType::spin, "Hash");
    spin.setDefaultValue(16, 1, 1024);
    EXPECT_EQ(spin.toString(), "spin: 16, default: 16, minmax: 1->1024");
    Option combo(OptionType::combo, "Style");
    combo.setDefaultValue("a", { "a", "b" });
    EXPECT_EQ(combo.toString(), "combo: a; b; ");
    Option check(OptionType::check, "Ponder");
    check.setValue(true);
    EXPECT_EQ(check.toString(), "checked: 1");
    EXPECT_EQ(Option(OptionType::button, "B").toString(), "button");
    EXPECT_EQ(Option(OptionType::save, "S").toString(), "");
    EXPECT_STREQ(spin.className(), "Option");
}

// --- the option lists of real engines -------------------------------------

// Output of a peer program fed some lines, until a marker text (bounded).
std::string peerOutput(const std::vector<std::string>& args, const std::string& home,
                       const std::vector<std::string>& input, const std::string& marker)
{
    std::mutex m;
    std::condition_variable cv;
    std::string out;
    TinyProcessLib::Process::environment_type env { { "PATH", "/usr/bin:/bin:/usr/games" },
                                                    { "HOME", home } };
    TinyProcessLib::Process process(args, home, env, [&](const char* bytes, std::size_t n) {
        std::lock_guard<std::mutex> lock(m);
        out.append(bytes, n);
        cv.notify_all();
    }, nullptr, true);
    for (const auto& line : input) {
        process.write(line + "\n");
    }
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return out.find(marker) != std::string::npos; });
    }
    process.write("quit\n");
    int status = 0;
    for (int i = 0; i < 50 && !process.try_get_exit_status(status); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard<std::mutex> lock(m);
    return out;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        quorvel::trim(line);
        if (quorvel::startsWith(line, prefix)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A UCI "option" line read the way the protocol reader reads it: keywords
// take the words up to the next keyword.
Option optionFromUciLine(const std::string& line)
{
    static const std::set<std::string> keywords { "name", "default", "var", "type", "min", "max" };
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);

    std::map<std::string, std::string> values;
    std::vector<std::string> vars;
    for (std::size_t i = 1; i + 1 < words.size();) {
        std::string key = words[i];
        quorvel::toLower(key);
        if (!keywords.count(key)) { ++i; continue; }
        std::string value = words[++i];
        if (key == "name" || key == "default" || key == "var") {
            while (i + 1 < words.size()) {
                std::string next = words[i + 1];
                quorvel::toLower(next);
                if (keywords.count(next)) break;
                value += " " + words[++i];
            }
        }
        ++i;
        values[key] = value;
        if (key == "var") vars.push_back(value);
    }
    Option option(values["name"]);
    const std::string type = values["type"];
    if (type == "spin") {
        option.type = OptionType::spin;
        option.setDefaultValue(std::stoi(values["default"]), std::stoi(values["min"]),
                               values.count("max") ? std::stoi(values["max"]) : 100);
    } else if (type == "check") {
        option.type = OptionType::check;
        option.setDefaultValue(values["default"] == "true" || values["default"] == "1");
    } else if (type == "string") {
        option.type = OptionType::string;
        option.setDefaultValue(values["default"]);
    } else if (type == "combo") {
        option.type = OptionType::combo;
        option.setDefaultValue(values["default"], vars);
    } else if (type == "button") {
        option.type = OptionType::button;
    }
    return option;
}

TEST(OptionPeer, StockfishOptionsAreValidAndRoundTrip)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir dir;
    const std::string out = peerOutput({ stockfish }, dir.path(), { "uci" }, "uciok");
    ASSERT_NE(out.find("uciok"), std::string::npos) << out;
    const auto lines = linesStartingWith(out, "option ");
    ASSERT_GE(lines.size(), 10u) << out;

    Config config;
    config.name = config.fullName = "Stockfish";
    config.command = stockfish;
    config.protocol = quorvel::Protocol::uci;
    config.detailsPending = false;
    for (const auto& line : lines) {
        Option option = optionFromUciLine(line);
        ASSERT_TRUE(option.isValid()) << line;
        Option back(option.saveToJson());
        EXPECT_TRUE(back == option) << line;
        EXPECT_EQ(back.saveToJson(), option.saveToJson()) << line;
        EXPECT_TRUE(back.isDefaultValue()) << line;
        config.updateOption(option);
    }

    const Option* hash = config.getOption("hash");
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->type, OptionType::spin);
    EXPECT_EQ(hash->spinDefault, 16);
    EXPECT_GE(hash->maxValue, 33554432);
    EXPECT_TRUE(hash->isHashSetup());
    ASSERT_NE(config.getOption("Threads"), nullptr);
    EXPECT_TRUE(config.getOption("Threads")->isThreadSetup());
    ASSERT_NE(config.getOption("Clear Hash"), nullptr);
    EXPECT_EQ(config.getOption("Clear Hash")->type, OptionType::button);
    ASSERT_NE(config.getOption("SyzygyPath"), nullptr);
    EXPECT_EQ(config.getOption("SyzygyPath")->detectSpecific(), 3);
    EXPECT_EQ(config.getOption("SyzygyPath")->defaultString, "<empty>");
    EXPECT_TRUE(config.ponderable);
    EXPECT_TRUE(config.supportVariant(quorvel::ChessVariant::chess960));
    EXPECT_EQ(config.detectEngineFamily(), 1);
    EXPECT_TRUE(config.getChangedOptionMap().empty());

    // The user changes a few; the whole list survives the engines file.
    config.updateOptionValue("Hash", 256);
    config.updateOptionValue("Ponder", true);
    config.updateOptionValue("SyzygyPath", "/tb");
    ASSERT_TRUE(config.isValid());
    Config back;
    ASSERT_TRUE(back.loadFromJsonString(config.saveToJsonString()));
    ASSERT_TRUE(back.isValid());
    ASSERT_EQ(back.optionList.size(), config.optionList.size());
    for (std::size_t i = 0; i < back.optionList.size(); ++i) {
        EXPECT_TRUE(back.optionList[i] == config.optionList[i]) << config.optionList[i].name;
    }
    EXPECT_EQ(back.saveToJson(), config.saveToJson());
    const auto changed = back.getChangedOptionMap();
    EXPECT_EQ(changed.at("Hash"), "256");
    EXPECT_EQ(changed.at("Ponder"), "1");
    EXPECT_EQ(changed.at("SyzygyPath"), "/tb");
    EXPECT_EQ(changed.size(), 3u);

    // Announced again by the engine: definitions refresh, user values stay.
    for (const auto& line : lines) {
        back.updateOption(optionFromUciLine(line));
    }
    EXPECT_EQ(back.optionList.size(), config.optionList.size());
    EXPECT_EQ(back.getOption("Hash")->spinValue, 256);
    EXPECT_EQ(back.getChangedOptionMap().size(), 3u);
}

// A WinBoard option feature read by the single-word-name grammar.
bool optionFromFeature(const std::string& value, Option& option)
{
    const auto words = quorvel::splitString(value, ' ');
    if (words.size() < 2) return false;
    option = Option(words[0]);
    const std::string& type = words[1];
    auto rest = [&] {
        std::string text = value.substr(std::min(value.size(), value.find(type) + type.size() + 1));
        return quorvel::trim(text);
    };
    if (type == "-button" || type == "-save" || type == "-reset") {
        option.type = OptionType::button;
    } else if (type == "-check") {
        option.type = OptionType::check;
        option.setDefaultValue(words.size() > 2 && (words[2] == "true" || words[2] == "1"));
    } else if (type == "-string" || type == "-file" || type == "-path") {
        option.type = OptionType::string;
        if (words.size() > 2) option.setDefaultValue(rest());
    } else if (type == "-spin" || type == "-slider") {
        if (words.size() < 5) return false;
        option.type = OptionType::spin;
        option.setDefaultValue(std::stoi(words[2]), std::stoi(words[3]), std::stoi(words[4]));
    } else if (type == "-combo") {
        if (words.size() < 3) return false;
        option.type = OptionType::combo;
        std::vector<std::string> choices;
        for (auto piece : quorvel::splitString(rest(), "///")) choices.push_back(quorvel::trim(piece));
        option.setDefaultValue(choices.front(), choices);
    } else {
        return false;
    }
    return true;
}

TEST(OptionPeer, PolyglotFeatureOptionsRoundTrip)
{
    QVG_REQUIRE_PROGRAM("polyglot", polyglot);
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir dir;
    const std::string out = peerOutput({ polyglot, "-noini", "-ec", stockfish }, dir.path(),
                                       { "xboard", "protover 2" }, "done=1");
    const auto lines = linesStartingWith(out, "feature option=\"");
    ASSERT_FALSE(lines.empty()) << out;
    int taken = 0;
    for (const auto& line : lines) {
        const auto begin = line.find('"') + 1, end = line.rfind('"');
        Option option;
        if (!optionFromFeature(line.substr(begin, end - begin), option) || !option.isValid()) {
            continue;   // names with blanks give no option
        }
        ++taken;
        Option back(option.saveToJson());
        EXPECT_TRUE(back == option) << line;
        EXPECT_TRUE(back.isValid()) << line;
        EXPECT_EQ(back.getValueAsString(), option.getValueAsString()) << line;
    }
    EXPECT_GE(taken, 5) << out;
}

}  // namespace
