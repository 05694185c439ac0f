// The analysis game manager: records of analysis games per task, forgotten
// when their game is returned, and a task's games stopped and returned at
// once, with a real Stockfish analyser that is searching at that moment.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "engine/pool/playermng.h"
#include "game/mng/analysisgamemng.h"
#include "common/testdata.h"
#include "common/tickpace.h"

using namespace quorvel;

namespace {

// The manager under test, driven by hand: its own ticking is stopped after each createMatch, and
// the passes then come from tickUntil(). The destructor stops the ticking here, in the most
// derived class, because the members of the base classes, among them the map of analysis games,
// are destroyed right after this body.
class TestMng : public AnalysisGameMng {
public:
    ~TestMng() override { stopTicking(); }
};

// Game passes by hand: the pool every tick, the games every 32nd.
bool tickUntil(GameMng& mng, const std::function<bool()>& done, int maxMs)
{
    // A steady clock keeps the limit right when the system time is changed. The condition is
    // tested before the deadline, so one that already holds returns true without a single tick.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        mng.tick();
        qvgtest::pauseAfterTick(playerMng);
    }
    return true;
}

// Collects what the games report through their callbacks. The mutex guards both vectors, so a
// callback arriving on another thread cannot disturb a read in count() or wasSent().
struct Returned {
    std::mutex mutex;
    std::vector<int> ids;     // games that sent GameEvent 1
    std::vector<std::string> sent;

    // Both lambdas keep a pointer to this object, so it has to outlive every game made with the
    // bundle.
    GameCallback bundle()
    {
        GameCallback cb;
        cb.eventFuncs[21] = [this](const Game* g, GameEvent e, const MoveFull&) {
            if (e != GameEvent::returned) return;
            std::lock_guard<std::mutex> guard(mutex);
            ids.push_back(g->getIdNumber());
        };
        cb.logFuncs[21] = [this](const Game*, const EngineLog& log) {
            if (log.logType != LogType::sent) return;
            std::lock_guard<std::mutex> guard(mutex);
            sent.push_back(log.line);
        };
        return cb;
    }
    // Ids are stored once per event without removing duplicates, so a game handed back twice would
    // give 2 here, and a check for 1 means exactly once.
    int count(int id)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return static_cast<int>(std::count(ids.begin(), ids.end(), id));
    }
    // Compares whole lines: "go infinite" does not match a longer command that merely starts with
    // it.
    bool wasSent(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    }
};

class AnalysisGameMngTest : public ::testing::Test {
protected:
    // Every game goes back and is deleted before the manager goes.
    void TearDown() override
    {
        // Walking by index works because a returned game stays in the list until a later pass. A
        // game the test has already returned may be passed in a second time.
        for (int i = 0; i < mng.gameList_size(); ++i) mng.returnGame(mng.gameList_at(i));
        // Both lists have to be empty, since a game that left the first may still wait for
        // deletion in the second. Members are destroyed in reverse order, so "returned" goes
        // before "mng", and no game may be left that could still call it.
        EXPECT_TRUE(tickUntil(mng, [&] { return mng.gameList_size() == 0 && mng.deletingGameList_size() == 0; },
                              10000));
        EXPECT_EQ(entries(), 0u);
    }

    // The id serves as index and as id number, which is what lets returned.count(id) find the game
    // again.
    Game* analysisGame(int id, GameType type = GameType::wholeGameAnalysis)
    {
        GameCallback cb = returned.bundle();
        Game* game = mng.createMatch(ChessVariant::standard, type, id, id, Game::NewGameType::plain, "hm::Human",
                                     "hm::Human", "", {}, &cb);
        mng.stopTicking();
        return game;
    }
    // Counts tasks that have an entry in the map, not games: two games filed under one task give
    // 1.
    size_t entries()
    {
        std::lock_guard<std::mutex> guard(mng.analysisMutex);
        return mng.analysisGames.size();
    }

    TestMng mng;
    Returned returned;
};

const AnalysisTask testSuite = AnalysisTask::testSuite;
const AnalysisTask otherTask = static_cast<AnalysisTask>(5);

}  // namespace

TEST(AnalysisGameMngGlobal, IsTheProgramsGameManager)
{
    // This conversion compiles only while the global object is a GameMng or derives from it
    // publicly.
    GameMng* base = &gameMng;
    EXPECT_STREQ(base->className(), "GameMng");
    EXPECT_EQ(gameMng.onFlyGame, nullptr);
    // Asking for a task without games is allowed and gives 0.
    EXPECT_EQ(gameMng.analysisGames_size(testSuite), 0);
    EXPECT_EQ(gameMng.analysisGames_returnGames(testSuite), 0);
}

TEST_F(AnalysisGameMngTest, ReturnGameForgetsTheRecordInEveryTask)
{
    Game* a = analysisGame(101);
    Game* b = analysisGame(102);
    ASSERT_TRUE(a && b);
    // Game a is filed under two tasks and b under one. Returning a must therefore take testSuite
    // from 2 to 1 and otherTask from 1 to 0.
    EXPECT_TRUE(mng.analysisGames_add(testSuite, "engine-a", a));
    EXPECT_TRUE(mng.analysisGames_add(testSuite, "engine-b", b));
    EXPECT_TRUE(mng.analysisGames_add(otherTask, "engine-a", a));
    // A null game is refused. Had it been recorded, the size of testSuite below would be 2.
    EXPECT_FALSE(mng.analysisGames_add(testSuite, "engine-c", nullptr));

    // Called through the base, as the tick and the analysers do.
    GameMng& base = mng;
    // This relies on returnGame() being virtual; otherwise only the base part would run and both
    // records of a would stay.
    base.returnGame(a);
    EXPECT_EQ(a->getState(), GameState::ending);
    // One event, although two records pointed to the game.
    EXPECT_EQ(returned.count(101), 1);
    EXPECT_EQ(mng.analysisGames_size(testSuite), 1);
    EXPECT_EQ(mng.analysisGames_size(otherTask), 0);
    EXPECT_EQ(entries(), 1u);     // the emptied task lost its entry
    {
        std::lock_guard<std::mutex> guard(mng.analysisMutex);
        EXPECT_EQ(mng.analysisGames.at(testSuite).front()->engineName, "engine-b");
    }

    base.returnGame(b);
    EXPECT_EQ(entries(), 0u);
    EXPECT_EQ(returned.count(102), 1);
    base.returnGame(nullptr);
}

TEST_F(AnalysisGameMngTest, ReturnGameWithoutRecordOnlyReturnsIt)
{
    Game* filed = analysisGame(201);
    Game* loose = analysisGame(202, GameType::normal);
    mng.analysisGames_add(testSuite, "engine-a", filed);

    mng.returnGame(loose);
    EXPECT_EQ(loose->getState(), GameState::ending);
    EXPECT_EQ(returned.count(202), 1);
    EXPECT_EQ(mng.analysisGames_size(testSuite), 1);
    EXPECT_NE(filed->getState(), GameState::ending);
}

TEST_F(AnalysisGameMngTest, ReturnGamesEmptiesOneTask)
{
    // An unknown task gives 0 and must not be created by the question, as operator[] on a map
    // would do.
    EXPECT_EQ(mng.analysisGames_returnGames(testSuite), 0);
    EXPECT_EQ(entries(), 0u);

    std::vector<Game*> games;
    for (int id = 301; id <= 303; ++id) {
        games.push_back(analysisGame(id));
        mng.analysisGames_add(testSuite, "engine", games.back());
    }
    Game* kept = analysisGame(304);
    mng.analysisGames_add(otherTask, "engine", kept);

    EXPECT_EQ(mng.analysisGames_returnGames(testSuite), 3);
    for (Game* g : games) {
        EXPECT_EQ(g->getState(), GameState::ending);
        EXPECT_EQ(returned.count(g->getIdNumber()), 1);
    }
    EXPECT_EQ(mng.analysisGames_size(testSuite), 0);
    EXPECT_EQ(mng.analysisGames_size(otherTask), 1);
    EXPECT_NE(kept->getState(), GameState::ending);
    EXPECT_EQ(mng.analysisGames_returnGames(testSuite), 0);

    // The returned games leave the list and are deleted by the passes.
    EXPECT_TRUE(tickUntil(mng, [&] { return mng.getDeletedGameCount() == 3; }, 10000));
    EXPECT_EQ(mng.gameList_size(), 1);
    mng.returnGame(kept);
    EXPECT_EQ(entries(), 0u);
    EXPECT_TRUE(tickUntil(mng, [&] { return mng.getDeletedGameCount() == 4; }, 10000));
}

TEST_F(AnalysisGameMngTest, ReturnGamesStopsASearchingAnalyser)
{
    const std::string sf = qvgtest::findProgram("stockfish");
    if (sf.empty()) GTEST_SKIP() << "stockfish not found";
    const std::string name = "qvgan-mng-stockfish";
    // The configuration manager is global, so the entry may be left from an earlier run of this
    // test in the same process.
    if (!configMng.get(name)) {
        auto config = new Config;
        config->name = name;
        config->fullName = name;
        config->protocol = Protocol::uci;
        config->command = sf;
        config->detailsPending = false;
        ASSERT_TRUE(configMng.insert(config, true));
    }
    const size_t poolBefore = playerMng.playerCount();

    Game* game = analysisGame(401, GameType::analyserEngine);
    ASSERT_NE(game, nullptr);
    // An infinite search does not end by itself, so the game is certain to be returned while the
    // engine is still busy.
    TimeControllerRecord infinite;
    infinite.timeController.setup(TimeControlMode::infinite, 0, 0, 0, 0);
    game->analysis_init(infinite, {name});
    auto engine = dynamic_cast<Engine*>(game->getAnalyser());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(tickUntil(mng, [&] { return game->getState() == GameState::playing; }, 20000));
    game->startThinking();
    // Both conditions are needed: the command must have gone out, and the engine must count as
    // computing.
    ASSERT_TRUE(tickUntil(mng, [&] { return returned.wasSent("go infinite") && engine->isComputing(); }, 10000));
    mng.analysisGames_add(testSuite, name, game);

    EXPECT_EQ(mng.analysisGames_returnGames(testSuite), 1);
    // No tick runs between the call and this check, so "stop" must have been sent inside
    // analysisGames_returnGames().
    EXPECT_TRUE(returned.wasSent("stop"));
    EXPECT_EQ(game->getState(), GameState::ending);

    // Ended, detached, handed back, deleted; the engine leaves the pool.
    EXPECT_TRUE(tickUntil(mng, [&] { return mng.getDeletedGameCount() == 1; }, 20000));
    // A deleted game does not by itself show that its engine has left the pool, hence a second
    // wait. The comparison is <= because engines of earlier tests may leave meanwhile.
    EXPECT_TRUE(tickUntil(mng, [&] { return playerMng.playerCount() <= poolBefore; }, 20000))
        << playerMng.toString();
}
