// The tournament's one time control: an edit made after loading reaches the
// saved file, the running definition and the engines' "go".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <json/json.h>

#include "engine/configs/configmng.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"
#include "tests/common/filehooks.h"
#include "tests/common/testdata.h"
#include "tests/gamemng/tourrecordfixture.h"

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// A file that can't be opened gives an empty string, which the test then reports as a missing "go"
// line.
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds both the edit and the value it is compared with, so the two can't drift apart.
TimeControllerRecord nodesControl(int nodes)
{
    TimeControllerRecord r;
    r.timeController.setup(TimeControlMode::nodes, nodes, 0, 0, 1.0);
    return r;
}

class TourTimeControlEngines : public ::testing::Test {
protected:
    void SetUp() override
    {
        sf = qvgtest::findProgram("stockfish");
        // A skip in SetUp leaves out the test body, but TearDown still runs and must cope with
        // nothing having been set up.
        if (sf.empty()) GTEST_SKIP() << "stockfish missing";
        qvgtest::installFileHooks();
        tourFileMng.folder = dir.path();
    }
    void TearDown() override
    {
        // These names must match the ones in the test's engines file. The engine list is global
        // and outlives the test.
        for (const char* n : {"ttc-white", "ttc-black"}) configMng.remove(n);
        tourFileMng.folder.clear();
    }

    // Stockfish, the child itself, reading its input through a tee that
    // keeps every line the program sends it.
    std::string loggingEngine(const std::string& name)
    {
        const std::string script = dir.file(name + ".sh");
        // The outer exec makes the engine take the place of the shell, so the process the program
        // started is the engine itself. Process substitution needs bash, and tee appends because
        // both engines share one log.
        std::ofstream(script) << "#!/bin/bash\nexec '" << sf << "' < <(exec tee -a '" << log() << "')\n";
        chmod(script.c_str(), 0755);
        return script;
    }
    std::string log() const { return dir.file("engine-input.txt"); }

    std::string sf;
    qvgtest::TempDir dir;
};

}  // namespace

TEST_F(TourTimeControlEngines, EditedControlReachesTheEnginesGo)
{
    const std::string engines = dir.file("engines.json");
    std::ofstream(engines) << R"([{"app": {"name": "ttc-white", "protocol": "uci", "command": ")"
                           << loggingEngine("white") << R"("}},
        {"app": {"name": "ttc-black", "protocol": "uci", "command": ")" << loggingEngine("black") << R"("}}])";
    const std::string tour = dir.file("tour.json");
    // The file starts with movetime, so that word in the engines' input would betray the old
    // control. One game, drawn by adjudication once it passes the length limit, keeps the run
    // short.
    std::ofstream(tour) << R"({"time control": {"mode": "movetime", "time": 5},
        "engine configurations": {"path": ")" << engines << R"("},
        "game adjudication": {"mode": true, "tablebase": false, "draw if game length over": 20},
        "players": ["ttc-white", "ttc-black"], "base": {"type": "roundrobin", "games per pair": 1}})";

    TourMng mng;
    mng.overrideMode = false;
    mng.initData();
    ASSERT_TRUE(mng.loadFromJsonFile(tour, true));
    ASSERT_EQ(mng.tourTimeControl().timeController.mode, TimeControlMode::movetime);

    // The edit the tournament editor makes.
    mng.setTourTimeControl(nodesControl(2000));
    // The definition has a record of its own beside the game manager's, and the edit must reach it
    // as well as the saved JSON.
    EXPECT_EQ(mng.TourMngData::timeControllerRecord.toString(), nodesControl(2000).toString());
    Json::Value saved = mng.createJsonForSaving();
    EXPECT_EQ(saved["time control"]["mode"].asString(), "nodes");

    ASSERT_TRUE(mng.createMatchList());
    mng.startTournament(TourPurpose::normal);
    // The games run on their own, so the test polls the state and gives up after two minutes
    // instead of hanging.
    const auto end = std::chrono::steady_clock::now() + 120s;
    while (mng.tourState.load() != static_cast<int32_t>(TourMng::TourState::finished)) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the game did not end";
        std::this_thread::sleep_for(50ms);
    }
    mng.shutdownTour();
    EXPECT_TRUE(qvgtour::releaseGames(mng));

    // Read only after the shutdown, when the game is over. The log holds the input of both
    // engines, so the check for "movetime" covers both sides.
    const std::string input = readText(log());
    EXPECT_NE(input.find("go nodes 2000"), std::string::npos) << input.substr(0, 2000);
    EXPECT_EQ(input.find("movetime"), std::string::npos);
}
