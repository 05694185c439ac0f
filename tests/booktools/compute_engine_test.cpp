// The computed book's engine loop with real engine processes: the scripted
// engine's table for exact scores, Stockfish at depth 1 for a whole book
// that polyglot reads, the resume file after Stop and a dying engine.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/computing/bookcomputer.h"
#include "booktools/computing/computedtree.h"
#include "booktools/computing/resumefile.h"
#include "common/testdata.h"
#include "booktools/compute_testsupport.h"
#include "common/tickpace.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "engine/pool/playermng.h"
#include "common/faultengine.h"
#include "engine/toolengines/enginewatch.h"
#include "window/childprocesses.h"

using namespace computedbook;

namespace {

// The pool's ticks done by hand, as the game manager's timer does them.
bool computeTickUntil(const std::function<bool()>& done, int maxMs)
{
    // The condition is tested before the clock, so a state reached by the last tick counts even if
    // that tick ran past maxMs, and a condition that already holds costs no tick. The steady clock
    // keeps the bound right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        quorvel::playerMng.tick();
        qvgtest::pauseAfterTick(quorvel::playerMng);
    }
    return true;
}

// A computer that keeps what it says, so that a test can check the messages after the run. The
// tests drive it by hand: set the path, engine and time control, prepare, call processing(), then
// tick until the state changes.
class ComputeRecorder : public BookComputer {
public:
    // Shutdown has to happen here and not be left to the base: said and mutex are gone once the
    // base destructor runs, and a virtual call made from there would no longer reach the onMessage
    // below.
    ~ComputeRecorder() override { shutdown(); }
    // Returns a copy taken under the lock, so the caller can walk through it while further
    // messages come in.
    std::vector<std::string> messages() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return said;
    }
    // Gives an empty string when nothing was said; a find() on it then yields npos and the test
    // fails with a plain message instead of reading a missing element.
    std::string lastMessage() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return said.empty() ? std::string() : said.back();
    }
    // True means that the state left running, not that the run succeeded: a run ended by a dead
    // engine returns true as well. Tests tell the two apart by the messages and by which files
    // exist.
    bool runToEnd(int maxMs = 60000)
    {
        return computeTickUntil([this] { return getState() != running; }, maxMs);
    }

protected:
    // Empty texts are dropped, so messages().empty() means that nothing was really said and
    // lastMessage() keeps the last text with content.
    void onMessage(const std::string& text, MsgType) override
    {
        if (text.empty()) return;
        std::lock_guard<std::mutex> lock(mutex);
        said.push_back(text);
    }

private:
    // Mutable because the const readers above lock it too.
    mutable std::mutex mutex;
    std::vector<std::string> said;
};

// A limit by depth and not by time, so the number of positions a run evaluates doesn't hang on the
// speed of the machine.
quorvel::TimeController computeDepth(int depth)
{
    quorvel::TimeController tc;
    tc.setup(quorvel::TimeControlMode::depth, depth, 0, 0, 0);
    return tc;
}

std::unique_ptr<quorvel::BoardCore> computeStart()
{
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    b->newGame("");
    return b;
}

// Plays the moves, given in coordinate form such as "e2e4", from the start position and returns
// the key under which the book files the position reached. An empty list gives the key of the
// start position itself. The check is an EXPECT because gtest's ASSERT macros can't be used in a
// function that returns a value; a wrong move is reported by its text.
uint64_t computeKeyAfter(const std::vector<std::string>& moves)
{
    auto b = computeStart();
    for (const auto& m : moves) {
        const quorvel::Move move = b->moveFromString_coordinate(m, quorvel::moveFormat);
        EXPECT_TRUE(b->checkMake(move.from, move.dest, move.promotion)) << m;
    }
    return b->key();
}

// Shared ground of the tests here: a temporary directory, the scripted engine and a check that
// each test gives its engines back to the pool. The recorders are locals of the test bodies, so
// they are destroyed before TearDown looks at the pool.
class ComputeEngineTest : public ::testing::Test {
protected:
    // The pool is global and may hold players already, so the check afterwards compares with this
    // count and not with zero.
    void SetUp() override { poolBefore = quorvel::playerMng.playerCount(); }
    void TearDown() override
    {
        // Engines leave the pool over several ticks, so the count is waited for, up to 10 seconds,
        // instead of being read once.
        EXPECT_TRUE(computeTickUntil([&] { return quorvel::playerMng.playerCount() <= poolBefore; }, 10000));
    }
    // The scripted engine answering from a table of this test's own.
    std::string tableEngine(const std::string& name, const std::string& table)
    {
        // The paths stay in members because tests rewrite the table or read the log later. A
        // second call in the same test points them at the newer engine's files.
        tablePath = tmp.file(name + ".table");
        logPath = tmp.file(name + ".log");
        std::ofstream(tablePath) << table;
        // The process id keeps the names of test processes running side by side apart.
        const std::string full = "qvgcompute-" + name + "-" + std::to_string(::getpid());
        EXPECT_TRUE(computetest::registerEngine(full, "/bin/sh", {qvgtest::sourceFile(QVG_FAKE_ENGINE), "table", tablePath, logPath}));
        return full;
    }

    // Sets up a fresh run of the engine at depth 1 into tmp/file and starts it.
    bool begin(BookComputer& c, const std::string& file, const std::string& engine, int method, int maxPly,
               int threshold)
    {
        c.bookPath = tmp.file(file);
        c.engineName = engine;
        c.timeControl = computeDepth(1);
        // Preparing comes after the path, engine and time control are set and before processing(),
        // the order used throughout these tests.
        c.prepareFresh(method, maxPly, threshold);
        // False means that the run was refused and never started; the reason is then in
        // lastMessage(), which the callers print.
        return c.processing();
    }

    // Outlives the recorders of a test body, so a tree stored by a recorder's destructor still
    // finds its directory.
    qvgtest::TempDir tmp;
    std::string tablePath, logPath;
    size_t poolBefore = 0;
};

// Every position answers +600 for the side to move (the mover -600, below
// the threshold); the blocks before it set single positions.
std::string computeTable(const std::string& blocks)
{
    // The special blocks go in front of the catch-all "position *", which would otherwise answer
    // for them. Its a7a6 is also named when White is to move, where it is no legal move: the tests
    // that use this table rest on the score, not on the move.
    return blocks +
           "position *\n"
           "info depth 1 score cp 600 nodes 10 pv a7a6\n"
           "bestmove a7a6\n"
           "end\n";
}

// The score is the one the engine reports, for the side to move after the given moves. "e2e4" with
// "cp -300" puts Black 300 behind, which makes e4 worth +300 to White, who played it.
std::string computeBlock(const std::string& moves, const std::string& score)
{
    return "position startpos moves " + moves + "\ninfo depth 1 score " + score + " nodes 10 pv a2a3\nbestmove a2a3\nend\n";
}

}  // namespace

// With the threshold at -500 the first ply keeps e4 (+300), d4 (+50) and f3 (0) and drops the
// other 17 moves at -600. In the second ply 1...e5 after f3 stays at 0, and the third looks at
// White's moves after it, where "mate 1" for Black makes g4 a lost move.
TEST_F(ComputeEngineTest, MovesScoreForTheirMoverAndAWalkIntoMateGetsNoEntry)
{
    const std::string engine = tableEngine(
        "mover", computeTable(computeBlock("e2e4", "cp -300") + computeBlock("d2d4", "cp -50") +
                              computeBlock("f2f3", "cp 0") + computeBlock("f2f3 e7e5", "cp 0") +
                              computeBlock("f2f3 e7e5 g2g4", "mate 1")));
    ComputeRecorder c;
    ASSERT_TRUE(begin(c, "mover.bin", engine, methodForward, 3, -500)) << c.lastMessage();
    ASSERT_TRUE(c.runToEnd()) << c.evaluated();
    EXPECT_EQ(c.getState(), BookComputer::done);
    EXPECT_TRUE(c.messages().empty()) << c.lastMessage();

    quorvel::BookPolyglot book;
    book.loadData(c.bookPath);
    const auto root = book.search(computeKeyAfter({}));
    ASSERT_EQ(root.size(), 3u);
    auto start = computeStart();
    // Squares count from a8 = 0 along the ranks, so e2 is 6 * 8 + 4 = 52 and e4 is 4 * 8 + 4 = 36.
    // The entry with the greater weight is expected first.
    EXPECT_EQ(root[0].getMove(start.get()), quorvel::Move(52, 36));   // e4: +300 for White
    EXPECT_EQ(root[1].getMove(start.get()), quorvel::Move(51, 35));   // d4: +50
    EXPECT_GT(root[0].weight, root[1].weight);
    EXPECT_EQ(book.search(computeKeyAfter({"f2f3", "e7e5"})).size(), 0u);   // 2.g4 walks into mate
    EXPECT_EQ(book.search(computeKeyAfter({"f2f3"})).size(), 1u);           // 1...e5
    // The start's 20 moves, 20 replies each below e4, d4 and f3, and
    // White's 19 moves after 1.f3 e5; all but four fall below the threshold.
    EXPECT_EQ(c.evaluated(), 99);
    // The four kept moves are e4, d4, f3 and 1...e5, which leaves 99 - 4 = 95.
    EXPECT_EQ(c.ignored(), 95);
    // A size of -1 stands for a file that doesn't exist: a run that reached its end leaves no
    // resume file behind.
    EXPECT_EQ(computetest::fileSize(c.getTmpDataPath()), -1);
}

// The line is kept alive by its scores: 0 for f3 and e5, then -1000 for Black after g4, so +1000
// for White. In the fourth ply Black's other replies get -600 and fall below the threshold, which
// leaves the mating move as the one reply in the book.
TEST_F(ComputeEngineTest, AMateOnTheBoardIsScoredWithoutAskingTheEngine)
{
    // 1.f3 e5 2.g4 Qh4#: no engine answers a position without a move.
    const std::string engine = tableEngine(
        "mate", computeTable(computeBlock("f2f3", "cp 0") + computeBlock("f2f3 e7e5", "cp 0") +
                             computeBlock("f2f3 e7e5 g2g4", "cp -1000")));
    ComputeRecorder c;
    ASSERT_TRUE(begin(c, "mate.bin", engine, methodForward, 4, -500)) << c.lastMessage();
    ASSERT_TRUE(c.runToEnd()) << c.evaluated();
    EXPECT_TRUE(c.messages().empty()) << c.lastMessage();
    EXPECT_EQ(computetest::countLines(logPath, "position startpos moves f2f3 e7e5 g2g4 d8h4"), 0u);
    // The mated position counts as evaluated but caused no search, hence one "go" fewer than
    // evaluated positions.
    EXPECT_EQ(computetest::countLines(logPath, "go "), static_cast<size_t>(c.evaluated() - 1));
    quorvel::BookPolyglot book;
    book.loadData(c.bookPath);
    const auto replies = book.search(computeKeyAfter({"f2f3", "e7e5", "g2g4"}));
    ASSERT_EQ(replies.size(), 1u);
    auto board = computeStart();
    // An entry's move is read against a board, so the line is played out first to have the
    // position that the entry belongs to.
    for (const char* m : {"f2f3", "e7e5", "g2g4"}) {
        const quorvel::Move move = board->moveFromString_coordinate(m, quorvel::moveFormat);
        board->checkMake(move.from, move.dest, move.promotion);
    }
    // With a8 = 0, d8 is 3 and h4 is 4 * 8 + 7 = 39.
    EXPECT_EQ(replies[0].getMove(board.get()), quorvel::Move(3, 39));   // Qd8-h4 mates
}

TEST_F(ComputeEngineTest, StopStoresTheTreeAndAResumeEvaluatesTheNodeInFlight)
{
    // h2h4 never answers: the run waits on it when the user stops.
    const std::string silent = "position startpos moves h2h4\nend\n";
    const std::string answers = "position *\ninfo depth 1 score cp -100 nodes 10 pv a7a6\nbestmove a7a6\nend\n";
    const std::string engine = tableEngine("resume", silent + answers);
    {
        ComputeRecorder c;
        c.bookPath = tmp.file("resume.bin");
        c.engineName = engine;
        c.timeControl = computeDepth(1);
        c.prepareFresh(methodForward, 1, -500);
        ASSERT_TRUE(c.processing()) << c.lastMessage();
        // Stalled: h2h4 was the last position sent, every earlier one answered.
        ASSERT_TRUE(computeTickUntil(
            [&] {
                // The log is read afresh on each round, since the engine's script is still
                // appending to it.
                std::ifstream in(logPath);
                std::string line, lastPosition;
                size_t gos = 0;
                while (std::getline(in, line)) {
                    if (line.rfind("position ", 0) == 0) lastPosition = line;
                    gos += line.rfind("go ", 0) == 0;
                }
                // Both halves are needed. The position line alone may be there before its "go",
                // and one "go" more than there are counted answers shows that just the search of
                // h2h4 is open and the earlier answers have arrived.
                return lastPosition == "position startpos moves h2h4" && gos == size_t(c.evaluated()) + 1;
            },
            30000));
        const int64_t answered = c.evaluated();
        // No tick is made between the stop and the checks below: state and resume file must be
        // settled when stopRun() returns.
        c.stopRun();
        EXPECT_EQ(c.getState(), BookComputer::done);
        // A header of 64 bytes and 16 bytes for each of the 20 first moves, 384 in all. Nodes
        // without a score are stored too, or the resume couldn't know them.
        EXPECT_EQ(computetest::fileSize(c.getTmpDataPath()), 64 + 16 * 20);
        std::ifstream in(c.getTmpDataPath(), std::ios::binary);
        EXPECT_EQ(in.get(), 0x3E);
        EXPECT_EQ(in.get(), 0x57);
        // The silent h2h4 can't have been counted, so at most 19 are evaluated.
        EXPECT_LT(answered, 20);
        EXPECT_EQ(computetest::fileSize(c.bookPath), -1);   // no book before the run's end
    }
    // The engine answers h2h4 now; a resume sends only what is left.
    std::ofstream(tablePath) << answers;
    // Without the old log the counts below cover the resumed engine's searches alone.
    std::remove(logPath.c_str());
    ComputeRecorder again;
    again.bookPath = tmp.file("resume.bin");
    again.engineName = engine;
    again.timeControl = computeDepth(1);
    // A resume takes loadTmpData() and prepareResume() in place of prepareFresh(). The depth of
    // the tree isn't set here: it comes back from the stored header, as the check of maxPly shows.
    ASSERT_TRUE(again.loadTmpData()) << again.lastMessage();
    again.prepareResume();
    // Read before the run starts, so it is the number of scores taken over from the file.
    const int64_t before = again.evaluated();
    EXPECT_EQ(again.getHeader().maxPly, 1);
    ASSERT_TRUE(again.processing()) << again.lastMessage();
    ASSERT_TRUE(again.runToEnd());
    EXPECT_EQ(again.evaluated(), 20);
    // If 7 scores came from the file, say, 20 - 7 = 13 searches must be in the log: no stored
    // score is computed again.
    EXPECT_EQ(computetest::countLines(logPath, "go "), size_t(20 - before));
    EXPECT_EQ(computetest::countLines(logPath, "position startpos moves h2h4"), 1u);
    quorvel::BookPolyglot book;
    book.loadData(again.bookPath);
    // The catch-all now gives -100 to the side replying, so each first move is worth +100 and
    // passes the threshold of -500.
    EXPECT_EQ(book.search(computeKeyAfter({})).size(), 20u);
    EXPECT_EQ(computetest::fileSize(again.getTmpDataPath()), -1);
}

TEST_F(ComputeEngineTest, ADyingEngineEndsTheRunAndLeavesItResumable)
{
    const std::string name = "qvgcompute-crash-" + std::to_string(::getpid());
    ASSERT_TRUE(computetest::registerEngine(name, "/bin/sh", {qvgtest::sourceFile(QVG_FAKE_ENGINE), "crash"}));
    ComputeRecorder c;
    ASSERT_TRUE(begin(c, "crash.bin", name, methodForward, 2, -500)) << c.lastMessage();
    ASSERT_TRUE(c.runToEnd(30000));
    // The state is done here too, as after a full run; the message and the resume file are what
    // mark this end.
    EXPECT_EQ(c.getState(), BookComputer::done);
    // Restarted once, it died again: the message names it.
    EXPECT_NE(c.lastMessage().find("Engine " + name + " "), std::string::npos) << c.lastMessage();
    EXPECT_NE(c.lastMessage().find("can be resumed"), std::string::npos) << c.lastMessage();
    // The engine is let go together with the run, so no pointer to a dead player is left.
    EXPECT_EQ(c.getEngine(), nullptr);
    ComputeRecorder again;
    again.bookPath = c.bookPath;
    ASSERT_TRUE(again.loadTmpData());
    again.prepareResume();
    // Just the 20 first moves exist although two plies were asked for: no answer came, so no
    // second ply was built.
    EXPECT_EQ(again.nodeCount(), 20);
    EXPECT_EQ(again.evaluated(), 0);   // the node in flight counts as not evaluated
}

TEST_F(ComputeEngineTest, UnknownEnginesAndOversizedTreesAreRefusedAtStart)
{
    ComputeRecorder c;
    c.bookPath = tmp.file("x.bin");
    c.engineName = "no-such-engine-for-books";
    c.prepareFresh(methodForward, 2, -500);
    // Keeps what is printed to stdout during the refused start out of the test's own output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.processing());
    testing::internal::GetCapturedStdout();
    // A refused start leaves the state at idle, not done, and the same recorder can be prepared
    // again, as happens next.
    EXPECT_EQ(c.getState(), BookComputer::idle);
    EXPECT_NE(c.lastMessage().find("no-such-engine-for-books"), std::string::npos);

    c.engineName = tableEngine("unused", computeTable(""));
    // The standard count for seven plies is 3,195,901,860 leaves; at the resume file's 16 bytes a
    // node that alone is over 51 GB. The tree has to be refused from its size, before it is built.
    c.prepareFresh(methodFullTree, 7, -500);
    EXPECT_FALSE(c.processing());
    EXPECT_EQ(c.getState(), BookComputer::idle);
    EXPECT_NE(c.lastMessage().find("memory"), std::string::npos) << c.lastMessage();
    EXPECT_EQ(c.getEngine(), nullptr);
    // The refusal comes before the engine gets its first command.
    EXPECT_EQ(computetest::countLines(logPath, "uci"), 0u);
}

TEST_F(ComputeEngineTest, StopAndClosingDuringTheFullTreesGenerationStoreNoHalfTree)
{
    const std::string engine = tableEngine("gen", computeTable(""));
    // Stop and closing take different ways out of the same state, so both are tried with the same
    // files, one after the other.
    for (bool close : {false, true}) {
        auto c = std::make_unique<ComputeRecorder>();
        c->bookPath = tmp.file("gen.bin");
        c->engineName = engine;
        c->timeControl = computeDepth(1);
        // Five plies have 4,865,609 leaves, so the generation is normally still busy when the
        // first leaves show up. It may also finish first, which is why two results are allowed
        // below.
        c->prepareFresh(methodFullTree, 5, -500);
        ASSERT_TRUE(c->processing()) << c->lastMessage();
        ASSERT_TRUE(computeTickUntil([&] { return c->leaves() > 0; }, 30000));
        if (close) {
            c.reset();   // stops, joins the generation and quits the engine
        } else {
            c->stopRun();
            // When stopRun() returns, the generation has ended and the engine is released; nothing
            // works on the tree any more.
            EXPECT_FALSE(c->isGenerating());
            EXPECT_EQ(c->getEngine(), nullptr);
        }
        // Either no file, or the whole tree once the generation had ended.
        const int64_t size = computetest::fileSize(tmp.file("gen.bin.tmp"));
        EXPECT_TRUE(size == -1 || size == 64 + 16 * fullTreeNodes(5)) << size;
        // Removed so that the second round can't take the first one's file for its own.
        std::remove(tmp.file("gen.bin.tmp").c_str());
    }
}

TEST_F(ComputeEngineTest, ClosingDuringTheEvaluationStoresTheTree)
{
    const std::string engine = tableEngine("closing", "position *\nend\n");   // never answers
    auto c = std::make_unique<ComputeRecorder>();
    ASSERT_TRUE(begin(*c, "closing.bin", engine, methodForward, 2, -500)) << c->lastMessage();
    // One "go" in the log means that the first search is open, and with this table it never ends.
    // The object is thus destroyed in the middle of the evaluation.
    ASSERT_TRUE(computeTickUntil([&] { return computetest::countLines(logPath, "go ") == 1; }, 30000));
    // Fetched now because the object that knows the path is gone after the reset.
    const std::string resume = c->getTmpDataPath();
    c.reset();
    EXPECT_EQ(computetest::fileSize(resume), 64 + 16 * 20);
    RunHeader h;
    std::vector<BNodes> nodes;
    std::string why;
    // Reads the file without a computer, so the header and nodes are checked as stored and not as
    // a resume would rebuild them.
    ASSERT_EQ(loadTree(resume, h, nodes, why), LoadResult::loaded) << why;
    EXPECT_EQ(h.maxPly, 2);
    for (const BNodes& n : nodes) EXPECT_EQ(n.flags, 0);   // the one in flight is sent again
}

TEST_F(ComputeEngineTest, TheFullTreeSendsEveryLeafsOwnLineOnce)
{
    // Leaf after leaf the line board moves across the tree, within a branch
    // and from one first move to the next: each leaf's position must still
    // be exactly its own line.
    const std::string engine = tableEngine("leaves", computeTable(""));
    ComputeRecorder c;
    // A threshold of -30000 is far below the table's -600, so nothing is dropped and all 20 * 20 =
    // 400 leaves must be sent.
    ASSERT_TRUE(begin(c, "leaves.bin", engine, methodFullTree, 2, -30000)) << c.lastMessage();
    ASSERT_TRUE(c.runToEnd(120000)) << c.evaluated();
    EXPECT_TRUE(c.messages().empty()) << c.lastMessage();
    EXPECT_EQ(c.evaluated(), 400);

    std::vector<std::string> expected;
    auto start = computeStart();
    std::vector<quorvel::MoveFull> first, second;
    start->genLegalOnly(first, start->side);
    for (const quorvel::MoveFull& m1 : first) {
        auto b = computeStart();
        ASSERT_TRUE(b->checkMake(m1.from, m1.dest, m1.promotion));
        second.clear();
        b->genLegalOnly(second, b->side);
        for (const quorvel::MoveFull& m2 : second) {
            ASSERT_TRUE(b->checkMake(m2.from, m2.dest, m2.promotion));
            // The expected line is written by a board that plays just these two moves, independent
            // of the line board that the run moves about the tree.
            expected.push_back(b->getUciPositionString(quorvel::Move::illegalMove, quorvel::moveFormat));
            // Takes the reply back, so the next one starts again from the position after m1.
            b->takeBack();
        }
    }
    std::vector<std::string> sent;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("position ", 0) == 0) sent.push_back(line);
    }
    // The order of the leaves is left open. Comparing the sorted lists still shows a line that is
    // missing, sent twice or wrong.
    std::sort(expected.begin(), expected.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, expected);
}

namespace {

class ComputeStockfishTest : public ComputeEngineTest {
protected:
    void SetUp() override
    {
        // Comes first because TearDown runs even for a skipped test and needs the pool's count.
        ComputeEngineTest::SetUp();
        stockfish = qvgtest::findProgram("stockfish");
        if (stockfish.empty()) GTEST_SKIP() << "program not installed: stockfish";
        ASSERT_TRUE(computetest::registerEngine(stockfishName, stockfish, {}));
    }
    const std::string stockfishName = "qvgcompute-stockfish";
    std::string stockfish;
};

}  // namespace

TEST_F(ComputeStockfishTest, FullTreeOfTwoPliesMakesABookPolyglotReads)
{
    ComputeRecorder c;
    ASSERT_TRUE(begin(c, "sf.bin", stockfishName, methodFullTree, 2, -500)) << c.lastMessage();
    ASSERT_TRUE(c.runToEnd(120000)) << c.evaluated();
    EXPECT_EQ(c.leaves(), 400);
    EXPECT_EQ(c.evaluated(), 400);
    // The start position has 20 moves, so more entries than that prove that replies are in the
    // book too.
    EXPECT_GT(c.bookEntries(), 20);

    quorvel::BookPolyglot book;
    book.loadData(c.bookPath);
    EXPECT_EQ(book.size(), c.bookEntries());
    // Every entry is a legal move of the start position or of one after it.
    auto start = computeStart();
    std::vector<quorvel::MoveFull> firsts;
    start->genLegalOnly(firsts, start->side);
    int64_t checked = book.search(start->key()).size();
    EXPECT_GT(checked, 0);   // the root moves scored through their replies
    for (const auto& e : book.search(start->key())) EXPECT_TRUE(start->isLegalMove(e.getMove(start.get()).from, e.getMove(start.get()).dest, e.getMove(start.get()).promotion));
    for (const auto& m : firsts) {
        auto b = computeStart();
        b->make(m);
        for (const auto& e : book.search(b->key())) {
            const quorvel::Move move = e.getMove(b.get());
            EXPECT_TRUE(b->isLegalMove(move.from, move.dest, move.promotion));
            ++checked;
        }
    }
    // Starts from the root's entries and adds those after each first move. If the sum is the
    // book's size, no entry belongs to any other position.
    EXPECT_EQ(checked, book.size());

    const std::string polyglot = qvgtest::findProgram("polyglot");
    // A plain return and not a skip: the checks above have already been made and should count as
    // passed.
    if (polyglot.empty()) return;
    const std::string command = "cd '" + tmp.path() + "' && '" + polyglot + "' info-book -bin sf.bin > info.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream info(tmp.file("info.txt"));
    std::stringstream text;
    text << info.rdbuf();
    EXPECT_NE(text.str().find("Lines for white"), std::string::npos) << text.str();
}

TEST_F(ComputeStockfishTest, ForwardMethodOfOnePlyEvaluatesTheTwentyMovesOnly)
{
    ComputeRecorder c;
    ASSERT_TRUE(begin(c, "one.bin", stockfishName, methodForward, 1, -30000)) << c.lastMessage();
    ASSERT_TRUE(c.runToEnd(60000));
    EXPECT_EQ(c.evaluated(), 20);
    quorvel::BookPolyglot book;
    book.loadData(c.bookPath);
    // Together with the 20 entries found under the start position this leaves no room for an entry
    // of another position.
    EXPECT_EQ(book.size(), 20);
    EXPECT_EQ(book.search(computeKeyAfter({})).size(), 20u);
}

TEST_F(ComputeStockfishTest, AnEngineKilledMidRunEndsItWithTheTreeStored)
{
    ComputeRecorder c;
    ASSERT_TRUE(begin(c, "killed.bin", stockfishName, methodForward, 3, -30000)) << c.lastMessage();
    // The first ply has 20 moves, so 30 scores mean that the tree has grown into the second ply
    // before the first kill.
    ASSERT_TRUE(computeTickUntil([&] { return c.evaluated() >= 30; }, 60000));
    // The first kill costs the run its one restart, the second ends it.
    for (int round = 0; round < 2; ++round) {
        int pid = 0;
        // An engine's process id may not be there at once, so it is waited for. The wait also ends
        // when the run does, and the check for a positive id then fails with the run's message
        // instead of timing out.
        ASSERT_TRUE(computeTickUntil([&] {
            c.withEngine([&](quorvel::Engine* engine) { pid = engine->getPid(); });
            return pid > 0 || c.getState() != BookComputer::running;
        }, 30000));
        ASSERT_GT(pid, 0) << c.lastMessage();
        const int64_t before = c.evaluated();
        ::kill(pid, SIGKILL);
        if (round == 0) {
            // New scores prove that the restarted engine is at work. Without this wait the second
            // round could pick up the id of the process just killed.
            ASSERT_TRUE(computeTickUntil([&] { return c.evaluated() > before + 2; }, 60000)) << c.lastMessage();
        }
    }
    ASSERT_TRUE(c.runToEnd(30000));
    // Signal 9 is SIGKILL, so the message must give the real cause of the end.
    EXPECT_NE(c.lastMessage().find("Engine " + stockfishName + " crashed (signal 9)"), std::string::npos)
        << c.lastMessage();
    RunHeader h;
    std::vector<BNodes> nodes;
    std::string why;
    ASSERT_EQ(loadTree(c.getTmpDataPath(), h, nodes, why), LoadResult::loaded) << why;
    EXPECT_GE(nodes.size(), 20u);
    EXPECT_EQ(computetest::fileSize(c.bookPath), -1);
}

TEST_F(ComputeStockfishTest, FullTreeOfThreePliesScoresTheStartPosition)
{
    // The leaves' scores reach the start position's moves two levels up.
    ComputeRecorder c;
    ASSERT_TRUE(begin(c, "three.bin", stockfishName, methodFullTree, 3, -30000)) << c.lastMessage();
    ASSERT_TRUE(c.runToEnd(280000)) << c.evaluated();
    // Three plies from the start have 8,902 leaves; the 20 + 400 positions above them aren't
    // counted, since they get their scores from below.
    EXPECT_EQ(c.evaluated(), 8902);
    quorvel::BookPolyglot book;
    book.loadData(c.bookPath);
    EXPECT_EQ(book.search(computeKeyAfter({})).size(), 20u);
}

namespace {

// One kind of misbehaviour: the mode given to the fault engine and the words that must follow the
// engine's name in the run's message.
struct ComputeFault {
    const char* mode;
    const char* said;
    bool winboard = false;   // relayed to Fairy-Max
};

class ComputeFaultTest : public ComputeEngineTest, public ::testing::WithParamInterface<ComputeFault> {};

}  // namespace

// Whatever the engine does, the run ends within its bound with the tree
// stored, a message naming the engine, and no engine process left.
TEST_P(ComputeFaultTest, TheRunEndsSayingWhatTheEngineDid)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
    const ComputeFault f = GetParam();
    if (f.winboard && qvgtest::findProgram("fairymax").empty()) GTEST_SKIP() << "program not installed: fairymax";
    // The limits are shared by the whole process, so a copy is kept and put back for the tests
    // that follow.
    const quorvel::EngineWatchLimits saved = quorvel::EngineWatch::limits();
    // A start on a loaded machine may be slow: a long bound, but for the
    // cases about the handshake.
    quorvel::EngineWatch::limits().handshakeMs =
        qvgtest::FaultEngine::failsHandshake(f.mode) ? qvgtest::FaultEngine::handshakeFaultMs : 30000;
    // With 5 seconds for a search, a silent engine and its restarted successor are both given up
    // within the 120 seconds allowed below.
    quorvel::EngineWatch::limits().untimedSearchMs = 5000;
    {
        qvgtest::FaultEngine engine(f.mode, 3);
        // The protocol is changed in the registered configuration, so this has to come before the
        // run starts the engine.
        if (f.winboard) quorvel::configMng.get(engine.name)->protocol = quorvel::Protocol::wb;
        // Declared after the engine and so destroyed before it: the computer shuts down while the
        // fault engine's object still exists. Both are gone when the processes are counted below.
        ComputeRecorder c;
        ASSERT_TRUE(begin(c, std::string(f.mode) + ".bin", engine.name, methodForward, 3, -30000)) << c.lastMessage();
        ASSERT_TRUE(c.runToEnd(120000)) << f.mode << ": the run did not end";
        EXPECT_NE(c.lastMessage().find("Engine " + engine.name + " " + f.said), std::string::npos) << c.lastMessage();
        EXPECT_GE(computetest::fileSize(c.getTmpDataPath()), 0) << "the tree is kept for a resume";
    }
    quorvel::EngineWatch::limits() = saved;
    // Looks at the child processes themselves and not at the pool, so a process that the pool has
    // forgotten is noticed too.
    EXPECT_TRUE(computeTickUntil([] { return windowtest::childProcesses().empty(); }, 20000))
        << windowtest::childProcesses().size() << " engine processes left";
}

// The mode also serves as the test's name. gtest wants such names unique and made of letters,
// digits and underscores, so a new mode has to keep to that.
INSTANTIATE_TEST_SUITE_P(Faults, ComputeFaultTest,
                         ::testing::Values(ComputeFault{"hang", "stopped answering"},
                                           ComputeFault{"exit0", "exited with code 0"},
                                           ComputeFault{"crash", "crashed (signal 11)"},
                                           ComputeFault{"closeout", "closed its output"},
                                           ComputeFault{"exit", "exited with code 3"},
                                           ComputeFault{"mute", "sent no"},
                                           ComputeFault{"garbage", "sent no"},
                                           ComputeFault{"wbresign", "stopped answering", true},
                                           ComputeFault{"wbclaim", "stopped answering", true},
                                           ComputeFault{"wbnodone", "sent no", true}),
                         [](const ::testing::TestParamInfo<ComputeFault>& info) { return std::string(info.param.mode); });

// Noise, floods of lines, huge and binary lines around each answer, and best
// moves that are no moves: the run goes to its end and writes its book, with
// no error.
TEST_F(ComputeEngineTest, NoisyEnginesStillComputeTheBook)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
    const bool fairymax = !qvgtest::findProgram("fairymax").empty();
    // A WinBoard engine's score is read from its thinking, whatever move
    // it then names.
    for (const char* mode : {"noisy", "flood", "huge", "binary", "illegal", "none", "null", "san", "wbillegal",
                             "wbrefuse"}) {
        SCOPED_TRACE(mode);
        const bool winboard = std::string(mode).rfind("wb", 0) == 0;
        // Without the relay's program just the WinBoard modes are left out; a skip here would end
        // the test for the UCI modes as well.
        if (winboard && !fairymax) continue;
        qvgtest::FaultEngine engine(mode, 0);
        if (winboard) quorvel::configMng.get(engine.name)->protocol = quorvel::Protocol::wb;
        ComputeRecorder c;
        ASSERT_TRUE(begin(c, std::string(mode) + ".bin", engine.name, methodForward, 1, -30000)) << c.lastMessage();
        ASSERT_TRUE(c.runToEnd(120000)) << mode << ": the run did not end";
        // Messages as such are allowed, since a run may remark on a noisy engine; just the word
        // "Error" in one fails the test.
        for (const std::string& said : c.messages()) EXPECT_EQ(said.find("Error"), std::string::npos) << said;
        quorvel::BookPolyglot book;
        book.loadData(c.bookPath);
        // All 20 first moves must have got a score in spite of the noise, as the threshold drops
        // none.
        EXPECT_EQ(book.search(computeKeyAfter({})).size(), 20u);
    }
}

namespace {

struct ComputePeer {
    // Becomes part of the test's name, where gtest allows no hyphen. It is therefore kept apart
    // from the program's name, as with "fairystockfish" and "fairy-stockfish".
    const char* name;
    const char* program;
    quorvel::Protocol protocol;
    bool throughShell;   // GNU Chess, held to one core
};

class ComputePeerTest : public ComputeEngineTest, public ::testing::WithParamInterface<ComputePeer> {};

}  // namespace

// WinBoard engines, which answer with "move" and need "post" for a score,
// compute the book as UCI ones do.
TEST_P(ComputePeerTest, ForwardMethodOfOnePlyScoresTheTwentyMoves)
{
    const ComputePeer p = GetParam();
    const std::string program = qvgtest::findProgram(p.program);
    if (program.empty()) GTEST_SKIP() << "program not installed: " << p.program;
    const std::string name = std::string("qvgcompute-peer-") + p.name;
    std::vector<std::string> args;
    std::string command = program;
    // The engine's command is a whole shell line here, so the shell is registered as the program
    // and gets the line through -c.
    if (p.throughShell) {
        command = "/bin/sh";
        args = {"-c", computetest::gnuChessCommand(program)};
    }
    ASSERT_TRUE(computetest::registerEngine(name, command, args));
    // Set after registering, which creates the entry, and before processing(), which starts the
    // engine by it.
    quorvel::configMng.get(name)->protocol = p.protocol;

    ComputeRecorder c;
    c.bookPath = tmp.file(std::string(p.name) + ".bin");
    c.engineName = name;
    // GNU Chess takes "sd" for a move: a short time per move instead.
    c.timeControl.setup(quorvel::TimeControlMode::movetime, 0, 0.1, 0, 0);
    c.prepareFresh(methodForward, 1, -30000);
    ASSERT_TRUE(c.processing()) << c.lastMessage();
    ASSERT_TRUE(c.runToEnd(120000)) << c.evaluated() << " " << c.lastMessage();
    EXPECT_EQ(c.evaluated(), 20) << c.lastMessage();
    quorvel::BookPolyglot book;
    book.loadData(c.bookPath);
    EXPECT_EQ(book.search(computeKeyAfter({})).size(), 20u) << c.lastMessage();
}

// Each peer is a test of its own, so a program that isn't installed skips its own case and leaves
// the others running.
INSTANTIATE_TEST_SUITE_P(
    Peers, ComputePeerTest,
    ::testing::Values(ComputePeer{"gnuchess", "gnuchess", quorvel::Protocol::wb, true},
                      ComputePeer{"fairymax", "fairymax", quorvel::Protocol::wb, false},
                      ComputePeer{"fairystockfish", "fairy-stockfish", quorvel::Protocol::uci, false}),
    [](const ::testing::TestParamInfo<ComputePeer>& info) { return std::string(info.param.name); });

