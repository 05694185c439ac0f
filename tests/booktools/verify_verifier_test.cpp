// The book verifier on books made by polyglot make-book, with the scripted
// engine answering every position from a table: the walk's counts, move
// errors, the entry limit, the score cells and the report, stopping in each
// wait, the run's time control on reused engines, and engines of other
// tools left alone.
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "booktools/verify/bookverifier.h"
#include "booktools/verify/bookverifyanalyser.h"
#include "booktools/compute_testsupport.h"
#include "common/faultengine.h"
#include "common/guiapp.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/analysers/analyser.h"
#include "engine/toolengines/enginewatch.h"
#include "verify_fixtures.h"
#include "window/childprocesses.h"

using namespace quorvel;

namespace {

// Tests that want a failed lookup set another name in the parameters instead of removing this
// configuration.
const char* const verifyEngine = "qvg-verify-table";

// Reads the file as it stands at the moment of the call. Used on the engine's log, where the
// commands it received can be searched.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One verification on a worker thread while the main thread pumps events.
class VerifyRun {
public:
    // The parameters are copied into the thread, so a temporary may be passed. The verifier is
    // held by reference and has to be declared before the run, so that it is destroyed after the
    // thread has been joined.
    VerifyRun(BookVerifier& verifier, const BookVerifyParam& param)
        : thread([&verifier, param, this]() {
              verifier.verifyBook(param);
              // Set after verifyBook has returned, so a finished wait means that the counts and
              // the report are final.
              done = true;
          })
    {
    }
    ~VerifyRun()
    {
        // A std::thread destroyed while still joinable ends the program, also when a failed
        // assertion leaves the test early. Tests that joined already are covered by the check.
        if (thread.joinable()) thread.join();
    }
    // Pumps the main thread's events while waiting, for work that the run or its engines hand to
    // that thread. A plain join would leave such events lying.
    bool waitDone(int maxMs) { return verifytest::waitUntil([this] { return done.load(); }, maxMs); }

    // Declared before the thread, because members are initialised in this order and the thread may
    // set the flag as soon as it starts.
    std::atomic<bool> done{false};
    std::thread thread;
};

// Registers a fresh table engine and builds a book for each test. A test may then rewrite the
// table or the book, start a VerifyRun and, once that is done, compare the verifier's counts and
// report with the known shape of the book: eleven entries, nine positions.
class VerifyVerifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        // Taken before any engine starts; TearDown waits until the pool has shrunk to this number
        // again.
        playersBefore = playerMng.playerCount();
        polyglot = qvgtest::findProgram("polyglot");
        if (polyglot.empty()) GTEST_SKIP() << "program not installed: polyglot";
        tablePath = dir.file("table.txt");
        logPath = dir.file("engine.log");
        // The default answer to any position is 3.5 pawns down, which falls into the cell from 3
        // to 4 because the sign is dropped.
        setTable("position *\ninfo depth 1 score cp -350 nodes 10 pv a2a3\nbestmove a2a3\nend\n");
        ASSERT_TRUE(verifytest::registerTableEngine(verifyEngine, tablePath, logPath));
        book = verifytest::makeBook(polyglot, dir, "trans", verifytest::transpositionGames());
        ASSERT_FALSE(book.empty());
    }
    void TearDown() override { verifytest::removeVerifyEngines(playersBefore); }

    // The temporary stream closes at the end of the statement, so the table is complete on disk
    // before a run can start. Each call replaces the whole table.
    void setTable(const std::string& text) { std::ofstream(tablePath) << text; }

    // A fixed depth of 3 makes the limit visible in the engine's log as "go depth 3", which the
    // test of two runs relies on.
    BookVerifyParam param(const std::string& path, int concurrency = 1) const
    {
        BookVerifyParam p;
        p.bookPath = QString::fromStdString(path);
        p.engineName = verifyEngine;
        p.concurrency = concurrency;
        p.timeControl.timeController.mode = TimeControlMode::depth;
        p.timeControl.timeController.depth = 3;
        return p;
    }

    qvgtest::TempDir dir;
    std::string polyglot, tablePath, logPath, book;
    size_t playersBefore = 0;
};

}  // namespace

TEST_F(VerifyVerifierTest, WalksEachPositionOnceAndEvaluatesIt)
{
    BookVerifier verifier;
    QString lastProgress;
    verifier.messageFunc = [&](const QString& progress, const QString&) { lastProgress = progress; };
    VerifyRun run(verifier, param(book, 2));
    ASSERT_TRUE(run.waitDone(60000));
    EXPECT_EQ(verifier.entryCount(), 11);
    // Nine positions have entries; the meeting point of both move orders once.
    EXPECT_EQ(verifier.visitedCount(), 9);
    EXPECT_EQ(verifier.moveErrorCount(), 0);
    const QString report = verifier.reportText();
    // Percentages are cut, not rounded: 9 of 11 is 81.8 and prints as 81.
    EXPECT_TRUE(report.contains("Visitable nodes: 9 (81%)")) << report.toStdString();
    // One less than the positions visited, since the start position gets no evaluation. The others
    // are three at ply 1, two each at plies 2 and 3, and one at ply 4.
    EXPECT_TRUE(report.contains("Evaluated: 8\n\nHave eval: 8")) << report.toStdString();
    // Each answer was -350, so the eight positions share one cell.
    EXPECT_TRUE(report.contains("All depths:\n\t[0 - 1]  : 0 (0 %)\n\t[1 - 2]  : 0 (0 %)\n\t[2 - 3]  : 0 (0 %)\n"
                                "\t[3 - 4]  : 8 (100 %)"))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith("Error: 0\nMove errors: 0")) << report.toStdString();
}

TEST_F(VerifyVerifierTest, AnIllegalEntryIsOneMoveErrorAndIsNotWalked)
{
    auto items = verifytest::readEntries(book);
    std::unique_ptr<BoardCore> start(createBoard(ChessVariant::standard));
    // Square 52 is e2 and 28 is e5, a pawn move over three ranks. It uses the start position's
    // key, so the walk meets it at its very first node.
    start->newGame(std::string());
    // e2e5 from the start position.
    items.emplace_back(start->key(), 52, 28, 0, false, 7);
    const std::string bad = dir.file("bad.bin");
    verifytest::writeEntries(bad, items);

    BookVerifier verifier;
    VerifyRun run(verifier, param(bad));
    ASSERT_TRUE(run.waitDone(60000));
    EXPECT_EQ(verifier.entryCount(), 12);
    EXPECT_EQ(verifier.moveErrorCount(), 1);
    // The same nine as without the bad entry: the error is counted, but no position follows from
    // it and the other moves are still walked.
    EXPECT_EQ(verifier.visitedCount(), 9);
    EXPECT_TRUE(verifier.reportText().endsWith("Move errors: 1")) << verifier.reportText().toStdString();
}

TEST_F(VerifyVerifierTest, TooSmallOrNonPolyglotBooksEndTheRunWithAMessage)
{
    // The start position's three entries and the others up to the count.
    auto items = verifytest::readEntries(book);
    std::unique_ptr<BoardCore> start(createBoard(ChessVariant::standard));
    start->newGame(std::string());
    // A Polyglot file is ordered by key, so a plain cut could lose the start position and leave
    // the walk nothing to begin with. The partition only chooses which entries stay; writeEntries
    // sorts them by key again.
    std::stable_partition(items.begin(), items.end(),
                          [&](const BookPolyglotItem& i) { return i.key == start->key(); });
    // Both sides of the limit: nine entries are refused, ten are walked.
    const struct {
        size_t entries;
        bool walked;
    } cases[] = {{9, false}, {10, true}};
    for (const auto& c : cases) {
        const std::string path = dir.file("cut" + std::to_string(c.entries) + ".bin");
        verifytest::writeEntries(path, std::vector<BookPolyglotItem>(items.begin(), items.begin() + c.entries));
        BookVerifier verifier;
        QString progress;
        verifier.messageFunc = [&](const QString& line, const QString&) { progress = line; };
        VerifyRun run(verifier, param(path));
        ASSERT_TRUE(run.waitDone(60000)) << c.entries;
        // Entries are counted for a refused book too, and the message names that number.
        EXPECT_EQ(verifier.entryCount(), static_cast<int64_t>(c.entries));
        EXPECT_EQ(verifier.visitedCount() > 0, c.walked) << c.entries;
        EXPECT_EQ(progress.startsWith("Error: the book has 9 entries"), !c.walked) << progress.toStdString();
        EXPECT_EQ(verifier.reportText().contains("Visitable nodes"), c.walked) << c.entries;
    }

    // Valid games, but not a Polyglot file: the run ends with its own message and before any
    // position is visited.
    const std::string text = dir.file("lines.pgn");
    std::ofstream(text) << verifytest::transpositionGames();
    BookVerifier verifier;
    QString progress;
    verifier.messageFunc = [&](const QString& line, const QString&) { progress = line; };
    VerifyRun run(verifier, param(text));
    ASSERT_TRUE(run.waitDone(60000));
    EXPECT_EQ(progress, "Error: only Polyglot books (.bin) can be verified");
    EXPECT_EQ(verifier.visitedCount(), 0);
}

TEST_F(VerifyVerifierTest, ScoresLandInTheirPlyAndPawnCells)
{
    // Each position of the book answered with its own score.
    const struct {
        const char* moves;
        const char* info;
    } answers[] = {
        {"e2e4", "score mate 3"},          // ply 1: mate, column 10
        {"e2e4 e7e5", "score cp 1200"},    // ply 2: twelve pawns, column 10
        {"d2d4", "score cp -350"},         // ply 1: column 3
    };
    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    std::string table;
    for (const auto& a : answers) {
        // Each answer starts from a new game, since the board still holds the moves of the answer
        // before.
        board->newGame(std::string());
        std::istringstream moves(a.moves);
        std::string m;
        while (moves >> m) {
            const Move move = board->moveFromString_coordinate(m, moveFormat);
            ASSERT_TRUE(board->checkMake(move.from, move.dest, move.promotion)) << m;
        }
        // The engine looks its answer up by the position text, so this FEN must equal the one the
        // verifier sends; otherwise the catch-all entry below would answer.
        table += "position fen " + board->getFen(false, false) + "\ninfo depth 1 " + a.info +
                 " nodes 5 pv a2a3\nbestmove a2a3\nend\n";
    }
    // The five positions not named above get a tenth of a pawn and land in the first cell.
    table += "position *\ninfo depth 1 score cp 10 nodes 5 pv a2a3\nbestmove a2a3\nend\n";
    setTable(table);

    BookVerifier verifier;
    VerifyRun run(verifier, param(book));
    ASSERT_TRUE(run.waitDone(60000));
    const QString report = verifier.reportText();
    // Plies 1 and 2: three and two positions; plies 3 and 4 (the meeting
    // point once): two and one.
    EXPECT_TRUE(report.contains("Depth 1:\n\t[0 - 1]  : 1 (33 %)\n\t[1 - 2]  : 0 (0 %)\n\t[2 - 3]  : 0 (0 %)\n"
                                "\t[3 - 4]  : 1 (33 %)\n\t[4 - 5]  : 0 (0 %)\n\t[5 - 6]  : 0 (0 %)\n"
                                "\t[6 - 7]  : 0 (0 %)\n\t[winning]: 1 (33%)\n"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Depth 2:\n\t[0 - 1]  : 1 (50 %)")) << report.toStdString();
    EXPECT_TRUE(report.contains("\t[winning]: 1 (50%)\nDepth 3:")) << report.toStdString();
    // The sum over the plies: 5 of 8 is 62.5, cut to 62, and the mate with the 1200 makes 2 of 8
    // winning.
    EXPECT_TRUE(report.contains("All depths:\n\t[0 - 1]  : 5 (62 %)")) << report.toStdString();
    EXPECT_TRUE(report.contains("\t[winning]: 2 (25%)\nDepth 1:")) << report.toStdString();
}

TEST(VerifyRecord, CellsAndScoreLines)
{
    // The column is the size of the score in whole pawns, held at 10: 99 gives 0, -350 gives 3,
    // 1200 gives 10. A mate goes to column 10 whatever its number or side.
    const struct {
        int score;
        bool mating;
        int column;
    } columns[] = {{0, false, 0}, {99, false, 0}, {-350, false, 3}, {999, false, 9},
                   {1000, false, 10}, {1200, false, 10}, {-2, true, 10}, {3, true, 10}};
    for (const auto& c : columns)
        EXPECT_EQ(BookVerifyAnalyserRecord::columnOf(c.score, c.mating), c.column) << c.score;
    // Rows follow the ply up to 19, and deeper plies share that last row, so a long line cannot
    // index past the table.
    const struct {
        int ply;
        int row;
    } rows[] = {{1, 1}, {19, 19}, {25, 19}};
    for (const auto& r : rows) EXPECT_EQ(BookVerifyAnalyserRecord::rowOf(r.ply), r.row) << r.ply;

    BookVerifyAnalyserRecord record;
    record.table[5][6] = 1;   // six pawns: its own line
    // Columns from seven pawns upwards have no line of their own and are summed as winning.
    record.table[5][8] = 3;
    record.tasks = 4;
    BookVerifyAnalyserRecord sum;
    sum.add(record);
    // Added twice to show that cells and tasks accumulate: 2 and 6 positions out of 8 give 25 and
    // 75 percent.
    sum.add(record);
    EXPECT_EQ(sum.tasks, 8);
    EXPECT_EQ(sum.toScoreReport(5), "\t[0 - 1]  : 0 (0 %)\n\t[1 - 2]  : 0 (0 %)\n\t[2 - 3]  : 0 (0 %)\n"
                                    "\t[3 - 4]  : 0 (0 %)\n\t[4 - 5]  : 0 (0 %)\n\t[5 - 6]  : 0 (0 %)\n"
                                    "\t[6 - 7]  : 2 (25 %)\n\t[winning]: 6 (75%)\n");
    // An empty row divides by one.
    EXPECT_TRUE(sum.toScoreReport(3).endsWith("\t[winning]: 0 (0%)\n"));
    sum.reset();
    EXPECT_EQ(sum.table[5][8], 0);
}

namespace {

// Another tool's analyser on the same pool kind (the puzzle generator's).
class VerifyOtherToolAnalyser : public Analyser {
public:
    // Has the same kind as the verifier's analysers but another class, so the kind alone cannot
    // tell them apart.
    explicit VerifyOtherToolAnalyser(const std::string& name) : Analyser(bookVerify, name, LogFunc()) {}
    // Called in the derived destructor, while the object is still complete; by the time the base
    // destructor runs, this part is gone.
    ~VerifyOtherToolAnalyser() override { prepare2Delete(); }
};

}  // namespace

TEST_F(VerifyVerifierTest, StopEndsTheRunInEveryWait)
{
    const std::string gnuchessBook = "/usr/share/games/gnuchess/book.bin";
    if (!std::ifstream(gnuchessBook)) GTEST_SKIP() << "gnuchess book missing";
    const struct {
        const char* name;
        const char* table;       // what the engine answers; null: no engine of that name
        // The second and third cases give no best move at all, by a table entry without an answer
        // or by a missing engine, so the tasks pile up until the walk has to wait.
        bool waitForFullQueue;   // stop once the walk waits for the engines
    } cases[] = {
        {"walking", "position *\ninfo depth 1 score cp 10 nodes 5 pv a2a3\nbestmove a2a3\nend\n", false},
        {"queue full", "position *\nend\n", true},
        {"no engine", nullptr, true},
    };
    for (const auto& c : cases) {
        if (c.table) setTable(c.table);
        BookVerifier verifier;
        BookVerifyParam p = param(gnuchessBook, 2);
        if (!c.table) p.engineName = "qvg-verify-no-such-engine";
        VerifyRun run(verifier, p);
        if (c.waitForFullQueue) {
            // Visits stop growing once more than 1000 tasks wait.
            int64_t seen = -1;
            // Two equal readings at least 300 ms apart, above 1000, are taken as a walk that
            // stands still. A single reading above 1000 could still be on its way up.
            ASSERT_TRUE(verifytest::waitUntil(
                [&] {
                    const int64_t now = verifier.visitedCount();
                    if (now > 1000 && now == seen) return true;
                    seen = now;
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    return false;
                },
                60000))
                << c.name;
        } else {
            // Far enough to be in the middle of the walk; the large book has much more to visit.
            ASSERT_TRUE(verifytest::waitUntil([&] { return verifier.visitedCount() > 50; }, 60000)) << c.name;
        }
        // Called from the main thread while the worker is inside verifyBook, so the stop has to
        // wake whichever wait the run is in. Five seconds is the bound for that.
        verifier.stopWorking();
        EXPECT_TRUE(run.waitDone(5000)) << c.name;
        run.thread.join();
        // A stopped run still reports what it did until then.
        EXPECT_FALSE(verifier.reportText().isEmpty()) << c.name;
    }
}

TEST_F(VerifyVerifierTest, TasksWithoutAnyEngineEndTheRunWithAnError)
{
    BookVerifier verifier;
    // Shortened before the run starts, so the test does not have to sit out the usual patience for
    // an engine to appear.
    verifier.noEngineTimeout = std::chrono::milliseconds(500);
    QString progress;
    verifier.messageFunc = [&](const QString& line, const QString&) { progress = line; };
    BookVerifyParam p = param(book);
    p.engineName = "qvg-verify-no-such-engine";
    VerifyRun run(verifier, p);
    ASSERT_TRUE(run.waitDone(60000));
    // The error names the engine and closes the report.
    EXPECT_TRUE(progress.startsWith("Error: Engine qvg-verify-no-such-engine")) << progress.toStdString();
    // The last progress line is the error itself, and the report has to close with the same words.
    EXPECT_TRUE(verifier.reportText().endsWith(progress)) << verifier.reportText().toStdString();
}

TEST_F(VerifyVerifierTest, ASecondRunUsesItsOwnTimeControlAndCountsAfresh)
{
    BookVerifier verifier;
    {
        VerifyRun run(verifier, param(book));
        ASSERT_TRUE(run.waitDone(60000));
    }
    BookVerifyParam second = param(book);
    // A different depth makes the second run's searches recognisable in the log. An engine kept
    // from the first run must not go on with its old limit.
    second.timeControl.timeController.depth = 7;
    {
        VerifyRun run(verifier, second);
        ASSERT_TRUE(run.waitDone(60000));
    }
    const std::string log = readAll(logPath);
    EXPECT_NE(log.find("go depth 3"), std::string::npos);
    EXPECT_NE(log.find("go depth 7"), std::string::npos) << log;
    // Eight again and not sixteen: the counts of the first run are cleared although the verifier
    // and its engine are reused.
    EXPECT_TRUE(verifier.reportText().contains("Evaluated: 8\n")) << verifier.reportText().toStdString();
}

TEST_F(VerifyVerifierTest, AnotherToolsAnalyserGetsNoTask)
{
    const auto other = [](const std::string& name) -> Analyser* { return new VerifyOtherToolAnalyser(name); };
    // Put into the pool before the run, under the kind and engine name the verifier will ask for,
    // so it looks like a ready helper.
    analyserMng.setupEngine(Analyser::bookVerify, ChessVariant::standard, verifyEngine, 1, other);
    ASSERT_EQ(analyserMng.getList(Analyser::bookVerify).size(), 1u);
    Analyser* foreign = analyserMng.getList(Analyser::bookVerify).front();

    BookVerifier verifier;
    VerifyRun run(verifier, param(book, 2));
    ASSERT_TRUE(run.waitDone(60000));
    EXPECT_TRUE(verifier.reportText().contains("Evaluated: 8\n")) << verifier.reportText().toStdString();
    const auto pool = analyserMng.getList(Analyser::bookVerify);
    // Looks for the pointer in the pool before it is used: had the run removed the analyser,
    // reading its counter below would touch a deleted object.
    ASSERT_NE(std::find(pool.begin(), pool.end(), foreign), pool.end());
    EXPECT_EQ(foreign->completed, 0);
}

// The giver of the next task hears of each answer on the engine's own
// thread, once it is counted and the analyser is idle again.
TEST_F(VerifyVerifierTest, AnAnswerAsksForTheNextTaskOnTheEnginesThread)
{
    const auto factory = [](const std::string& name) -> Analyser* {
        return new BookVerifyAnalyser(name, BookVerifyAnalyser::LogFunc());
    };
    std::vector<Analyser*> ready;
    // The list may be empty while the engine is still starting, so the request is repeated, with
    // events processed in between.
    ASSERT_TRUE(verifytest::waitUntil([&] {
        ready = analyserMng.getAvaiList(Analyser::bookVerify, ChessVariant::standard, verifyEngine, 1, factory);
        return !ready.empty();
    }, 20000));
    // The pool hands out the base class; the record and the giver of tasks belong to the derived
    // one.
    auto analyser = dynamic_cast<BookVerifyAnalyser*>(ready.front());
    ASSERT_NE(analyser, nullptr);
    analyser->resetRecord();

    struct Call {
        std::thread::id thread;
        bool computing;
        int64_t evaluations;
    };
    // The giver runs on the engine's thread while this thread reads the list, so each access to
    // calls takes this lock.
    std::mutex mutex;
    std::vector<Call> calls;
    const std::string second = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    auto next = std::make_shared<BookVerifyAnalyser::NextTask>();
    // Holds this test's local variables by reference, so it must not be called after the test has
    // returned; it is cleared at the end for that reason.
    next->give = [&](BookVerifyAnalyser* a) {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back({std::this_thread::get_id(), a->isComputing(), a->record().evaluations});
        // The first answer gets one more task, from right here.
        if (calls.size() == 1) a->compute(second, 1, param(book).timeControl);
    };
    // Set before the first compute; an answer that came earlier would find nobody to ask.
    analyser->setNextTask(next);
    ASSERT_TRUE(analyser->compute("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1,
                                  param(book).timeControl));
    ASSERT_TRUE(verifytest::waitUntil([&] {
        std::lock_guard<std::mutex> guard(mutex);
        return calls.size() >= 2;
    }, 20000));
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (size_t i = 0; i < calls.size(); ++i) {
            // Not the main thread: the call comes straight from the engine's side and does not
            // wait for an event loop. The count is already i + 1 in call i, so a giver can rely on
            // the finished answer being included.
            EXPECT_NE(calls[i].thread, std::this_thread::get_id());
            EXPECT_FALSE(calls[i].computing);
            EXPECT_EQ(calls[i].evaluations, static_cast<int64_t>(i + 1));
        }
    }
    // The log proves that the task given from inside the callback went out to the engine, not just
    // that compute was called.
    EXPECT_NE(readAll(logPath).find("position fen " + second), std::string::npos) << readAll(logPath);
    // A giver that went asks nothing more.
    {
        // Cleared under the task's own mutex, because the analyser stays in the pool until
        // TearDown and the lambda's references end with this function.
        std::lock_guard<std::mutex> guard(next->mutex);
        next->give = nullptr;
    }
    analyser->setNextTask(nullptr);
}

// With the verifier's own thread taking no events at all, the engines keep
// each other fed and every position is evaluated.
TEST_F(VerifyVerifierTest, TheEnginesFeedThemselvesWhileTheVerifiersThreadIsBusy)
{
    BookVerifier verifier;
    std::atomic<bool> done{false};
    // A plain thread is used here because VerifyRun's wait would process events, the very help
    // this test withholds.
    std::thread worker([&] {
        verifier.verifyBook(param(book, 2));
        done = true;
    });
    // No event processing here: a bounded wait on the run's end alone.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Joined before the first assertion can return, since a joinable thread must not be destroyed.
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(verifier.visitedCount(), 9);
    // Asked of the class, not of this verifier; it still has its numbers after the run, as the
    // engines stay until TearDown.
    EXPECT_EQ(BookVerifier::summedRecord().evaluations, 8);
    EXPECT_EQ(BookVerifier::summedRecord().strays, 0);
}

// An engine that fails on demand after two searches (or at once): the run
// ends within its bound with a message naming the engine and what it did,
// a report of what was done, no engine process left; the next run with the
// table engine goes to its end.
TEST_F(VerifyVerifierTest, AFailingEngineEndsTheRunSayingWhatItDid)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
    // Each mode is paired with the words the message must hold after the engine's name, for
    // example "exited with code 3".
    const struct {
        const char* mode;
        const char* said;
    } cases[] = {
        {"exit", "exited with code 3"},
        {"mute", "sent no \"uciok\"/\"readyok\""},
        {"crash", "crashed (signal 11)"},
        {"closeout", "closed its output"},
        {"hang", "stopped answering"},
    };
    // The limits are shared by the whole program, so they are kept here and put back within each
    // round.
    const EngineWatchLimits saved = EngineWatch::limits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Modes that fail during the handshake get a short limit, so the test is quick. The others
        // keep 20 seconds, lest a slow start be taken for the fault.
        EngineWatch::limits().handshakeMs =
            qvgtest::FaultEngine::failsHandshake(c.mode) ? qvgtest::FaultEngine::handshakeFaultMs : 20000;
        EngineWatch::limits().untimedSearchMs = 6000;
        // Short enough for a silent engine to be noticed well within the 90 seconds allowed below.
        EngineWatch::limits().silentSearchMs = 3000;
        qvgtest::FaultEngine engine(c.mode, 2);
        BookVerifier verifier;
        BookVerifyParam p = param(book);
        p.engineName = QString::fromStdString(engine.name);
        VerifyRun run(verifier, p);
        const bool ended = run.waitDone(90000);
        // Restored before the assertion, which may return from the test and would otherwise leave
        // the short limits to later tests.
        EngineWatch::limits() = saved;
        ASSERT_TRUE(ended) << c.mode << ": never ended";
        run.thread.join();
        const std::string said = verifier.engineFailure().toStdString();
        EXPECT_NE(said.find("Engine " + engine.name + " " + c.said), std::string::npos) << said;
        EXPECT_FALSE(verifier.reportText().isEmpty());
        // Removed before the processes are counted, as the pool would keep engines alive on
        // purpose. Their end takes a moment, hence the wait.
        analyserMng.removeAllAnalysers(Analyser::bookVerify);
        EXPECT_TRUE(verifytest::waitUntil([] { return windowtest::childProcesses().empty(); }, 20000))
            << windowtest::childProcesses().size() << " engine processes left";
    }
    // A new verifier with the table engine shows that five failures leave nothing behind that
    // could stop a later run.
    BookVerifier verifier;
    VerifyRun run(verifier, param(book));
    ASSERT_TRUE(run.waitDone(60000));
    EXPECT_EQ(verifier.visitedCount(), 9);
    EXPECT_TRUE(verifier.engineFailure().isEmpty());
}

// The peers verify the book as the scripted engine does: WinBoard engines
// through their thinking.
TEST_F(VerifyVerifierTest, WinBoardAndUciPeersVerifyEveryPosition)
{
    const struct {
        const char* name;
        const char* program;
        Protocol protocol;
        bool throughShell;   // GNU Chess, held to one core
    } peers[] = {{"gnuchess", "gnuchess", Protocol::wb, true},
                 {"fairymax", "fairymax", Protocol::wb, false},
                 {"fairystockfish", "fairy-stockfish", Protocol::uci, false}};
    for (const auto& peer : peers) {
        SCOPED_TRACE(peer.name);
        const std::string program = qvgtest::findProgram(peer.program);
        // A program that is not installed is passed over, so the test checks the peers the machine
        // has.
        if (program.empty()) continue;
        const std::string name = std::string("qvgverify-peer-") + peer.name;
        // The configuration stays registered after the test, so a repeated run in the same process
        // finds it and does not insert it twice.
        if (!configMng.get(name)) {
            auto config = new Config;
            config->name = config->fullName = name;
            config->protocol = peer.protocol;
            config->command = peer.throughShell ? "/bin/sh" : program;
            // The launcher passes these strings as the program's arguments, so the shell gets the
            // whole GNU Chess command after "-c".
            if (peer.throughShell) config->initStrings = {"-c", computetest::gnuChessCommand(program)};
            config->detailsPending = false;
            ASSERT_TRUE(configMng.insert(config, true));
        }
        BookVerifier verifier;
        BookVerifyParam p = param(book);
        p.engineName = QString::fromStdString(name);
        // GNU Chess takes "sd" for a move: a short time per move instead.
        p.timeControl.timeController.setup(TimeControlMode::movetime, 0, 0.1, 0, 0);
        VerifyRun run(verifier, p);
        ASSERT_TRUE(run.waitDone(120000));
        run.thread.join();
        EXPECT_TRUE(verifier.engineFailure().isEmpty()) << verifier.engineFailure().toStdString();
        EXPECT_EQ(verifier.visitedCount(), 9);
        // Real engines give differing scores, so the cells are not compared; the eight positions
        // must still all come back with an evaluation.
        EXPECT_TRUE(verifier.reportText().contains("Evaluated: 8\n\nHave eval: 8"))
            << verifier.reportText().toStdString();
        // Clears the pool after each peer, so that the next one starts with engines of its own.
        analyserMng.removeAllAnalysers(Analyser::bookVerify);
    }
}
