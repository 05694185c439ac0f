/*
 * Exercises the adjudication of a running game: moves are put straight on the board,
 * adjudicateGame is called, and the tests check the board's result, the game state and how often
 * the continuation ran. The rules come from a GameConfig, while the online tablebase is a callback
 * in the GameCallback bundle that answers at once, late, from another thread or not at all. The
 * local tablebase depends on loaded Syzygy files, the config's tablebase flag and the process-wide
 * egtbAdjudicationMode, so the fixture resets that static state around its tests. A last test
 * covers the JSON keys of GameConfig.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "book/syzygy/syzygytablebase.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

// Both player pointers are null because the tests drive the board themselves. setStartup comes
// before newGame so that the game begins from the given position; an empty fen gives the standard
// start position.
std::unique_ptr<Game> makeGame(const GameConfig& config, const GameCallback& bundle, const std::string& fen = "")
{
    auto game = std::make_unique<Game>(ChessVariant::standard, GameType::tournament, 0, 77, nullptr, nullptr,
                                       TimeControllerRecord(), 0, 0, config, bundle);
    game->setStartup(fen, {});
    game->newGame(Game::NewGameType::plain);
    return game;
}

// Plays coordinate moves ("g1f3 g8f6"), each carrying the given engine score.
void play(Game& game, const std::string& moves, int score = EngineScore::NoScore)
{
    // The moves bypass moveFromPlayer and go to the board directly, so the test itself decides
    // when adjudicateGame runs.
    BoardCore* board = game.getBoard();
    size_t pos = 0;
    while (pos < moves.size()) {
        size_t end = moves.find(' ', pos);
        if (end == std::string::npos) end = moves.size();
        const std::string m = moves.substr(pos, end - pos);
        // For "g1f3 g8f6" the tokens start at 0 and 5; after the last one pos becomes size + 1,
        // which ends the loop.
        pos = end + 1;
        // Doubled spaces give empty tokens, which are dropped here. Characters after the fourth
        // are not read, so a promotion letter would have no effect.
        if (m.size() < 4) continue;
        // A failed ASSERT returns from play() alone: the calling test carries on with the moves
        // made so far.
        ASSERT_TRUE(board->checkMake(chessCoordinateStringToPos(m.substr(0, 2)),
                                     chessCoordinateStringToPos(m.substr(2, 2)), 0))
            << m;
        // The same value is stored for White's and Black's moves, without a change of sign.
        if (score != EngineScore::NoScore) {
            EngineScore s;
            s.score = score;
            s.depth = 10;
            board->histList.back().engineScores.push_back(s);
        }
    }
}

// Adjudication as a whole is on but each rule is off, so a test that enables one rule knows which
// one ended the game. Fields not set here, such as the score ranges, keep their defaults.
GameConfig quietConfig()
{
    GameConfig c;
    c.mode = true;
    c.tablebase = false;
    c.drawIfGameLengthOver = 0;
    c.scoreDrawMode = false;
    c.scoreResignMode = false;
    return c;
}

// The timeout, the switch and the loaded tables are shared by the whole process, so what one test
// leaves behind would reach the next. GoogleTest runs TearDown after a failed assertion or a skip
// too, so the tests may return early.
class Adjudication : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTimeout = GameConfig::onlineAdjudicationTimeoutMs.load();
        GameConfig::egtbAdjudicationMode = false;
    }
    void TearDown() override
    {
        GameConfig::onlineAdjudicationTimeoutMs = savedTimeout;
        GameConfig::egtbAdjudicationMode = false;
        Tablebase::SyzygyTablebase::tb_free();
    }
    // False means that there is no data folder or that the tables cover fewer than three pieces,
    // the least that king and queen against king needs. The global switch is not touched; a caller
    // that wants local probing must set it as well.
    bool loadTables()
    {
        const std::string folder = qvgtest::dataPath("syzygy");
        if (folder.empty()) return false;
        Tablebase::SyzygyTablebase::tb_init(folder);
        return Tablebase::SyzygyTablebase::TB_LARGEST.load() >= 3;
    }
    int savedTimeout = 5000;
};

// One row: a position, the moves to play, the rule to enable and the expected outcome. A result of
// "*" with noreason means that the game must go on.
struct RuleCase {
    const char* name;
    const char* fen;
    const char* moves;
    int score;                              // engine score of every move
    std::function<void(GameConfig&)> configure;
    bool tables;                            // needs the Syzygy files and the global switch
    bool online;                            // a stand-in online function answering black wins
    const char* result;
    ReasonType reason;
    const char* reasonText;
};

TEST_F(Adjudication, EveryRuleEndsWithItsResultAndReason)
{
    // The length limit counts half-moves and takes effect when it is reached: with a limit of 4,
    // four moves draw and three do not, while 0 turns the rule off.
    const RuleCase cases[] = {
        {"length", "", "g1f3 g8f6 f3g1 f6g8", EngineScore::NoScore,
         [](GameConfig& c) { c.drawIfGameLengthOver = 4; }, false, false, "1/2-1/2",
         ReasonType::adjudication_length, "adjudication by lengths"},
        {"length not reached", "", "g1f3 g8f6 f3g1", EngineScore::NoScore,
         [](GameConfig& c) { c.drawIfGameLengthOver = 4; }, false, false, "*", ReasonType::noreason, "*"},
        {"length off", "", "g1f3 g8f6 f3g1 f6g8", EngineScore::NoScore,
         [](GameConfig& c) { c.drawIfGameLengthOver = 0; }, false, false, "*", ReasonType::noreason, "*"},
        {"tablebase", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d2", EngineScore::NoScore,
         [](GameConfig& c) { c.tablebase = true; }, true, false, "1-0", ReasonType::adjudication_egtb,
         "adjudication by egtb"},
        {"tablebase draw", "4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "d1c3", EngineScore::NoScore,
         [](GameConfig& c) { c.tablebase = true; }, true, false, "1/2-1/2", ReasonType::adjudication_egtb,
         "adjudication by egtb"},
        {"online hook", "4k3/8/8/8/8/8/8/3qK3 w - - 0 1", "e1d1", EngineScore::NoScore,
         [](GameConfig& c) { c.tablebase = true; }, false, true, "0-1", ReasonType::adjudication_onlineegtb,
         "adjudication by online egtb"},
        {"online hook needs tablebase on", "4k3/8/8/8/8/8/8/3qK3 w - - 0 1", "e1d1", EngineScore::NoScore,
         [](GameConfig& c) { c.tablebase = false; }, false, true, "*", ReasonType::noreason, "*"},
        {"score draw", "", "g1f3 g8f6 f3g1 f6g8 b1c3 b8c6 c3b1 c6b8", 5,
         [](GameConfig& c) {
             // Eight half-moves satisfy the starting ply of 8, and the last six all carry 5, which
             // is within 9.
             c.scoreDrawMode = true;
             c.scoreDrawFromPly = 8;
             c.scoreDrawPlyRange = 6;
             c.scoreDrawScoreRange = 9;
         },
         false, false, "1/2-1/2", ReasonType::adjudication_score, "adjudication by engines' scores"},
        {"score draw outside range", "", "g1f3 g8f6 f3g1 f6g8 b1c3 b8c6 c3b1 c6b8", 30,
         [](GameConfig& c) {
             // The score range keeps its default here, and the row expects 30 to lie outside it.
             c.scoreDrawMode = true;
             c.scoreDrawFromPly = 8;
             c.scoreDrawPlyRange = 6;
         },
         false, false, "*", ReasonType::noreason, "*"},
        {"score resign", "", "g1f3 g8f6 f3g1 f6g8", -1200,
         [](GameConfig& c) {
             // Both sides carry -1200, beyond the limit of -1000. Black made the last move and is
             // the one expected to lose, hence "1-0".
             c.scoreResignMode = true;
             c.scoreResignPlyRange = 2;
             c.scoreResignScore = -1000;
         },
         false, false, "1-0", ReasonType::adjudication_score, "adjudication by engines' scores"},
        {"score resign with non-negative limit", "", "g1f3 g8f6 f3g1 f6g8", -1200,
         [](GameConfig& c) {
             // -1200 is below 0 too, but a limit that is not negative must disable the rule.
             c.scoreResignMode = true;
             c.scoreResignPlyRange = 2;
             c.scoreResignScore = 0;
         },
         false, false, "*", ReasonType::noreason, "*"},
        {"material mode 2, positive limit", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2 e8d8", -1200,
         [](GameConfig& c) {
             // The same guard has to hold in material mode 2, here with a limit of 100.
             c.scoreResignMode = true;
             c.scoreResignMaterialMode = 2;
             c.scoreResignPlyRange = 2;
             c.scoreResignScore = 100;
         },
         false, false, "*", ReasonType::noreason, "*"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row without its tables is skipped on its own, so the rows that need no files still
        // run.
        if (c.tables && !loadTables()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": Syzygy tables missing (set QVG_TEST_DATA)\n";
            continue;
        }
        GameConfig::egtbAdjudicationMode = c.tables;
        GameConfig config = quietConfig();
        c.configure(config);
        GameCallback bundle;
        // Declared before the game, so the reference captured by the hook stays valid for as long
        // as the game lives.
        int onlineCalls = 0;
        if (c.online) {
            bundle.adjudicateOnlineFunc = [&onlineCalls](BoardCore*, std::function<void(Result)> answer) {
                ++onlineCalls;
                // The answer is given before the hook returns, while adjudicateGame is still
                // running. In the online row e1d1 has taken the queen and left bare kings, so
                // "0-1" can come from this answer alone.
                answer(Result(ResultType::loss, ReasonType::adjudication_onlineegtb));
            };
        }
        auto game = makeGame(config, bundle, c.fen);
        play(*game, c.moves, c.score);

        int continued = 0;
        const bool ended = game->adjudicateGame([&] { ++continued; });
        const Result r = game->getBoard()->result;

        EXPECT_EQ(resultType2String(r.result, false), c.result);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(reasonType2String(r.reason), c.reasonText);
        EXPECT_EQ(r.comment, "");
        // The continuation must run exactly once whether or not a rule ended the game; a caller
        // waiting for it would otherwise stall or proceed twice.
        EXPECT_EQ(continued, 1);
        EXPECT_EQ(game->timeOverExtra.load(), 0);
        const bool hasResult = std::string(c.result) != "*";
        EXPECT_EQ(game->getState() == GameState::stopped, hasResult);
        // With an online hook the return value may also be true for a request that has merely been
        // taken on, so it is compared with the result in the other rows only.
        if (!c.online) {
            EXPECT_EQ(ended, hasResult);
        }
        if (c.online && config.tablebase) {
            EXPECT_EQ(onlineCalls, 1);
        }
        // Unloading here keeps one row's tables from being available to the next.
        Tablebase::SyzygyTablebase::tb_free();
    }
}

// Queen against king is a win in the loaded tables, so a game without a result shows that they
// were not consulted while the switch was off. The hook is still asked once, and its empty Result
// lets the game continue.
TEST_F(Adjudication, LocalTablebaseNeedsTheGlobalSwitchButOnlineIsStillAsked)
{
    if (!loadTables()) GTEST_SKIP() << "Syzygy tables missing";
    GameConfig config = quietConfig();
    config.tablebase = true;
    GameCallback bundle;
    int onlineCalls = 0;
    bundle.adjudicateOnlineFunc = [&](BoardCore* board, std::function<void(Result)> answer) {
        ++onlineCalls;
        EXPECT_NE(board, nullptr);
        answer(Result());
    };
    auto game = makeGame(config, bundle, "4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    play(*game, "d1d2");
    GameConfig::egtbAdjudicationMode = false;
    int continued = 0;
    game->adjudicateGame([&] { ++continued; });
    EXPECT_EQ(onlineCalls, 1);
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(game->getBoard()->result.isNone());
    EXPECT_NE(game->getState(), GameState::stopped);
}

TEST_F(Adjudication, FailedProbeAfterCaptureIsLoggedOnce)
{
    if (!loadTables()) GTEST_SKIP() << "Syzygy tables missing";
    GameConfig::egtbAdjudicationMode = true;
    GameConfig config = quietConfig();
    config.tablebase = true;
    GameCallback bundle;
    std::vector<std::string> lines;
    bundle.logFuncs[1] = [&](const Game*, const EngineLog& log) { lines.push_back(log.line); };
    // Castling rights keep the prober out: every probe here fails.
    auto game = makeGame(config, bundle, "4k3/8/8/8/8/p7/8/1N2K2R w K - 0 1");
    // This takes the pawn, leaving four pieces and White's castling right.
    play(*game, "b1a3");
    game->adjudicateGame(nullptr);
    // Neither move captures, and the white king and rook stay put, so the castling right survives.
    // The second call must not add another log line.
    play(*game, "e8d8 a3b5");
    game->adjudicateGame(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Error: unable to probe tablebase, position invalid, illegal or not in the tablebase");
    EXPECT_TRUE(game->getBoard()->result.isNone());
}

// An online request that is never answered must not hold the game: after
// the bound the game plays on, and a late answer changes nothing.
TEST_F(Adjudication, LostOnlineAnswerTimesOutAndLateAnswerIsIgnored)
{
    // Short enough to keep the test quick; TearDown restores the saved value.
    GameConfig::onlineAdjudicationTimeoutMs = 100;
    GameConfig config = quietConfig();
    config.tablebase = true;
    GameCallback bundle;
    std::mutex m;
    std::function<void(Result)> kept;
    bundle.adjudicateOnlineFunc = [&](BoardCore*, std::function<void(Result)> answer) {
        std::lock_guard<std::mutex> g(m);
        // Storing the answer without calling it plays the part of a lost request. The mutex guards
        // kept because the hook and the test body may run on different threads.
        kept = answer;
    };
    auto game = makeGame(config, bundle, "4k3/8/8/8/8/8/8/3qK3 w - - 0 1");
    play(*game, "e1d1");
    std::atomic<int> continued{0};
    // True here means that the request is pending, not that the game is over: the continuation has
    // not run, and timeOverExtra stays raised until the wait ends.
    EXPECT_TRUE(game->adjudicateGame([&] { ++continued; }));
    EXPECT_EQ(continued.load(), 0);
    EXPECT_EQ(game->timeOverExtra.load(), 10000);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The loop does nothing but sleep, so the continuation has to arrive from another thread,
    // which is why the counter is atomic. Five seconds is a bound for slow machines against a
    // timeout of 100 ms.
    while (continued.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(continued.load(), 1);
    EXPECT_EQ(game->timeOverExtra.load(), 0);

    std::function<void(Result)> answer;
    {
        std::lock_guard<std::mutex> g(m);
        // Copied under the lock but called after its release, so the callback never runs with the
        // mutex held.
        answer = kept;
    }
    ASSERT_TRUE(answer);
    answer(Result(ResultType::loss, ReasonType::adjudication_onlineegtb));
    EXPECT_EQ(continued.load(), 1);
    EXPECT_TRUE(game->getBoard()->result.isNone());
}

TEST_F(Adjudication, OnlineAnswerFromAnotherThreadEndsTheGame)
{
    GameConfig config = quietConfig();
    config.tablebase = true;
    GameCallback bundle;
    std::thread answerer;
    bundle.adjudicateOnlineFunc = [&](BoardCore*, std::function<void(Result)> answer) {
        // The answer is captured by value because the thread outlives the hook call that received
        // it.
        answerer = std::thread([answer] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            answer(Result(ResultType::win, ReasonType::adjudication_onlineegtb));
        });
    };
    auto game = makeGame(config, bundle, "4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    play(*game, "d1d2");
    std::atomic<int> continued{0};
    EXPECT_TRUE(game->adjudicateGame([&] { ++continued; }));
    // Joining first makes the checks below see the finished answer. It also requires the hook to
    // have started the thread by the time adjudicateGame returns, since joining an empty
    // std::thread throws.
    answerer.join();
    EXPECT_EQ(continued.load(), 1);
    EXPECT_EQ(game->getBoard()->result.result, ResultType::win);
    EXPECT_EQ(game->getBoard()->result.reason, ReasonType::adjudication_onlineegtb);
    EXPECT_EQ(game->getState(), GameState::stopped);
    EXPECT_EQ(game->timeOverExtra.load(), 0);
}

// The answer outlives the game: it must find the game gone and do nothing.
TEST_F(Adjudication, AnswerAfterTheGameWasDeletedIsDropped)
{
    GameConfig config = quietConfig();
    config.tablebase = true;
    GameCallback bundle;
    std::function<void(Result)> kept;
    bundle.adjudicateOnlineFunc = [&](BoardCore*, std::function<void(Result)> answer) { kept = answer; };
    auto game = makeGame(config, bundle, "4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    play(*game, "d1d2");
    std::atomic<int> continued{0};
    EXPECT_TRUE(game->adjudicateGame([&] { ++continued; }));
    // Deleting the game with a request pending must not run the continuation, and neither may the
    // answer that follows.
    game.reset();
    ASSERT_TRUE(kept);
    kept(Result(ResultType::win, ReasonType::adjudication_onlineegtb));
    EXPECT_EQ(continued.load(), 0);
}

// A whole game from an endgame position through the move flow: the move of
// a human in a tournament game is made, and the tablebase ends the game.
TEST_F(Adjudication, TournamentGameFromEndgameEndsByTablebase)
{
    if (!loadTables()) GTEST_SKIP() << "Syzygy tables missing";
    GameConfig::egtbAdjudicationMode = true;
    GameConfig config = quietConfig();
    config.tablebase = true;
    Human white("hm::W"), black("hm::B");
    GameCallback bundle;
    std::vector<GameEvent> events;
    bundle.eventFuncs[1] = [&](const Game*, GameEvent e, const MoveFull&) { events.push_back(e); };
    Game game(ChessVariant::standard, GameType::tournament, 0, 78, &white, &black, TimeControllerRecord(), 0, 0,
              config, bundle);
    game.setStartup("8/8/8/4k3/8/8/3R4/4K3 w - - 0 1", {});
    game.newGame(Game::NewGameType::plain);
    // Unlike play(), this takes the full path for a player's move, so no explicit adjudicateGame
    // call follows; the events and the result are checked as soon as it returns.
    game.moveFromPlayer(false, Move(chessCoordinateStringToPos("d2"), chessCoordinateStringToPos("a2")), "Ra2",
                        Side::white, EngineComputingState::idle, 1.0, -1, -1);
    const Result r = game.getBoard()->result;
    EXPECT_EQ(game.getBoard()->histList.size(), 1u);
    EXPECT_EQ(resultType2String(r.result, false), "1-0");
    EXPECT_EQ(reasonType2String(r.reason), "adjudication by egtb");
    EXPECT_EQ(game.getState(), GameState::stopped);
    EXPECT_NE(std::find(events.begin(), events.end(), GameEvent::gameOver), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), GameEvent::moveMade), events.end());
    game.deattachPlayer(Side::white);
    game.deattachPlayer(Side::black);
}

}  // namespace

#include <json/json.h>

namespace {

// Keys that are absent, such as the starting ply for score draws, and values of the wrong type
// both leave the default in place.
TEST(GameConfigJson, KeysOfTheSettingsFile)
{
    GameConfig defaults;
    EXPECT_FALSE(defaults.mode);
    EXPECT_EQ(defaults.drawIfGameLengthOver, 600);
    EXPECT_EQ(defaults.scoreResignScore, -1000);

    Json::Value obj;
    obj["mode"] = true;
    obj["draw if game length over"] = 250;
    obj["score resign score"] = -800;
    obj["score resign material mode"] = 2;
    obj["tablebase max pieces"] = "seven";     // mistyped: keeps the default
    GameConfig c;
    c.load(obj);
    EXPECT_TRUE(c.mode);
    EXPECT_EQ(c.drawIfGameLengthOver, 250);
    EXPECT_EQ(c.scoreResignScore, -800);
    EXPECT_EQ(c.scoreResignMaterialMode, 2);
    EXPECT_EQ(c.tablebaseMaxPieces, 10);
    EXPECT_EQ(c.scoreDrawFromPly, 300);

    Json::Value saved;
    c.save(saved);
    // The count together with the fourteen names below fixes the exact set of keys, so a setting
    // added to save() must be added here too.
    EXPECT_EQ(saved.size(), 14u);
    for (const char* key : {"mode", "tablebase", "draw if game length over", "tablebase max pieces",
                            "score draw mode", "score draw from ply", "score draw ply range",
                            "score draw score range", "score resign mode", "score resign score",
                            "score resign ply range", "score resign one side", "score resign material",
                            "score resign material mode"}) {
        EXPECT_TRUE(saved.isMember(key)) << key;
    }
    GameConfig back;
    back.load(saved);
    EXPECT_EQ(back.drawIfGameLengthOver, 250);
    EXPECT_TRUE(back.mode);
}

}  // namespace
