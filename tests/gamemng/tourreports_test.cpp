// Reports of the tournament manager: brief counts, the statistics text with
// cross table and Elo (against the statistics built by hand), technical
// statistics, boards and PGN of records, engine logs read back from their
// files, and the buffered engine-log writing.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/helpers.h"
#include "engine/configs/configmng.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tourrecordfixture.h"

using namespace quorvel;

namespace {

using Report = std::pair<std::string, LoadLogReport>;

// Runs the tournament manager's reporting methods on small hand-made tournaments and compares what
// comes back with hand-worked numbers, or with a second TourStats fed the same games. A test fills
// a fresh TourMng through add, or by writing into its public tables, then calls a report method
// and checks the text, tables or files. For engine logs, writeFile prepares a file, readLog
// records the reader's callbacks in order, and kinds reduces them to a sequence that one
// comparison can check. The buffered-log tests go the other way: lines enter through save2LogFile
// and are read back with readFile after saveAllEngineLogs.
class TourReportsTest : public qvgtour::TourRecordFixture {
protected:
    void SetUp() override
    {
        // The base fixture is ready before the manager exists, and TearDown undoes this in
        // reverse.
        TourRecordFixture::SetUp();
        mng = std::make_unique<TourMng>();
    }
    void TearDown() override
    {
        // Destroys the manager while the base fixture's set-up is still in place; after the base
        // TearDown it would outlive it.
        mng.reset();
        TourRecordFixture::TearDown();
    }

    // Hides the static add of the base class and supplies this test's manager. The pointer
    // returned is the one stored in the list, so a test can still set moves, round or length after
    // the insertion.
    MatchRecord* add(const std::string& white, const std::string& black, int32_t state = MatchRecord::unplayed,
                     ResultType result = ResultType::noresult, ReasonType reason = ReasonType::noreason)
    {
        return TourRecordFixture::add(*mng, white, black, state, result, reason);
    }

    // Turns the callback interface into a list. The lambda writes to a local vector by reference,
    // so this relies on getLog making its calls before it returns.
    std::vector<Report> readLog(int index)
    {
        std::vector<Report> reports;
        mng->getLog(index, [&](const std::string& line, int zero, LoadLogReport report) {
            EXPECT_EQ(zero, 0);
            reports.emplace_back(line, report);
        });
        return reports;
    }

    // Drops the texts, so that one comparison covers both the number of reports and their order.
    static std::vector<LoadLogReport> kinds(const std::vector<Report>& reports)
    {
        std::vector<LoadLogReport> k;
        for (const auto& r : reports) k.push_back(r.second);
        return k;
    }

    // Replaces the content of an existing file and ends each line with a newline. The stream
    // closes on return, so the text is on disk before the manager opens the file.
    static void writeFile(const std::string& path, const std::vector<std::string>& lines)
    {
        std::ofstream out(path);
        for (const auto& l : lines) out << l << '\n';
    }

    // A file that cannot be opened gives an empty string, so a missing file shows up as a text
    // mismatch.
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Engine figures on the moves of one side (0 black, 1 white).
    static std::vector<Hist> movesWithFigures(bool white, bool black)
    {
        // Two moves per side, so the totals are easy to work out: White has 2 x 1000 nodes and 2 x
        // 10 depth, Black 2 x 500 and 2 x 8, and either side 2 x 1500 ms.
        auto moves = qvgtour::playedMoves({"e2e4", "e7e5", "g1f3", "b8c6"});
        for (auto& h : moves) {
            const bool isWhite = h.move.piece.side == Side::white;
            // A side left out keeps an empty engineScores list, like a player whose engine
            // reported nothing.
            if ((isWhite && !white) || (!isWhite && !black)) continue;
            EngineScore s;
            s.nodes = isWhite ? 1000 : 500;
            s.depth = isWhite ? 10 : 8;
            s.time = 1500;
            h.engineScores.push_back(s);
        }
        return moves;
    }

    std::unique_ptr<TourMng> mng;
};

// Seven records with four completed ones, so win, draw and loss (1 + 1 + 2) must add up to the
// completed count. The timeout loss counts both as a loss and as a fail.
TEST_F(TourReportsTest, BriefCountsEveryState)
{
    add("A", "B");
    add("A", "C", MatchRecord::playing);
    add("B", "C", MatchRecord::completed, ResultType::win);
    add("C", "A", MatchRecord::completed, ResultType::loss);
    add("C", "B", MatchRecord::completed, ResultType::noresult);   // stopped without result: a draw here
    MatchRecord* bad = add("B", "A", MatchRecord::completed, ResultType::loss, ReasonType::timeout);
    bad->gameLen = 30;                                               // corrupted too, still one "fail"
    add("D", "E", MatchRecord::error);

    auto brief = mng->getBrief();
    const std::map<std::string, int> expected = {{"unplay", 1}, {"playing", 1}, {"completed", 4}, {"error", 1},
                                                 {"fail", 1},   {"win", 1},     {"draw", 1},      {"loss", 2}};
    for (const auto& kv : expected) EXPECT_EQ(brief[kv.first], kv.second) << kv.first;
    // The eight counters above plus "threads" and "mem", whose values depend on the machine; for
    // those two the test asks for presence, not for a number.
    EXPECT_EQ(brief.size(), 10u);
    EXPECT_TRUE(brief.count("threads") && brief.count("mem"));

    // Six of the seven records go. The counters must stay in the map with value 0 instead of
    // disappearing, hence the same size of 10.
    mng->matchRecordList_clear("");   // the game in play stays
    brief = mng->getBrief();
    EXPECT_EQ(brief.size(), 10u);
    for (const auto& kv : brief) {
        if (kv.first == "threads" || kv.first == "mem") continue;
        EXPECT_EQ(kv.second, kv.first == "playing" ? 1 : 0) << kv.first;
    }
}

TEST_F(TourReportsTest, StatisticsTextEqualsTheStatisticsOfTheResults)
{
    struct Played {
        const char* white;
        const char* black;
        ResultType result;
    };
    const std::vector<Played> games = {
        {"E1", "E2", ResultType::win},  {"E2", "E1", ResultType::draw}, {"E1", "E3", ResultType::win},
        {"E3", "E1", ResultType::loss}, {"E2", "E3", ResultType::draw}, {"E3", "E2", ResultType::win},
        {"E2", "E3", ResultType::noresult},
    };
    TourStats expected;
    for (const auto& g : games) {
        // The game without result goes into the list as unplayed, and the reference gets it too,
        // with an empty result. Leaving it out on one side would make the two inputs differ.
        add(g.white, g.black, g.result == ResultType::noresult ? MatchRecord::unplayed : MatchRecord::completed,
            g.result);
        expected.updateTourStats(g.white, g.black, Result(g.result), TimeControllerRecord(), expected.playerMap,
                                 expected.playerNames);
        TourStats::addCrossScoreTable(g.white, g.black, g.result, expected.crossTable, expected.matchDetailMap);
    }
    mng->addEngineStats(movesWithFigures(true, true), "E1", "E2");
    // Copies the technical figures, so that this part of the two texts has the same input. The
    // figures themselves are checked in TechnicalStatisticsPerEngine.
    expected.engineStatsMap = mng->engineStatsMap;

    const std::string text = mng->createTournamentStats(nullptr, nullptr);
    EXPECT_EQ(text, expected.createTournamentStats(nullptr, nullptr));
    for (const char* name : {"E1", "E2", "E3"}) EXPECT_NE(text.find(name), std::string::npos);
    EXPECT_EQ(mng->playerMap.size(), 3u);
    // Two wins as White, against E2 and E3, and one as Black, because the loss in E3-E1 is
    // White's.
    EXPECT_EQ(mng->playerMap["E1"].winCount, 3);
    EXPECT_NE(mng->playerMap["E1"].elo, -10000);   // estimated
    // Both games of the pair are under the one key, including the game in which E2 had White.
    EXPECT_EQ(mng->crossTable["E1-E2"].allResults.size(), 2u);

    std::atomic<bool> keepRunning{false};
    // A stop flag that is already false before the call gives an empty text, not a partial report.
    EXPECT_TRUE(mng->createTournamentStats(nullptr, &keepRunning).empty());
}

// The report a tournament manager gives equals the one of its collected
// tables, also with non-default settings and a field too large for the
// cross table; the manager keeps what the report computed.
TEST_F(TourReportsTest, StatisticsTextAndTablesUnderEverySetting)
{
    struct Case {
        const char* label;
        int players;
        int32_t crosstableScore;
        ScoreResultType scoreType;
        ScoreResultType wdlType;
        bool calcElo;
        const char* anchor;
    };
    const std::vector<Case> cases = {
        {"plain", 4, 0, ScoreResultType::point, ScoreResultType::point, true, ""},
        {"marks, anchored", 5, 2, ScoreResultType::performant, ScoreResultType::percent, true, "E2"},
        {"finished marks, unrated", 3, 1, ScoreResultType::percent, ScoreResultType::performant, false, ""},
        {"large field", 1002, 0, ScoreResultType::point, ScoreResultType::point, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new manager per case, otherwise the records and tables of the previous case would be
        // counted again.
        mng = std::make_unique<TourMng>();
        TourStats expected;
        // The manager is itself a TourStats, so one loop gives both sides the same settings; a
        // setting applied to one side alone would make the texts differ.
        for (TourStats* s : {static_cast<TourStats*>(mng.get()), &expected}) {
            s->crosstableScore = c.crosstableScore;
            s->scoreType = c.scoreType;
            s->wdlType = c.wdlType;
            s->calcElo = c.calcElo;
            s->eloOffset = 100;
            s->eloOffsetName = c.anchor;
        }
        for (int i = 0; i < c.players; ++i) {
            // The players form a ring: player i meets i + 1, and the last one meets E0. With 4
            // players that is E0-E1, E1-E2, E2-E3 and E3-E0, each pair with both colours.
            const std::string white = "E" + std::to_string(i), black = "E" + std::to_string((i + 1) % c.players);
            // Cycles through the enum values 1, 2 and 3, so i = 0, 1, 2, 3 gives 1, 2, 3, 1. Both
            // games of a pair get the same value, and a decisive one therefore gives each player
            // one win.
            const ResultType result = static_cast<ResultType>(1 + i % 3);
            for (const auto& pair : {std::make_pair(white, black), std::make_pair(black, white)}) {
                add(pair.first, pair.second, MatchRecord::completed, result);
                expected.updateTourStats(pair.first, pair.second, Result(result), TimeControllerRecord(),
                                         expected.playerMap, expected.playerNames);
                TourStats::addCrossScoreTable(pair.first, pair.second, result, expected.crossTable,
                                              expected.matchDetailMap);
            }
        }
        add("E0", "E1");   // not played yet
        // The reference must also take in the unplayed game, as the manager will find it in its
        // list.
        expected.updateTourStats("E0", "E1", Result(), TimeControllerRecord(), expected.playerMap,
                                 expected.playerNames);
        TourStats::addCrossScoreTable("E0", "E1", ResultType::noresult, expected.crossTable,
                                      expected.matchDetailMap);
        mng->addEngineStats(movesWithFigures(true, true), "E0", "E1");
        expected.engineStatsMap = mng->engineStatsMap;

        const std::string text = mng->createTournamentStats(nullptr, nullptr);
        ASSERT_EQ(text, expected.createTournamentStats(nullptr, nullptr));
        EXPECT_NE(text.find("E0"), std::string::npos);
        ASSERT_EQ(mng->playerMap.size(), expected.playerMap.size());
        // The estimate must end up in the manager's own table and not just in the text. The values
        // are compared exactly, since both sides run the same calculation on the same input.
        for (const auto& kv : expected.playerMap) {
            const TourPlayer& p = mng->playerMap.at(kv.first);
            EXPECT_EQ(p.elo, kv.second.elo) << kv.first;
            EXPECT_EQ(p.eloOffset, kv.second.eloOffset) << kv.first;
            EXPECT_EQ(p.scoreText, kv.second.scoreText) << kv.first;
        }
        EXPECT_EQ(mng->crossTable.size(), expected.crossTable.size());
        EXPECT_EQ(mng->matchDetailMap.size(), expected.matchDetailMap.size());
        EXPECT_EQ(mng->engineStatsMap.size(), expected.engineStatsMap.size());
        if (c.players < 1000) {
            // E0 has White in the game with figures: two moves of 1000 nodes.
            EXPECT_EQ(mng->engineStatsMap.at("E0").nodeTotal, 2000);
        }
    }
}

// The text is built after the locks are released: a game can finish and a
// view can read the tables while it is written.
TEST_F(TourReportsTest, ReportIsBuiltWithoutTheLocks)
{
    for (int i = 0; i < 6; ++i) add("E" + std::to_string(i % 3), "E" + std::to_string((i + 1) % 3),
                                    MatchRecord::completed, static_cast<ResultType>(1 + i % 3));
    // Reference text from an undisturbed run on the same six results.
    const std::string before = mng->createTournamentStats(nullptr, nullptr);

    int calls = 0, free = 0;
    const std::string text = mng->createTournamentStats(
        [&](int64_t, const std::string&) {
            ++calls;
            // The probe needs its own thread: calling try_lock on a std::mutex the calling thread
            // already holds is undefined. The join right after it makes the plain counter safe to
            // read.
            std::thread other([&] {
                // With lock() instead, a report that held the mutex would wait in its callback for
                // this thread while this thread waited for the mutex. A failed try_lock merely
                // leaves the free counter behind.
                if (!mng->matchRecordMutex.try_lock()) return;
                // Takes over the mutex locked above, so both the early return and the normal end
                // release it.
                std::unique_lock<std::mutex> records(mng->matchRecordMutex, std::adopt_lock);
                if (!mng->statsMutex.try_lock()) return;
                mng->statsMutex.unlock();
                // Changes the list in the middle of the report, which must go on working from what
                // it collected at the start.
                auto* r = new MatchRecord("E1", "E2", false, 0, 0);
                r->gameIdx = static_cast<int32_t>(mng->matchRecordList.size());
                mng->matchRecordList.push_back(r);
                ++free;
            });
            other.join();
        },
        nullptr);
    // Makes sure the probe ran at several points of the report; with no calls the next comparison
    // would hold trivially.
    EXPECT_GT(calls, 3);
    EXPECT_EQ(free, calls);
    EXPECT_EQ(text, before);   // the records added meanwhile are unplayed
    EXPECT_EQ(mng->getMatchRecordListSize(), 6 + calls);

    // A collection made meanwhile keeps its counts and gets the estimate.
    add("E0", "E1", MatchRecord::completed, ResultType::win);
    bool collected = false;
    mng->createTournamentStats(
        [&](int64_t, const std::string& message) {
            // Acts once, at the "Sorted" message, so that the second collection falls inside the
            // running report.
            if (collected || message != "Sorted") return;
            collected = true;
            std::thread([&] { mng->collectStats(true); }).join();   // estimate reset
        },
        nullptr);
    // Without this check, a changed message text would let the test pass with no collection having
    // taken place.
    ASSERT_TRUE(collected);
    // E0 plays in four of the six first games, plus the win added above. The records added by the
    // probe are E1-E2 and do not touch this count.
    EXPECT_EQ(mng->playerMap.at("E0").gameCount, 5);
    // The collection in between had reset the estimate to -10000, so another value here shows that
    // the report stored its result afterwards.
    EXPECT_NE(mng->playerMap.at("E0").elo, -10000);
}

TEST_F(TourReportsTest, CollectStatsKeepsEloUntilTheFinalRun)
{
    add("E1", "E2", MatchRecord::completed, ResultType::win);
    mng->collectStats(true);
    // Values set by hand stand for an earlier estimate, so the test needs no Elo calculation.
    mng->playerMap["E1"].elo = 1234;
    mng->playerMap["E1"].eloPlus = 20;

    add("E2", "E1", MatchRecord::completed, ResultType::draw);
    mng->collectStats(false);
    // The count went from 1 to 2, so the table was really rebuilt, and the old estimate was
    // carried over into it.
    EXPECT_EQ(mng->playerMap["E1"].gameCount, 2);
    EXPECT_EQ(mng->playerMap["E1"].elo, 1234);
    EXPECT_EQ(mng->playerMap["E1"].eloPlus, 20);

    // The argument true drops the estimate, leaving -10000 as the mark for "not estimated".
    mng->collectStats(true);
    EXPECT_EQ(mng->playerMap["E1"].elo, -10000);
}

TEST_F(TourReportsTest, ArmageddonDrawGoesAgainstTheSideThatMustWin)
{
    // The record itself holds a plain draw. The Armageddon rule comes from runningTourData during
    // collection, so it has to be set before collectStats: White, E1, had to win and gets the
    // loss, E2 the win.
    add("E1", "E2", MatchRecord::completed, ResultType::draw);
    mng->runningTourData.timeControllerRecord.multimode = MultiType::armageddon;
    mng->runningTourData.timeControllerRecord.armageddonResultType = ArmageddonResultType::whitemustwin;
    mng->collectStats(true);
    EXPECT_EQ(mng->playerMap["E1"].lossCount, 1);
    EXPECT_EQ(mng->playerMap["E2"].winCount, 1);
}

TEST_F(TourReportsTest, TechnicalStatisticsPerEngine)
{
    // A game without figures from either side must not create entries, not even empty ones.
    mng->addEngineStats(movesWithFigures(false, false), "W", "B");
    EXPECT_TRUE(mng->engineStatsMap.empty());

    // Only White's engine reports nodes: both players get the game.
    mng->addEngineStats(movesWithFigures(true, false), "W", "B");
    ASSERT_EQ(mng->engineStatsMap.size(), 2u);
    EXPECT_EQ(mng->engineStatsMap["W"].nodeTotal, 2000);
    EXPECT_EQ(mng->engineStatsMap["W"].depthTotal, 20);
    EXPECT_EQ(mng->engineStatsMap["W"].moveCount, 2);
    // The figures are in milliseconds and the total in seconds: 2 x 1500 ms = 3.0.
    EXPECT_DOUBLE_EQ(mng->engineStatsMap["W"].timeTotal, 3.0);
    EXPECT_EQ(mng->engineStatsMap["W"].gameCount, 1);
    EXPECT_EQ(mng->engineStatsMap["B"].gameCount, 1);
    // B takes part in the game count but has no moves with figures, so the two counts must be kept
    // apart.
    EXPECT_EQ(mng->engineStatsMap["B"].moveCount, 0);

    // A record: its second player is White.
    MatchRecord* r = add("B", "W", MatchRecord::completed, ResultType::draw);
    // B has White this time and gets 2 x 1000 nodes. W has Black and adds 2 x 500 to its earlier
    // 2000, which makes 3000.
    r->gameMoves = movesWithFigures(true, true);
    mng->addEngineStats(r);
    EXPECT_EQ(mng->engineStatsMap["B"].gameCount, 2);
    EXPECT_EQ(mng->engineStatsMap["B"].nodeTotal, 2000);
    EXPECT_EQ(mng->engineStatsMap["W"].nodeTotal, 3000);
    EXPECT_EQ(mng->engineStatsMap["W"].gameCount, 2);
}

TEST_F(TourReportsTest, PgnStopsBeforeAnIllegalStoredMove)
{
    mng->runningTourData.event = "Test Cup";
    mng->runningTourData.site = "Here";
    MatchRecord* r = add("Alpha", "Beta", MatchRecord::completed, ResultType::win, ReasonType::resign);
    r->round = 3;
    r->gameMoves = qvgtour::playedMoves({"e2e4", "e7e5"});
    r->gameMoves[1].comment = "kept comment";
    Hist illegal;
    illegal.move = MoveFull(52, 36, 0, Piece(), 0);   // e2-e4 again: e2 is empty
    r->gameMoves.push_back(illegal);
    // A knight move that would be legal after e4 e5. If the replay skipped the bad move instead of
    // stopping, this one would appear as Nf3 in the PGN.
    r->gameMoves.push_back(qvgtour::playedMoves({"g1f3"})[0]);

    // The caller owns the board returned, so it goes straight into a unique_ptr.
    std::unique_ptr<BoardCore> board(mng->getBoardForMatchRecord(0));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->histList.size(), 2u);
    EXPECT_EQ(board->histList[1].comment, "kept comment");
    // The result comes from the record; the two replayed moves alone would not give one.
    EXPECT_EQ(board->result.result, ResultType::win);

    const std::string pgn = mng->getPGNForMatchRecord(0);
    EXPECT_NE(pgn.find("[Event \"Test Cup\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[Site \"Here\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[Round \"3\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[White \"Alpha\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[Black \"Beta\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("1.e4 e5 {kept comment} 1-0"), std::string::npos) << pgn;
    EXPECT_EQ(pgn.find("Nf3"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("1-0"), std::string::npos) << pgn;

    // Indexes past the end or negative, and a null record, give an empty text or a null board.
    EXPECT_EQ(mng->getPGNForMatchRecord(5), "");
    EXPECT_EQ(mng->getBoardForMatchRecord(-1), nullptr);
    EXPECT_EQ(mng->getBoardForMatchRecord(static_cast<const MatchRecord*>(nullptr)), nullptr);
}

TEST_F(TourReportsTest, StartMovesStandInForMissingGameMoves)
{
    MatchRecord* r = add("A", "B");
    // The record has no gameMoves, so its three opening half-moves are what the board must show.
    r->startMoves = qvgtour::playedMoves({"d2d4", "d7d5", "c2c4"});
    std::unique_ptr<BoardCore> board(mng->getBoardForMatchRecord(r));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->histList.size(), 3u);
}

TEST_F(TourReportsTest, AllPlayedRecordsAsOnePgnText)
{
    add("A", "B", MatchRecord::completed, ResultType::win)->gameMoves = qvgtour::playedMoves({"e2e4"});
    add("A", "C");
    add("C", "B", MatchRecord::completed, ResultType::draw)->gameMoves = qvgtour::playedMoves({"d2d4"});
    const std::string text = mng->getPGNForAllPlayedRecords();
    size_t count = 0;
    // Counts games by their Event tag. The space after the name keeps longer tag names from
    // matching, and starting at pos + 1 moves the search past the current hit.
    for (size_t pos = text.find("[Event "); pos != std::string::npos; pos = text.find("[Event ", pos + 1)) ++count;
    EXPECT_EQ(count, 2u);
    // The games come in list order, with the unplayed A-C record between them left out.
    EXPECT_LT(text.find("[White \"A\"]"), text.find("[White \"C\"]"));
}

TEST_F(TourReportsTest, EngineLogOfOneGameFromTheSharedFile)
{
    qvgtest::TempDir dir;
    mng->engineLogMode = true;
    mng->engineLogOneFile = true;
    mng->engineLogPath = dir.file("logengines.txt");
    add("W", "B", MatchRecord::completed, ResultType::win);
    // Lines of two games mixed in one file. The record has gameIdx 0, so its lines start with
    // "1."; the number in front is the index plus one.
    writeFile(mng->engineLogPath, {
        "1. W vs B",
        "1.10:00:00 W< uci",
        "2.10:00:00 X< uci",
        "1.10:00:01 W> uciok",
        "1. W vs B, #1 1-0",
        "1.10:00:09 W> late",
        "2. X vs Y",
        "2.10:00:10 X> bestmove e2e4",
    });

    mng->concurrency = 2;
    auto reports = readLog(0);
    using L = LoadLogReport;
    // The line of game 2 between the two of game 1 is skipped, and the heading with the result
    // closes the section, so "late" is not reported although it has the right number.
    EXPECT_EQ(kinds(reports), (std::vector<L>{L::begin, L::whiteName, L::blackName, L::path, L::reading, L::firstLine,
                                              L::line, L::line, L::lastLine, L::end}));
    EXPECT_EQ(reports[1].first, "W");
    EXPECT_EQ(reports[2].first, "B");
    EXPECT_EQ(reports[3].first, mng->engineLogPath);
    EXPECT_EQ(reports[6].first, "1.10:00:00 W< uci");
    EXPECT_EQ(reports[7].first, "1.10:00:01 W> uciok");

    // One game at a time: the next game's heading ends the section.
    writeFile(mng->engineLogPath, {
        "1. W vs B",
        "1.10:00:00 W< uci",
        "2. X vs Y",
        "2.10:00:10 X> bestmove e2e4",
        "1.10:00:11 W> after",
    });
    mng->concurrency = 1;
    reports = readLog(0);
    // One line gets through before the heading of game 2. There is no lastLine report, since no
    // heading with a result was reached, and "after" is dropped.
    EXPECT_EQ(kinds(reports),
              (std::vector<L>{L::begin, L::whiteName, L::blackName, L::path, L::reading, L::firstLine, L::line, L::end}));
}

TEST_F(TourReportsTest, EngineLogOfOneGameFromItsOwnFile)
{
    qvgtest::TempDir dir;
    mng->engineLogMode = true;
    mng->engineLogOneFile = false;
    mng->engineLogPath = dir.file("engines.txt");
    MatchRecord* r = add("W", "B", MatchRecord::completed, ResultType::draw);
    // Makes the stored index differ from the list position: the reader is asked for position 0 but
    // must build the file name from index 4.
    r->gameIdx = 4;
    const std::string path =
        GameMng::createLogPath(mng->engineLogPath, false, mng->engineLogGameTitleSurfix, mng->isTourMng, 4,
                               GameType::tournament, 0, "W", "B", r->result, false, Side::none);
    // If both paths were equal, the test would not show that a separate file per game is used.
    ASSERT_NE(path, mng->engineLogPath);
    writeFile(path, {"W< uci", "W> uciok", ""});

    auto reports = readLog(0);
    using L = LoadLogReport;
    // In a file of its own a game needs no heading, so firstLine and lastLine do not occur. The
    // empty third line is still reported as a line.
    EXPECT_EQ(kinds(reports), (std::vector<L>{L::begin, L::whiteName, L::blackName, L::path, L::reading, L::line,
                                              L::line, L::line, L::end}));
    EXPECT_EQ(reports[3].first, path);
}

TEST_F(TourReportsTest, EngineLogReaderStopsWhenAskedAndStillEnds)
{
    qvgtest::TempDir dir;
    mng->engineLogMode = true;
    mng->engineLogOneFile = false;
    mng->engineLogPath = dir.file("engines.txt");
    MatchRecord* r = add("W", "B", MatchRecord::completed, ResultType::draw);
    const std::string path =
        GameMng::createLogPath(mng->engineLogPath, false, mng->engineLogGameTitleSurfix, mng->isTourMng, r->gameIdx,
                               GameType::tournament, 0, "W", "B", r->result, false, Side::none);
    writeFile(path, {"W< uci", "W> uciok", "W< isready", "W> readyok"});

    std::atomic<bool> keepRunning{true};
    int lines = 0;
    std::vector<LoadLogReport> seen;
    mng->getLog(
        0,
        [&](const std::string&, int, LoadLogReport report) {
            seen.push_back(report);
            // The short circuit counts line reports and no others. Clearing the flag inside the
            // second one means that the reader has to check it before delivering the third of the
            // four lines.
            if (report == LoadLogReport::line && ++lines == 2) keepRunning = false;
        },
        &keepRunning);
    EXPECT_EQ(lines, 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), LoadLogReport::end);
}

TEST_F(TourReportsTest, EngineLogThatCannotBeRead)
{
    qvgtest::TempDir dir;
    add("W", "B", MatchRecord::completed, ResultType::draw);
    using L = LoadLogReport;

    EXPECT_EQ(kinds(readLog(0)), (std::vector<L>{L::begin, L::noLog}));   // logging off

    mng->engineLogMode = true;
    mng->engineLogPath = dir.file("missing.txt");
    // The names and the path are reported before the file is opened. The missing "reading" tells a
    // file that cannot be opened from one that is empty.
    EXPECT_EQ(kinds(readLog(0)), (std::vector<L>{L::begin, L::whiteName, L::blackName, L::path, L::end}));
    // The list has one record, so index 1 is outside it and ends like a record without a log.
    EXPECT_EQ(kinds(readLog(1)), (std::vector<L>{L::begin, L::noLog}));

    // With separate logs per side there is no single file for the game to show.
    mng->engineLogSeparateBySides = true;
    EXPECT_EQ(kinds(readLog(0)), (std::vector<L>{L::begin, L::noLog}));

    mng->getLog(0, nullptr);   // no callback: nothing happens
}

TEST_F(TourReportsTest, BufferedEngineLinesAreAppendedInOneWrite)
{
    qvgtest::TempDir dir;
    const std::string a = dir.file("a.txt"), b = dir.file("b.txt");
    writeFile(a, {"old"});

    // The value -1 means that no write is pending; the first buffered line starts the countdown at
    // 4.
    EXPECT_EQ(mng->saveEngineLogCountdown.load(), -1);
    mng->save2LogFile(a, "first");
    EXPECT_EQ(mng->saveEngineLogCountdown.load(), 4);
    // Set by hand as if part of the wait had passed, so a restart by later lines would show as 4
    // again.
    mng->saveEngineLogCountdown = 2;
    mng->save2LogFile(b, "other");
    mng->save2LogFile(a, "second");
    EXPECT_EQ(mng->saveEngineLogCountdown.load(), 2);   // one write pending, not restarted
    EXPECT_EQ(readFile(a), "old\n");                     // nothing written yet

    mng->saveAllEngineLogs();
    EXPECT_EQ(readFile(a), "old\nfirst\nsecond\n");
    EXPECT_EQ(readFile(b), "other\n");
    EXPECT_EQ(mng->saveEngineLogCountdown.load(), -1);
    EXPECT_TRUE(mng->engineLogMap.empty());

    // A path that cannot be opened loses its lines, nothing else.
    mng->save2LogFile(dir.path(), "lost");
    mng->save2LogFile(b, "more");
    mng->saveAllEngineLogs();
    EXPECT_EQ(readFile(b), "other\nmore\n");
    EXPECT_TRUE(mng->engineLogMap.empty());

    mng->saveAllEngineLogs();   // nothing pending
    EXPECT_EQ(mng->saveEngineLogCountdown.load(), -1);
}

TEST_F(TourReportsTest, EngineLinesOfManyWritesKeepTheirOrder)
{
    // Later writes reuse the texts of earlier ones: each file holds its own
    // lines, in order, once.
    qvgtest::TempDir dir;
    const std::string a = dir.file("a.txt"), b = dir.file("b.txt"), c = dir.file("c.txt");
    std::string wantA, wantB, wantC;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 30; ++i) {
            // The lengths jump between 0 and 89, for example 0, 37 and 74 for the first three
            // lines, so a reused text gets both shorter and longer content. A leftover tail would
            // show in the file.
            const std::string line = std::to_string(round) + "." + std::string(static_cast<size_t>((i * 37 + round) % 90), 'a' + i % 26);
            // Refers to one of the three strings without a copy, which is what makes the address
            // comparisons below valid.
            const std::string& path = i % 3 == 0 ? a : (i % 3 == 1 ? b : c);
            // In this round c must stay as it was; buffered texts left from round 1 would
            // otherwise be written to it a second time.
            if (round == 2 && &path == &c) continue;   // a file with no lines this time
            mng->save2LogFile(path, line);
            (&path == &a ? wantA : &path == &b ? wantB : wantC) += line + "\n";
        }
        mng->saveAllEngineLogs();
        EXPECT_TRUE(mng->engineLogMap.empty());
        // Compares the whole file since the first round, so a repeated, missing or swapped line
        // from an earlier round shows too.
        EXPECT_EQ(readFile(a), wantA);
        EXPECT_EQ(readFile(b), wantB);
        EXPECT_EQ(readFile(c), wantC);
    }
}

TEST_F(TourReportsTest, GeneratedTestResultsCompleteTheList)
{
    add("E1", "E2");
    add("E2", "E3", MatchRecord::completed, ResultType::draw);
    add("E3", "E1");
    std::vector<std::pair<TourEvent, int>> events;
    mng->tourEventFunc = [&](TourEvent e, int v) { events.emplace_back(e, v); };

    mng->generateTestResults();
    for (const auto* r : mng->matchRecordList) {
        EXPECT_EQ(r->state, MatchRecord::completed);
        EXPECT_GE(static_cast<int>(r->result.result), 1);
        EXPECT_LE(static_cast<int>(r->result.result), 3);
    }
    // The result that was already there is kept; the two unplayed records are the ones filled in.
    EXPECT_EQ(mng->matchRecordList[1]->result.result, ResultType::draw);
    // One event for the whole run, not one for each record completed.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(TourEvent::matchEnded, 2));
    // The player table is filled without a separate call to collectStats.
    EXPECT_EQ(mng->playerMap.size(), 3u);

    // Nothing left: a round robin has no next round.
    events.clear();
    mng->runningTourData.type = TourType::roundRobin;
    mng->generateTestResults();
    EXPECT_TRUE(events.empty());
}

TEST_F(TourReportsTest, EstimatedEloGoesIntoTheEngineConfigurations)
{
    qvgtest::installFileHooks();
    qvgtest::TempDir dir;
    const std::string enginesFile = dir.file("engines.json");
    // configMng is shared by the whole program, so entries from other tests must go before this
    // one adds its own.
    configMng.clear();
    configMng.setJsonPath(enginesFile);
    for (const char* name : {"TmiscOne", "TmiscTwo"}) {
        auto* config = new Config();
        config->name = config->fullName = name;
        config->protocol = Protocol::uci;
        config->command = "/usr/games/stockfish";
        config->detailsPending = false;
        config->elo = 1500;
        ASSERT_TRUE(configMng.insert(config, true));
    }
    mng->playerMap["TmiscOne"] = TourPlayer("TmiscOne");
    mng->playerMap["TmiscOne"].elo = 1610;
    mng->playerMap["TmiscOne"].eloOffset = 40;
    // Without an estimate the configured 1500 must stay; writing the "not estimated" mark into it
    // would destroy the rating.
    mng->playerMap["TmiscTwo"] = TourPlayer("TmiscTwo");   // no estimate
    // A player with an estimate but no configuration of that name has to be passed over.
    mng->playerMap["Unknown"] = TourPlayer("Unknown");
    mng->playerMap["Unknown"].elo = 1800;

    mng->updateElo2Engines();
    // The offset is added to the estimate: 1610 + 40 = 1650.
    EXPECT_EQ(configMng.get("TmiscOne")->elo, 1650);
    EXPECT_EQ(configMng.get("TmiscTwo")->elo, 1500);
    EXPECT_GT(getFileSize(enginesFile), 0);

    // Nothing different: the file is not written again.
    std::remove(enginesFile.c_str());
    mng->updateElo2Engines();
    EXPECT_EQ(getFileSize(enginesFile), 0);
    // Leaves the shared manager empty and without a path, as the temporary directory does not
    // outlive this test.
    configMng.clear();
    configMng.setJsonPath("");
}

TEST_F(TourReportsTest, PathInfoLine)
{
    testing::internal::CaptureStdout();
    TourMng::showPathInfo("PGN", "/tmp/x.pgn", true);
    TourMng::showPathInfo("Log", "", false);
    // An empty path is printed as a visible placeholder, and the last argument becomes "on" or
    // "off".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " PGN: /tmp/x.pgn, on\n Log: <empty>, off\n");
}

}  // namespace
