// The perft job as the perft window drives it: root moves handed out one by
// one (replies too when there are few), the stop flag read inside the count,
// and the end report.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "common/perftfile.h"
#include "common/testdata.h"
#include "common/uciprocess.h"
#include "core/board/chessboard960.h"
#include "core/board/perft.h"

using namespace quorvel;

namespace {

// What one job reported, collected until its end report.
struct PerftJobRun {
    // Guards the fields below that the job's callbacks write while the test thread waits on cv.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> lines;
    // Depth, then root move, then the nodes below that move.
    std::map<int, std::map<std::string, uint64_t>> rootsByDepth;
    std::map<int, uint64_t> totals;
    // Starts at -1 so that waitDepth() can't succeed before the first depth report.
    int depth = -1;
    // A count and not a flag, so a second end report would show up as 2.
    int ends = 0;
    bool lineAfterEnd = false;
    Perft::End end = Perft::End::failed;
    std::unique_ptr<Perft> job;

    // The order matters: both callbacks are in place and stdout is captured before kickStart(), so
    // no report can be missed and no output slips through.
    PerftJobRun(ChessVariant variant, const std::string& fen, int from, int to, int cores)
    {
        job = std::make_unique<Perft>(variant, fen, from, to, cores, [this](const std::string& text, int kind) {
            std::lock_guard<std::mutex> lock(mutex);
            // Checked under the lock that the end report takes as well, so a line arriving after
            // the end is reliably noticed.
            if (ends) lineAfterEnd = true;
            lines.push_back(text);
            // Root and total lines don't carry their depth, so it is remembered here and they are
            // filed under the depth announced last.
            if (kind == Perft::ReportDepth) depth = std::stoi(text.substr(text.find(": ") + 2));
            if (kind == Perft::ReportRootMove) {
                const auto c = text.find(": ");
                // A line such as "e2e4: 20" gives the key "e2e4" and the count 20.
                rootsByDepth[depth][text.substr(0, c)] = std::stoull(text.substr(c + 2));
            }
            const auto t = text.find("Total nodes: ");
            // 13 is the length of "Total nodes: ", so the number starts right behind it.
            if (t != std::string::npos) totals[depth] = std::stoull(text.substr(t + 13));
            cv.notify_all();
        });
        job->setEndReport([this](Perft::End e) {
            std::lock_guard<std::mutex> lock(mutex);
            end = e;
            ends++;
            cv.notify_all();
        });
        // googletest allows one stdout capture at a time, so two of these objects must not be
        // alive together.
        testing::internal::CaptureStdout();
        job->kickStart();
    }
    ~PerftJobRun()
    {
        // The job goes first, while the members its callbacks use still exist and stdout is still
        // captured.
        job.reset();
        testing::internal::GetCapturedStdout();
    }
    // Waits (bounded) for the end report.
    bool waitEnd(int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before waiting, so an end that has already come is not missed.
        // False means the time ran out.
        return cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return ends > 0; });
    }
    bool waitDepth(int d, int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // An end report also satisfies this, so that a job which ends early doesn't hold the
        // caller for the full time; true alone doesn't prove that depth d was reached.
        return cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return depth >= d || ends > 0; });
    }
};

int perftAllThreads()
{
    // hardware_concurrency() may return 0 when the number is unknown; the result is at least 2
    // either way.
    return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
}

// Stockfish's root lines of "go perft depth" for each position.
std::vector<std::map<std::string, uint64_t>> perftStockfishDivide(const std::string& program,
                                                                  const std::vector<std::string>& fens, int depth,
                                                                  bool chess960)
{
    // Every failure gives an empty result, even when some positions were already counted, so the
    // caller detects it by comparing sizes.
    std::vector<std::map<std::string, uint64_t>> result;
    qvgtest::UciPeer sf(program);
    sf.send("uci");
    if (sf.waitFor("uciok", 10000).empty()) return result;
    // In this mode Stockfish writes castling as the king taking its own rook, which changes the
    // names of root moves and so the keys compared later.
    if (chess960) sf.send("setoption name UCI_Chess960 value true");
    for (const auto& fen : fens) {
        sf.send("position fen " + fen);
        sf.send("go perft " + std::to_string(depth));
        std::vector<std::string> lines;
        if (sf.waitFor("Nodes searched", 60000, &lines).empty()) return {};
        std::map<std::string, uint64_t> roots;
        for (const auto& l : lines) {
            const auto c = l.find(": ");
            // Keeps only root moves: the colon stands at 4 in "e2e4: 20" and at 5 after a
            // promotion such as "e7e8q", but at 14 in "Nodes searched: ".
            if (c != std::string::npos && c >= 4 && c <= 5) roots[l.substr(0, c)] = std::stoull(l.substr(c + 2));
        }
        result.push_back(roots);
    }
    return result;
}

}  // namespace

// Published counts whatever the number of threads; few root moves per
// thread split into replies, and every root line still carries its whole
// count (the sum of the lines is the total).
TEST(PerftJobHandOut, PublishedCountsAtOneTwoAndAllThreads)
{
    QVG_REQUIRE_DATA("perft/tricky.perft", path);
    const auto entries = qvgtest::readPerftFile(path);
    ASSERT_FALSE(entries.empty());
    // 64 threads are more than the root moves of ordinary positions, which brings in the split
    // into replies.
    for (int cores : {1, 2, perftAllThreads(), 64}) {
        for (const auto& e : entries) {
            if (e.id.rfind("asymmetrical", 0) == 0) continue;   // a right the board drops, see the core tests
            // Starts with an impossible range, so the first depth replaces both ends: depths 1, 2
            // and 3 give from 1 and to 3.
            int from = 99, to = 0;
            for (auto [d, n] : e.counts) from = std::min(from, d), to = std::max(to, d);
            const auto variant = e.id.rfind("xfen", 0) == 0 ? ChessVariant::chess960 : ChessVariant::standard;
            PerftJobRun run(variant, e.fen, from, to, cores);
            ASSERT_TRUE(run.waitEnd(300)) << e.id;
            EXPECT_EQ(run.end, Perft::End::completed);
            for (auto [d, n] : e.counts) {
                if (d > to) continue;
                // A depth that was never reported reads as 0 from the map and so fails the
                // comparison.
                EXPECT_EQ(run.totals[d], n) << e.id << " depth " << d << " cores " << cores;
                uint64_t sum = 0;
                // Catches a root move whose replies were shared among threads but whose line shows
                // only a part of them, even when the total is right.
                for (auto& [move, c] : run.rootsByDepth[d]) sum += c;
                EXPECT_EQ(sum, n) << e.id << " depth " << d << " cores " << cores;
            }
        }
    }
}

TEST(PerftJobHandOut, StartPositionToDepthSix)
{
    // Indexed by depth; the 0 in front only fills the place of depth 0.
    const uint64_t counts[] = {0, 20, 400, 8902, 197281, 4865609, 119060324};
    for (int cores : {1, 2, perftAllThreads()}) {
        // Depth 6 once, on every thread; the others to depth 5.
        const int to = cores == perftAllThreads() ? 6 : 5;
        PerftJobRun run(ChessVariant::standard, "", 1, to, cores);
        ASSERT_TRUE(run.waitEnd(600));
        EXPECT_EQ(run.end, Perft::End::completed);
        for (int d = 1; d <= to; d++) EXPECT_EQ(run.totals[d], counts[d]) << d << " cores " << cores;
        // 16 pawn moves and 4 knight moves: splitting into replies must not add or lose a root
        // line.
        EXPECT_EQ(run.rootsByDepth[to].size(), 20u);
        // rfind() with position 0 tests for a prefix, as the elapsed time behind it varies.
        EXPECT_EQ(run.lines.back().rfind("Perft completed, elapsed: ", 0), 0u);
        EXPECT_EQ(run.ends, 1);
        EXPECT_FALSE(run.lineAfterEnd);
    }
}

// Root lines equal Stockfish's, standard and Chess960, with the hand-out of
// replies (many threads, few root moves) and without it.
TEST(PerftJobHandOut, RootLinesEqualStockfish)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_DATA("perft/tricky.perft", path);
    struct Case {
        ChessVariant variant;
        std::vector<std::string> fens;
    };
    std::vector<Case> cases(2);
    cases[0].variant = ChessVariant::standard;
    cases[1].variant = ChessVariant::chess960;
    for (const auto& e : qvgtest::readPerftFile(path)) {
        if (e.id.rfind("xfen", 0) == 0 || e.id == "ep-unrelated-check" || e.id.rfind("asymmetrical", 0) == 0) continue;
        cases[0].fens.push_back(e.fen);
    }
    // 0 and 959 are the two ends of the Chess960 numbering.
    for (int n : {0, 518, 959, 100}) cases[1].fens.push_back(ChessBoard960::index2Fen(n));
    for (const auto& c : cases) {
        const int depth = 3;
        // Stockfish counts all positions of a case in one process, before any job of that case
        // starts.
        auto expected = perftStockfishDivide(stockfish, c.fens, depth, c.variant == ChessVariant::chess960);
        ASSERT_EQ(expected.size(), c.fens.size());
        for (size_t i = 0; i < c.fens.size(); i++) {
            for (int cores : {1, 64}) {
                PerftJobRun run(c.variant, c.fens[i], depth, depth, cores);
                ASSERT_TRUE(run.waitEnd(60));
                // Compares whole maps, so a missing or an extra move fails as well as a wrong
                // count.
                EXPECT_EQ(run.rootsByDepth[depth], expected[i]) << c.fens[i] << " cores " << cores;
            }
        }
    }
}

TEST(PerftJobStop, EndsADeepCountWithAStoppedReport)
{
    // Depth 8 from the start position is about 85 billion nodes, so the count can't finish before
    // the stop arrives.
    PerftJobRun run(ChessVariant::standard, "", 8, 9, 2);
    // Waits until depth 8 is announced, so that stop() meets a job already under way and not one
    // yet to start.
    ASSERT_TRUE(run.waitDepth(8, 60));
    run.job->stop();
    ASSERT_TRUE(run.waitEnd(30));
    // Declared after run, so the lock is released before run's destructor takes the job down; a
    // callback at that point could still need the mutex.
    std::lock_guard<std::mutex> lock(run.mutex);
    EXPECT_EQ(run.end, Perft::End::stopped);
    EXPECT_EQ(run.ends, 1);
    EXPECT_TRUE(run.totals.empty());        // no partial count passed off as a result
    // Root moves finished before the stop may have been reported, but never all 20 of them.
    EXPECT_TRUE(run.rootsByDepth[8].empty() || run.rootsByDepth[8].size() < 20u);
    EXPECT_EQ(run.lines.back().rfind("Perft stopped, elapsed: ", 0), 0u);
    EXPECT_FALSE(run.lineAfterEnd);
}

TEST(PerftJobStop, EndReportsOfInvalidPositionsAndStopBeforeStart)
{
    {
        // White has no king here. The job must say so in its end report alone, without a single
        // line of output.
        PerftJobRun run(ChessVariant::standard, "4k3/8/8/8/8/8/8/8 w - - 0 1", 1, 3, 2);
        ASSERT_TRUE(run.waitEnd(30));
        EXPECT_EQ(run.end, Perft::End::invalidPosition);
        EXPECT_TRUE(run.lines.empty());
    }
    {
        // Asked to stop before its thread ran: it ends without counting.
        Perft job(ChessVariant::standard, "", 7, 7, 2, [](const std::string&, int) {});
        std::mutex m;
        std::condition_variable cv;
        int ends = 0;
        // Starts with a value the test doesn't expect, so the final check passes only if the
        // report really set it.
        Perft::End end = Perft::End::completed;
        job.setEndReport([&](Perft::End e) {
            std::lock_guard<std::mutex> lock(m);
            end = e;
            ends++;
            cv.notify_all();
        });
        // The request comes before kickStart() and must still hold when the thread begins.
        job.stop();
        testing::internal::CaptureStdout();
        job.kickStart();
        std::unique_lock<std::mutex> lock(m);
        // wait_for() gives up the lock while it waits, which lets the end report in; afterwards
        // the lock is held again for the check of end.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return ends > 0; }));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(end, Perft::End::stopped);
    }
}
