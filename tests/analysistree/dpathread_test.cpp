// The file expander: a PGN file and its game database give the same tree,
// games with comments and side lines add their main lines as pgn-extract
// reads them, a Polyglot book made by polyglot adds its positions within
// from/to, a stop ends the run, and a project switch leaves the job on its
// own tree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "analysistree/files/dpathread.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "booktools/zlv_fixture.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "gamedb/builder.h"
#include "treetesthelper.h"

using namespace qvgtree;

namespace {

const char* const threeGames =
    "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n"
    "[Event \"b\"]\n[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 d6 3. d4 cxd4 0-1\n\n"
    "[Event \"c\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 1/2-1/2\n\n";
const char* const otherVariant =
    "[Event \"x\"]\n[Variant \"chess960\"]\n[FEN \"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9\"]\n"
    "[Result \"*\"]\n\n9. g3 *\n\n";

class DpaThreadTest : public ::testing::Test {
protected:
    TreeFolder folder;
    dpa::TreeMng& mng = dpa::treeMng;

    void SetUp() override
    {
        mng.init();
        for (const char* name : {"first", "second"}) {
            auto r = makeRecord(0);
            r->name = name;
            r->maxPly = 40;
            ASSERT_TRUE(mng.add(r.release()));
        }
    }
    void TearDown() override
    {
        endProjects(mng);
    }

    dpa::Tree* activate(int row)
    {
        EXPECT_TRUE(mng.activeByRow(row, true));
        dpa::Tree* t = mng.getActiveTree();
        t->kickStart();
        for (int i = 0; i < 10 && t->state != 4; ++i) mng.tickWork();
        EXPECT_EQ(t->state, 4);
        return t;
    }

    void runJob(const std::vector<std::string>& files, int from, int to)
    {
        QStringList paths;
        for (const auto& f : files) paths << QString::fromStdString(f);
        DPAThread job(paths, from, to);
        job.start();
        ASSERT_TRUE(job.wait(120000));
    }

    void buildDb(const std::string& pgn, const std::string& db)
    {
        kelbo::Builder b;
        b.paraRecord.cpu = 2;
        b.paraRecord.inputPaths = QStringList{QString::fromStdString(pgn)};
        b.paraRecord.outputPaths = QStringList{QString::fromStdString(db)};
        b.isRunning = true;
        b.createDb_KELBO();
        b.isRunning = false;
    }

    // Placement and side to move of each position of the tree.
    static std::set<std::string> positions(dpa::Tree* t)
    {
        std::set<std::string> out;
        std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(t->record->variant));
        std::lock_guard<std::mutex> guard(t->treeMutex);
        for (dpa::Node* n : t->nodeList) {
            t->updateBoard(board.get(), n, false);
            std::istringstream fen(board->getFen(false, false));
            std::string placement, side;
            fen >> placement >> side;
            out.insert(placement + " " + side);
        }
        return out;
    }

    using Shape = std::pair<std::set<uint64_t>, std::set<std::pair<uint64_t, uint64_t>>>;
    static Shape shape(dpa::Tree* t)
    {
        Shape s;
        std::lock_guard<std::mutex> guard(t->treeMutex);
        for (dpa::Node* n : t->nodeList) {
            s.first.insert(n->hashKey);
            for (const auto& c : n->children) s.second.insert({n->hashKey, c.node->hashKey});
        }
        return s;
    }
};

}  // namespace

TEST_F(DpaThreadTest, PgnAndItsDatabaseGiveTheSameTree)
{
    const std::string pgn = folder.dir.file("games.pgn");
    writeFile(pgn, std::string(threeGames) + otherVariant);
    const std::string db = folder.dir.file("games.db3");
    {
        kelbo::Builder b;
        b.paraRecord.cpu = 2;
        b.paraRecord.inputPaths = QStringList{QString::fromStdString(pgn)};
        b.paraRecord.outputPaths = QStringList{QString::fromStdString(db)};
        b.isRunning = true;
        b.createDb_KELBO();
        b.isRunning = false;
    }
    dpa::Tree* a = activate(0);
    runJob({pgn}, 0, 100);
    // Three games of six plies; two share 1. e4; the Chess960 game is skipped.
    EXPECT_EQ(a->nodeList.size(), 18u);
    const Shape fromPgn = shape(a);

    dpa::Tree* b = activate(1);
    runJob({db}, 0, 100);
    EXPECT_EQ(shape(b), fromPgn);
}

TEST_F(DpaThreadTest, PolyglotBookWithinFromTo)
{
    QVG_REQUIRE_PROGRAM("polyglot", polyglot);
    const std::string pgn = folder.dir.file("games.pgn");
    writeFile(pgn, threeGames);
    const std::string bin = folder.dir.file("book.bin");
    const std::string cmd = polyglot + " make-book -pgn " + pgn + " -bin " + bin + " -min-game 1 > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    dpa::Tree* t = activate(0);
    runJob({bin}, 0, 4);
    // polyglot keeps the moves of winners and of the draw: 1. e4 and 1. d4;
    // c5 after e4, and e5 too (its position has a book move: a
    // transposition into the book); d5; Nf3 after e4 e5, c4 after d4 d5;
    // e6 at ply 4.  After e4 c5 and e4 e5 Nf3 the book has nothing.
    EXPECT_EQ(t->nodeList.size(), 9u);
    for (dpa::Node* n : t->nodeList) EXPECT_LE(n->ply, 4);
    EXPECT_TRUE(t->verify(nullptr).empty());
}

// A ZLV book written by the sqlite3 shell: its active moves grow the tree
// within from/to, an inactive move only where its position has book moves
// of its own (a transposition into the book).
TEST_F(DpaThreadTest, ZlvBookActiveMovesAndTranspositions)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    const std::string book = folder.dir.file("lines.zlv.db3");
    ASSERT_TRUE(zlvtest::makeBook(sqlite3, book,
                                  {
                                      {{}, "e2e4", 1, 5, 2, 1, ""},
                                      {{}, "d2d4", 1, 3, 0, 0, ""},
                                      {{}, "g1f3", 0, 9, 0, 0, ""},
                                      {{}, "c2c4", 0, 9, 0, 0, ""},
                                      {{"e2e4"}, "e7e5", 1, 1, 1, 4, ""},
                                      {{"e2e4"}, "c7c5", 0, 4, 0, 1, ""},
                                      {{"d2d4"}, "d7d5", 1, 5, 0, 0, ""},
                                      {{"g1f3"}, "d7d5", 1, 5, 0, 0, ""},
                                      {{"e2e4", "e7e5"}, "g1f3", 1, 5, 0, 0, ""},
                                  }));
    dpa::Tree* t = activate(0);
    runJob({book}, 0, 2);
    // e4, d4 and Nf3 (its position is in the book; c4's is not); e5, d5
    // and d5; nothing at ply 2.
    std::set<std::string> want;
    for (const auto& line : std::vector<std::vector<std::string>>{
             {}, {"e2e4"}, {"d2d4"}, {"g1f3"}, {"e2e4", "e7e5"}, {"d2d4", "d7d5"}, {"g1f3", "d7d5"}}) {
        std::istringstream fen(zlvtest::boardAfter(line)->getFen(false, false));
        std::string placement, side;
        fen >> placement >> side;
        want.insert(placement + " " + side);
    }
    EXPECT_EQ(positions(t), want);
    EXPECT_EQ(t->nodeList.size(), want.size());
    EXPECT_TRUE(t->verify(nullptr).empty());
}

TEST_F(DpaThreadTest, AStopAsTheJobStartsIsNotLost)
{
    // Two files of 12,000 games: a stop given as the job starts ends it
    // within the first file (the job's start undid it: all 24,000 read).
    std::string text;
    for (int i = 0; i < 4000; ++i) text += threeGames;
    const std::string pgn = folder.dir.file("stopped.pgn");
    writeFile(pgn, text);
    activate(0);
    for (int round = 0; round < 3; ++round) {
        DPAThread job({QString::fromStdString(pgn), QString::fromStdString(pgn)}, 0, 100);
        job.start();
        job.stop();
        ASSERT_TRUE(job.wait(60000));
        EXPECT_LT(job.gameCount, 12000);
    }
}

TEST_F(DpaThreadTest, StopEndsTheRunAndASwitchLeavesTheJobItsTree)
{
    // Many games: the run is still going when it is stopped.
    std::string text;
    for (int i = 0; i < 4000; ++i) text += threeGames;
    const std::string pgn = folder.dir.file("many.pgn");
    writeFile(pgn, text);
    dpa::Tree* first = activate(0);
    QStringList paths{QString::fromStdString(pgn), QString::fromStdString(pgn)};
    auto job = std::make_unique<DPAThread>(paths, 0, 100);
    job->start();
    // The switch: the first tree leaves the slot but the job keeps it.
    dpa::Tree* second = activate(1);
    EXPECT_NE(first, second);
    for (int i = 0; i < 50; ++i) mng.tickWork();
    EXPECT_EQ(mng.pendingCount(), 1u);
    job->stop();
    ASSERT_TRUE(job->wait(60000));
    EXPECT_EQ(second->nodeList.size(), 1u);
    job.reset();
    for (int i = 0; i < 50 && mng.pendingCount(); ++i) mng.tickWork();
    EXPECT_EQ(mng.pendingCount(), 0u);
}

namespace {

// The positions of the main lines of a file's games, as pgn-extract reads
// them, each game's list starting with its first position.
std::vector<std::set<std::string>> mainLines(const std::string& pgnExtract, const std::string& pgn)
{
    std::vector<std::set<std::string>> games(1);
    const std::string cmd = pgnExtract + " -s -Wepd '" + pgn + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    while (p && std::fgets(buf, sizeof buf, p)) {
        std::istringstream line(buf);
        std::string placement, side;
        if (!(line >> placement >> side)) {
            if (!games.back().empty()) games.emplace_back();
            continue;
        }
        games.back().insert(placement + " " + side);
    }
    if (p) pclose(p);
    if (games.back().empty()) games.pop_back();
    return games;
}

}  // namespace

// Side lines are held in a read game's history after the moves they
// replace: the tree takes the main line alone, whatever comments, glyphs,
// nested variations or a variation at the end the text holds. The game
// database of the same file gives the same tree.
TEST_F(DpaThreadTest, SideLinesAndCommentsLeaveTheMainLineAsPgnExtractReadsIt)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    const char* const games[] = {
        "1. e4 e5 (1... c5) 2. Nf3 Nc6 *",
        "1. e4 {a (comment) here} e5 (1... c5 2. Nf3 (2. c3 d5) 2... d6) (1... e6 {French}) 2. Nf3 $1 Nc6 3. Bb5 *",
        "1. d4 d5 2. c4 e6 3. Nc3 (3. Nf3 Nf6 (3... c5)) *",
        "1. d4 Nf6 2. c4 {)} 2... g6 (2... e6 3. Nc3 (3. Nf3 b6 (3... d5 4. g3)) 3... Bb4) 3. Nc3 Bg7 *",
    };
    int row = 0;
    for (const char* moves : games) {
        SCOPED_TRACE(moves);
        const std::string pgn = folder.dir.file("lines" + std::to_string(row) + ".pgn");
        writeFile(pgn, std::string("[Event \"a\"]\n[Result \"*\"]\n\n") + moves + "\n\n");
        const auto want = mainLines(pgnExtract, pgn);
        ASSERT_EQ(want.size(), 1u);
        dpa::Tree* a = activate(0);
        runJob({pgn}, 0, 100);
        EXPECT_EQ(positions(a), want[0]);
        EXPECT_EQ(a->nodeList.size(), want[0].size());
        EXPECT_TRUE(a->verify(nullptr).empty());
        const Shape fromPgn = shape(a);

        const std::string db = folder.dir.file("lines" + std::to_string(row) + ".db3");
        buildDb(pgn, db);
        dpa::Tree* b = activate(1);
        runJob({db}, 0, 100);
        EXPECT_EQ(shape(b), fromPgn);
        endProjects(mng);
        SetUp();
        ++row;
    }
}

// Real files: a byte-order mark, an empty line inside a game, coordinate
// moves, engine comments and Chess960 games from their own start
// positions. Every game that starts at the tree's root adds its main line.
TEST_F(DpaThreadTest, ReferenceFilesAddTheirGamesMainLines)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    QVG_REQUIRE_DATA("pgn", pgnDir);
    struct Case {
        const char* file;
        quorvel::ChessVariant variant;
        const char* fen;
    } cases[] = {
        {"utf8-bom.pgn", quorvel::ChessVariant::standard, ""},
        {"chessbase-empty-line.pgn", quorvel::ChessVariant::standard, ""},
        {"uci-moves.pgn", quorvel::ChessVariant::standard, ""},
        {"molinari-bordais-1979.pgn", quorvel::ChessVariant::standard, ""},
        {"cutechess-fischerrandom.pgn", quorvel::ChessVariant::chess960,
         "rqkrbnnb/pppppppp/8/8/8/8/PPPPPPPP/RQKRBNNB w KQkq - 0 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string pgn = pgnDir + "/" + c.file;
        mng.records[0]->variant = c.variant;
        mng.records[0]->fen = c.fen;
        dpa::Tree* t = activate(0);
        const std::set<std::string> root = positions(t);
        ASSERT_EQ(root.size(), 1u);
        std::set<std::string> want;
        int joined = 0;
        for (const auto& game : mainLines(pgnExtract, pgn)) {
            if (!game.count(*root.begin())) continue;
            want.insert(game.begin(), game.end());
            ++joined;
        }
        ASSERT_GE(joined, 1);
        runJob({pgn}, 0, 1000);
        EXPECT_EQ(positions(t), want);
        EXPECT_EQ(t->nodeList.size(), want.size());
        EXPECT_TRUE(t->verify(nullptr).empty());
        endProjects(mng);
        SetUp();
    }
}
