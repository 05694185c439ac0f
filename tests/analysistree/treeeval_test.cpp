// Evaluation by the engine pool: the fake engine's table mode for the
// answers no real engine gives on demand (WDL sums, mates, no score,
// silence, crashes, failed starts), and Stockfish for the timer modes,
// positions without legal moves and a busy pool stopped and resumed.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "analysistree/files/dpathread.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "engine/netengine/netlink.h"
#include "engine/pool/playermng.h"
#include "game/mng/analysisgamemng.h"
#include "treetesthelper.h"
#include "common/faultengine.h"
#include "window/childprocesses.h"

using namespace qvgtree;
using dpa::Node;

namespace {

bool registerFake(const std::string& name, const std::string& table, const std::string& log = std::string())
{
    using namespace quorvel;
    if (Config* old = configMng.get(name)) {
        old->initStrings = {"table", table};
        if (!log.empty()) old->initStrings.push_back(log);
        return true;
    }
    auto config = new Config;
    config->name = config->fullName = name;
    config->protocol = Protocol::uci;
    config->command = qvgtest::sourceFile("tests/engine/fakeengine/fakeengine.sh");
    config->initStrings = {"table", table};
    if (!log.empty()) config->initStrings.push_back(log);
    config->detailsPending = false;
    return configMng.insert(config, true);
}

// Bounded: false when done() is still false after maxMs.
bool waitTicking(const std::function<bool()>& done, int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool registerStockfish(const std::string& name)
{
    using namespace quorvel;
    const std::string path = qvgtest::findProgram("stockfish");
    if (path.empty()) return false;
    if (configMng.get(name)) return true;
    auto config = new Config;
    config->name = config->fullName = name;
    config->protocol = Protocol::uci;
    config->command = path;
    config->detailsPending = false;
    Option hash(OptionType::spin, "Hash");
    hash.setDefaultValue(16, 1, 1024);
    hash.setValue(16);
    Option wdl(OptionType::check, "UCI_ShowWDL");
    wdl.setDefaultValue(false);
    wdl.checkValue = true;
    config->optionList = {hash, wdl};
    return configMng.insert(config, true);
}

// What the panel does beside the engines: walks, counts, correlates with a
// board, removes the root's last branch once and saves, until done.
void workOnTree(dpa::Tree* t, const std::atomic<bool>& done)
{
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    b->newGame("");
    b->checkMake(52, 36, 0);
    for (int i = 0; i < 60 && !done; ++i) {
        t->moveFirst();
        t->moveForward(0);
        t->movePrev();
        t->stats();
        t->correlate(b.get());
        if (i == 20) {
            dpa::Node* victim = nullptr;
            {
                std::lock_guard<std::mutex> guard(t->treeMutex);
                victim = t->root->children.back().node;
            }
            t->removeBranch(victim);
        }
        if (i % 15 == 0) t->save();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class TreeEngineTest : public ::testing::Test {
protected:
    TreeFolder folder;
    std::unique_ptr<dpa::TreeRecord> record = makeRecord(4);
    std::unique_ptr<dpa::Tree> tree;

    void TearDown() override
    {
        if (tree) tree->stop();
        quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
        tree.reset();
    }

    void grow(const std::string& fen, int ply, const std::string& engine, int count)
    {
        record->fen = fen;
        record->expandingMode = 0;
        quorvel::removeFile(record->getDataPath());
        dpa::treeMng.setEngine(engine, count);
        tree = std::make_unique<dpa::Tree>(record.get());
        loadTree(*tree);
        if (ply > 0) tree->expandToPly(ply);
    }

    // Ticks as the manager does (faster) until the evaluation has no more
    // work; false when that takes longer than the bound.
    bool evaluate(int maxMs)
    {
        tree->flipResume();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (tree->state == 6) {
            if (std::chrono::steady_clock::now() > end) return false;
            tree->tickWork();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The test reads nodes and counters as the program does, under the
    // tree's locks: engine threads may still be finishing their results.
    std::unique_lock<std::mutex> lockNodes() { return std::unique_lock<std::mutex>(tree->treeMutex); }
    uint64_t hits()
    {
        std::lock_guard<std::mutex> guard(tree->statsMutex);
        return tree->engineHits;
    }
    uint64_t crashes()
    {
        std::lock_guard<std::mutex> guard(tree->statsMutex);
        return tree->engineCrashes;
    }
    int computingCount()
    {
        auto nodes = lockNodes();
        int count = 0;
        for (const Node* n : tree->nodeList) count += n->has(Node::computing);
        return count;
    }
    bool anyComputing() { return computingCount() > 0; }
    int scoredChildren(int oScore = dpa::ScoreNull)
    {
        auto nodes = lockNodes();
        int n = 0;
        for (const auto& link : tree->root->children)
            n += oScore == dpa::ScoreNull ? link.node->oScore != dpa::ScoreNull : link.node->oScore == oScore;
        return n;
    }

    std::string table(const std::string& body)
    {
        const std::string path = folder.dir.file("table.txt");
        writeFile(path, body);
        return path;
    }
};

}  // namespace

TEST_F(TreeEngineTest, FakeEngineAnswers)
{
    struct Case {
        const char* name;
        const char* lines;
        int oScore;
        int win, draw, loss;
    } cases[] = {
        {"wdl 333/333/334", "info depth 12 score cp 33 wdl 333 333 334 nodes 1000 time 50\nbestmove e7e5\n", 33, 33, 33,
         34},
        {"mate in 5", "info depth 30 score mate 5 nodes 10 time 5\nbestmove e7e5\n", 99995, 0, 0, 0},
        {"mated in 5", "info depth 30 score mate -5 nodes 10 time 5\nbestmove e7e5\n", -99995, 0, 0, 0},
        {"mate 0", "info depth 1 score mate 0\nbestmove e7e5\n", -100000, 0, 0, 0},
        {"delayed", "info depth 3 score cp -7 nodes 10 time 5\n@delay 0.2\nbestmove e7e5\n", -7, 0, 0, 0},
        // Several lines a depth, the best first: the score is the best line's.
        {"multipv", "info depth 5 multipv 1 score cp 12\ninfo depth 5 multipv 2 score cp 500\nbestmove e7e5\n", 12, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(registerFake("qvgtree-fake", table(std::string("position *\n") + c.lines + "end\n")));
        grow("", 1, "qvgtree-fake", 3);
        ASSERT_TRUE(evaluate(60000));
        EXPECT_EQ(tree->state, 4);
        {
            auto nodes = lockNodes();
            for (const auto& link : tree->root->children) {
                EXPECT_EQ(link.node->oScore, c.oScore);
                EXPECT_EQ(link.node->oWdl[0], c.win);
                EXPECT_EQ(link.node->oWdl[1], c.draw);
                EXPECT_EQ(link.node->oWdl[2], c.loss);
                EXPECT_FALSE(link.node->has(Node::computing));
            }
            EXPECT_EQ(tree->root->score, -c.oScore);
            EXPECT_EQ(tree->root->oScore, dpa::ScoreNull);   // not a leaf: not evaluated
        }
        EXPECT_EQ(hits(), 20u);
        tree->stop();
        quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
        tree.reset();
    }
}

TEST_F(TreeEngineTest, FakeEngineFaultsAllEnd)
{
    dpa::Tree::silenceLimitMs = 300;
    struct Case {
        const char* name;
        const char* block;
        bool scored;
        int timerMode;
        int stopAnswerMs;   // generous where the engine does answer: a busy machine is slow
    } cases[] = {
        {"no score", "bestmove e7e5\n", false, 0, 5000},
        {"silent until stop", "@wait\ninfo depth 1 score cp 9\nbestmove e7e5\n", true, 0, 5000},
        // Depth or time: the tick stops an engine that never reports.
        {"silent until stop, mode 3", "@wait\ninfo depth 1 score cp 9\nbestmove e7e5\n", true, 3, 5000},
        {"silent for good", "", false, 0, 300},
        // Scores no position has: left unscored, not stored as something else.
        {"cp beyond the mate band", "info depth 5 score cp 150000\nbestmove e7e5\n", false, 0, 5000},
        {"cp at the no-score mark", "info depth 5 score cp 123456\nbestmove e7e5\n", false, 0, 5000},
        {"mate beyond any distance", "info depth 5 score mate 2147483647\nbestmove e7e5\n", false, 0, 5000},
        {"mated beyond any distance", "info depth 5 score mate -2147483648\nbestmove e7e5\n", false, 0, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dpa::Tree::stopAnswerMs = c.stopAnswerMs;
        ASSERT_TRUE(registerFake("qvgtree-fault", table(std::string("position *\n") + c.block + "end\n")));
        grow("", 1, "qvgtree-fault", 4);
        record->timerMode = c.timerMode;
        record->depth = 20;
        record->moveTime = 1;
        std::atomic<int> allEvaluated{0};
        tree->setHappenedCallback([&](dpa::Event e) { allEvaluated += e == dpa::Event::allEvaluated; });
        ASSERT_TRUE(evaluate(120000));
        EXPECT_EQ(scoredChildren(), c.scored ? 20 : 0);
        // Positions the engines never scored: the run says so, not that all are evaluated.
        const bool answered = c.stopAnswerMs > 300;
        EXPECT_EQ(allEvaluated.load(), c.scored ? 1 : 0);
        if (!c.scored && answered) {
            EXPECT_EQ(tree->engineFailure(), "No engine score for 20 positions after 3 tries");
        }
        if (c.scored) {
            EXPECT_EQ(tree->engineFailure(), "");
        }
        tree->setHappenedCallback(nullptr);
        tree->stop();
        quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
        tree.reset();
    }
    dpa::Tree::silenceLimitMs = 30000;
    dpa::Tree::stopAnswerMs = 5000;
}

// A second engine set beside the tree's own (as the chosen net engines
// are): one that dies in every search is counted and given up, the other
// scores every node and the run ends.
TEST_F(TreeEngineTest, DyingEngineInTheSetIsCountedAndTheRunEnds)
{
    dpa::Tree::silenceLimitMs = 2000;
    dpa::Tree::stopAnswerMs = 5000;
    // A second per answer: the two local engines take ten seconds for the
    // twenty nodes, time enough for the dying ones to start on a busy machine.
    ASSERT_TRUE(registerFake("qvgtree-fake",
                             table("position *\ninfo depth 5 score cp 12\n@delay 1\nbestmove e7e5\nend\n")));
    if (!quorvel::configMng.get("qvgtree-dies")) {
        auto config = new quorvel::Config;
        config->name = config->fullName = "qvgtree-dies";
        config->protocol = quorvel::Protocol::uci;
        config->command = qvgtest::sourceFile("tests/engine/fakeengine/fakeengine.sh");
        config->initStrings = {"crash"};
        config->detailsPending = false;
        ASSERT_TRUE(quorvel::configMng.insert(config, true));
    }
    dpa::dpaRemotePlayerList.set({{"qvgtree-dies", 2}});
    grow("", 1, "qvgtree-fake", 2);
    const bool ended = evaluate(120000);
    dpa::dpaRemotePlayerList.set({});
    dpa::Tree::silenceLimitMs = 30000;
    dpa::Tree::stopAnswerMs = 5000;
    ASSERT_TRUE(ended);
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(scoredChildren(12), 20);
    EXPECT_GE(crashes(), 1u);
    EXPECT_FALSE(anyComputing());
}

// The tree's only engine fails on demand: it is restarted once, and at its
// second failure the evaluation ends within its bound naming the engine and
// what it did; the nodes scored keep their scores, no engine process is
// left, and Stockfish then scores a tree to its end.
TEST_F(TreeEngineTest, AFailingEngineEndsTheEvaluationSayingWhatItDid)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
    struct Case {
        const char* mode;
        int after;
        const char* said;
    } cases[] = {
        {"exit", 0, "exited with code 3"},
        {"mute", 0, "sent no \"uciok\"/\"readyok\""},
        {"noready", 0, "sent no \"uciok\"/\"readyok\""},
        {"crash", 3, "crashed (signal 11)"},
        {"exit0", 3, "exited with code 0"},
        {"closeout", 3, "closed its output"},
        {"hang", 3, "stopped answering"},
    };
    const quorvel::EngineWatchLimits saved = quorvel::EngineWatch::limits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        quorvel::EngineWatch::limits().handshakeMs =
            qvgtest::FaultEngine::failsHandshake(c.mode) ? qvgtest::FaultEngine::handshakeFaultMs : 20000;
        quorvel::EngineWatch::limits().marginMs = 3000;
        dpa::Tree::silenceLimitMs = 2000;
        dpa::Tree::stopAnswerMs = 3000;
        qvgtest::FaultEngine engine(c.mode, c.after);
        grow("", 1, engine.name, 1);
        record->timerMode = 1;
        record->moveTime = 1;
        const bool ended = evaluate(90000);
        quorvel::EngineWatch::limits() = saved;
        dpa::Tree::silenceLimitMs = 30000;
        dpa::Tree::stopAnswerMs = 5000;
        ASSERT_TRUE(ended) << c.mode << ": never ended";
        EXPECT_NE(tree->engineFailure().find("Engine " + engine.name + " " + c.said), std::string::npos)
            << tree->engineFailure();
        EXPECT_EQ(tree->state, 4);
        EXPECT_EQ(scoredChildren(), 2 * c.after);   // before the fault and after the one restart
        EXPECT_FALSE(anyComputing());
        tree->stop();
        quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
        EXPECT_TRUE(waitTicking([] { return windowtest::childProcesses().empty(); }, 20000))
            << windowtest::childProcesses().size() << " engine processes left";
        tree.reset();
    }
    ASSERT_TRUE(registerStockfish("qvgtree-sf"));
    grow("", 1, "qvgtree-sf", 1);
    record->timerMode = 0;
    record->depth = 6;
    ASSERT_TRUE(evaluate(90000));
    EXPECT_EQ(scoredChildren(), 20);
    EXPECT_EQ(tree->engineFailure(), "");
}

// Two local engines and two on another computer reached over the loopback
// network; that computer goes away in the middle of its searches: its
// engines are counted lost and the local ones finish every node.
TEST_F(TreeEngineTest, RemoteEnginesAndAPeerLeavingMidSearch)
{
    if (!registerStockfish("qvgtree-sf")) GTEST_SKIP() << "program not installed: stockfish";
    dpa::Tree::stopAnswerMs = 2000;
    quorvel::LoopbackNet net;
    quorvel::PlayerMng bobPool;
    std::unique_ptr<quorvel::NetEngineHub> aliceHub, bobHub;
    auto& alice = net.join("alice@pcA", [&](const std::string& from, const Json::Value& m) {
        aliceHub->receive(from, m);
    });
    auto& bob = net.join("bob@pcB", [&](const std::string& from, const Json::Value& m) {
        bobHub->receive(from, m);
    });
    aliceHub.reset(new quorvel::NetEngineHub(quorvel::playerMng, quorvel::configMng, alice));
    bobHub.reset(new quorvel::NetEngineHub(bobPool, quorvel::configMng, bob));

    dpa::dpaRemotePlayerList.set({{"rm::bob:qvgtree-sf", 2}});
    // Two-second moves: the local engines alone take twenty seconds, so the
    // remote ones surely get nodes however slowly they start.
    record->timerMode = 1;
    record->moveTime = 2;
    grow("", 1, "qvgtree-sf", 2);
    tree->flipResume();
    const auto start = std::chrono::steady_clock::now();
    const auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    bool left = false;
    while (tree->state == 6 && elapsedMs() < 120000) {
        tree->tickWork();
        bobPool.tick();
        QCoreApplication::processEvents();
        // More nodes in search than local engines: a remote one is searching.
        if (!left && bobPool.netEngineCount() == 2 && computingCount() > 2) {
            net.leave("bob@pcB");
            left = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    dpa::dpaRemotePlayerList.set({});
    dpa::Tree::stopAnswerMs = 5000;
    EXPECT_TRUE(left);
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(scoredChildren(), 20);
    EXPECT_GE(crashes(), 1u);
    EXPECT_FALSE(anyComputing());

    // The engines bob ran for alice go with her.
    tree->stop();
    quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
    bobHub->peerLeft("alice");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bobPool.playerCount() > 0 && std::chrono::steady_clock::now() < end) {
        bobPool.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(bobPool.playerCount(), 0u);
    net.stop();
}

TEST_F(TreeEngineTest, StockfishMatedAndStalemateScoredWithoutGo)
{
    if (!registerStockfish("qvgtree-sf")) GTEST_SKIP() << "program not installed: stockfish";
    // Black is mated; a stalemate; a position with moves: in all four modes
    // only the last reaches an engine.
    const char* fens[] = {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "k7/8/1Q6/8/8/8/8/7K b - - 0 1"};
    for (int mode = 0; mode < 4; ++mode) {
        for (const char* fen : fens) {
            SCOPED_TRACE(std::string(fen) + " mode " + std::to_string(mode));
            record->timerMode = mode;
            record->depth = 5;
            record->moveTime = 1;
            grow(fen, 0, "qvgtree-sf", 1);
            ASSERT_TRUE(evaluate(30000));
            const bool mated = std::string(fen).find("1Q6/1K6") != std::string::npos;
            {
                auto nodes = lockNodes();
                EXPECT_EQ(tree->root->oScore, mated ? -100000 : 0);
                EXPECT_EQ(tree->root->oWdl[2], mated ? 100 : 0);
                EXPECT_EQ(tree->root->oWdl[1], mated ? 0 : 100);
            }
            EXPECT_EQ(hits(), 0u);
            tree->stop();
            tree.reset();
        }
    }
}

TEST_F(TreeEngineTest, StockfishTimerModesAndStopResumeWhileBusy)
{
    if (!registerStockfish("qvgtree-sf")) GTEST_SKIP() << "program not installed: stockfish";
    struct Mode {
        int mode, depth, moveTime;
    } modes[] = {{0, 6, 0}, {1, 0, 1}, {2, 4, 1}, {3, 30, 1}};
    for (const auto& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        record->timerMode = m.mode;
        record->depth = m.depth;
        record->moveTime = m.moveTime;
        grow("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 1, "qvgtree-sf", 2);
        ASSERT_TRUE(evaluate(120000));
        {
            auto nodes = lockNodes();
            for (const auto& link : tree->root->children) {
                EXPECT_NE(link.node->oScore, dpa::ScoreNull);
                EXPECT_GT(link.node->oWdl[0] + link.node->oWdl[1] + link.node->oWdl[2], 0);
                if (m.mode == 0) { EXPECT_GE(link.node->depth, 6); }
            }
        }
        tree->stop();
        tree.reset();
    }

    // Stop and resume while both engines search: every node still ends scored.
    record->timerMode = 1;
    record->moveTime = 1;
    grow("", 1, "qvgtree-sf", 2);
    tree->flipResume();
    for (int i = 0; i < 10; ++i) {
        tree->tickWork();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    tree->flipResume();
    EXPECT_EQ(tree->state, 4);
    EXPECT_FALSE(anyComputing());
    ASSERT_TRUE(evaluate(120000));
    EXPECT_EQ(scoredChildren(), 20);
}

TEST_F(TreeEngineTest, StockfishAutomaticExpansionKeepsTheTopTen)
{
    if (!registerStockfish("qvgtree-sf")) GTEST_SKIP() << "program not installed: stockfish";
    record->timerMode = 0;
    record->depth = 4;
    grow("", 0, "qvgtree-sf", 2);
    record->expandingMode = 1;
    record->topMode = 0;
    record->top = 10;
    record->maxPly = 20;
    // The first result is the root's, before it has children: the
    // expansion waits for the evaluation to end.
    // The listener may run under the tree's lock, so it reads no node: an
    // expansion announces its new nodes.
    std::atomic<bool> grown{false};
    std::atomic<int> firstResultHadChildren{-1};
    tree->setHappenedCallback([&](dpa::Event e) {
        if (e == dpa::Event::nodesChanged) grown = true;
        if (e != dpa::Event::nodeEvaluated) return;
        int unset = -1;
        firstResultHadChildren.compare_exchange_strong(unset, grown ? 1 : 0);
    });
    tree->flipResume();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto expandedChildren = [&] {
        auto nodes = lockNodes();
        int n = 0;
        for (const auto& link : tree->root->children) n += link.node->children.size() > 0;
        return n;
    };
    while (expandedChildren() == 0 && std::chrono::steady_clock::now() < end) {
        tree->tickWork();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    tree->setHappenedCallback(nullptr);
    EXPECT_EQ(firstResultHadChildren.load(), 0);
    EXPECT_EQ(hits(), 21u);
    EXPECT_EQ(expandedChildren(), 10);
    auto nodes = lockNodes();
    ASSERT_EQ(tree->root->children.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_NE(tree->root->children[i].node->oScore, dpa::ScoreNull) << i;
        EXPECT_EQ(tree->root->children[i].node->children.empty(), i >= 10) << i;
    }
}

TEST_F(TreeEngineTest, ATreeDeletedAsItsLastResultsArriveLeavesItsEnginesAlone)
{
    // The evaluation ends with its last result while the engines still
    // report themselves idle on their own threads; the tree goes at once,
    // its engines stay in the pool for the next one.
    ASSERT_TRUE(registerFake("qvgtree-quick", table("position *\ninfo depth 5 score cp 10 wdl 400 400 200\n"
                                                    "bestmove a7a6\nend\n")));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        grow("", 1, "qvgtree-quick", 8);
        ASSERT_TRUE(evaluate(60000));
        EXPECT_EQ(scoredChildren(), 20);
        tree.reset();
    }
}

TEST_F(TreeEngineTest, BusyPoolWhileOtherThreadsWorkOnTheTree)
{
    // Eight engines answering at once while games are added, and another
    // thread walks, counts, correlates, removes a branch and saves.
    ASSERT_TRUE(registerFake("qvgtree-busy",
                             table("position *\n@delay 0.01\ninfo depth 5 score cp 20 wdl 400 400 200\nbestmove a7a6\nend\n")));
    grow("", 2, "qvgtree-busy", 8);
    std::atomic<bool> done{false};
    std::thread games([&] {
        std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
        for (int i = 0; i < 40 && !done; ++i) {
            b->newGame("");
            for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"}) {
                const quorvel::Move mv = b->moveFromString_coordinate(m, quorvel::moveFormat);
                b->checkMake(mv.from, mv.dest, mv.promotion);
            }
            tree->expandByBoard(b.get(), 0, 100, i % 10 == 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::thread viewer([&] { workOnTree(tree.get(), done); });
    const bool ended = evaluate(180000);
    done = true;
    games.join();
    viewer.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(anyComputing());
    auto nodes = lockNodes();
    EXPECT_TRUE(tree->isValid());
}

// The busy pool as the program runs it: the manager's active tree evaluated
// by eight engines while the file expander grows that tree from PGN files,
// and another thread walks, counts, correlates, removes a branch and saves.
class ActiveTreeEngineTest : public ::testing::Test {
protected:
    TreeFolder folder;
    dpa::TreeMng& mng = dpa::treeMng;

    void SetUp() override
    {
        mng.init();
        auto r = makeRecord(0);
        r->maxPly = 40;
        r->expandingMode = 0;
        ASSERT_TRUE(mng.add(r.release()));
    }
    void TearDown() override
    {
        endProjects(mng);
        quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
    }

    uint64_t hits(dpa::Tree* t)
    {
        std::lock_guard<std::mutex> guard(t->statsMutex);
        return t->engineHits;
    }

    // distinct games of plies random legal moves (seeded), each copies
    // times: the expander replays them all, the tree gets few new leaves.
    static std::string repeatedGames(unsigned seed, int distinct, int copies, int plies)
    {
        std::mt19937 rng(seed);
        std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
        std::vector<std::string> games;
        for (int g = 0; g < distinct; ++g) {
            b->newGame("");
            for (int p = 0; p < plies; ++p) {
                std::vector<quorvel::MoveFull> moves;
                b->genLegalOnly(moves, b->side);
                if (moves.empty()) break;
                const quorvel::MoveFull& m = moves[rng() % moves.size()];
                b->checkMake(m.from, m.dest, m.promotion);
            }
            games.push_back("[Event \"r" + std::to_string(g) + "\"]\n[Result \"*\"]\n\n" +
                            b->toMoveListString(quorvel::Notation::san, 0, true,
                                                quorvel::CommentComputerInfoType::none, false, 0) +
                            " *\n\n");
        }
        std::string text;
        for (int c = 0; c < copies; ++c)
            for (const auto& g : games) text += g;
        return text;
    }
};

TEST_F(ActiveTreeEngineTest, BusyPoolWhileTheExpanderGrowsTheActiveTree)
{
    const std::string table = folder.dir.file("table.txt");
    writeFile(table, "position *\n@delay 0.01\ninfo depth 5 score cp 20 wdl 400 400 200\nbestmove a7a6\nend\n");
    ASSERT_TRUE(registerFake("qvgtree-busy", table));
    QStringList paths;
    constexpr int files = 3, distinct = 20, copies = 100;
    for (int f = 0; f < files; ++f) {
        const std::string pgn = folder.dir.file("games" + std::to_string(f) + ".pgn");
        writeFile(pgn, repeatedGames(77 + f, distinct, copies, 16));
        paths << QString::fromStdString(pgn);
    }
    ASSERT_TRUE(mng.activeByRow(0, true));
    dpa::Tree* t = mng.getActiveTree();
    ASSERT_NE(t, nullptr);
    t->kickStart();
    for (int i = 0; i < 10 && t->state != 4; ++i) mng.tickWork();
    ASSERT_EQ(t->state, 4);
    t->expandToPly(2);
    mng.setEngine("qvgtree-busy", 8);
    t->flipResume();
    ASSERT_EQ(t->state, 6);
    // The files go in once the engines answer.
    for (int i = 0; i < 3000 && hits(t) < 8; ++i) {
        mng.tickWork();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(hits(t), 8u);

    DPAThread job(paths, 0, 40);
    job.start();
    std::atomic<bool> done{false};
    std::thread viewer([&] { workOnTree(t, done); });
    // Ticks as the manager's timer does (faster); games that arrive after
    // the last result start the engines again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool timedOut = false;
    while (t->state == 6 || job.isRunning()) {
        if (std::chrono::steady_clock::now() > end) {
            timedOut = true;
            break;
        }
        if (t->state == 4 && job.isRunning()) t->flipResume();
        mng.tickWork();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done = true;
    viewer.join();
    ASSERT_TRUE(job.wait(60000));
    EXPECT_FALSE(timedOut);
    // The games that came after the last result.
    if (t->state == 4) t->flipResume();
    for (int i = 0; i < 3000 && t->state == 6; ++i) {
        mng.tickWork();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(t->state, 4);
    EXPECT_EQ(job.gameCount, files * distinct * copies);
    // Each distinct game's links once (some share their first moves).
    EXPECT_GT(job.linkCount, files * distinct * 8);
    EXPECT_LT(job.linkCount, files * distinct * 16);

    std::lock_guard<std::mutex> guard(t->treeMutex);
    EXPECT_TRUE(t->isValid());
    int computing = 0, unscored = 0;
    for (const Node* n : t->nodeList) {
        computing += n->has(Node::computing);
        unscored += n->children.empty() && n->score == dpa::ScoreNull && !n->isClosed();
    }
    EXPECT_EQ(computing, 0);
    EXPECT_EQ(unscored, 0);
    EXPECT_GT(hits(t), 300u);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    dpa::treeMng.shutdown();
    quorvel::analyserMng.shutdown();
    gameMng.shutdown();
    return result;
}

// Depth only, with an engine that ignores the depth it is given and reports
// ever deeper searches until told to stop (five minutes of them): each node
// is stopped once its engine reports past the depth, and the run ends.
TEST_F(TreeEngineTest, AnEngineSearchingPastItsDepthIsStoppedThere)
{
    const std::string script = folder.dir.file("talker.sh");
    writeFile(script,
              "#!/bin/sh\n"
              "talker=\n"
              "while IFS= read -r line; do\n"
              "  case \"$line\" in\n"
              "    uci) echo 'id name talker'; echo uciok ;;\n"
              "    isready) echo readyok ;;\n"
              "    go*) ( d=1; while [ $d -le 3000 ]; do echo \"info depth $d score cp 9\"; d=$((d+1)); sleep 0.1; done ) &\n"
              "         talker=$! ;;\n"
              "    stop) if [ -n \"$talker\" ]; then kill $talker; wait $talker; talker=; echo 'bestmove e7e5'; fi ;;\n"
              "    quit) [ -n \"$talker\" ] && kill $talker; exit 0 ;;\n"
              "  esac\n"
              "done\n");
    ASSERT_EQ(std::system(("chmod +x " + script).c_str()), 0);
    using namespace quorvel;
    if (Config* old = configMng.get("qvgtree-talker")) old->command = script;
    else {
        auto config = new Config;
        config->name = config->fullName = "qvgtree-talker";
        config->protocol = Protocol::uci;
        config->command = script;
        config->detailsPending = false;
        ASSERT_TRUE(configMng.insert(config, true));
    }
    record->timerMode = 0;
    record->depth = 5;
    grow("", 1, "qvgtree-talker", 4);
    ASSERT_TRUE(evaluate(120000));
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(tree->engineFailure(), "");
    auto nodes = lockNodes();
    for (const auto& link : tree->root->children) {
        EXPECT_EQ(link.node->oScore, 9);
        EXPECT_GT(link.node->depth, 5);
    }
}

// GNU Chess (WinBoard) takes no "sd" and searches on its own clock: past
// the depth it is asked for its move ("?"), which it gives; told "force"
// it would drop the search unanswered.
TEST_F(TreeEngineTest, AWinBoardEngineSearchingPastItsDepthIsAskedForItsMove)
{
    using namespace quorvel;
    const std::string path = qvgtest::findProgram("gnuchess");
    if (path.empty()) GTEST_SKIP() << "program not installed: gnuchess";
    if (!configMng.get("qvgtree-gnuchess")) {
        auto config = new Config;
        config->name = config->fullName = "qvgtree-gnuchess";
        config->protocol = Protocol::wb;
        config->command = path;
        config->detailsPending = false;
        ASSERT_TRUE(configMng.insert(config, true));
    }
    record->timerMode = 0;
    record->depth = 3;
    grow("", 1, "qvgtree-gnuchess", 2);
    ASSERT_TRUE(evaluate(120000));
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(tree->engineFailure(), "");
    EXPECT_EQ(scoredChildren(), 20);
    auto nodes = lockNodes();
    for (const auto& link : tree->root->children) {
        EXPECT_GT(link.node->depth, 3);
        EXPECT_LT(std::abs(link.node->oScore), 300);
    }
}

// Real engines of both protocols on a side a piece or more down, each child
// scored from its own side to move: fairymax (WinBoard, set up by edit
// mode), fairy-stockfish (UCI), and Stockfish and fairy-stockfish on a
// Chess960 tree whose castling children (the king taking its rook) they are
// told of as Chess960 engines.
TEST_F(TreeEngineTest, RealEnginesScoreEveryChildFromItsSideToMove)
{
    using namespace quorvel;
    // Pawns beside the queen: with kings and a queen alone Stockfish's hash
    // has been seen to score a queen's side as drawn.
    const char* const queenUp = "4k3/4p3/8/8/8/8/3QP3/4K3 w - - 0 1";
    const char* const rookUp960 = "rk6/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQq - 0 1";
    struct Case {
        const char* name;
        const char* program;
        Protocol protocol;
        const char* fen;
        ChessVariant variant;
        unsigned children;
        int hanging;   // children that leave the extra piece to be taken
    } cases[] = {
        {"qvgtree-fairymax", "fairymax", Protocol::wb, queenUp, ChessVariant::standard, 23, 3},
        {"qvgtree-fsf", "fairy-stockfish", Protocol::uci, queenUp, ChessVariant::standard, 23, 3},
        {"qvgtree-sf960", "stockfish", Protocol::uci, rookUp960, ChessVariant::chess960, 24, 0},
        // Set to show three lines: each child is scored by its best one
        // (after Qd6, Qd7+ or Qd8+ the queen is taken; the other moves
        // leave Black a queen down).
        {"qvgtree-sf3pv", "stockfish", Protocol::uci, queenUp, ChessVariant::standard, 23, 3},
        {"qvgtree-fsf960", "fairy-stockfish", Protocol::uci, rookUp960, ChessVariant::chess960, 24, 0},
    };
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = qvgtest::findProgram(c.program);
        if (path.empty()) continue;
        if (!configMng.get(c.name)) {
            auto config = new Config;
            config->name = config->fullName = c.name;
            config->protocol = c.protocol;
            config->command = path;
            config->detailsPending = false;
            if (c.protocol == Protocol::uci) {
                Option chess960(OptionType::check, "UCI_Chess960");
                chess960.setDefaultValue(false);
                Option lines(OptionType::spin, "MultiPV");
                lines.setDefaultValue(1, 1, 500);
                lines.setValue(std::string(c.name) == "qvgtree-sf3pv" ? 3 : 1);
                config->optionList = {chess960, lines};
            }
            ASSERT_TRUE(configMng.insert(config, true));
        }
        record->timerMode = 0;
        record->depth = 4;
        record->variant = c.variant;
        grow(c.fen, 1, c.name, 2);
        ASSERT_TRUE(evaluate(120000));
        EXPECT_EQ(tree->state, 4);
        EXPECT_EQ(tree->engineFailure(), "");
        {
            auto nodes = lockNodes();
            ASSERT_EQ(tree->root->children.size(), c.children);
            int losing = 0;
            for (const auto& link : tree->root->children) {
                EXPECT_NE(link.node->oScore, dpa::ScoreNull);
                losing += link.node->oScore < -300;
                if (c.hanging && (link.move.dest == 3 || link.move.dest == 11 || link.move.dest == 19)) {
                    EXPECT_GT(link.node->oScore, -300) << "queen to " << link.move.dest;
                }
            }
            EXPECT_EQ(losing, static_cast<int>(c.children) - c.hanging);
            EXPECT_GT(tree->root->score, 300);
        }
        EXPECT_TRUE(tree->verify(nullptr).empty());
        tree->stop();
        analyserMng.removeAllAnalysers(Analyser::analysisTree);
        tree.reset();
        ++ran;
    }
    if (!ran) GTEST_SKIP() << "programs not installed: fairymax, fairy-stockfish, stockfish";
}


// WinBoard engines in the timer modes that stop by the rule: each search
// is a timed one asked for its move when the rule holds (an engine leaving
// analysis gives no move), so every child is scored.
TEST_F(TreeEngineTest, WinBoardEnginesScoreInEveryTimerMode)
{
    using namespace quorvel;
    struct Case {
        const char* program;
        int mode;
    } cases[] = {{"fairymax", 1}, {"fairymax", 2}, {"fairymax", 3}, {"gnuchess", 3}};
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " mode " + std::to_string(c.mode));
        const std::string path = qvgtest::findProgram(c.program);
        if (path.empty()) continue;
        const std::string name = std::string("qvgtree-wb-") + c.program;
        if (!configMng.get(name)) {
            auto config = new Config;
            config->name = config->fullName = name;
            config->protocol = Protocol::wb;
            config->command = path;
            config->detailsPending = false;
            ASSERT_TRUE(configMng.insert(config, true));
        }
        record->timerMode = c.mode;
        record->depth = 4;
        record->moveTime = 1;
        grow("", 1, name, 2);
        ASSERT_TRUE(evaluate(120000));
        EXPECT_EQ(tree->state, 4);
        EXPECT_EQ(tree->engineFailure(), "");
        EXPECT_EQ(scoredChildren(), 20);
        tree->stop();
        analyserMng.removeAllAnalysers(Analyser::analysisTree);
        tree.reset();
        ++ran;
    }
    if (!ran) GTEST_SKIP() << "programs not installed: fairymax, gnuchess";
}
