// The file expander: a PGN file and its game database give the same tree,
// a Polyglot book made by polyglot adds its positions within from/to, a
// stop ends the run, and a project switch leaves the job on its own tree.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "analysistree/files/dpathread.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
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
