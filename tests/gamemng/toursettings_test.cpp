// The tournament settings file: the game manager's part, the definition and
// the tournament manager's own keys, read by their rules and written back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "book/syzygy/syzygytablebase.h"
#include "core/base/helpers.h"
#include "game/mng/gamemng.h"
#include "game/tourmng/tourmng.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tests/game/tourfixture.h"

using namespace quorvel;

namespace {

// The stream truncates an existing file and closes it on return, so a load that follows reads the
// new text in full.
void writeSettingsFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
}

// Base of the settings tests. Each test gets a scratch folder of its own, while the Syzygy path
// belongs to GameMng as a whole and would leak from one test into the next, so it is saved and
// restored here.
class TourSettings : public qvgtour::TourFixture {
protected:
    void SetUp() override
    {
        TourFixture::SetUp();
        qvgtest::installFileHooks();
        // The engines file has to exist because a tournament whose engines file is missing does
        // not load. An empty array is enough, since the players are given by name.
        writeSettingsFile(dir.file("engines.json"), "[]");
        // Read before a test body runs, so a path set by a test can't be taken for the one to
        // restore.
        savedPath = GameMng::getSyzygyPathForEngines();
    }
    void TearDown() override
    {
        GameMng::setSyzygyPath(savedPath);
        TourFixture::TearDown();
    }

    // A tournament file in the scratch folder: the given "base" keys and
    // players, and the engines file beside it.
    std::string tourFile(const std::string& name, const std::string& base,
                         const std::string& players = R"(["E1", "E2"])", const std::string& more = "")
    {
        const std::string path = dir.file(name);
        // The text of "more" lands between the opening brace and "time control", so when given it
        // must end with a comma, as in "custom": {"kept": true}, while "base" is wrapped in its
        // own braces and takes no trailing comma.
        writeSettingsFile(path, "{" + more + R"("time control": {"mode": "movetime", "time": 2},
            "engine configurations": {"path": ")" + dir.file("engines.json") + R"("},
            "players": )" + players + R"(, "base": {)" + base + "}}");
        return path;
    }

    // Each call overwrites the same tour.json, but the manager is the caller's. Tests load into
    // one manager several times to tell keys that keep their old value from keys that fall back to
    // a default.
    bool load(TourMng& mng, const std::string& base, const std::string& players = R"(["E1", "E2"])")
    {
        return mng.loadFromJsonFile(tourFile("tour.json", base, players), true);
    }

    qvgtest::TempDir dir;
    std::string savedPath;
};

}  // namespace

// Loads a file into one manager, saves it and loads it into a second one. The second starts fresh,
// so a value it holds can't be left over from the first.
TEST_F(TourSettings, ThreeLayersRoundTrip)
{
    // Several values differ on purpose from what a missing key gives: "resumable" would be true
    // and "crosstableScore" and "eloOffset" 0. A key lost on the way through the save therefore
    // shows up below.
    const std::string path = tourFile("tour.json", R"(
        "type": "knockout", "event": "Cup", "site": "Here", "games per pair": 2,
        "concurrency": 3, "concurrencyThreads": true, "crosstableScore": 2, "wdlType": 1,
        "eloOffset": 50, "eloOffsetName": "E1", "resumable": false)",
        R"(["E1", "E2", "E3"])", R"("logs": {"mode": true, "engine": {"mode": true, "path": "/x/e.txt"}},
        "overall options": {"base": {"mode": true, "threads": 2, "memory": 32}},
        "custom": {"kept": true},)");
    TourMng a;
    ASSERT_TRUE(a.loadFromJsonFile(path, true));
    EXPECT_EQ(a.type, TourType::knockout);
    EXPECT_EQ(a.participantList, (std::vector<std::string>{"E1", "E2", "E3"}));
    EXPECT_EQ(a.concurrency, 3);

    // Written over the file it came from, as the program saves it; the
    // results panel's score mode survives a restart.
    a.scoreType = ScoreResultType::performant;
    ASSERT_TRUE(a.saveToJsonFile(false));
    Json::Value saved;
    // The raw JSON is checked before the second manager reads it, which separates a fault in
    // writing from one in reading.
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(path, saved, true));
    EXPECT_EQ(saved["base"]["scoreType"].asString(), scoreResultType2String(ScoreResultType::performant));
    EXPECT_EQ(saved["base"]["type"].asString(), "knockout");
    EXPECT_EQ(saved["base"]["concurrency"].asInt(), 3);

    TourMng b;
    ASSERT_TRUE(b.loadFromJsonFile(path, true));
    // The game manager's layer.
    EXPECT_EQ(b.GameMng::timeControllerRecord.timeController.mode, TimeControlMode::movetime);
    EXPECT_DOUBLE_EQ(b.GameMng::timeControllerRecord.timeController.time, 2);
    EXPECT_TRUE(b.logMode);
    EXPECT_TRUE(b.engineLogMode);
    EXPECT_EQ(b.engineLogPath, "/x/e.txt");
    // The override's counts come from "overall options", not from "base", though they too are
    // stored under a key named "base" there.
    EXPECT_EQ(b.overrideThreads, 2);
    EXPECT_EQ(b.overrideMemory, 32);
    EXPECT_EQ(b.engineConfigPath, dir.file("engines.json"));
    // The definition.
    EXPECT_EQ(b.type, TourType::knockout);
    EXPECT_EQ(b.event, "Cup");
    EXPECT_EQ(b.site, "Here");
    EXPECT_EQ(b.gamePerPair, 2);
    EXPECT_EQ(b.participantList, a.participantList);
    // The manager's own keys.
    EXPECT_EQ(b.concurrency, 3);
    EXPECT_TRUE(b.concurrencyThreads);
    EXPECT_EQ(b.crosstableScore, 2);
    // The file holds the number 1 for this key, which stands for percent; "scoreType" is stored as
    // text instead.
    EXPECT_EQ(b.wdlType, ScoreResultType::percent);
    EXPECT_EQ(b.eloOffset, 50);
    EXPECT_EQ(b.eloOffsetName, "E1");
    // The first file had no "scoreType". This value was set in memory on the first manager and can
    // only have come through the save.
    EXPECT_EQ(b.scoreType, ScoreResultType::performant);
    EXPECT_FALSE(b.resumable);
    // The empty log paths got their places beside the file.
    EXPECT_EQ(b.pgnLogPath, dir.file("tourgames.pgn"));
    EXPECT_EQ(b.dbLogPath, dir.file("tourdb.kelbo.db3"));
    // Keys of nobody's are kept.
    EXPECT_TRUE(saved["custom"]["kept"].asBool());
}

// One manager goes through all the loads, because the rules differ in what happens to a value
// already there: concurrency, its thread flag and the score mode stay when their key is missing,
// the other keys checked here are reset.
TEST_F(TourSettings, ReadRulesOfTheManagersKeys)
{
    TourMng mng;
    // Numbers below 1 are raised to 1, so both 0 and -4 end as one game at a time.
    for (const char* value : {"0", "-4"}) {
        ASSERT_TRUE(load(mng, std::string(R"("type": "roundrobin", "concurrency": )") + value));
        EXPECT_EQ(mng.concurrency, 1) << value;
    }
    // 5 is a value no load above has produced, so finding it afterwards proves that the missing
    // key left it alone.
    mng.concurrency = 5;
    mng.concurrencyThreads = true;
    ASSERT_TRUE(load(mng, R"("type": "roundrobin")"));
    EXPECT_EQ(mng.concurrency, 5);   // kept when missing
    EXPECT_TRUE(mng.concurrencyThreads);

    // Both values lie just outside the range 0 to 2. Starting from 1 shows that such a number sets
    // the score to 0 and is not simply ignored.
    for (const char* value : {"3", "-1"}) {
        mng.crosstableScore = 1;
        ASSERT_TRUE(load(mng, std::string(R"("crosstableScore": )") + value + R"(, "wdlType": )" + value));
        EXPECT_EQ(mng.crosstableScore, 0) << value;
        EXPECT_EQ(mng.wdlType, ScoreResultType::point) << value;
    }
    ASSERT_TRUE(load(mng, R"("crosstableScore": 1, "wdlType": 2, "resumable": false)"));
    EXPECT_EQ(mng.crosstableScore, 1);
    EXPECT_EQ(mng.wdlType, ScoreResultType::performant);
    EXPECT_FALSE(mng.resumable);

    // Missing keys of an existing "base".
    mng.eloOffset = 9;
    mng.eloOffsetName = "x";
    // The load before this one left "crosstableScore" at 1 and "resumable" false. With a "base"
    // that holds neither key they must go back to 0 and true, as must the Elo offset of 9 set just
    // above.
    ASSERT_TRUE(load(mng, R"("event": "E")"));
    EXPECT_TRUE(mng.resumable);
    EXPECT_EQ(mng.crosstableScore, 0);
    EXPECT_EQ(mng.eloOffset, 0);
    EXPECT_EQ(mng.eloOffsetName, "");

    // "scoreType" is read only when present, and written as its text.
    ASSERT_TRUE(load(mng, R"("scoreType": "percent")"));
    EXPECT_EQ(mng.scoreType, ScoreResultType::percent);
    // This second load has no "scoreType", so percent must survive from the load before it.
    ASSERT_TRUE(load(mng, R"("event": "E")"));
    EXPECT_EQ(mng.scoreType, ScoreResultType::percent);
    EXPECT_EQ(mng.createJsonForSaving()["base"]["scoreType"].asString(), scoreResultType2String(ScoreResultType::percent));
}

// Without a "base" object even the keys that are otherwise reset when missing stay as they were:
// "resumable" remains false and "crosstableScore" remains 2.
TEST_F(TourSettings, FileWithoutBaseLeavesTheKeysAlone)
{
    TourMng mng;
    mng.concurrency = 4;
    mng.resumable = false;
    mng.crosstableScore = 2;
    // Written by hand because tourFile puts a "base" into every file it makes.
    writeSettingsFile(dir.file("nobase.json"), R"({"time control": {"mode": "movetime", "time": 2},
        "engine configurations": {"path": ")" + dir.file("engines.json") + R"("}, "players": ["E1", "E2"]})");
    ASSERT_TRUE(mng.loadFromJsonFile(dir.file("nobase.json"), true));
    EXPECT_EQ(mng.concurrency, 4);
    EXPECT_FALSE(mng.resumable);
    EXPECT_EQ(mng.crosstableScore, 2);
}

TEST_F(TourSettings, PlayersAndType)
{
    TourMng mng;
    // With no verbose hook set, a tournament of one player is refused without the message about
    // it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load(mng, R"("type": "roundrobin")", R"(["E1"])"));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("not enough"), std::string::npos);

    // The hook is shared by the whole program, so it is cleared again below to keep later loads
    // quiet.
    tourHooks().verbose = [] { return true; };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load(mng, R"("type": "roundrobin")", R"(["E1"])"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Error: number of players in parametter \"players\" is not enough for a tournament!"),
              std::string::npos);
    tourHooks().verbose = nullptr;

    // An unknown type fails only a console run.
    EXPECT_TRUE(load(mng, R"("type": "ladder")"));
    // Two players are enough for the load to succeed; the type it could not read is recorded as
    // unknown.
    EXPECT_EQ(mng.type, TourType::unknown);
    // The same settings are loaded again, so console mode alone makes the difference. The message
    // is compared letter by letter, and rewording it means changing this text too.
    mng.consoleMode = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load(mng, R"("type": "ladder")"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Error: missing parametter \"type\" or it is incorrect (should be \"roundrobin\", \"knockout\")!"),
              std::string::npos);
    // A type the manager knows passes in console mode, which shows that the refusal above came
    // from the type.
    EXPECT_TRUE(load(mng, R"("type": "swiss")"));
    mng.consoleMode = false;

    // A missing engines file fails a tournament.
    writeSettingsFile(dir.file("noengines.json"), R"({"time control": {"mode": "movetime", "time": 2},
        "engine configurations": {"path": ")" + dir.file("none.json") + R"("}, "players": ["E1", "E2"]})");
    // A new manager carries nothing over from the loads above. A file without "base" can load, so
    // the absent none.json is what makes this one fail.
    TourMng other;
    EXPECT_FALSE(other.loadFromJsonFile(dir.file("noengines.json"), true));
}

// A path named in the file is kept as it is; the database and engine logs get their default names
// in the folder of the settings file.
TEST_F(TourSettings, DefaultLogPaths)
{
    TourMng mng;
    ASSERT_TRUE(mng.loadFromJsonFile(
        tourFile("t.json", R"("type": "roundrobin")", R"(["E1", "E2"])",
                 R"("logs": {"pgn": {"path": "/mine.pgn"}, "engine": {"path": ""}},)"),
        true));
    EXPECT_EQ(mng.pgnLogPath, "/mine.pgn");
    EXPECT_EQ(mng.dbLogPath, dir.file("tourdb.kelbo.db3"));
    EXPECT_EQ(mng.engineLogPath, dir.file("logengins.txt"));
}

TEST_F(TourSettings, ResourceWarnings)
{
    const int cores = getNumberOfCores();
    // Rounding up makes 2c at least the core count: 8 cores give c = 4 and 8 engines, 7 cores give
    // c = 4 and again 8 engines.
    const int c = (cores + 1) / 2;   // 2c engines, one thread each, reach the core count
    TourMng mng;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(mng, R"("concurrency": )" + std::to_string(c)));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Warning: concurrent engines (" + std::to_string(2 * c) + ") may use from " +
                       std::to_string(2 * c) + " threads, more than the number of computer cores (" +
                       std::to_string(cores) + ")\n"),
              std::string::npos)
        << out;
    // The thread warning must not bring the memory warning with it.
    EXPECT_EQ(out.find("MB memory"), std::string::npos) << out;

    // The override's counts, when it is on; a huge hash warns of memory.
    mng.overrideMode = true;
    mng.overrideThreads = 1;
    // Two engines need 4000000000 MB together, more than the 2147483647 a signed 32-bit integer
    // holds, so the total in the message also shows that the sum does not overflow.
    mng.overrideMemory = 2000000000;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(mng, R"("concurrency": 1)"));
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Warning: concurrent engines (2) may use from 4000000000 MB memory\n"), std::string::npos)
        << out;

    // One game runs two engines with one thread each. On a machine with one or two cores that
    // already reaches the core count and would warn, so silence is expected only above two.
    if (cores > 2) {
        mng.overrideMemory = 0;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(load(mng, R"("concurrency": 1)"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(TourSettings, TournamentManagerWritesOnlyItsOwnSections)
{
    // A recognisable path that the loaded file does not mention; the fixture's teardown puts the
    // earlier one back.
    GameMng::setSyzygyPath("/tb/kept");
    TourMng mng;
    ASSERT_TRUE(load(mng, R"("type": "roundrobin")"));
    EXPECT_EQ(GameMng::getSyzygyPathForEngines(), "/tb/kept");   // "endgames" belongs to the game manager

    // Nothing has been written to this path, so no member of the result can come from an older
    // file there.
    mng.setJsonPath(dir.file("fresh.json"));
    // Kept const because looking up a missing member of a non-const Json::Value inserts it, and
    // the checks would then alter what they check.
    const Json::Value out = mng.createJsonForSaving();
    EXPECT_FALSE(out["base"].isMember("guide"));
    EXPECT_FALSE(out["base"].isMember("computinginfomode"));
    EXPECT_FALSE(out["logs"]["engine"].isMember("guide"));
    EXPECT_FALSE(out["overall options"]["base"].isMember("guide"));
    EXPECT_EQ(out["endgames"]["syzygypath"].asString(), "/tb/kept");
    for (const char* key : {"concurrency", "concurrencyThreads", "crosstableScore", "wdlType", "eloOffset",
                            "eloOffsetName", "scoreType", "resumable", "type"})
        EXPECT_TRUE(out["base"].isMember(key)) << key;
}

// A console tournament that adjudicates sets up the tablebases of the
// adjudication path as its settings are read; the windowed one does not.
TEST_F(TourSettings, ConsoleRunSetsUpAdjudicationTablebases)
{
    QVG_REQUIRE_DATA("syzygy", syzygy);
    // A static setting that the fixture does not restore, so the test puts it back itself at its
    // end.
    const bool allInOne = GameMng::egtbAllInOneMode;
    GameMng::egtbAllInOneMode = true;
    GameMng::setSyzygyPath(syzygy);
    // Unloads the tables an earlier test may have left, so that the zero checked after the
    // windowed load means that this load set up nothing.
    Tablebase::SyzygyTablebase::tb_free();
    const std::string path = tourFile("adj.json", R"("type": "roundrobin")", R"(["E1", "E2"])",
                                      R"("game adjudication": {"mode": true},)");

    // The windowed manager has to come first: the tables are shared, and those of the console run
    // would still be loaded.
    TourMng windowed;
    ASSERT_TRUE(windowed.loadFromJsonFile(path, true));
    EXPECT_EQ(Tablebase::SyzygyTablebase::TB_LARGEST.load(), 0);

    TourMng console;
    console.consoleMode = true;
    ASSERT_TRUE(console.loadFromJsonFile(path, true));
    // TB_LARGEST is the greatest number of pieces the loaded tables cover, and 3 is the smallest
    // useful size.
    EXPECT_GE(Tablebase::SyzygyTablebase::TB_LARGEST.load(), 3);

    Tablebase::SyzygyTablebase::tb_free();
    GameMng::egtbAllInOneMode = allInOne;
}

// A file the tournament cannot be played from (an engine renamed since, one
// player left) keeps every other setting, and the members of other versions.
TEST_F(TourSettings, AFileRefusedForItsPlayersKeepsItsOtherSettings)
{
    TourMng mng;
    writeSettingsFile(dir.file("one.json"), R"({"time control": {"mode": "movetime", "time": 7},
        "engine configurations": {"path": ")" + dir.file("engines.json") + R"("},
        "players": ["E1", "Renamed"], "base": {"concurrency": 3}, "newer": {"a": [1]}})");
    // loadFromJsonFile refuses a tournament of one player, but this call still reports success,
    // drops the name it does not know and applies the rest.
    EXPECT_TRUE(mng.loadConfigJsonFile(dir.file("one.json")));
    EXPECT_EQ(mng.participantList, std::vector<std::string>{"E1"});
    EXPECT_DOUBLE_EQ(mng.GameMng::timeControllerRecord.timeController.time, 7);
    EXPECT_EQ(mng.concurrency, 3);
    // The path is remembered too, so a later save goes back to the same file.
    EXPECT_EQ(mng.getJsonPath(), dir.file("one.json"));
    // The "newer" member means nothing to this manager and still has to reach the JSON it writes.
    EXPECT_EQ(mng.createJsonForSaving()["newer"]["a"][0], 1);
}
