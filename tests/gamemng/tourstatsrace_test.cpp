// The tournament statistics from two threads: the console's "status" report
// while records finish and a Swiss round end collects the player table; and
// the technical figures of a loaded playing file.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/tourmng/tourfilemng.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tests/gamemng/quiettourmng.h"
#include "tests/gamemng/tourrecordfixture.h"

using namespace quorvel;
using qvgtour::QuietTourMng;

namespace {

// A short game whose every move has engine figures.
std::vector<Hist> movesWithNodes()
{
    auto moves = qvgtour::playedMoves({"e2e4", "e7e5", "g1f3", "b8c6"});
    for (auto& h : moves) {
        EngineScore s;
        s.nodes = 1000;
        s.depth = 10;
        s.time = 500;
        h.engineScores.push_back(s);
    }
    return moves;
}

class TourStatsRace : public qvgtour::TourRecordFixture {
protected:
    QuietTourMng mng;
};

}  // namespace

TEST_F(TourStatsRace, ReportWhileRecordsFinishAndRoundsEnd)
{
    const std::vector<std::string> names = {"E1", "E2", "E3", "E4", "E5", "E6"};
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = 0; j < names.size(); ++j) {
            if (i == j) continue;
            add(mng, names[i], names[j])->gameMoves = movesWithNodes();
        }
    }

    std::atomic<bool> running{true};
    std::atomic<int> rounds{0};
    // The tick thread's side: results arrive, the technical figures are
    // rebuilt, the player table is collected, then half the records wait
    // again (the other half keeps every player in the table).
    std::thread tick([&] {
        while (running) {
            mng.generateTestResults();
            mng.calcElo = (rounds % 2) == 0;
            mng.collectStats(false);
            {
                std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
                for (size_t i = 1; i < mng.matchRecordList.size(); i += 2) {
                    mng.matchRecordList[i]->state = MatchRecord::unplayed;
                    mng.matchRecordList[i]->result = Result();
                }
            }
            ++rounds;
        }
    });
    const auto first = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rounds == 0 && std::chrono::steady_clock::now() < first) std::this_thread::yield();

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int reports = 0;
    while (std::chrono::steady_clock::now() < end || rounds < 5) {
        mng.calcElo = true;
        const std::string text = mng.createTournamentStats(nullptr, nullptr);
        EXPECT_NE(text.find("E1"), std::string::npos);
        ++reports;
        if (std::chrono::steady_clock::now() > end + std::chrono::seconds(10)) break;
        // A user asks now and then; the tick thread gets its turns.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    running = false;
    tick.join();

    EXPECT_GE(reports, 3);
    EXPECT_GE(rounds.load(), 5);
    // Once both threads are done, the report still has every player.
    const std::string text = mng.createTournamentStats(nullptr, nullptr);
    for (const auto& name : names) EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_EQ(mng.playerMap.size(), names.size());
}

TEST_F(TourStatsRace, LoadedRecordsReplaceTheTechnicalFigures)
{
    qvgtest::TempDir dir;
    qvgtest::installFileHooks();
    tourFileMng.folder = dir.path();
    mng.initData();
    mng.participantList = {"E1", "E2"};
    mng.setupRunningTourData();
    add(mng, "E1", "E2", MatchRecord::completed, ResultType::win)->gameMoves = movesWithNodes();
    add(mng, "E2", "E1");
    mng.saveMatchRecords();
    const std::string path = mng.backupMng.getMainJsonPath();

    // What a manager of its own reads from the file.
    QuietTourMng fresh;
    ASSERT_TRUE(fresh.loadMatchRecords(path, false));

    // Figures of an earlier tournament, with a player of the loaded one too.
    EngineTechStats old;
    old.nodeTotal = 123456;
    old.moveCount = 77;
    old.gameCount = 9;
    mng.engineStatsMap["Gone"] = old;
    mng.engineStatsMap["E1"] = old;
    ASSERT_TRUE(mng.loadMatchRecords(path, false));

    EXPECT_EQ(mng.engineStatsMap.count("Gone"), 0u);
    ASSERT_EQ(mng.engineStatsMap.size(), fresh.engineStatsMap.size());
    for (const auto& kv : fresh.engineStatsMap) {
        ASSERT_EQ(mng.engineStatsMap.count(kv.first), 1u) << kv.first;
        const EngineTechStats& s = mng.engineStatsMap[kv.first];
        EXPECT_EQ(s.nodeTotal, kv.second.nodeTotal) << kv.first;
        EXPECT_EQ(s.moveCount, kv.second.moveCount) << kv.first;
        EXPECT_EQ(s.gameCount, kv.second.gameCount) << kv.first;
    }
    if (mng.engineStatsMap.count("E1")) {
        EXPECT_NE(mng.engineStatsMap["E1"].nodeTotal, old.nodeTotal);
    }

    // Loading the same file again gives the same figures, not twice them.
    ASSERT_TRUE(mng.loadMatchRecords(path, false));
    for (const auto& kv : fresh.engineStatsMap) {
        EXPECT_EQ(mng.engineStatsMap[kv.first].gameCount, kv.second.gameCount) << kv.first;
    }
    tourFileMng.folder.clear();
}

TEST_F(TourStatsRace, AReportMadeAcrossANewListLeavesTheTablesEmpty)
{
    add(mng, "E1", "E2", MatchRecord::completed, ResultType::win)->gameMoves = movesWithNodes();
    add(mng, "E2", "E1", MatchRecord::completed, ResultType::draw)->gameMoves = movesWithNodes();
    mng.calcElo = true;
    ASSERT_NE(mng.createTournamentStats(nullptr, nullptr).find("E1"), std::string::npos);
    ASSERT_EQ(mng.copyTourPlayerList().size(), 2u);

    // A new list empties the tables while the report is written from its
    // copy (the report's progress runs outside the manager's locks).
    bool reset = false;
    mng.createTournamentStats(
        [&](long long, const std::string&) {
            if (reset) return;
            reset = true;
            {
                std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
                for (MatchRecord* r : mng.matchRecordList) delete r;
                mng.matchRecordList.clear();
            }
            mng.resetAllStats();
        },
        nullptr);
    ASSERT_TRUE(reset);
    EXPECT_TRUE(mng.copyTourPlayerList().empty()) << "the old tables came back";
    EXPECT_TRUE(mng.copyPlayerNames().empty());
}
