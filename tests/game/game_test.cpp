// The game model: board factory, clocks set-up, start position, pausing,
// taking back, players and the probe map.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/board/chessboard960.h"
#include "gametesthelper.h"

using namespace quorvel;
using gametest::ScriptPlayer;

namespace {

// Holds a game together with what it points to. The recorder and both players are declared before
// the game, so they are built first and destroyed after it.
struct Model {
    gametest::Recorder rec;
    ScriptPlayer white{"W", PlayerType::engine}, black{"B", PlayerType::engine};
    std::unique_ptr<Game> game;

    explicit Model(GameType type = GameType::normal, ChessVariant variant = ChessVariant::standard)
    {
        // Of the two numbers after the type, 7 is the game's id number, which its handle reports
        // in GameFillsItsOwnBundle.
        game.reset(new Game(variant, type, 3, 7, &white, &black,
                            gametest::timeControl(TimeControlMode::standard, 40, 60, 0), 0, 0, GameConfig(),
                            rec.bundle()));
    }
    ~Model()
    {
        // A test may have destroyed the game itself, as BookMapAndWhenToProbe does to see its
        // handle expire.
        if (!game) return;
        game->deattachPlayer(Side::black);
        game->deattachPlayer(Side::white);
    }
};

TEST(GameBoard, FactoryChoosesTheBoardOfEachVariant)
{
    // Every variant of this list gets a ChessBoard960, even those that standardiseVariant turns
    // into standard. The two functions answer different questions: which board class can carry the
    // variant, and which variant the game counts as.
    for (ChessVariant v : {ChessVariant::xiangqi, ChessVariant::jeiqi, ChessVariant::nocastling,
                           ChessVariant::unknown, ChessVariant::chess960}) {
        std::unique_ptr<BoardCore> b(Game::createBoard(v));
        EXPECT_NE(dynamic_cast<ChessBoard960*>(b.get()), nullptr) << static_cast<int>(v);
        ChessVariant s = v;
        Game::standardiseVariant(s);
        EXPECT_EQ(s, v == ChessVariant::chess960 ? ChessVariant::chess960 : ChessVariant::standard);
    }
    std::unique_ptr<BoardCore> standard(Game::createBoard(ChessVariant::standard));
    standard->newGame(std::string());
    // Squares count row by row from a8 = 0, so e2 is 6 * 8 + 4 = 52 and e4 is 4 * 8 + 4 = 36. The
    // last 0 means no promotion.
    ASSERT_TRUE(standard->checkMake(52, 36, 0));    // e2e4

    std::unique_ptr<BoardCore> odd(Game::createBoard(ChessVariant::standard));
    odd->variant = ChessVariant::xiangqi;
    // Given a board instead of a variant, the factory has no substitute for xiangqi and returns
    // null, so callers of this overload must check the result.
    EXPECT_EQ(Game::createBoard(odd.get()), nullptr);

    BoardCore* target = Game::createBoard(ChessVariant::standard);
    // When target and source are of the same variant, the target itself is filled and returned,
    // here with the one move e2e4.
    BoardCore* same = Game::cloneBoardFrom(target, standard.get());
    EXPECT_EQ(same, target);
    EXPECT_EQ(same->histList.size(), 1u);
    std::unique_ptr<BoardCore> c960(Game::createBoard(ChessVariant::chess960));
    c960->newGame(std::string());
    // A source of another variant yields a ChessBoard960 instead, so the caller must go on with
    // the returned pointer and not with the one passed in.
    std::unique_ptr<BoardCore> replaced(Game::cloneBoardFrom(same, c960.get()));
    EXPECT_NE(dynamic_cast<ChessBoard960*>(replaced.get()), nullptr);
}

TEST(GameBoard, GameOfOtherVariantPlaysOnChess960Board)
{
    Model m(GameType::normal, ChessVariant::nocastling);
    EXPECT_NE(dynamic_cast<ChessBoard960*>(m.game->getBoard()), nullptr);
    EXPECT_TRUE(m.game->isValid());
    // False means that the variant was already the one asked for; only a real change gives true.
    EXPECT_FALSE(m.game->updateVariant(m.game->getBoard()->variant));
    EXPECT_TRUE(m.game->updateVariant(ChessVariant::standard));
    EXPECT_EQ(m.game->getBoard()->variant, ChessVariant::standard);
}

TEST(GameClocks, TimeControlOfEachSide)
{
    TimeControllerRecord r;
    // The single control, with a time of 60, is what both sides get when the list is missing or
    // the mode does not use it.
    r.timeController.setup(TimeControlMode::depth, 5, 60, 0, 0.5);
    TimeController a, b;
    a.setup(TimeControlMode::standard, 40, 100, 1, 0.5);
    b.setup(TimeControlMode::standard, 40, 200, 2, 0.5);
    struct Case { MultiType mode; bool withList; int whiteIdx, blackIdx; double whiteTime, blackTime; };
    // Entry 0 of the list has time 100 and entry 1 has 200. In the first case white's index 5 is
    // past the end and white gets entry 0. In the armageddon case the indexes 1 and 0 would give
    // 200 and 100, yet white gets 100 and black 200: the side decides.
    const Case cases[] = {
        {MultiType::multi, true, 5, 1, 100, 200},       // white index outside the list
        {MultiType::armageddon, true, 1, 0, 100, 200},  // indexes not used
        {MultiType::multi, false, 0, 1, 60, 60},        // no list: the single control
        {MultiType::single, true, 1, 1, 60, 60},
    };
    for (const auto& c : cases) {
        r.multimode = c.mode;
        // The record is shared by all cases, so the list of the case before has to go first.
        r.timeControllers.clear();
        if (c.withList) r.timeControllers = {a, b};
        GameTimeController clocks;
        Game::setupGameTimer(clocks, r, c.whiteIdx, c.blackIdx);
        EXPECT_EQ(clocks.getTimeController(Side::white).time, c.whiteTime);
        EXPECT_EQ(clocks.getTimeController(Side::black).time, c.blackTime);
    }
}

TEST(GameSetup, NewGameMarksTheEndOfTheOpening)
{
    Model m;
    m.game->newGame(Game::NewGameType::endOfOpening);
    // Without opening moves there is no last move to mark, and newGame must cope with the empty
    // list.
    EXPECT_TRUE(m.game->getBoard()->histList.empty());

    std::unique_ptr<BoardCore> b(Game::createBoard(ChessVariant::standard));
    b->newGame(std::string());
    ASSERT_TRUE(b->checkMake(52, 36, 0));
    ASSERT_TRUE(b->checkMake(12, 28, 0));
    std::vector<Hist> moves = b->histList;
    // Gives the first move a score that names no player of this game yet, so that the id found
    // after newGame must have been written by it.
    moves[0].engineScores.resize(1);
    // The moves must be handed over before newGame, which puts them on the board and marks the
    // last of them.
    m.game->setStartup(std::string(), moves);
    m.game->newGame(Game::NewGameType::endOfOpening);
    const auto& hist = m.game->getBoard()->histList;
    ASSERT_EQ(hist.size(), 2u);
    EXPECT_EQ(hist[1].comment, "End of opening");
    EXPECT_EQ(hist[0].comment, "");
    // Scores follow the player now playing the side that made the move.
    ASSERT_EQ(hist[0].engineScores.size(), 1u);
    EXPECT_EQ(hist[0].engineScores[0].id, m.white.getIdNumber());
}

// Walks flipPause through the states: it turns playing into pausing, but leaves a game that has
// only begun or has ended as it is. takeBack returns false when there is no move to remove.
TEST(GameControls, PauseAndTakeBack)
{
    Model m;
    EXPECT_FALSE(m.game->takeBack());
    EXPECT_EQ(m.game->getState(), GameState::none);

    m.game->kickStart();
    ASSERT_EQ(m.game->getState(), GameState::begin);
    m.game->flipPause();
    EXPECT_EQ(m.game->getState(), GameState::begin);

    m.game->setState(GameState::pausing);
    m.white.send(false, "e2e4");    // a move the human side makes puts the game into play
    ASSERT_EQ(m.game->getBoard()->histList.size(), 1u);
    EXPECT_EQ(m.game->getState(), GameState::playing);
    m.game->flipPause();
    EXPECT_EQ(m.game->getState(), GameState::pausing);
    // Sets a result by hand to see that takeBack clears it along with the move; a result left
    // behind would contradict the state playing.
    m.game->getBoard()->result = Result(ResultType::draw, ReasonType::abort);
    EXPECT_TRUE(m.game->takeBack());
    EXPECT_EQ(m.game->getState(), GameState::playing);
    EXPECT_TRUE(m.game->getBoard()->histList.empty());
    EXPECT_TRUE(m.game->getBoard()->result.isNone());

    m.game->gameOver(Side::black, ReasonType::resign);
    m.game->flipPause();
    EXPECT_EQ(m.game->getState(), GameState::stopped);
}

// On the human's turn against an engine a take-back removes the engine's
// reply and the human's move: the human moves again, the clocks show what
// they showed at that turn, and the game goes on.
TEST(GameControls, TakeBackOnTheHumansTurnGoesBackToIt)
{
    gametest::Recorder rec;
    ScriptPlayer human{"hm::Me", PlayerType::human}, engine{"E", PlayerType::engine};
    Game game(ChessVariant::standard, GameType::normal, 3, 7, &human, &engine,
              gametest::timeControl(TimeControlMode::standard, 40, 300, 0), 0, 0, GameConfig(), rec.bundle());
    game.newGame(Game::NewGameType::plain);
    game.setState(GameState::playing);
    const double start = game.gameTimeController.getTimeLeft(Side::white);

    human.send(false, "e2e4");
    engine.send(true, "e7e5");
    // What the clocks showed on white's second turn.
    game.gameTimeController.restoreTimeLeft(268.0, 286.0);
    human.send(false, "g1f3");
    ASSERT_EQ(game.getBoard()->histList.size(), 3u);
    engine.send(true, "b8c6");
    ASSERT_EQ(game.getBoard()->histList.size(), 4u);
    // Moves the present reading away from 268 and 286, so the checks below can only pass if the
    // earlier values were brought back.
    game.gameTimeController.restoreTimeLeft(250.0, 280.0);
    ASSERT_EQ(game.sideToMove(), Side::white);

    // Four moves become two: b8c6 and g1f3 go, e2e4 and e7e5 stay. Removing only the reply would
    // leave the engine to move.
    EXPECT_TRUE(game.takeBack());
    EXPECT_EQ(game.getBoard()->histList.size(), 2u);
    EXPECT_EQ(game.sideToMove(), Side::white);
    EXPECT_EQ(game.getState(), GameState::playing);
    EXPECT_DOUBLE_EQ(game.gameTimeController.getTimeLeft(Side::white), 268.0);
    EXPECT_DOUBLE_EQ(game.gameTimeController.getTimeLeft(Side::black), 286.0);
    EXPECT_GT(start, 0.0);

    // The human plays on from there.
    human.send(false, "d2d4");
    EXPECT_EQ(game.getBoard()->histList.size(), 3u);
    game.deattachPlayer(Side::black);
    game.deattachPlayer(Side::white);
}

// Taking back the engine's mating move, however long after the mate: the
// engine is asked again, its clock shows what it showed at that turn and runs
// from now, and nobody loses on time.
TEST(GameControls, TakeBackAfterTheEngineMatedPlaysOn)
{
    gametest::Recorder rec;
    ScriptPlayer human{"hm::Me", PlayerType::human}, engine{"E", PlayerType::engine};
    Game game(ChessVariant::standard, GameType::normal, 3, 7, &human, &engine,
              gametest::timeControl(TimeControlMode::standard, 40, 5, 0), 0, 0, GameConfig(), rec.bundle());
    // The clock function holds its own share of the offset, so the value lives as long as the
    // function may be called.
    auto offsetS = std::make_shared<std::atomic<int>>(0);
    // Adds the offset to the real time, which lets the test jump a minute ahead without waiting.
    // It is installed before the game starts, so all clock readings come from one source.
    game.gameTimeController.setNowFunc(
        [offsetS] { return GameTimeController::Clock::now() + std::chrono::seconds(offsetS->load()); });
    game.newGame(Game::NewGameType::plain);
    game.kickStart();
    const std::vector<Player*> players = {&human, &engine};
    // With a human to move first, the started game settles in pausing; the human's first move then
    // puts it into play.
    ASSERT_TRUE(gametest::runTicks(game, players, [&] { return game.getState() == GameState::pausing; }, 32 * 8));
    // Scripted for the shortest mate: f2f3 e7e5, g2g4 d8h4.
    engine.addScript({{"e7e5"}, {"d8h4"}});
    human.send(false, "f2f3");
    gametest::runTicks(game, players, [&] { return game.getBoard()->histList.size() == 2; }, 32 * 4);
    // Read while white is to move, when black's clock stands still, so it is also what black has
    // at the start of the mating turn.
    const double blackBeforeMate = game.gameTimeController.getTimeLeft(Side::black);
    human.send(false, "g2g4");
    ASSERT_TRUE(gametest::runTicks(game, players, [&] { return game.getState() == GameState::stopped; }, 32 * 4));
    ASSERT_EQ(game.getBoard()->result.reason, ReasonType::mate);

    *offsetS = 60;
    const int gos = engine.gos;
    engine.addScript({{"b8c6"}});
    // Only the mating move goes, since that leaves the engine to move. The call itself asks the
    // engine again, so the answer has to be in its script beforehand, and the count of gos rises
    // before any tick is run.
    ASSERT_TRUE(game.takeBack());
    EXPECT_EQ(game.getState(), GameState::playing);
    EXPECT_EQ(engine.gos, gos + 1);
    EXPECT_DOUBLE_EQ(game.gameTimeController.getTimeLeft(Side::black), blackBeforeMate);
    gametest::runTicks(game, players, [&] { return game.getBoard()->histList.size() == 4; }, 32 * 4);
    EXPECT_TRUE(game.getBoard()->result.isNone()) << reasonType2String(game.getBoard()->result.reason);
    EXPECT_EQ(game.getBoard()->histList.size(), 4u);
    EXPECT_EQ(game.getState(), GameState::playing);
    game.deattachPlayer(Side::black);
    game.deattachPlayer(Side::white);
}

// Taking back into the moves the game was set up with, which were never
// played on its clocks, leaves the clocks as they are instead of emptying
// them: the engine to move then lost on time at once.
TEST(GameControls, TakeBackIntoTheSetUpMovesKeepsTheClocks)
{
    gametest::Recorder rec;
    ScriptPlayer human{"hm::Me", PlayerType::human}, engine{"E", PlayerType::engine};
    Game game(ChessVariant::standard, GameType::normal, 3, 7, &human, &engine,
              gametest::timeControl(TimeControlMode::standard, 40, 300, 0), 0, 0, GameConfig(), rec.bundle());
    std::unique_ptr<BoardCore> opening(Game::createBoard(ChessVariant::standard));
    opening->newGame(std::string());
    ASSERT_TRUE(opening->checkMake(52, 36, 0));     // e2e4
    ASSERT_TRUE(opening->checkMake(12, 28, 0));     // e7e5
    game.setStartup(std::string(), opening->histList);
    game.newGame(Game::NewGameType::plain);
    game.setState(GameState::playing);

    human.send(false, "g1f3");
    engine.send(true, "b8c6");
    ASSERT_EQ(game.getBoard()->histList.size(), 4u);
    EXPECT_TRUE(game.takeBack());
    ASSERT_EQ(game.getBoard()->histList.size(), 2u);
    // The first take-back removed the two moves played here; this one goes on into the opening
    // given by setStartup.
    EXPECT_TRUE(game.takeBack());
    ASSERT_EQ(game.getBoard()->histList.size(), 0u);
    // The sides start with 300. The bound of 250 leaves room for time really used but catches a
    // clock that was emptied.
    EXPECT_GT(game.gameTimeController.getTimeLeft(Side::white), 250.0);
    EXPECT_GT(game.gameTimeController.getTimeLeft(Side::black), 250.0);

    human.send(false, "d2d4");
    ASSERT_EQ(game.getBoard()->histList.size(), 1u);
    EXPECT_FALSE(game.checkTimeOver());
    EXPECT_TRUE(game.getBoard()->result.isNone());
    game.deattachPlayer(Side::black);
    game.deattachPlayer(Side::white);
}

TEST(GameControls, TournamentKickStartSkipsStoppedPlayers)
{
    Model m(GameType::tournament);
    // Stopped before the start, black must stay so: kickStart makes only white ready, and the game
    // still reaches begin.
    m.black.setState(PlayerState::stopped);
    m.game->kickStart();
    EXPECT_EQ(m.white.getState(), PlayerState::ready);
    EXPECT_EQ(m.black.getState(), PlayerState::stopped);
    EXPECT_EQ(m.game->getState(), GameState::begin);
}

TEST(GamePlayers, LookUpByIdNumber)
{
    Model m;
    EXPECT_EQ(m.game->getPlayerByIdNumber(m.black.getIdNumber()), &m.black);
    EXPECT_EQ(m.game->getPlayerSideByIdNumber(m.white.getIdNumber()), Side::white);
    int unknown = m.white.getIdNumber() + 1;
    // Keeps the number clear of both players: if white's id plus one is black's, it takes the
    // next.
    if (unknown == m.black.getIdNumber()) ++unknown;
    // An unknown id does not fail but gives the side to move, so the result alone does not prove
    // that the player exists.
    EXPECT_EQ(m.game->getPlayerSideByIdNumber(unknown), m.game->getBoard()->side);
    EXPECT_FALSE(m.game->isThereRemotePlayer());
    EXPECT_TRUE(m.game->hasPlayer(&m.white));

    ScriptPlayer other("X", PlayerType::human);
    // Side::none names no slot, so the call changes nothing.
    m.game->changePlayer(&other, Side::none);
    EXPECT_EQ(m.game->getPlayer(Side::white), &m.white);
    // Detaching hands the player back and leaves the slot null; with one side empty the game is no
    // longer valid.
    EXPECT_EQ(m.game->deattachPlayer(Side::white), &m.white);
    EXPECT_EQ(m.game->getPlayer(Side::white), nullptr);
    EXPECT_FALSE(m.game->isValid());
    m.game->changePlayer(&other, Side::white);
    EXPECT_EQ(m.game->getPlayer(Side::white), &other);
    // Declared after the model, this player is destroyed before it, so it must leave the slot
    // first.
    m.game->deattachPlayer(Side::white);
}

// The manager detaches an ended game's players on its tick thread while a
// view reads them on the GUI thread (run under the thread checker, a read of
// the slots unguarded is reported).
TEST(GamePlayers, SlotsReadWhileAnotherThreadDetachesAndAttaches)
{
    Model m;
    ScriptPlayer other("X", PlayerType::engine);
    std::atomic<bool> done{false};
    std::thread view([&] {
        while (!done.load()) {
            const Player* p = m.game->getPlayer(Side::white);
            // Null is a proper answer here: the main thread empties the slot before it fills it
            // again.
            EXPECT_TRUE(p == nullptr || p == &m.white || p == &other);
            const Player* found = m.game->getPlayerByIdNumber(m.black.getIdNumber());
            EXPECT_TRUE(found == nullptr || found == &m.black);
            // The result is not needed; the call is there to read the slots while they change.
            m.game->playerToMove();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        m.game->deattachPlayer(Side::white);
        m.game->changePlayer(i % 2 ? &m.white : &other, Side::white);
    }
    // The flag has to be set before the join, or the reading loop would never end.
    done = true;
    view.join();
    // Puts the model's own player back, so the slot cannot point to the local one when that goes
    // out of scope.
    m.game->deattachPlayer(Side::white);
    m.game->changePlayer(&m.white, Side::white);
}

TEST(GameProbe, BookMapAndWhenToProbe)
{
    Model m;
    // No Book is built: the address of the model merely serves as a key of the map.
    const Book* book = reinterpret_cast<const Book*>(&m);
    BookMove bm;
    bm.weight = 5;
    m.game->probeMap_set(book, {bm});
    ASSERT_EQ(m.game->probeMap_get(book).size(), 1u);
    m.game->probeMap_clear(book);
    EXPECT_TRUE(m.game->probeMap_get(book).empty());
    EXPECT_TRUE(m.game->shouldProbeOpeningBook());
    // A limit of 0 plies rules out probing even at the start position, where it was allowed a line
    // earlier.
    m.game->bookMaxPly = 0;
    EXPECT_FALSE(m.game->shouldProbeOpeningBook());

    Model t(GameType::tournament);
    EXPECT_FALSE(t.game->shouldProbeOpeningBook());

    // The book answer reaches the game only through its handle.
    GameHandle h = m.game->handle();
    EXPECT_FALSE(h.expired());
    // The handle does not keep the game alive. Once the game is gone it reports expired, and
    // withGame returns false without calling the function.
    m.game.reset();
    EXPECT_TRUE(h.expired());
    EXPECT_FALSE(h.withGame([](Game*) { FAIL() << "game is gone"; }));
}

// A game answers for itself through its own bundle, and only there.
TEST(GameProbe, GameFillsItsOwnBundle)
{
    Model m;
    GameCallback& own = m.game->getCallback();
    EXPECT_EQ(own.handle().idNumber(), 7);
    EXPECT_FALSE(own.isGameOver());

    GameCallback loose;
    // Naming the game as owner is not enough: the handle of a bundle that the game did not fill
    // still has id number 0, not 7.
    loose.ownerGame = m.game.get();
    EXPECT_EQ(loose.handle().idNumber(), 0);
}

}  // namespace
