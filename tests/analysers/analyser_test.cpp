// The analysers and their pool with real Stockfish in analysis games of
// gameMng: start-up, computing positions and boards, one completion signal
// per job (received queued on the main thread, checked with QSignalSpy),
// pool bookkeeping per name and type, crashed and abandoned analysers, and
// the MultiPV option; and the option overrides of gameMng reaching the
// book-computing runner.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "engine/player/compplayer.h"
#include "engine/pool/playermng.h"
#include "engine/toolengines/enginerunner.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"

using namespace quorvel;

// Lives on the main thread: a signal it relays arrives there queued.
class Relay : public QObject {
    Q_OBJECT
signals:
    void completed();
    void ready();
};

namespace {

const char* const engineA = "qvgal-stockfish-a";
const char* const engineB = "qvgal-stockfish-b";
const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black to move is mated next move whatever it plays.
const char* const matedFen = "k7/8/1K6/8/8/8/8/7R b - - 0 1";

bool registerEngine(const std::string& name, const std::string& program, Protocol protocol)
{
    const std::string path = qvgtest::findProgram(program);
    if (path.empty()) return false;
    if (configMng.get(name)) return true;
    auto config = new Config;
    config->name = name;
    config->fullName = name;
    config->protocol = protocol;
    config->command = path;
    config->detailsPending = false;
    return configMng.insert(config, true);
}

bool registerStockfish(const std::string& name)
{
    return registerEngine(name, "stockfish", Protocol::uci);
}

// Keeps the main thread's event loop going while waiting.
bool waitFor(const std::function<bool()>& done, int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TimeControllerRecord depthControl(int depth)
{
    TimeControllerRecord r;
    r.timeController.setup(TimeControlMode::depth, depth, 0, 0, 0);
    return r;
}

TimeControllerRecord movetimeControl(double seconds)
{
    TimeControllerRecord r;
    r.timeController.setup(TimeControlMode::movetime, 0, seconds, 0, 0.5);
    return r;
}

// A tool's analyser: keeps the engine's evaluation and where it was read.
class TestAnalyser : public Analyser {
public:
    TestAnalyser(AnalyserType type, const std::string& name)
        : Analyser(type, name, [this](int, const EngineLog& log) {
              std::lock_guard<std::mutex> guard(mutex);
              logs.push_back(log);
          })
    {
        completionFunc = [this](const Game*, const MoveFull& move) {
            std::lock_guard<std::mutex> guard(mutex);
            moves.push_back(move);
        };
    }
    ~TestAnalyser() override { prepare2Delete(); }

    void extractComputingScore() override
    {
        CompPlayer* player = getAnalysingPlayer();
        std::lock_guard<std::mutex> guard(mutex);
        if (player) score = player->getWorkingScore();
        extractThread = std::this_thread::get_id();
    }

    EngineScore lastScore() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return score;
    }
    MoveFull lastMove() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return moves.empty() ? MoveFull::illegalMove : moves.back();
    }
    bool sentMatching(const std::function<bool(const std::string&)>& match) const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return std::any_of(logs.begin(), logs.end(),
                           [&](const EngineLog& l) { return l.logType == LogType::sent && match(l.line); });
    }
    bool sent(const std::string& line) const
    {
        return sentMatching([&](const std::string& l) { return l == line; });
    }

    mutable std::mutex mutex;
    EngineScore score;
    std::vector<MoveFull> moves;
    std::vector<EngineLog> logs;
    std::thread::id extractThread;
    // Tells analysers apart even when one is made where a deleted one was.
    const int serial = ++made;
    static std::atomic<int> made;
};

std::atomic<int> TestAnalyser::made{0};

AnalyserMng::Factory factoryOf(Analyser::AnalyserType type)
{
    return [type](const std::string& name) { return new TestAnalyser(type, name); };
}

class AnalyserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qvgtest::findProgram("stockfish").empty()) GTEST_SKIP() << "program not installed: stockfish";
        ASSERT_TRUE(registerStockfish(engineA));
        ASSERT_TRUE(registerStockfish(engineB));
        poolBefore = playerMng.playerCount();
    }
    void TearDown() override
    {
        if (qvgtest::findProgram("stockfish").empty()) return;
        analyserMng.removeAllAnalysers();
        EXPECT_TRUE(analyserMng.getBriefInfo().empty());
        // The games go back to gameMng, whose tick hands their engines to the pool.
        EXPECT_TRUE(waitFor([&] { return playerMng.playerCount() <= poolBefore; }, 20000)) << playerMng.toString();
    }

    // Asks the pool until count analysers of the type are idle and ready.
    std::vector<Analyser*> readyList(Analyser::AnalyserType type, const std::vector<std::string>& names, int count)
    {
        std::vector<Analyser*> list;
        const size_t wanted = names.size() * static_cast<size_t>(count);
        waitFor([&] {
            list = analyserMng.getAvaiList(type, ChessVariant::standard, names, count, factoryOf(type));
            return list.size() >= wanted;
        }, 20000);
        return list;
    }

    // One relay and one spy per analyser, connected the usual automatic way.
    struct Watch {
        std::unique_ptr<Relay> relay;
        std::unique_ptr<QSignalSpy> spy;
    };
    QSignalSpy& watch(Analyser* a)
    {
        Watch w;
        w.relay.reset(new Relay);
        QObject::connect(a, &Analyser::signalCompleteComputing, w.relay.get(), &Relay::completed);
        w.spy.reset(new QSignalSpy(w.relay.get(), &Relay::completed));
        watches.push_back(std::move(w));
        return *watches.back().spy;
    }

    size_t poolBefore = 0;
    std::vector<Watch> watches;
};

TestAnalyser* asTest(Analyser* a)
{
    return dynamic_cast<TestAnalyser*>(a);
}

}  // namespace

TEST_F(AnalyserTest, ComputesWithStockfishAndSignalsOncePerJob)
{
    const auto type = Analyser::bookVerify;
    // Freshly made analysers are still starting: nothing is handed out yet.
    EXPECT_TRUE(analyserMng.getAvaiList(type, ChessVariant::standard, engineA, 2, factoryOf(type)).empty());
    EXPECT_EQ(analyserMng.getList(type).size(), 2u);

    auto list = readyList(type, {engineA}, 2);
    ASSERT_EQ(list.size(), 2u);
    std::vector<QSignalSpy*> spies;
    for (auto a : list) {
        EXPECT_FALSE(a->isComputing());
        EXPECT_FALSE(a->isCrashed());
        spies.push_back(&watch(a));
    }

    for (auto a : list) a->setTimer(movetimeControl(0.5));
    ASSERT_TRUE(list[0]->compute(std::string(matedFen)));
    ASSERT_TRUE(list[1]->compute(std::string(startFen)));
    // An answer may come at any time: what the manager sees lies between two
    // looks at the analysers themselves.
    auto computing = [&] {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [](Analyser* a) { return a->isComputing(); }));
    };
    const int before = computing();
    const int counted = analyserMng.computingCnt(type, ChessVariant::standard);
    const bool working = analyserMng.isThereAnalyserWorking(type);
    const int after = computing();
    EXPECT_LE(counted, before);
    EXPECT_GE(counted, after);
    if (working) EXPECT_GE(before, 1);
    else EXPECT_EQ(after, 0);
    EXPECT_FALSE(analyserMng.isThereAnalyserWorking(Analyser::coach));
    for (auto spy : spies) EXPECT_TRUE(spy->count() == 1 || spy->wait(15000));
    // No second signal for one job.
    QTest::qWait(300);
    for (auto spy : spies) EXPECT_EQ(spy->count(), 1);

    for (auto a : list) {
        EXPECT_FALSE(a->isComputing());
        EXPECT_EQ(a->completed, 1);
        EXPECT_NE(asTest(a)->extractThread, std::this_thread::get_id());
    }
    const EngineScore mated = asTest(list[0])->lastScore();
    EXPECT_TRUE(mated.mating);
    EXPECT_EQ(mated.score, -1);
    const MoveFull reply = asTest(list[0])->lastMove();
    ASSERT_TRUE(reply.isValid());
    EXPECT_EQ(list[0]->getGame()->getBoard()->toString_coordinate(reply), "a8b8");
    EXPECT_FALSE(asTest(list[1])->lastScore().mating);
    EXPECT_EQ(analyserMng.computingCnt(type, ChessVariant::standard), 0);

    // The time control goes with the job; the next one signals again, once.
    ASSERT_TRUE(list[1]->compute(list[0]->getGame()->getBoard(), depthControl(3)));
    EXPECT_TRUE(spies[1]->wait(15000));
    QTest::qWait(200);
    EXPECT_EQ(spies[1]->count(), 2);
    EXPECT_EQ(spies[0]->count(), 1);
    EXPECT_EQ(list[1]->completed, 2);
    EXPECT_TRUE(asTest(list[1])->sent("go depth 3"));
    EXPECT_EQ(analyserMng.getBriefInfo(), "1) 1; 2) 2; ");
}

// The engine's best move reaches the tool whole: a promotion keeps its
// piece ("bestmove c7c8q" came to the tools as c7c8).
TEST_F(AnalyserTest, ABestMovePromotionKeepsItsPiece)
{
    const auto type = Analyser::testSuite;
    auto list = readyList(type, {engineA}, 1);
    ASSERT_EQ(list.size(), 1u);
    QSignalSpy& done = watch(list[0]);
    list[0]->setTimer(depthControl(6));
    // Only a promotion mates at once; Stockfish plays c8=Q# or c8=R#.
    ASSERT_TRUE(list[0]->compute(std::string("k7/2P5/1K6/8/8/8/8/8 w - - 0 1")));
    ASSERT_TRUE(done.count() == 1 || done.wait(15000));
    const MoveFull reply = asTest(list[0])->lastMove();
    ASSERT_TRUE(reply.isValid());
    const std::string text = reply.toCoordinateString(ChessVariant::standard, moveFormat, false);
    EXPECT_TRUE(text == "c7c8q" || text == "c7c8r") << text;
}

TEST_F(AnalyserTest, AnAnalyserIsHandedOutAsSoonAsItsEngineIsReady)
{
    const auto type = Analyser::testSuite;
    Relay relay;
    QSignalSpy readySpy(&relay, &Relay::ready);
    const AnalyserMng::Factory factory = [&](const std::string& name) {
        auto a = new TestAnalyser(type, name);
        QObject::connect(a, &Analyser::signalReady, &relay, &Relay::ready);
        return a;
    };
    EXPECT_TRUE(analyserMng.getAvaiList(type, ChessVariant::standard, engineA, 1, factory).empty());
    ASSERT_EQ(analyserMng.getList(type).size(), 1u);
    Analyser* a = analyserMng.getList(type)[0];
    ASSERT_TRUE(readySpy.count() == 1 || readySpy.wait(20000));
    ASSERT_NE(a->getAnalysingPlayer(), nullptr);
    // The game manager's ticks would make the game playing only later, two
    // game ticks (640 ms) apart: the pool does not wait for them.
    const auto list = analyserMng.getAvaiList(type, ChessVariant::standard, engineA, 1, factory);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(a->getGame()->getState(), GameState::playing);

    // A search ends in the ready state too, which is no new readiness.
    QSignalSpy& done = watch(a);
    a->setTimer(depthControl(2));
    ASSERT_TRUE(a->compute(std::string(startFen)));
    ASSERT_TRUE(done.wait(15000));
    QTest::qWait(100);
    EXPECT_EQ(readySpy.count(), 1);
}

// An engine reported ready makes compute go through at once as well.
TEST_F(AnalyserTest, ComputeDoesNotWaitForTheGameManagersTicks)
{
    const auto type = Analyser::coach;
    analyserMng.setupEngine(type, ChessVariant::standard, engineA, 1, factoryOf(type));
    ASSERT_EQ(analyserMng.getList(type).size(), 1u);
    Analyser* a = analyserMng.getList(type)[0];
    ASSERT_TRUE(waitFor([&] {
        CompPlayer* p = a->getAnalysingPlayer();
        return p && p->getState() == PlayerState::ready;
    }, 20000));
    QSignalSpy& done = watch(a);
    a->setTimer(depthControl(2));
    ASSERT_TRUE(a->compute(std::string(matedFen)));
    ASSERT_TRUE(done.wait(15000));
    EXPECT_TRUE(asTest(a)->sent(std::string("position fen ") + matedFen));
    EXPECT_EQ(a->getGame()->getBoard()->toString_coordinate(asTest(a)->lastMove()), "a8b8");
}

TEST_F(AnalyserTest, BoardsAreCopiedWithTheirHistoryAndFenResetsThem)
{
    const auto type = Analyser::testSuite;
    auto list = readyList(type, {engineA}, 1);
    ASSERT_EQ(list.size(), 1u);
    Analyser* a = list[0];
    QSignalSpy& spy = watch(a);

    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    board->newGame(startFen);
    for (const char* text : {"e2e4", "e7e5"}) {
        const Move m = board->moveFromString_coordinate(text, MoveFormat());
        ASSERT_TRUE(board->checkMake(m.from, m.dest, m.promotion)) << text;
    }
    ASSERT_TRUE(a->compute(board.get(), depthControl(4)));
    ASSERT_TRUE(spy.wait(15000));
    EXPECT_EQ(a->getGame()->getBoard()->histList.size(), 2u);
    EXPECT_EQ(a->getGame()->getBoard()->getFen(false, false), board->getFen(false, false));
    EXPECT_TRUE(asTest(a)->sentMatching([](const std::string& l) {
        return l.compare(0, 9, "position ") == 0 && l.size() > 16 && l.substr(l.size() - 16) == " moves e2e4 e7e5";
    }));

    ASSERT_TRUE(a->compute(std::string(matedFen)));
    ASSERT_TRUE(spy.wait(15000));
    EXPECT_TRUE(a->getGame()->getBoard()->histList.empty());
    EXPECT_EQ(a->getGame()->getBoard()->getFen(false, false), matedFen);
}

TEST_F(AnalyserTest, PoolKeepsCountPerNameAndType)
{
    const auto type = Analyser::analysisTree;
    auto list = readyList(type, {engineA, engineB}, 2);
    ASSERT_EQ(list.size(), 4u);
    // Another type in the same variant shares the list but is never counted with it.
    auto coach = readyList(Analyser::coach, {engineA}, 1);
    ASSERT_EQ(coach.size(), 1u);
    EXPECT_EQ(analyserMng.getList(type).size(), 4u);
    EXPECT_EQ(analyserMng.getList(Analyser::coach).size(), 1u);

    auto indexesMatch = [] {
        std::vector<Analyser*> all;
        for (auto t : {Analyser::analysisTree, Analyser::bookVerify, Analyser::testSuite, Analyser::coach}) {
            for (auto a : analyserMng.getList(t)) all.push_back(a);
        }
        std::vector<int> indexes;
        for (auto a : all) indexes.push_back(a->index);
        std::sort(indexes.begin(), indexes.end());
        for (size_t i = 0; i < indexes.size(); ++i) {
            if (indexes[i] != static_cast<int>(i)) return false;
        }
        return true;
    };
    EXPECT_TRUE(indexesMatch());

    // One analyser of A stays busy; asking for B alone deletes the idle ones of A.
    Analyser* busy = nullptr;
    for (auto a : list) {
        if (a->getEngineName() == engineA) busy = a;
    }
    ASSERT_NE(busy, nullptr);
    QSignalSpy& spy = watch(busy);
    busy->setTimer(movetimeControl(1.5));
    ASSERT_TRUE(busy->compute(std::string(startFen)));
    auto onlyB = analyserMng.getAvaiList(type, ChessVariant::standard, engineB, 2, factoryOf(type));
    EXPECT_EQ(onlyB.size(), 2u);
    for (auto a : onlyB) EXPECT_EQ(a->getEngineName(), engineB);
    auto kept = analyserMng.getList(type);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), busy), 1);
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](Analyser* a) { return a->getEngineName() == engineA; }), 1);
    EXPECT_TRUE(indexesMatch());
    // The coach's analyser of A was left alone.
    EXPECT_EQ(analyserMng.getList(Analyser::coach), coach);

    ASSERT_TRUE(spy.wait(15000));
    analyserMng.setupEngine(type, ChessVariant::standard, engineB, 2, factoryOf(type));
    kept = analyserMng.getList(type);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), busy), 0);
    EXPECT_TRUE(indexesMatch());

    analyserMng.removeAllAnalysers(type);
    EXPECT_TRUE(analyserMng.getList(type).empty());
    EXPECT_EQ(analyserMng.getList(Analyser::coach).size(), 1u);
}

TEST_F(AnalyserTest, ACrashedAnalyserIsReplacedUnderItsName)
{
    const auto type = Analyser::bookVerify;
    auto list = readyList(type, {engineA}, 1);
    ASSERT_EQ(list.size(), 1u);
    Analyser* crashed = list[0];
    const int crashedSerial = asTest(crashed)->serial;
    Engine* engine = crashed->getAnalysingEngine();
    ASSERT_NE(engine, nullptr);
    engine->kill();
    ASSERT_TRUE(waitFor([&] { return crashed->isCrashed(); }, 10000));
    EXPECT_FALSE(crashed->isReady());

    analyserMng.setupEngine(type, ChessVariant::standard, engineA, 1, factoryOf(type));
    auto all = analyserMng.getList(type);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NE(asTest(all[0])->serial, crashedSerial);
    EXPECT_EQ(all[0]->getEngineName(), engineA);
    EXPECT_EQ(readyList(type, {engineA}, 1).size(), 1u);
}

TEST_F(AnalyserTest, AnAbandonedAnalyserNeverSignalsAgain)
{
    const auto type = Analyser::testSuite;
    auto list = readyList(type, {engineA}, 1);
    ASSERT_EQ(list.size(), 1u);
    Analyser* a = list[0];
    QSignalSpy& spy = watch(a);
    a->setTimer(depthControl(8));
    ASSERT_TRUE(a->compute(std::string(startFen)));
    a->setAbandom(true);
    // The engine still answers, but nobody hears of it.
    EXPECT_FALSE(spy.wait(1500));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(a->completed, 0);
    analyserMng.remove(a);
    EXPECT_TRUE(analyserMng.getList(type).empty());
}

// A tool's tick reads how long the search has run while searches start on
// other threads (the engine's own, after each result): the clock is read
// and reset without a lock.
TEST_F(AnalyserTest, TheSearchClockIsReadWhileSearchesStartElsewhere)
{
    const auto type = Analyser::testSuite;
    auto list = readyList(type, {engineA}, 1);
    ASSERT_EQ(list.size(), 1u);
    Analyser* a = list[0];
    a->setTimer(depthControl(4));
    std::atomic<int> left{6};
    a->completionFunc = [&](const Game*, const MoveFull&) {
        // On the engine's thread: the next search starts from here.
        if (--left > 0) a->compute(std::string(startFen));
    };
    ASSERT_TRUE(a->compute(std::string(startFen)));
    std::atomic<bool> stop{false};
    std::atomic<int64_t> longest{0};
    std::thread tick([&] {
        while (!stop) {
            longest = std::max<int64_t>(longest, a->searchMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_TRUE(waitFor([&] { return left.load() <= 0 && !a->isComputing(); }, 60000)) << left.load();
    stop = true;
    tick.join();
    a->completionFunc = nullptr;
    EXPECT_GE(longest.load(), 0);
    EXPECT_LT(longest.load(), 60000);
}

TEST_F(AnalyserTest, MultiPVGoesToEnginesThatHaveIt)
{
    const auto type = Analyser::coach;
    auto list = readyList(type, {engineA}, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0]->sendOptionMultiPV(3));
    EXPECT_TRUE(waitFor([&] { return asTest(list[0])->sent("setoption name MultiPV value 3"); }, 2000));
    EXPECT_TRUE(list[0]->clearHash());
}

TEST_F(AnalyserTest, MultiPVIsRefusedByAWinBoardEngineWithoutIt)
{
    const char* const name = "qvgal-fairymax";
    if (!registerEngine(name, "fairymax", Protocol::wb)) GTEST_SKIP() << "program not installed: fairymax";
    const auto type = Analyser::coach;
    auto list = readyList(type, {name}, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0]->sendOptionMultiPV(3));
    // It still computes like any engine.
    QSignalSpy& spy = watch(list[0]);
    list[0]->setTimer(depthControl(3));
    ASSERT_TRUE(list[0]->compute(std::string(startFen)));
    EXPECT_TRUE(spy.wait(15000));
    EXPECT_TRUE(asTest(list[0])->lastMove().isValid());
}

TEST_F(AnalyserTest, ANameWithoutEngineIsNeverHandedOut)
{
    const auto type = Analyser::coach;
    const std::string name = "qvgal-no-such-engine";
    EXPECT_TRUE(analyserMng.setupEngine(type, ChessVariant::standard, name, 1, factoryOf(type)).empty());
    QTest::qWait(300);
    auto again = analyserMng.getAvaiList(type, ChessVariant::standard, name, 1, factoryOf(type));
    EXPECT_TRUE(again.empty());
    auto all = analyserMng.getList(type);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[0]->isCrashed());
    EXPECT_FALSE(all[0]->isReady());
    EXPECT_EQ(all[0]->getAnalysingEngine(), nullptr);
    EXPECT_FALSE(all[0]->sendOptionMultiPV(2));
    EXPECT_FALSE(all[0]->compute(std::string(startFen)));
    analyserMng.removeAllAnalysers(type);
}

// The book-computing runner sits below the game managers; the program's
// start-up hands it the analysis game manager's overrides through its hook.
TEST_F(AnalyserTest, EngineRunnerOptionsFollowTheAnalysisGameManager)
{
    const int32_t memoryBefore = gameMng.overrideMemory;
    const bool modeBefore = gameMng.overrideMode;
    gameMng.overrideMode = true;
    gameMng.overrideMemory = 8;
    gameMng.updateOverrideOptions();
    EngineRunner::optionOverrideHook() = [](const Engine* engine, Option& option, bool gpu) {
        gameMng.checkOverrideOption(engine, option, gpu);
    };

    TimeController tc;
    tc.setup(TimeControlMode::depth, 4, 0, 0, 0);
    GameTimeController clocks;
    clocks.createFrom(tc, Side::white);
    clocks.createFrom(tc, Side::black);
    {
        EngineRunner runner;
        runner.engine_kickStart(engineA, clocks, "", ChessVariant::standard);
        runner.runState = 1;
        Engine* engine = runner.getEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(waitFor([&] {
            playerMng.tick();
            return engine->getState() == PlayerState::ready;
        }, 15000));
        EXPECT_EQ(engine->getHashSize(), 8);
        runner.engine_quit();
    }

    EngineRunner::optionOverrideHook() = nullptr;
    gameMng.overrideMemory = memoryBefore;
    gameMng.overrideMode = modeBefore;
    gameMng.updateOverrideOptions();
    EXPECT_TRUE(waitFor([&] {
        playerMng.tick();
        return playerMng.playerCount() <= poolBefore;
    }, 10000));
}

TEST(AnalyserMngNoVariant, RemovingAnUnlistedAnalyserReportsItAndStillDeletesIt)
{
    auto a = new TestAnalyser(Analyser::coach, engineA);
    testing::internal::CaptureStderr();
    analyserMng.remove(a);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: AnalyserMng::remove, can't find variant standard\n");
}

namespace {

// An analyser without engine whose deletion asks the pool from another
// thread and waits (bounded) for the answer.
class PoolAskingProbe : public Analyser {
public:
    PoolAskingProbe() : Analyser(Analyser::puzzle, "qvgal-probe", nullptr) {}
    ~PoolAskingProbe() override
    {
        struct Answer {
            std::mutex mutex;
            std::condition_variable cv;
            bool given = false;
        };
        auto answer = std::make_shared<Answer>();
        std::thread asker([answer] {
            analyserMng.getList(Analyser::puzzle);
            std::lock_guard<std::mutex> guard(answer->mutex);
            answer->given = true;
            answer->cv.notify_all();
        });
        std::unique_lock<std::mutex> lock(answer->mutex);
        poolFree = answer->cv.wait_for(lock, std::chrono::seconds(20), [&] { return answer->given; });
        lock.unlock();
        // Still blocked: it ends once the pool lets go, after this.
        if (poolFree) {
            asker.join();
        } else {
            asker.detach();
        }
        deleted = true;
    }
    void kickStart(ChessVariant) override {}
    static bool poolFree, deleted;
};
bool PoolAskingProbe::poolFree = false;
bool PoolAskingProbe::deleted = false;

}  // namespace

// Deleting an analyser waits for its engine's callbacks, which take the
// tools' locks, under which the tools ask the pool: an analyser that
// setupEngine drops must go after the pool's lock is let go, or that chain
// closes into a deadlock.
TEST(AnalyserMngLocks, ADroppedAnalyserIsDeletedOutsideThePoolsLock)
{
    const AnalyserMng::Factory factory = [](const std::string&) { return new PoolAskingProbe; };
    const std::vector<std::string> names{"qvgal-probe"};
    analyserMng.setupEngine(Analyser::puzzle, ChessVariant::standard, names, 1, factory);
    auto list = analyserMng.getList(Analyser::puzzle);
    ASSERT_EQ(list.size(), 1u);
    list[0]->setAbandom(true);
    // The abandoned one is dropped and replaced.
    analyserMng.setupEngine(Analyser::puzzle, ChessVariant::standard, names, 1, factory);
    EXPECT_TRUE(PoolAskingProbe::deleted);
    EXPECT_TRUE(PoolAskingProbe::poolFree) << "the pool was locked while it deleted an analyser";
    EXPECT_EQ(analyserMng.getList(Analyser::puzzle).size(), 1u);
    analyserMng.removeAllAnalysers(Analyser::puzzle);
    EXPECT_TRUE(analyserMng.getList(Analyser::puzzle).empty());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Before the global managers go: nothing of theirs runs while they are destroyed.
    analyserMng.shutdown();
    gameMng.shutdown();
    return result;
}

#include "analyser_test.moc"
