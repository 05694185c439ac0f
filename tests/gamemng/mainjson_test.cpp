// The game manager's settings file: the read rules of every section, the
// sections a save writes, keys of other owners kept, the built-in default
// and the answer of loadCreateJsonFile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "core/base/damagedfiles.h"

#include "engine/configs/configmng.h"
#include "game/mng/gamemng.h"
#include "common/durabletrace.h"
#include "common/filehooks.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

// Ends the ticking in its own destructor, while the object is still a whole JsonMng, and not while
// the base class is being torn down. A test can thus let its managers go out of scope with no call
// of its own.
class JsonMng : public GameMng {
public:
    JsonMng() = default;
    ~JsonMng() override { stopTicking(); }
};

// A text that does not parse is reported with the parser's errors and the text itself, but the
// test goes on with whatever value was filled in. EXPECT is needed here because gtest's ASSERT
// macros cannot be used in a function that returns a value.
Json::Value parseMainJson(const std::string& text)
{
    Json::Value v;
    std::string errors;
    EXPECT_TRUE(JsonSavable::loadFromJsonString(text, v, errors)) << errors << text;
    return v;
}

// A failed read is reported with the path and does not end the test, so the checks after it may
// fail too; the first message is the one to look at.
Json::Value readJson(const std::string& path)
{
    Json::Value v;
    EXPECT_TRUE(JsonSavable::loadFromJsonFile(path, v, true)) << path;
    return v;
}

// Replaces what the file held. The stream is closed when the function returns, so a manager can
// read the file straight after the call.
void writeMainFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
}

// The process-wide Syzygy settings, restored after each test.
class MainJson : public testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::installFileHooks();
        // The values go in by position and must follow the member order of Saved: four switches,
        // two paths, the comment style. Two switches or the two paths swapped would still compile,
        // and TearDown would then put back the wrong setting.
        saved = {GameMng::egtbMode, GameMng::egtbAllInOneMode, GameMng::egtbdjudicationMode,
                 GameMng::egtbBubbleMode, GameMng::getSyzygyPathForEngines(), GameMng::getSyzygyAdjudicationPath(),
                 commentComputerInfoType};
    }
    // gtest calls this after a failed ASSERT as well, so a test that stops halfway does not hand
    // its settings to the next one.
    void TearDown() override
    {
        GameMng::egtbMode = saved.mode;
        GameMng::egtbAllInOneMode = saved.allInOne;
        GameMng::egtbdjudicationMode = saved.adjudication;
        GameMng::egtbBubbleMode = saved.bubble;
        GameMng::setSyzygyPath(saved.path);
        GameMng::setSyzygyAdjudicationPath(saved.adjudicationPath);
        commentComputerInfoType = saved.comment;
    }

    // Reads a text as the manager's file in the scratch folder.
    bool load(GameMng& mng, const std::string& text)
    {
        // The path is set before the parse because a text that names no engines file gets one in
        // the same folder as this path. The file itself is not written; the text goes straight to
        // the parser.
        mng.setJsonPath(dir.file("quorvelmain.json"));
        Json::Value v = parseMainJson(text);
        return mng.parseJsonAfterLoading(v);
    }

    // A static setting that a new test changes needs a member here, a value in SetUp and a line in
    // TearDown.
    struct Saved {
        bool mode, allInOne, adjudication, bubble;
        std::string path, adjudicationPath;
        CommentComputerInfoType comment;
    } saved{};
    // gtest builds a new fixture object for each test, so the tests can reuse the same file names
    // without meeting one another's files.
    qvgtest::TempDir dir;
};

}  // namespace

TEST_F(MainJson, EndgamesRules)
{
    JsonMng mng;
    // Both paths get known values first, so that "left alone" and "set to empty" can be told apart
    // below.
    GameMng::setSyzygyPath("/tb/one");
    GameMng::setSyzygyAdjudicationPath("/adj");
    // A text with no "endgames" section leaves both paths as they were.
    load(mng, R"({"time control": {"mode": "standard", "time": 60}})");
    EXPECT_EQ(GameMng::getSyzygyPathForEngines(), "/tb/one");
    EXPECT_EQ(GameMng::getSyzygyAdjudicationPath(), "/adj");

    // An empty engine path does not overwrite the one in use, while a given adjudication path is
    // taken.
    load(mng, R"({"endgames": {"syzygypath": "", "syzygyadjudicationpath": "/adj2"}})");
    EXPECT_EQ(GameMng::getSyzygyPathForEngines(), "/tb/one");
    EXPECT_EQ(GameMng::getSyzygyAdjudicationPath(), "/adj2");

    // Missing switches are on, a missing adjudication path is empty.
    load(mng, R"({"endgames": {"mode": false, "bubble": false, "allpurpose": false}})");
    EXPECT_FALSE(GameMng::egtbMode);
    EXPECT_FALSE(GameMng::egtbBubbleMode);
    EXPECT_FALSE(GameMng::egtbAllInOneMode);
    EXPECT_TRUE(GameMng::egtbdjudicationMode);
    EXPECT_EQ(GameMng::getSyzygyAdjudicationPath(), "");
    // With "allpurpose" off and no adjudication path, there is no fallback to the engines' path
    // and the answer is empty.
    EXPECT_EQ(GameMng::getSyzygyPathForAdjudication(), "");
    load(mng, R"({"endgames": {"adjudicationmode": false}})");
    EXPECT_TRUE(GameMng::egtbMode);
    EXPECT_TRUE(GameMng::egtbBubbleMode);
    EXPECT_FALSE(GameMng::egtbdjudicationMode);
    // The switch is also seen through GameConfig, so reading the section has to reach both names.
    EXPECT_FALSE(GameConfig::egtbAdjudicationMode);
    // The adjudication path is still empty, but "allpurpose" is missing here and so back on: the
    // answer is now the engines' path, "/tb/one".
    EXPECT_EQ(GameMng::getSyzygyPathForAdjudication(), "/tb/one");

    load(mng, R"({"endgames": {"syzygypath": "/tb/two"}})");
    EXPECT_EQ(GameMng::getSyzygyPathForEngines(), "/tb/two");
    // The option handed to engines carries the path that was just read, as a string value.
    const Option option = GameMng::getSyzygyOption();
    EXPECT_EQ(option.name, "syzygyPath");
    EXPECT_EQ(option.type, OptionType::string);
    EXPECT_EQ(option.valueString, "/tb/two");
}

TEST_F(MainJson, LogsRules)
{
    JsonMng mng;
    load(mng, "{}");
    EXPECT_FALSE(mng.logMode);   // no "logs": the constructor's value
    EXPECT_TRUE(mng.engineLogOneFile);

    // A marker value: it shows whether a later read touches the pgn settings.
    mng.pgnLogPath = "/keep.pgn";
    // A "logs" section without its own "mode" turns logging on. The "engine" part is present, so
    // its missing switches read as false, even the one-file switch that was true before.
    load(mng, R"({"logs": {"engine": {"path": "/e.txt"}}})");
    EXPECT_TRUE(mng.logMode);
    EXPECT_EQ(mng.pgnLogPath, "/keep.pgn");   // no "pgn": unchanged
    EXPECT_FALSE(mng.engineLogMode);
    EXPECT_FALSE(mng.engineLogOneFile);
    EXPECT_FALSE(mng.engineLogShowTime);
    EXPECT_EQ(mng.engineLogPath, "/e.txt");

    // The same rule for the other parts, with one difference: "pgn" without a path loses
    // "/keep.pgn", and its missing one-file switch reads as true where the engine's reads as
    // false. "db" with just a path stays off.
    load(mng, R"({"logs": {"mode": false, "pgn": {"mode": true}, "db": {"path": "/d.db3"}}})");
    EXPECT_FALSE(mng.logMode);
    EXPECT_TRUE(mng.pgnLogMode);
    EXPECT_EQ(mng.pgnLogPath, "");
    EXPECT_TRUE(mng.pgnLogOneFile);
    EXPECT_FALSE(mng.pgnLogGameTitleSurfix);
    EXPECT_FALSE(mng.dbLogMode);
    EXPECT_EQ(mng.dbLogPath, "/d.db3");
}

TEST_F(MainJson, AdjudicationRules)
{
    JsonMng mng;
    // Values set by hand, to show which fields a section that lacks them, or gives a bad value,
    // leaves alone.
    mng.gameConfig.scoreResignMaterialMode = 1;
    mng.gameConfig.scoreDrawFromPly = 123;
    // The material mode 3 is not accepted, so the 1 set above stays; the 2 in the next text is
    // taken.
    load(mng, R"({"game adjudication": {"mode": true, "score resign material mode": 3}})");
    EXPECT_TRUE(mng.gameConfig.mode);
    EXPECT_EQ(mng.gameConfig.scoreResignMaterialMode, 1);
    EXPECT_EQ(mng.gameConfig.drawIfGameLengthOver, 0);   // not the constructor's 600
    EXPECT_FALSE(mng.gameConfig.tablebase);
    EXPECT_EQ(mng.gameConfig.tablebaseMaxPieces, 10);
    // A missing key is not handled alike for every field: this one keeps its 123, while the game
    // length above falls to 0.
    EXPECT_EQ(mng.gameConfig.scoreDrawFromPly, 123);

    load(mng, R"({"game adjudication": {"score resign material mode": 2, "tablebase": true,
                  "draw if game length over": 200, "tablebase max pieces": 6}})");
    // The second text has no "mode", so the true from the first one does not last: a missing mode
    // reads as false.
    EXPECT_FALSE(mng.gameConfig.mode);
    EXPECT_EQ(mng.gameConfig.scoreResignMaterialMode, 2);
    EXPECT_TRUE(mng.gameConfig.tablebase);
    EXPECT_EQ(mng.gameConfig.drawIfGameLengthOver, 200);
    EXPECT_EQ(mng.gameConfig.tablebaseMaxPieces, 6);

    // No section: nothing changes.
    load(mng, "{}");
    EXPECT_EQ(mng.gameConfig.drawIfGameLengthOver, 200);
}

TEST_F(MainJson, BaseAndCommentStyle)
{
    JsonMng mng;
    // The black name is set before the read and is absent from the text, so it must come through
    // unchanged.
    mng.setHumanName("Keep", Side::black);
    commentComputerInfoType = CommentComputerInfoType::standard;
    load(mng, R"({"base": {"whitehumanname": "Wanda", "whitehumancountrycode": "nz",
                  "blackhumanlogo": "/logo.png", "computinginfomode": "tcec"}})");
    EXPECT_EQ(mng.getHumanName(Side::white), "Wanda");
    EXPECT_EQ(mng.getHumanName(Side::black), "Keep");
    EXPECT_EQ(mng.getHumanCountryCode(Side::white), "nz");
    EXPECT_EQ(mng.getHumanLogoPath(Side::black), "/logo.png");
    // The comment style is a process-wide variable, not a member of the manager; reading "base"
    // sets it, and saving writes it back as text.
    EXPECT_EQ(commentComputerInfoType, CommentComputerInfoType::tcec);

    const Json::Value out = mng.createJsonForSaving();
    EXPECT_EQ(out["base"]["whitehumanname"].asString(), "Wanda");
    EXPECT_EQ(out["base"]["blackhumanname"].asString(), "Keep");
    EXPECT_EQ(out["base"]["computinginfomode"].asString(), "tcec");
}

TEST_F(MainJson, PlayerTimerIds)
{
    Json::Value root(Json::objectValue);
    std::map<std::string, int32_t> map;
    // An empty map is saved as a key with a null value, not left out.
    GameMng::saveJson_playerTimerId(root, map);
    ASSERT_TRUE(root.isMember("playerTimerId"));
    EXPECT_TRUE(root["playerTimerId"].isNull());
    // A stale entry, to prove that loading null empties the map instead of leaving it as it was.
    map["x"] = 5;
    GameMng::loadJson_playerTimerId(root, map);
    EXPECT_TRUE(map.empty());

    // The id 0 is an ordinary value and must not be dropped as if it were unset. The map goes
    // through text and back, so the number is read as a file would give it.
    map = {{"Alpha", 2}, {"Beta", 0}};
    GameMng::saveJson_playerTimerId(root, map);
    std::map<std::string, int32_t> back;
    GameMng::loadJson_playerTimerId(parseMainJson(Jsonable::json2String(root, false)), back);
    EXPECT_EQ(back, map);
}

TEST_F(MainJson, EnginesFileBesideTheMainFile)
{
    JsonMng mng;
    load(mng, "{}");
    // No path in the text: the engines file is placed beside the main file, and the derived path
    // is what a save writes.
    EXPECT_EQ(mng.engineConfigPath, dir.file("quorvelengines.json"));
    EXPECT_EQ(mng.createJsonForSaving()["engine configurations"]["path"].asString(), dir.file("quorvelengines.json"));

    JsonMng named;
    load(named, R"({"engine configurations": {"path": "/e/engines.json", "update": true}})");
    EXPECT_EQ(named.engineConfigPath, "/e/engines.json");
    const Json::Value out = named.createJsonForSaving();
    // "update" was true in the text but is written as false, so the request is not repeated from
    // the saved file.
    EXPECT_FALSE(out["engine configurations"]["update"].asBool());

    // A path given by the caller wins over the file's.
    JsonMng given;
    // The path must be set before the load, since the rule depends on it being already filled when
    // the section is read.
    given.engineConfigPath = "/given.json";
    load(given, R"({"engine configurations": {"path": "/e/engines.json"}})");
    EXPECT_EQ(given.engineConfigPath, "/given.json");
}

TEST_F(MainJson, OpeningBooksUnderTheirOldName)
{
    JsonMng mng;
    // The old section name is still read, but a save uses "openings". The old key must be kept out
    // of the write-back of unknown keys, or both names would end up in the file.
    load(mng, R"({"opening books": {"base": {"seed": 77}}})");
    Json::Value out = mng.createJsonForSaving();
    EXPECT_EQ(out["openings"]["base"]["seed"].asInt(), 77);
    EXPECT_FALSE(out.isMember("opening books"));

    // With both names present the new one wins: 5 is kept and 9 is ignored.
    load(mng, R"({"openings": {"base": {"seed": 5}}, "opening books": {"base": {"seed": 9}}})");
    EXPECT_EQ(mng.createJsonForSaving()["openings"]["base"]["seed"].asInt(), 5);
}

TEST_F(MainJson, DemoSection)
{
    JsonMng mng;
    // Empty strings and values that are not strings are skipped, and the order of the rest is
    // kept, so four entries give A and B.
    load(mng, R"({"demo": {"players": ["A", "", 3, "B"]}})");
    EXPECT_EQ(mng.demoTourPlayers, (std::vector<std::string>{"A", "B"}));
    // The section has no time control, which leaves the demo at a movetime of 8.
    EXPECT_EQ(mng.demoTourTimeControllerRecord.timeController.mode, TimeControlMode::movetime);
    EXPECT_DOUBLE_EQ(mng.demoTourTimeControllerRecord.timeController.time, 8);
    const Json::Value out = mng.createJsonForSaving();
    EXPECT_EQ(out["demo"]["players"].size(), 2u);
    EXPECT_TRUE(out["demo"].isMember("time control"));
}

TEST_F(MainJson, SaveWithoutFileWritesEveryDefaultSection)
{
    JsonMng mng;
    mng.setJsonPath(dir.file("quorvelmain.json"));
    // Nothing was loaded before this save, so the keys the manager does not own have to come from
    // the built-in default text.
    ASSERT_TRUE(mng.save());
    const Json::Value out = readJson(dir.file("quorvelmain.json"));
    Json::Value defaults = parseMainJson(jsonGameMngString);
    // The sections are taken from the default text itself, so one added there later is checked
    // without a change here.
    for (const auto& key : defaults.getMemberNames()) EXPECT_TRUE(out.isMember(key)) << key;
    for (const char* key : {"demo", "playerTimerId", "time control"}) EXPECT_TRUE(out.isMember(key)) << key;

    // The default's own keys of merged sections survive beside the manager's.
    EXPECT_EQ(out["base"]["concurrency"].asInt(), 2);
    EXPECT_EQ(out["base"]["type"].asString(), "roundrobin");
    EXPECT_TRUE(out["base"].isMember("guide"));
    EXPECT_TRUE(out["base"].isMember("whitehumanname"));
    EXPECT_TRUE(out["base"].isMember("computinginfomode"));
    EXPECT_TRUE(out["endgames"].isMember("guide"));
    for (const char* key : {"mode", "adjudicationmode", "allpurpose", "bubble", "syzygypath", "syzygyadjudicationpath"})
        EXPECT_TRUE(out["endgames"].isMember(key)) << key;
    EXPECT_TRUE(out["overall options"]["base"].isMember("guide"));
    for (const char* key : {"mode", "threads", "gpu_threads", "memory", "egtb mode", "ponder"})
        EXPECT_TRUE(out["overall options"]["base"].isMember(key)) << key;
    EXPECT_TRUE(out["logs"]["engine"].isMember("guide"));
    for (const char* key : {"pgn", "db", "engine"}) EXPECT_TRUE(out["logs"][key].isObject()) << key;
    // Replaced sections: the manager's own values only.
    EXPECT_EQ(out["game adjudication"].size(), 14u);
    // The exact size above means that a key added to or dropped from what the manager writes for
    // this section needs a new count.
    EXPECT_FALSE(out["game adjudication"].isMember("resign score"));
    // 600 is the constructor's value, as the default text filled in the file but was not read into
    // the manager. Loading that text gives 0, as DefaultTextValues shows.
    EXPECT_EQ(out["game adjudication"]["draw if game length over"].asInt(), 600);

    // A second save keeps the first file as the backup.
    ASSERT_TRUE(mng.save());
    // The backup has the name of the file with ".bk" added.
    EXPECT_TRUE(readJson(dir.file("quorvelmain.json.bk")).isObject());
}

TEST_F(MainJson, KeysOfOtherOwnersAreWrittenBack)
{
    // The merged sections here hold keys the manager does not write, some beside keys it does.
    // "game adjudication" is the counterexample, a section that is replaced whole.
    writeMainFile(dir.file("quorvelmain.json"), R"({
        "custom": {"a": 1},
        "base": {"type": "knockout", "whitehumanname": "Old"},
        "logs": {"result": {"path": "/r.txt"}, "pgn": {"extra": true}},
        "endgames": {"note": "x"},
        "overall options": {"base": {"guide": "mine"}, "other": 3},
        "game adjudication": {"resign score": 7}
    })");
    JsonMng mng;
    ASSERT_TRUE(mng.loadConfigJsonFile(dir.file("quorvelmain.json")));
    // Changed after the load, so the save must prefer the manager's value to the "Old" still held
    // from the file.
    mng.setHumanName("New", Side::white);
    const Json::Value out = mng.createJsonForSaving();
    EXPECT_EQ(out["custom"]["a"].asInt(), 1);
    EXPECT_EQ(out["base"]["type"].asString(), "knockout");
    EXPECT_EQ(out["base"]["whitehumanname"].asString(), "New");
    EXPECT_EQ(out["logs"]["result"]["path"].asString(), "/r.txt");
    // The merge reaches into nested objects: "extra" survives inside "pgn", next to the manager's
    // own pgn keys.
    EXPECT_TRUE(out["logs"]["pgn"]["extra"].asBool());
    EXPECT_EQ(out["endgames"]["note"].asString(), "x");
    EXPECT_EQ(out["overall options"]["base"]["guide"].asString(), "mine");
    EXPECT_EQ(out["overall options"]["other"].asInt(), 3);
    EXPECT_FALSE(out["game adjudication"].isMember("resign score"));
    // Top-level keys of the default that the file lacks are added.
    EXPECT_TRUE(out.isMember("openings"));
    EXPECT_TRUE(out["time control"].isObject());
}

TEST_F(MainJson, SaveAndLoadRoundTrip)
{
    JsonMng a;
    a.setJsonPath(dir.file("quorvelmain.json"));
    // Many of the values below differ from those of a new manager, such as the log mode, the
    // one-file switch of the engine log and the game length of 321 instead of 600. A field lost on
    // the way would then not pass by chance.
    a.logMode = true;
    a.pgnLogMode = true;
    a.pgnLogPath = "/p.pgn";
    a.pgnLogOneFile = false;
    a.pgnLogGameTitleSurfix = true;
    a.dbLogMode = true;
    a.dbLogPath = "/d.db3";
    a.engineLogMode = true;
    a.engineLogPath = "/e.txt";
    a.engineLogOneFile = false;
    a.engineLogSeparateBySides = true;
    a.engineLogGameTitleSurfix = true;
    a.engineLogShowTime = false;
    a.gameConfig.mode = true;
    a.gameConfig.drawIfGameLengthOver = 321;
    a.gameConfig.scoreResignScore = -777;
    a.overrideThreads = 3;
    a.overrideMemory = 256;
    a.overrideMode = false;
    a.playerTimerIdMap = {{"Alpha", 1}};
    a.timeControllerRecord.timeController.setup(TimeControlMode::movetime, 0, 2.5, 0, 0.5);
    a.demoTourPlayers = {"X", "Y"};
    a.setHumanCountryCode("se", Side::black);
    // Named differently from the path that would be derived from the folder, so reading it back
    // proves that it was stored.
    a.engineConfigPath = dir.file("engines.json");
    ASSERT_TRUE(a.save());

    // A second manager, so that the members checked below can have come only from the file or from
    // its own defaults.
    JsonMng b;
    ASSERT_TRUE(b.loadConfigJsonFile(dir.file("quorvelmain.json")));
    EXPECT_TRUE(b.logMode);
    EXPECT_TRUE(b.pgnLogMode);
    EXPECT_EQ(b.pgnLogPath, "/p.pgn");
    EXPECT_FALSE(b.pgnLogOneFile);
    EXPECT_TRUE(b.pgnLogGameTitleSurfix);
    EXPECT_TRUE(b.dbLogMode);
    EXPECT_EQ(b.dbLogPath, "/d.db3");
    EXPECT_TRUE(b.engineLogMode);
    EXPECT_EQ(b.engineLogPath, "/e.txt");
    EXPECT_FALSE(b.engineLogOneFile);
    EXPECT_TRUE(b.engineLogSeparateBySides);
    EXPECT_TRUE(b.engineLogGameTitleSurfix);
    EXPECT_FALSE(b.engineLogShowTime);
    EXPECT_TRUE(b.gameConfig.mode);
    EXPECT_EQ(b.gameConfig.drawIfGameLengthOver, 321);
    EXPECT_EQ(b.gameConfig.scoreResignScore, -777);
    EXPECT_EQ(b.overrideThreads, 3);
    EXPECT_EQ(b.overrideMemory, 256);
    EXPECT_FALSE(b.overrideMode);
    EXPECT_EQ(b.playerTimerIdMap, a.playerTimerIdMap);
    EXPECT_EQ(b.timeControllerRecord.timeController.mode, TimeControlMode::movetime);
    EXPECT_DOUBLE_EQ(b.timeControllerRecord.timeController.time, 2.5);
    EXPECT_EQ(b.demoTourPlayers, a.demoTourPlayers);
    EXPECT_EQ(b.getHumanCountryCode(Side::black), "se");
    EXPECT_EQ(b.engineConfigPath, dir.file("engines.json"));
}

TEST_F(MainJson, DefaultTextValues)
{
    JsonMng mng;
    ASSERT_TRUE(mng.loadDefaultConfigJsonFile());
    // The default text turns logging on, while a manager that has read no "logs" section has it
    // off.
    EXPECT_TRUE(mng.logMode);
    EXPECT_TRUE(mng.engineLogMode);
    EXPECT_TRUE(mng.engineLogOneFile);
    EXPECT_TRUE(mng.engineLogGameTitleSurfix);
    EXPECT_TRUE(mng.engineLogShowTime);
    EXPECT_FALSE(mng.gameConfig.mode);
    EXPECT_TRUE(mng.gameConfig.tablebase);
    // Reading the default text gives 0 here, not the 600 that the constructor sets.
    EXPECT_EQ(mng.gameConfig.drawIfGameLengthOver, 0);
    EXPECT_TRUE(mng.overrideMode);
    EXPECT_EQ(mng.overrideThreads, 1);
    EXPECT_EQ(mng.overrideMemory, 64);
    EXPECT_TRUE(mng.overrideEgtbMode);
    EXPECT_FALSE(mng.overridePonder);
    EXPECT_EQ(mng.timeControllerRecord.timeController.mode, TimeControlMode::standard);
    EXPECT_DOUBLE_EQ(mng.timeControllerRecord.timeController.time, 300);
    EXPECT_EQ(mng.timeControllerRecord.timeController.moves, 40);
    EXPECT_DOUBLE_EQ(mng.timeControllerRecord.timeController.increment, 1.0);
    EXPECT_DOUBLE_EQ(mng.timeControllerRecord.timeController.margin, 5.0);
}

namespace {

// An engines file with one engine, in the engines file's own format.
void writeEnginesFile(const std::string& path, const std::string& name)
{
    Config config;
    config.name = config.fullName = name;
    config.protocol = Protocol::uci;
    config.command = "/bin/true";
    config.detailsPending = false;
    // The file is a list of engines even when there is just one.
    Json::Value list(Json::arrayValue);
    list.append(config.saveToJson());
    writeMainFile(path, list.toStyledString());
}

}  // namespace

TEST_F(MainJson, LoadCreateJsonFileAnswersWhetherItLoaded)
{
    const std::string engines = dir.file("engines.json");
    writeEnginesFile(engines, "gmjson-engine");

    // A good file.
    writeMainFile(dir.file("good.json"), R"({"time control": {"mode": "movetime", "time": 3}, "logs": {"mode": false}})");
    JsonMng good;
    // The engines file is passed in by the caller, and the text does not name one.
    EXPECT_TRUE(good.loadCreateJsonFile(dir.file("good.json"), engines));
    EXPECT_FALSE(good.logMode);
    EXPECT_EQ(good.engineConfigPath, engines);
    EXPECT_TRUE(configMng.isNameExistent("gmjson-engine"));
    // configMng is shared by the whole process. Taking the engine out again makes the later checks
    // prove that their own load brought it in, and leaves nothing for other tests.
    configMng.remove("gmjson-engine");

    // A missing or broken file: the built-in default, which loads.
    for (const char* name : {"missing.json", "broken.json"}) {
        // "missing.json" is never written. The broken text stops right after a key, so it cannot
        // be parsed.
        if (std::string(name) == "broken.json") writeMainFile(dir.file(name), "{ \"logs\": ");
        JsonMng fallback;
        EXPECT_TRUE(fallback.loadCreateJsonFile(dir.file(name), engines)) << name;
        // This and the memory of 64 are values of the default text, which show that it was really
        // read and not just that the call returned true.
        EXPECT_TRUE(fallback.engineLogMode) << name;
        EXPECT_EQ(fallback.overrideMemory, 64) << name;
        // The path is kept: the next save writes the file there.
        EXPECT_EQ(fallback.getJsonPath(), dir.file(name));
        EXPECT_TRUE(configMng.isNameExistent("gmjson-engine"));
        configMng.remove("gmjson-engine");
    }
}

// A settings file that does not read: the defaults are taken, the user is
// told which file and why, and a copy of the file as it was stays beside it
// after the defaults are saved over it (twice: the plain backup rotates).
TEST_F(MainJson, ADamagedFileIsToldAndKeptBesideItsReplacement)
{
    // "told" is a part of the message the user must get, not the whole of it; the path is looked
    // for separately.
    struct Case {
        const char* file;
        std::string bytes;
        const char* told;
    };
    // Two kinds of damage: the first three are not JSON documents at all (empty, cut inside a
    // string, another format), and the last two parse well but have an array or a string at the
    // top where an object is needed.
    const Case cases[] = {
        {"empty.json", "", "the file is empty"},
        {"cut.json", R"({"logs": {"mode": false}, "time control": {"mode": "move)",
         "Every setting of it has its default ("},
        {"notjson.json", "[base]\nconcurrency=3\n", "Every setting of it has its default ("},
        {"array.json", R"([{"logs": {"mode": false}}])", "the document is not an object"},
        {"text.json", R"("logs")", "the document is not an object"},
    };
    // Drops notes that earlier tests may have left. The list is shared by the process and is
    // emptied when taken, so each round below can expect exactly one note.
    takeDamagedFileNotes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        writeMainFile(path, c.bytes);
        JsonMng mng;
        // Captured to keep the messages out of the test's output; the captured text is thrown
        // away, as the notes are what is checked.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Loading still succeeds, because the defaults stand in for the unreadable file.
        EXPECT_TRUE(mng.loadConfigJsonFile(path));
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(mng.engineLogMode);   // the default
        const std::vector<std::string> notes = takeDamagedFileNotes();
        // An ASSERT, since the next lines use notes[0].
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(path), std::string::npos) << notes[0];
        EXPECT_NE(notes[0].find(c.told), std::string::npos) << notes[0];
        ASSERT_TRUE(mng.save());
        // The first save moves the damaged file to the plain backup and the second puts the saved
        // defaults there. After both, the original bytes can survive only in the separate copy.
        ASSERT_TRUE(mng.save());
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            // Finding the text at position 0 is a test for a prefix. For "empty.json" it accepts
            // names that begin with "empty.json.2", which leaves out the file itself and
            // "empty.json.bk".
            if (name.rfind(std::string(c.file) + ".2", 0) == 0) copies.push_back(entry.path().string());
        }
        // Exactly one: the second save overwrites a sound file and must not add another copy.
        ASSERT_EQ(copies.size(), 1u);
        // The copy holds the bytes of the damaged file unchanged, not a repaired or reformatted
        // form of them.
        EXPECT_EQ(qvgtest::readWholeText(copies[0]), c.bytes);
    }
    // A missing file and a sound one are not told of.
    JsonMng fresh;
    // The first load finds no file and takes the defaults, the save creates it, and the second
    // load reads a sound one. None of these steps may leave a note.
    EXPECT_TRUE(fresh.loadConfigJsonFile(dir.file("missing.json")));
    ASSERT_TRUE(fresh.save());
    EXPECT_TRUE(fresh.loadConfigJsonFile(dir.file("missing.json")));
    EXPECT_TRUE(takeDamagedFileNotes().empty());
}

// A file refused for its time control keeps its other settings; the time
// control is the built-in one, not half of the file's.
TEST_F(MainJson, AnInvalidTimeControlTakesTheDefaultAndKeepsTheRest)
{
    // Supplies the expected time control, so that a change to the default text does not need a
    // change here.
    JsonMng defaults;
    ASSERT_TRUE(defaults.loadDefaultConfigJsonFile());
    // Three ways to have no usable time control: a movetime without its time, a string in place of
    // an object, and no section at all. The first two end in a comma so that "logs" can follow.
    for (const char* control : {R"("time control": {"mode": "movetime"},)", R"("time control": "fast",)", ""}) {
        SCOPED_TRACE(control);
        // The last of the three closing braces ends the whole document, whose opening brace is
        // added when the file is written.
        const std::string logs = R"("logs": {"mode": false, "pgn": {"mode": true, "path": "/p.pgn"}}})";
        writeMainFile(dir.file("quorvelmain.json"), std::string("{") + control + logs);
        JsonMng mng;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(mng.loadConfigJsonFile(dir.file("quorvelmain.json")));
        testing::internal::GetCapturedStderr();
        // The default text has logging on, so false here can only have come from the file.
        EXPECT_FALSE(mng.logMode);
        EXPECT_EQ(mng.pgnLogPath, "/p.pgn");
        // Compared in saved form, which covers the mode and the other saved fields at once: a
        // "movetime" taken from the first file without its time would show up as a difference.
        EXPECT_EQ(mng.timeControllerRecord.timeController.saveToJson(),
                  defaults.timeControllerRecord.timeController.saveToJson());
    }
}
