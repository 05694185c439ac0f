// The console mode run as a process: "-u" on a folder without a new engine
// ends by itself, "-configpath" without a final "/" keeps the files inside
// that folder, and a tournament that cannot start tells why.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/testdata.h"
#include "consolerun.h"

namespace {

using namespace std::chrono_literals;

// Starts the built program as a child process in a temporary folder and judges it by its exit
// code, its output and the JSON files it leaves. The fixture's SetUp makes an engine folder with
// one small script; writeEngines and writeTour write the two files a run reads, and env points its
// home folders into the temporary folder. The files have to be written before a ConsoleRun is
// constructed, because its constructor forks at once. Its exitCode stays -1 until waitForExit has
// reaped the child, so the tests wait first.
const std::string fixesProgram = qvgtest::builtFile(QVG_APP_BINARY);

// A missing file and a malformed one both give null, which has size 0, is no object and yields
// empty text on lookup, so the callers' checks fail plainly instead of throwing.
Json::Value readFixJson(const std::string& path)
{
    Json::Value root;
    std::ifstream in(path);
    Json::CharReaderBuilder builder;
    std::string errors;
    // Returns a fresh null value rather than root, which may hold part of the text after a failed
    // parse.
    if (!in || !Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
    return root;
}

bool fixFileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string fixQuoted(const std::string& s)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    // The writer adds the outer quotes and the escapes, so callers put the result into JSON text
    // without quotes of their own.
    return Json::writeString(w, Json::Value(s));
}

class ConsoleFixesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder whose only program is already in the engine list.
        engineFolder = dir.file("engines");
        // A failed ASSERT here ends SetUp, and the test body is then skipped.
        ASSERT_EQ(mkdir(engineFolder.c_str(), 0755), 0);
        knownEngine = engineFolder + "/known";
        // The unnamed stream is closed at the end of this statement, so the script is complete
        // before chmod and before a run can start it.
        std::ofstream(knownEngine) << "#!/bin/sh\nexit 0\n";
        // A file made by ofstream has no execute bit; this adds it.
        ASSERT_EQ(chmod(knownEngine.c_str(), 0755), 0);
    }

    std::map<std::string, std::string> env() const
    {
        // The child sets these over the inherited values; the rest of the environment stays as it
        // is.
        return {{"HOME", dir.path()}, {"XDG_CONFIG_HOME", dir.file("xdg")}};
    }

    // All entries share the script knownEngine as their command, so the names alone tell them
    // apart.
    void writeEngines(const std::string& path, const std::vector<std::string>& names) const
    {
        std::ofstream out(path);
        out << "[\n";
        for (size_t i = 0; i < names.size(); i++) {
            // The comma goes before each entry but the first, which leaves no trailing comma; an
            // empty list still gives valid JSON.
            out << (i ? ",\n" : "") << R"( {"app": {"name": )" << fixQuoted(names[i])
                << R"(, "protocol": "uci", "command": )" << fixQuoted(knownEngine) << "}}";
        }
        out << "\n]\n";
    }

    // enginesPath empty: the file names no engine list.
    void writeTour(const std::string& enginesPath, const std::vector<std::string>& players) const
    {
        std::ofstream out(dir.file("tour.json"));
        out << "{\n" << R"( "base": {"type": "roundrobin", "concurrency": 1, "games per pair": 1},)" << "\n";
        // Leaves out the whole key, so the program meets a missing entry and not an empty path.
        if (!enginesPath.empty()) out << R"( "engine configurations": {"path": )" << fixQuoted(enginesPath) << "},\n";
        out << R"( "time control": {"mode": "standard", "moves": 0, "time": 1, "increment": 0.05, "margin": 0.5},)"
            << "\n" << R"( "players": [)";
        for (size_t i = 0; i < players.size(); i++) out << (i ? ", " : "") << fixQuoted(players[i]);
        out << "]\n}\n";
    }

    qvgtest::TempDir dir;
    std::string engineFolder;
    std::string knownEngine;
};

TEST_F(ConsoleFixesTest, UpdateWithNoNewEngineEndsAndWritesTheFiles)
{
    const std::string engines = dir.file("engines.json");
    writeEngines(engines, {"Known"});
    writeTour(engines, {"Known"});

    apptest::ConsoleRun run(fixesProgram, {"-u", "-d", engineFolder, "-t", "tour.json"}, env(), dir.path());
    // The wait is bounded, so a run that keeps waiting for input fails here, and the ConsoleRun
    // destructor then kills it.
    ASSERT_TRUE(run.waitForExit(15s)) << "still waiting; out: " << run.out() << " err: " << run.err();
    EXPECT_EQ(run.exitCode, 0) << run.err();
    EXPECT_NE(run.out().find("No new engine found in the folder " + engineFolder + "."), std::string::npos)
        << run.out();

    const Json::Value list = readFixJson(engines);
    // Has to hold before list[0] is looked up below.
    ASSERT_EQ(list.size(), 1u) << "the engine list is kept";
    EXPECT_EQ(list[0]["app"]["command"].asString(), knownEngine);
    const Json::Value tour = readFixJson(dir.file("tour.json"));
    ASSERT_TRUE(tour.isObject());
    EXPECT_EQ(tour["engine configurations"]["path"].asString(), engines);
    EXPECT_EQ(tour["base"]["type"].asString(), "roundrobin");
    // Nothing new found: the players the file names stay.
    ASSERT_EQ(tour["players"].size(), 1u);
    EXPECT_EQ(tour["players"][0].asString(), "Known");
}

TEST_F(ConsoleFixesTest, ConfigPathWithoutFinalSeparatorKeepsFilesInside)
{
    const std::string conf = dir.file("conf");
    ASSERT_EQ(mkdir(conf.c_str(), 0755), 0);
    writeEngines(conf + "/quorvelengines.json", {"Known"});

    // Both spellings of the same folder run against the same engine list, first without and then
    // with the final "/".
    for (const std::string& given : {conf, conf + "/"}) {
        SCOPED_TRACE(given);
        std::remove(dir.file("tour.json").c_str());   // the folder's list, not one the tour file names
        apptest::ConsoleRun run(fixesProgram, {"-u", "-d", engineFolder, "-configpath", given, "-t", "tour.json"}, env(),
                                dir.path());
        ASSERT_TRUE(run.waitForExit(30s)) << run.out() << run.err();
        EXPECT_EQ(run.exitCode, 0) << run.err();
        // The list in the folder was read: the known engine is not probed again.
        EXPECT_NE(run.out().find("No new engine found"), std::string::npos) << run.out();
        // This is the name that comes from joining folder and file name without a separator:
        // "conf" + "quorvelengines.json", a file beside the folder.
        EXPECT_FALSE(fixFileExists(dir.file("confquorvelengines.json")));
        EXPECT_EQ(readFixJson(conf + "/quorvelengines.json").size(), 1u);
        // The expected path has a single "/" for both spellings, so "conf//quorvelengines.json"
        // would fail too.
        EXPECT_EQ(readFixJson(dir.file("tour.json"))["engine configurations"]["path"].asString(),
                  conf + "/quorvelengines.json");
    }
}

TEST_F(ConsoleFixesTest, TournamentThatCannotStartTellsWhy)
{
    struct Case {
        const char* name;
        bool withList;   // the tournament file names the engine list
        std::vector<std::string> players;
        std::vector<std::string> reasons;
    };
    // In the last case the names differ in letter case alone, and "known" is still expected to
    // count as a repeat of "Known".
    const std::vector<Case> cases = {
        {"one player", true, {"Known"}, {"is not enough for a tournament"}},
        {"no engine list",
         false,
         {"Known", "Other"},
         {"Error: missing parametter \"engine configurations\" or the file is not existed"}},
        {"player without configuration",
         true,
         {"Known", "Ghost"},
         {"Error: player Ghost (in \"players\") is not existent in engine configurations.",
          "Error: the tournament cannot be played with these players: player Ghost (in \"players\") is not in the "
          "engine configurations."}},
        {"player named twice", true, {"Known", "known"},
         {"Error: the tournament cannot be played with these players: player known is named more than once in "
          "\"players\"."}},
    };
    const std::string engines = dir.file("engines.json");
    // One list serves all the cases; it holds just "Known", which is what makes "Ghost" a player
    // without configuration.
    writeEngines(engines, {"Known"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeTour(c.withList ? engines : std::string(), c.players);
        apptest::ConsoleRun run(fixesProgram, {"-t", "tour.json", "-v", "off"}, env(), dir.path());
        ASSERT_TRUE(run.waitForExit(15s)) << run.out() << run.err();
        EXPECT_NE(run.exitCode, 0);
        // Each reason is searched for on its own, so their order in the error output does not
        // matter.
        for (const auto& reason : c.reasons) EXPECT_NE(run.err().find(reason), std::string::npos) << run.err();
        EXPECT_NE(run.err().find("Error: cannot start the tournament tour.json."), std::string::npos) << run.err();
    }
}

}  // namespace
