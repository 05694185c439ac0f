// Games between scripted players: moves, pauses, clocks, crashes and the
// results and log lines they end with.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "engine/toolengines/enginewatch.h"
#include "engine/uci/uciengine.h"
#include "gametesthelper.h"
#include "common/testdata.h"

using namespace quorvel;
using gametest::ScriptPlayer;

namespace {

using CS = EngineComputingState;

// Owns one game between two scripted players and the recorder behind the game's callbacks. The
// game is built from raw pointers to the players, so it is declared after them: members are
// destroyed in reverse order, which takes the game down before the players and the recorder.
struct Fixture {
    gametest::Recorder rec;
    std::unique_ptr<ScriptPlayer> white, black;
    std::unique_ptr<Game> game;
    // Seconds added to the real time that the game clock reads. It is shared so that the clock
    // function can hold its own reference, and atomic so that a test can change it whichever
    // thread reads the clock.
    std::shared_ptr<std::atomic<int>> clockOffsetS = std::make_shared<std::atomic<int>>(0);

    Fixture(GameType type, PlayerType whiteType, PlayerType blackType, const TimeControllerRecord& tc)
        : white(new ScriptPlayer("W", whiteType)), black(new ScriptPlayer("B", blackType))
    {
        GameConfig config;
        game.reset(new Game(ChessVariant::standard, type, 0, 42, white.get(), black.get(), tc, 0, 0, config,
                            rec.bundle()));
        // The lambda captures this local copy of the shared pointer, not the fixture, so the
        // counter lives as long as the clock function does.
        auto offset = clockOffsetS;
        game->gameTimeController.setNowFunc(
            [offset] { return GameTimeController::Clock::now() + std::chrono::seconds(offset->load()); });
    }
    // Both players are detached while they and the game still exist; member destruction starts
    // only after this body.
    ~Fixture()
    {
        game->deattachPlayer(Side::black);
        game->deattachPlayer(Side::white);
    }

    // One game tick counts as 32 base ticks here, so the default of 8 allows 256. A null condition
    // is accepted, as runSome passes one.
    bool run(const std::function<bool()>& done, int gameTicks = 8)
    {
        return gametest::runTicks(*game, {white.get(), black.get()}, done, 32 * gameTicks);
    }
    // Brings a new game to its waiting or playing state. The comparison relies on the order of the
    // GameState values: everything from pausing onwards counts as started. The outcome of the run
    // is not returned, so callers assert the state themselves.
    void start()
    {
        game->newGame(Game::NewGameType::plain);
        game->kickStart();
        run([this] { return game->getState() >= GameState::pausing; });
    }
    // Half-moves made so far: e2e4 answered by e7e5 gives 2.
    int plies() const { return static_cast<int>(game->getBoard()->histList.size()); }
    Result result() const { return game->getBoard()->result; }
};

// One row of the table below: how to set up a game, what to do to it, and how it must stand
// afterwards. EndsAsExpected runs each row on a fixture of its own.
struct FlowCase {
    const char* name;
    GameType type;
    PlayerType whiteType, blackType;
    TimeControlMode mode;
    bool startGame;                         // run to "pausing"/"playing" before the act
    // Gets the fixture after the optional start. It has to run the ticks it needs itself, because
    // the checks follow directly.
    std::function<void(Fixture&)> act;
    // Seen from White's side: when B makes an illegal move the row expects a win, when W does, a
    // loss.
    ResultType result;
    ReasonType reason;
    int plies;                              // -1: not checked
    GameState state;
    const char* logPrefix;                  // a system line that must be there, or null
};

const PlayerType H = PlayerType::human, E = PlayerType::engine;
const GameType normal = GameType::normal, tour = GameType::tournament;

// Runs up to 192 base ticks without a stop condition, enough for the short scripts here to be
// played and for the game to react to a clock jump or a stopped player.
void runSome(Fixture& f) { f.run(nullptr, 6); }

// Starts from a given position, which must be set before start() creates the game. Rows that use
// it leave startGame false, so the game is not started twice. A failed ASSERT returns from this
// helper only; the calling act carries on.
void startFrom(Fixture& f, const std::string& fen)
{
    f.game->setStartup(fen, {});
    f.start();
    ASSERT_EQ(f.game->getState(), GameState::playing) << Game::gameState2String(f.game->getState());
}

const std::vector<FlowCase> flowCases = {
    {"HumanMoveResumesPausedGame", normal, H, H, TimeControlMode::standard, true,
     [](Fixture& f) {
         // A normal game stands in pausing after the start. The human's first move is both played
         // and taken as the signal to go on, hence one ply and playing.
         ASSERT_EQ(f.game->getState(), GameState::pausing);
         f.white->send(false, "e2e4");
     },
     ResultType::noresult, ReasonType::noreason, 1, GameState::playing, nullptr},
    {"EngineMoveInPauseIgnored", normal, E, H, TimeControlMode::standard, true,
     [](Fixture& f) {
         // The same pause as in the row before, but the move comes from an engine: neither the
         // board nor the state may change.
         ASSERT_EQ(f.game->getState(), GameState::pausing);
         f.white->send(true, "e2e4");
     },
     ResultType::noresult, ReasonType::noreason, 0, GameState::pausing, nullptr},
    // A null move with moves to play would leave a game without a clock
    // waiting for ever: it loses as an illegal move, whatever its spelling.
    {"NullMoveWithMovesToPlayLoses", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         f.white->send(true, "0000");
     },
     ResultType::loss, ReasonType::illegalmove, 0, GameState::stopped, "Illegal move 0000 from W"},
    {"NoneMoveWithoutAClockLoses", tour, E, E, TimeControlMode::depth, true,
     [](Fixture& f) {
         // White's move has to be on the board first, so that the null move comes from the side to
         // move. Black then loses and the one ply already made stays.
         f.white->addScript({{"e2e4"}});
         runSome(f);
         f.black->send(true, "(none)");
     },
     ResultType::win, ReasonType::illegalmove, 1, GameState::stopped, "Illegal move (none) from B"},
    // The server rules an online game: a null move there changes nothing.
    {"NullMoveInAnOnlineGameChangesNothing", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // Set after the normal start, so only the handling of the null move differs from the
         // tournament row that loses by it.
         f.game->onlineMode = 1;
         f.white->send(true, "0000");
     },
     ResultType::noresult, ReasonType::noreason, 0, GameState::playing, nullptr},
    {"IllegalMoveLoses", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // After e2e4 it is Black's turn, so e7e4 is refused for the move itself, a pawn going
         // three squares, and not for being out of turn.
         f.white->addScript({{"e2e4"}});
         runSome(f);
         f.black->send(true, "e7e4");
     },
     ResultType::win, ReasonType::illegalmove, 1, GameState::stopped, "Illegal move e7e4 from B"},
    {"TimeOverOnTick", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         *f.clockOffsetS = 100;
         // No player sends a move after the jump of 100 seconds, so the tick loop alone has to
         // notice that White's time is gone.
         runSome(f);
     },
     ResultType::loss, ReasonType::timeout, 0, GameState::stopped, "Timeleft for W: "},
    // Flag falls against a bare king: nobody can be mated, so it is drawn;
    // one knight against a pawn can still mate, so there it is a loss.
    {"TimeOverAgainstABareKingIsADraw", tour, E, E, TimeControlMode::standard, false,
     [](Fixture& f) {
         // White has a pawn and is to move, Black has only the king. White's flag falls, but the
         // side that would win has nothing to mate with.
         startFrom(f, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
         *f.clockOffsetS = 100;
         runSome(f);
     },
     ResultType::draw, ReasonType::timeout, 0, GameState::stopped, "Timeleft for W: "},
    {"TimeOverAgainstAKnightStillLoses", tour, E, E, TimeControlMode::standard, false,
     [](Fixture& f) {
         // Black is to move and runs out of time. White has just a knight, but Black's own pawn
         // can block its king, so a mate is possible and White wins.
         startFrom(f, "7k/6p1/8/8/8/8/8/4K1N1 b - - 3 37");
         *f.clockOffsetS = 100;
         runSome(f);
     },
     ResultType::win, ReasonType::timeout, 0, GameState::stopped, "Timeleft for W: "},
    {"LateMoveAfterTimeIsDiscarded", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         *f.clockOffsetS = 100;
         // No tick runs between the jump and the move, so the lateness must be found when the move
         // arrives. It is not played: the ply count stays 0.
         f.white->send(true, "e2e4");
     },
     ResultType::loss, ReasonType::timeout, 0, GameState::stopped, "TimeOver for e2e4"},
    {"HumanNeverLosesOnTimeInNormalGame", normal, H, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // A normal game starts paused, so it has to be set going first; otherwise the jump would
         // only test a clock at rest.
         f.game->flipPause();
         *f.clockOffsetS = 1000;
         runSome(f);
     },
     ResultType::noresult, ReasonType::noreason, 0, GameState::playing, nullptr},
    {"BothCrashBeforePlay", tour, E, E, TimeControlMode::standard, false,
     [](Fixture& f) {
         // start() is not used here, because it would run ticks until the game is under way. Both
         // players stop before the first tick, so the game never gets into play.
         f.game->newGame(Game::NewGameType::plain);
         f.game->kickStart();
         f.white->setState(PlayerState::stopped);
         f.black->setState(PlayerState::stopped);
         runSome(f);
     },
     ResultType::draw, ReasonType::crash, 0, GameState::stopped, nullptr},
    // Without a clock a search that never ends is bounded all the same;
    // one within the bound goes on.
    {"UntimedSearchPastItsBoundLoses", tour, E, E, TimeControlMode::depth, true,
     [](Fixture& f) {
         *f.clockOffsetS = EngineWatch::limits().untimedSearchMs / 1000 + 1;
         // The division drops a part of a second and the added 1 makes up for it: a bound of 2500
         // ms would give a jump of 3 seconds, past the bound in any case.
         runSome(f);
     },
     ResultType::loss, ReasonType::extracomment, 0, GameState::stopped, "Error: W sent no move in "},
    {"UntimedNodesSearchPastItsBoundLoses", tour, E, E, TimeControlMode::nodes, true,
     [](Fixture& f) {
         f.white->addScript({{"e2e4"}});
         // These ticks play White's move and set Black thinking, so the jump falls into Black's
         // search. Black loses, and White's ply stands.
         runSome(f);
         *f.clockOffsetS = EngineWatch::limits().untimedSearchMs / 1000 + 1;
         runSome(f);
     },
     ResultType::win, ReasonType::extracomment, 1, GameState::stopped, "Error: B sent no move in "},
    {"UntimedSearchWithinItsBoundGoesOn", tour, E, E, TimeControlMode::depth, true,
     [](Fixture& f) {
         *f.clockOffsetS = EngineWatch::limits().untimedSearchMs / 1000 - 10;
         // The clock is real time plus the offset, so the ten seconds left below the bound cover
         // the time the test itself takes.
         runSome(f);
     },
     ResultType::noresult, ReasonType::noreason, 0, GameState::playing, nullptr},
    {"WhiteCrashBeforePlay", tour, E, E, TimeControlMode::standard, false,
     [](Fixture& f) {
         f.game->newGame(Game::NewGameType::plain);
         f.game->kickStart();
         // Only White stops, so this is a loss and not the draw of the row where both do.
         f.white->setState(PlayerState::stopped);
         runSome(f);
     },
     ResultType::loss, ReasonType::crash, 0, GameState::stopped, nullptr},
    {"WhiteCrashDuringPlay", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         f.white->setState(PlayerState::stopped);
         runSome(f);
     },
     ResultType::loss, ReasonType::crash, 0, GameState::stopped, "Error: W stopped during the game"},
    {"BlackCrashDuringPlay", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // One move is played first so that Black is the side to move when it stops.
         f.white->addScript({{"d2d4"}});
         runSome(f);
         f.black->setState(PlayerState::stopped);
         runSome(f);
     },
     ResultType::win, ReasonType::crash, 1, GameState::stopped, "Error: B stopped during the game"},
    // Outside a tournament too: the engine's opponent wins, also a human,
    // and a game without a clock ends all the same.
    {"EngineCrashInNormalGameAgainstHuman", normal, H, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // The human's move ends the pause and gives the turn to the engine, which then stops
         // while it should be thinking.
         f.white->send(false, "e2e4");
         f.black->setState(PlayerState::stopped);
         runSome(f);
     },
     ResultType::win, ReasonType::crash, 1, GameState::stopped, "Error: B stopped during the game"},
    {"EngineCrashInNormalGameWithoutClock", normal, E, E, TimeControlMode::depth, true,
     [](Fixture& f) {
         // Ends the initial pause of a normal game, so the crash happens in play.
         f.game->flipPause();
         f.white->setState(PlayerState::stopped);
         runSome(f);
     },
     ResultType::loss, ReasonType::crash, 0, GameState::stopped, "Error: W stopped during the game"},
    {"BothCrashDuringPlayIsADraw", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // Both stop before the next tick, so the game finds them down together. With ticks in
         // between, the first to stop would already have lost.
         f.white->setState(PlayerState::stopped);
         f.black->setState(PlayerState::stopped);
         runSome(f);
     },
     ResultType::draw, ReasonType::crash, 0, GameState::stopped, nullptr},
    {"PonderingMoveIsNotMade", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // The start has already sent White a search, so the count is compared with its earlier
         // value. No tick runs in between: the new search must be sent within the call that
         // delivers the pondering move.
         const int before = f.white->gos;
         f.white->send(true, "e2e4", CS::pondering);
         EXPECT_EQ(f.white->gos, before + 1);
     },
     ResultType::noresult, ReasonType::noreason, 0, GameState::playing, nullptr},
    {"MateEndsTheGame", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // The shortest mate: f2f3 e7e5 g2g4 d8h4, four plies, with White mated and so a loss.
         f.white->addScript({{"f2f3"}, {"g2g4"}});
         f.black->addScript({{"e7e5"}, {"d8h4"}});
         runSome(f);
     },
     ResultType::loss, ReasonType::mate, 4, GameState::stopped, nullptr},
    // The rules end a game with their own result and reason.
    {"StalemateEndsTheGame", tour, E, E, TimeControlMode::standard, false,
     [](Fixture& f) {
         // From f7 the queen covers g8, g7 and h7 without checking the king on h8, which leaves
         // Black no move.
         startFrom(f, "7k/8/5QK1/8/8/8/8/8 w - - 0 1");
         f.white->addScript({{"f6f7"}});
         runSome(f);
     },
     ResultType::draw, ReasonType::stalemate, 1, GameState::stopped, nullptr},
    {"FiftyMovesEndTheGame", tour, E, E, TimeControlMode::standard, false,
     [](Fixture& f) {
         // The position starts with 99 half-moves since the last capture or pawn move. The quiet
         // rook move makes it 100, which is fifty by each side.
         startFrom(f, "7k/8/8/8/8/8/R7/K7 w - - 99 80");
         f.white->addScript({{"a2b2"}});
         runSome(f);
     },
     ResultType::draw, ReasonType::fiftymoves, 1, GameState::stopped, nullptr},
    {"CaptureToBishopAgainstKingIsInsufficient", tour, E, E, TimeControlMode::standard, false,
     [](Fixture& f) {
         // The king takes the rook on b2, leaving king and bishop against a king.
         startFrom(f, "7k/8/8/8/8/8/1r6/KB6 w - - 0 1");
         f.white->addScript({{"a1b2"}});
         runSome(f);
     },
     ResultType::draw, ReasonType::insufficientmaterial, 1, GameState::stopped, nullptr},
    {"ThreefoldRepetitionEndsTheGame", tour, E, E, TimeControlMode::standard, true,
     [](Fixture& f) {
         // The knights go out and back, so the starting position stands on the board at plies 0, 4
         // and 8. The third time ends the game, and the fifth move of each script is not played.
         f.white->addScript({{"g1f3"}, {"f3g1"}, {"g1f3"}, {"f3g1"}, {"g1f3"}});
         f.black->addScript({{"g8f6"}, {"f6g8"}, {"g8f6"}, {"f6g8"}, {"g8f6"}});
         // Eight plies need more ticks than runSome gives: 384 in place of 192.
         f.run(nullptr, 12);
     },
     ResultType::draw, ReasonType::repetition, 8, GameState::stopped, nullptr},
    {"InfiniteTimeNeverPlaysTheBestMove", tour, E, E, TimeControlMode::infinite, true,
     [](Fixture& f) {
         // A best move for the position is never played, and the engine
         // goes on analysing; a move that does not fit makes it start again.
         f.white->addScript({{"e2e4"}});
         runSome(f);
         // Still the one search from the start: the best move for the position has not caused a
         // new one.
         EXPECT_EQ(f.white->gos, 1);
         // A move of Black's pawn cannot be White's, so the engine is sent searching again, at
         // once and without a tick.
         f.white->send(true, "e7e5");
         EXPECT_EQ(f.white->gos, 2);
     },
     ResultType::noresult, ReasonType::noreason, 0, GameState::playing, nullptr},
};

class GameFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(GameFlow, EndsAsExpected)
{
    const FlowCase& c = GetParam();
    Fixture f(c.type, c.whiteType, c.blackType, gametest::timeControl(c.mode, 40, 1, 0));
    if (c.startGame) {
        // A game that did not get going stops the test here, so the act never works on a game in
        // the wrong state. Both pausing and playing pass, as normal games wait and tournament
        // games do not.
        f.start();
        ASSERT_GE(f.game->getState(), GameState::pausing) << Game::gameState2String(f.game->getState());
    }
    c.act(f);
    EXPECT_EQ(f.result().result, c.result);
    EXPECT_EQ(f.result().reason, c.reason);
    if (c.plies >= 0) {
        EXPECT_EQ(f.plies(), c.plies);
    }
    EXPECT_EQ(f.game->getState(), c.state) << Game::gameState2String(f.game->getState());
    if (c.logPrefix) {
        // Only the start of the line is compared, so a row need not know the values that follow
        // it.
        EXPECT_TRUE(f.rec.hasLineStarting(c.logPrefix)) << c.logPrefix;
    }
}

// Each case is registered under its row's name, so a failure can be read and filtered by it. The
// names must be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, GameFlow, ::testing::ValuesIn(flowCases),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

TEST(GameFlowEvents, MateSendsStateAndGameOverBeforeTheMove)
{
    Fixture f(tour, E, E, gametest::timeControl(TimeControlMode::standard, 40, 60, 0));
    f.start();
    f.white->addScript({{"f2f3"}, {"g2g4"}});
    f.black->addScript({{"e7e5"}, {"d8h4"}});
    f.run(nullptr, 4);
    ASSERT_EQ(f.result().reason, ReasonType::mate);
    // The recorder's events are read under its own mutex, held to the end of the test, so nothing
    // that takes it can change the list meanwhile.
    std::lock_guard<std::mutex> guard(f.rec.mutex);
    const auto& ev = f.rec.events;
    // Must be an ASSERT: the size is unsigned, so with fewer than three events the index size() -
    // 3 would wrap to a huge number.
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev[ev.size() - 3], GameEvent::stateChanged);
    EXPECT_EQ(ev[ev.size() - 2], GameEvent::gameOver);
    EXPECT_EQ(ev[ev.size() - 1], GameEvent::moveMade);
    // Nobody was asked to think after the mate.
    EXPECT_EQ(f.black->gos, 2);
}

TEST(GameFlowEnding, ReturnedGameEndsWhenPlayersAreSafe)
{
    Fixture f(tour, E, E, gametest::timeControl(TimeControlMode::standard, 40, 60, 0));
    f.start();
    // The side given is the winner, as the result checked at the end is a win for White.
    f.game->gameOver(Side::white, ReasonType::resign);
    EXPECT_EQ(f.game->getState(), GameState::stopped);
    // Setting ending only asks for the end. The ticks that follow carry the game on to ended.
    f.game->setState(GameState::ending);
    f.run([&] { return f.game->getState() == GameState::ended; });
    EXPECT_EQ(f.game->getState(), GameState::ended);
    // A later result never overwrites the first.
    f.game->gameOver(Side::black, ReasonType::timeout);
    // Had the second call been taken, the result would be a loss, since it names Black as the
    // winner.
    EXPECT_EQ(f.result().result, ResultType::win);
}

// Two humans on a game clock that the test moves by hand.
struct HumanGame {
    gametest::Recorder rec;
    Human white{"hm::W"}, black{"hm::B"};
    std::unique_ptr<Game> game;
    // Starts at the clock's epoch and moves only through wait(), so the time the test really takes
    // is not charged to anybody.
    GameTimeController::TimePoint now{};

    explicit HumanGame(const std::string& fen)
    {
        GameConfig config;
        game.reset(new Game(ChessVariant::standard, GameType::normal, 0, 43, &white, &black,
                            gametest::timeControl(TimeControlMode::allmoves, 0, 60, 0), 0, 0, config, rec.bundle()));
        // The clock function reads the member through this, so the object must stay where it was
        // built while the game lives.
        game->gameTimeController.setNowFunc([this] { return now; });
        game->newGame(Game::NewGameType::plain);
        // The position goes on the board after the game's own newGame and before the kick start,
        // so that play begins from it. An empty string keeps the normal starting position.
        if (!fen.empty()) game->getBoard()->newGame(fen);
        game->kickStart();
        gametest::runTicks(*game, {&white, &black}, [this] { return game->getState() >= GameState::pausing; }, 32 * 8);
    }
    ~HumanGame()
    {
        game->deattachPlayer(Side::black);
        game->deattachPlayer(Side::white);
    }
    void wait(double seconds)
    {
        // The seconds are turned into the clock's own whole ticks; anything below one tick is
        // dropped.
        now += std::chrono::duration_cast<GameTimeController::Clock::duration>(std::chrono::duration<double>(seconds));
    }
    // The side to move plays `text` as a user would; the seconds it cost.
    double play(const std::string& text)
    {
        // The side is read before the move, because the move passes the turn. Both readings of the
        // time left must be for the same player.
        const Side side = game->getBoard()->side;
        Human& mover = side == Side::white ? white : black;
        const double before = game->gameTimeController.getTimeLeft(side);
        mover.humanMove(game->getBoard()->moveFromString_coordinate(text, moveFormat), -1, -1);
        // Positive when the move cost time; a negative value would mean that the clock gave some
        // back.
        return before - game->gameTimeController.getTimeLeft(side);
    }
};

// A new or pasted game waits for its first move with no clock running: the
// move is charged nothing of the wait, and each later move what it took.
TEST(GameFlowHumanClocks, EachMoveIsChargedTheTimeItTook)
{
    // The second start is the position after e2e4 with Black to move, so the first move, the one
    // made out of the pause, is tested for either side.
    const struct {
        const char* fen;
        std::vector<const char*> moves;
    } starts[] = {
        {"", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"}},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {"e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}},
    };
    const double thinking[] = {0.05, 0.1, 0.3, 0.9};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.fen);
        HumanGame h(start.fen);
        ASSERT_EQ(h.game->getState(), GameState::pausing);
        // Longer than the 60 the time control is built with, so a clock that ran during the wait
        // could not go unnoticed.
        h.wait(90);
        const double first = h.play(start.moves[0]);
        // The first move still costs something, but at most two hundredths of a second.
        EXPECT_GT(first, 0);
        EXPECT_LE(first, 0.02);
        ASSERT_EQ(h.game->getState(), GameState::playing);
        for (size_t i = 0; i < 4; ++i) {
            h.wait(thinking[i]);
            // Move 0 is already played, hence the shift by one: in the first start, i = 2 waits
            // 0.3 seconds and then plays b8c6.
            const double used = h.play(start.moves[i + 1]);
            EXPECT_NEAR(used, thinking[i], 0.02) << start.moves[i + 1];
            // Together with the check above, this allows only a small overcharge: 0.3 seconds of
            // thinking may cost 0.3 to 0.32. The 1e-9 absorbs floating-point rounding.
            EXPECT_GE(used, thinking[i] - 1e-9) << "a move gained time: " << start.moves[i + 1];
        }
        EXPECT_EQ(h.game->getBoard()->histList.size(), 5u);
    }
}

}  // namespace

// Two Stockfish engines play a tournament game on the manager's tick loop
// until the rules or the length adjudication end it.
TEST(GameFlowStockfish, PlaysATournamentGameToItsEnd)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    auto config = [&sf](const char* name) {
        Config c;
        c.name = name;
        c.protocol = Protocol::uci;
        c.command = sf;
        return c;
    };
    // Declared before the game, which keeps pointers to them, so the engines also outlive it when
    // a failed ASSERT leaves the test early.
    UciEngine white(config("sf-white")), black(config("sf-black"));
    white.startupDelay = black.startupDelay = 0;

    gametest::Recorder rec;
    GameConfig adjudication;
    // Tablebase and score draws are switched off, so a long game is left to run to the length
    // limit of 30 plies.
    adjudication.mode = true;
    adjudication.tablebase = false;
    adjudication.drawIfGameLengthOver = 30;
    adjudication.scoreDrawMode = false;
    // A fixed search depth of 3 keeps each move short and needs no clock.
    std::unique_ptr<Game> game(new Game(ChessVariant::standard, GameType::tournament, 0, 1, &white, &black,
                                        gametest::timeControl(TimeControlMode::depth, 3), 0, 0, adjudication,
                                        rec.bundle()));
    ASSERT_TRUE(game->isValid());
    game->newGame(Game::NewGameType::plain);
    game->kickStart();

    std::vector<Player*> players = {&white, &black};
    // Any state from stopped onwards counts as the end, so the wait also finishes if the game has
    // already gone further.
    const bool ended = gametest::runTicks(*game, players,
                                          [&] { return game->getState() >= GameState::stopped; }, 32 * 60, 2);
    ASSERT_TRUE(ended) << Game::gameState2String(game->getState());
    const Result r = game->getBoard()->result;
    const int plies = static_cast<int>(game->getBoard()->histList.size());
    std::cout << "game over after " << plies << " plies: " << resultType2String(r.result, false) << " "
              << reasonType2String(r.reason) << std::endl;
    EXPECT_FALSE(r.isNone());
    EXPECT_LE(plies, 30);
    // A game that reaches the limit must be drawn by the length rule. A shorter one may end in
    // other ways, but not because an engine failed or sent an illegal move.
    if (plies == 30) {
        EXPECT_EQ(r.result, ResultType::draw);
        EXPECT_EQ(r.reason, ReasonType::adjudication_length);
    } else {
        EXPECT_NE(r.reason, ReasonType::crash);
        EXPECT_NE(r.reason, ReasonType::illegalmove);
    }
    // Every move carries the mover's engine score.
    for (const auto& h : game->getBoard()->histList) {
        // An ASSERT, because the next line reads element 0, which an empty list does not have.
        ASSERT_EQ(h.engineScores.size(), 1u);
        EXPECT_EQ(h.engineScores[0].id, (h.move.piece.side == Side::white ? white : black).getIdNumber());
    }

    // Read while the engines are still running; the numbers are needed after quitting, to see that
    // the processes are gone.
    const int pids[2] = {white.getPid(), black.getPid()};
    EXPECT_GT(pids[0], 0);

    // Returned as the manager does it, then detached and stopped.
    game->setState(GameState::ending);
    EXPECT_TRUE(gametest::runTicks(*game, players, [&] { return game->getState() == GameState::ended; },
                                   32 * 20, 2));
    // The order matters: the game lets go of both players and is destroyed before the engines are
    // told to quit, so it cannot react to their stopping.
    game->deattachPlayer(Side::black);
    game->deattachPlayer(Side::white);
    game.reset();
    white.quit();
    black.quit();
    // There is no game left to tick, so the players are ticked alone until both report that they
    // can be deleted.
    const bool gone = gametest::runTicksOnly(players, [&] { return white.isSafeToDelete() && black.isSafeToDelete(); },
                                             3000, 2);
    EXPECT_TRUE(gone);
    for (int pid : pids) {
        // Zero or a negative number is not the id of a single process, so there is nothing to look
        // up.
        if (pid > 0) {
            EXPECT_FALSE(isRunning(pid)) << pid;
        }
    }
}
