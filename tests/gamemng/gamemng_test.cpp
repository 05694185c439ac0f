// The game manager: its own timer, the game passes (return, end, deferred
// deletion), look-ups, player changes and bulk operations, and real
// Stockfish games from creation to deletion with no process left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "book/manager/bookfactories.h"
#include "book/syzygy/syzygytablebase.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "engine/pool/playermng.h"
#include "game/errors/errormanager.h"
#include "game/mng/gamemng.h"
#include "common/testdata.h"

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Counts what the manager's virtual hooks see.
class ProbeMng : public GameMng {
public:
    // The flag is set before any game exists. With true, an ended game that still has a view stays
    // in the list until its viewCount drops to 0.
    explicit ProbeMng(bool tour = false) { isTourMng = tour; }
    // Stops the timer while this object is still whole. By the time the base destructor runs, the
    // counters below are gone and the virtual calls no longer reach these overrides, so a tick
    // then would miss them.
    ~ProbeMng() override { stopTicking(); }

    // Called from the pass that returns a game, on whichever thread ticks. lastCompleted is a
    // plain pointer, so read it only when the ticks are driven by hand, and compare it without
    // dereferencing, since the game may be deleted later.
    void matchCompleted(const Game* game) override
    {
        ++completed;
        lastCompleted = game;
    }
    void reportGameStarting(Game*) override { ++starting; }

    // Atomic because tests that leave the timer running get these calls from its thread while the
    // test thread reads.
    std::atomic<int> completed{0}, starting{0};
    const Game* lastCompleted = nullptr;
};

// Game passes driven by hand on the test thread, without the timer.
void passes(GameMng& mng, int count)
{
    // A game pass comes once in 32 ticks, so passes(mng, 2) makes 64 calls of tick(). At the
    // timer's 20 ms period the same pass would take about 0.64 s. The timer must be stopped first,
    // or its ticks add to the count.
    for (int i = 0; i < 32 * count; ++i) mng.tick();
}

// A game between two humans (names that are no engine), ticked by hand.
Game* humanGame(GameMng& mng, GameType type, const std::string& white = "Ann", const std::string& black = "Bob",
                const GameCallback* callback = nullptr, int id = 7)
{
    // The same number serves as both ids, so either look-up finds the game by it.
    Game* game = mng.createMatch(ChessVariant::standard, type, id, id, Game::NewGameType::plain, white, black, "",
                                 {}, callback);
    // Creating a match sets the timer going, so it has to be stopped after each creation and not
    // just once. Otherwise ticks from the timer thread would mix with those of passes() and the
    // exact pass counts in the tests would not hold.
    mng.stopTicking();
    return game;
}

// Polls done() on the calling thread about every 5 ms, so the predicate may itself do work such as
// ticking the player pool. It may run many times and must tolerate that.
bool mngWaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last look after the limit, so that a condition met during the final sleep still counts
    // as success.
    return done();
}

// Brings a stopped human game to the deleting list, as the tick does.
void stopAndEnd(GameMng& mng, Game* game)
{
    // Expects a manager holding just this game, with no view on it: the list sizes below are
    // absolute, and a shown game would stay stopped. A failed assertion here leaves only this
    // helper, not the test that called it.
    game->setState(GameState::stopped);
    passes(mng, 2);   // returned, then ended and out of the list
    ASSERT_EQ(mng.gameList_size(), 0);
    ASSERT_EQ(mng.deletingGameList_size(), 1);
}

}  // namespace

TEST(GameMngTicking, StartsOnceStopsAndRestarts)
{
    ProbeMng mng;
    EXPECT_EQ(mng.timerId.load(), GameMng::noTimerId);
    mng.stopTicking();   // nothing registered: nothing happens
    EXPECT_EQ(mng.timerId.load(), GameMng::noTimerId);

    // Taken before the start, so the start time the manager records can't be smaller, even when
    // both fall in the same second.
    const std::time_t before = std::time(nullptr);
    mng.startTicking();
    const int64_t id = mng.timerId.load();
    EXPECT_NE(id, GameMng::noTimerId);
    EXPECT_GE(mng.startTime.load(), before);
    // A second start while running must keep the registered timer. A new id would mean that two
    // timers tick the same manager.
    mng.startTicking();
    EXPECT_EQ(mng.timerId.load(), id);

    // 20 ms period: about 50 ticks a second.
    ASSERT_TRUE(mngWaitFor([&] { return mng.tickCounter.load() >= 10; }, 2000ms));
    mng.stopTicking();
    EXPECT_EQ(mng.timerId.load(), GameMng::noTimerId);
    const int stoppedAt = mng.tickCounter.load();
    // About five periods, enough for a timer that was still alive to raise the counter.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(mng.tickCounter.load(), stoppedAt);

    // Cleared so that the check after the restart proves the time is written again and not left
    // over from the first start.
    mng.startTime = 0;
    mng.startTicking();
    EXPECT_NE(mng.timerId.load(), GameMng::noTimerId);
    EXPECT_GE(mng.startTime.load(), before);
    ASSERT_TRUE(mngWaitFor([&] { return mng.tickCounter.load() > stoppedAt; }, 2000ms));
    mng.stopTicking();
}

// Stopping has to block until a running tick has returned. Destructors rely on this: after
// stopTicking() they tear down members that tickWork() uses.
TEST(GameMngTicking, StopWaitsForTheTickUnderWay)
{
    struct SlowMng : GameMng {
        // Stopped here and not in the base, because inTick and finished are destroyed before the
        // base destructor runs.
        ~SlowMng() override { stopTicking(); }
        void tickWork() override
        {
            inTick = true;
            // Three times the 20 ms period, so the stop below has a wide window in which to land
            // inside a tick.
            std::this_thread::sleep_for(60ms);
            ++finished;
            inTick = false;
        }
        std::atomic<bool> inTick{false};
        std::atomic<int> finished{0};
    } mng;
    mng.startTicking();
    // Without this wait the stop could come before the first tick, and the test would pass without
    // having shown anything.
    ASSERT_TRUE(mngWaitFor([&] { return mng.inTick.load(); }, 2000ms));
    mng.stopTicking();
    EXPECT_FALSE(mng.inTick.load());
    const int finished = mng.finished.load();
    // Longer than two of the 60 ms ticks, so a tick begun after the stop would have finished and
    // been counted by now.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(mng.finished.load(), finished);
}

TEST(GameMngGames, CreateListAndLookUp)
{
    ProbeMng mng;
    Game* a = humanGame(mng, GameType::normal, "Ann", "Bob", nullptr, 11);
    Game* b = humanGame(mng, GameType::normal, "Cid", "Dan", nullptr, 12);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(mng.starting.load(), 2);
    EXPECT_EQ(mng.getCreatedGameCount(), 2);
    EXPECT_EQ(mng.gameList_size(), 2);
    EXPECT_EQ(mng.gameList_at(0), a);
    EXPECT_EQ(mng.gameList_at(1), b);
    // An index below 0 or equal to the size gives null instead of reading outside the list. The
    // same goes for ids that no game has.
    EXPECT_EQ(mng.gameList_at(-1), nullptr);
    EXPECT_EQ(mng.gameList_at(mng.gameList_size()), nullptr);
    EXPECT_EQ(mng.getGameWithIdNumber(12), b);
    EXPECT_EQ(mng.getGameWithIdNumber(-1), nullptr);
    EXPECT_EQ(mng.getGameWithIdNumber(99), nullptr);
    EXPECT_EQ(mng.getGameWithIdx(11), a);
    EXPECT_EQ(mng.getGameWithIdx(-3), nullptr);
    EXPECT_FALSE(mng.addGame(nullptr));

    // A name that is no engine plays as a human of that name.
    ASSERT_NE(a->getPlayer(Side::white), nullptr);
    EXPECT_EQ(a->getPlayer(Side::white)->getType(), PlayerType::human);
    EXPECT_EQ(Human::getPureHumanName(a->getPlayer(Side::white)->getName()), "Ann");

    const std::string text = mng.toString();
    // rfind with position 0 looks only at the start of the text, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("0) ", 0), 0u) << text;
    EXPECT_NE(text.find("\n1) "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    testing::internal::CaptureStdout();
    mng.printGameList();
    // Each row is the index in the list followed by the two ids, which are equal here because
    // humanGame() passes one number for both.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GameMng::printGameList sz2\n0, 11, 11\n1, 12, 12\n");

    // Only marks the games as stopped. Returning, ending and deleting them is left to the passes:
    // two to leave the list and nineteen more to be deleted, so 25 leaves some room.
    mng.removeAllGames();
    EXPECT_EQ(a->getState(), GameState::stopped);
    passes(mng, 25);
    EXPECT_EQ(mng.gameList_size(), 0);
    EXPECT_EQ(mng.getDeletedGameCount(), 2);
}

TEST(GameMngGames, InfiniteKindIgnoresTheTimeControlGiven)
{
    ProbeMng mng;
    TimeControllerRecord tc;
    tc.timeController.setup(TimeControlMode::movetime, 0, 2, 0, 0.5);
    // The longer form of createMatch(), which takes a time control record. For this type the game
    // must come out as infinite although the record sets a move time.
    Game* game = mng.createMatch(ChessVariant::standard, GameType::unused6, 1, 1, Game::NewGameType::plain, "Ann",
                                 "Bob", 0, 0, "", {}, nullptr, &tc);
    mng.stopTicking();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->isTimeControlInfinite());
    // The same record with a normal game is the counter-check: it shows that the type, not the
    // record, made the first game infinite.
    Game* timed = mng.createMatch(ChessVariant::standard, GameType::normal, 2, 2, Game::NewGameType::plain, "Ann",
                                  "Bob", 0, 0, "", {}, nullptr, &tc);
    mng.stopTicking();
    ASSERT_NE(timed, nullptr);
    EXPECT_FALSE(timed->isTimeControlInfinite());
    // Neither game is stopped, so the tick would not return them by itself. Handed back directly,
    // a game leaves the list in the first pass and is deleted nineteen passes later, in the 20th;
    // 22 leaves two spare.
    mng.returnGame(game);
    mng.returnGame(timed);
    passes(mng, 22);
    EXPECT_EQ(mng.getDeletedGameCount(), 2);
}

TEST(GameMngGames, TournamentGameIsReturnedAndCompletedOnce)
{
    ProbeMng mng(true);
    std::atomic<int> returned{0};
    GameCallback extra;
    // The callback passed at creation is attached from the start, so it sees the return that the
    // tick triggers later.
    extra.addHapendedEvent(1, [&](const Game*, GameEvent e, const MoveFull&) {
        if (e == GameEvent::returned) ++returned;
    });
    Game* game = humanGame(mng, GameType::tournament, "Ann", "Bob", &extra);
    ASSERT_NE(game, nullptr);
    game->setState(GameState::stopped);
    // A single pass takes the game from stopped to ending. The returned event and matchCompleted()
    // both belong to that step.
    passes(mng, 1);
    EXPECT_EQ(game->getState(), GameState::ending);
    EXPECT_EQ(returned.load(), 1);
    EXPECT_EQ(mng.completed.load(), 1);
    EXPECT_EQ(mng.lastCompleted, game);
    // Shown by a view: the tournament manager keeps an ended game listed.
    game->viewCount = 1;
    // The game stays in the list through several passes here, so a manager that looked only at
    // list membership would return it again. The counts below must still be 1.
    passes(mng, 3);
    EXPECT_EQ(game->getState(), GameState::ended);
    EXPECT_EQ(mng.gameList_size(), 1);
    EXPECT_EQ(returned.load(), 1);
    EXPECT_EQ(mng.completed.load(), 1);
    // With the last view gone the next pass takes the game off the list, and only then does its
    // deletion countdown start.
    game->viewCount = 0;
    passes(mng, 1);
    EXPECT_EQ(mng.gameList_size(), 0);
    passes(mng, 20);
    EXPECT_EQ(mng.getDeletedGameCount(), 1);
}

TEST(GameMngGames, ShownNormalGameStaysStoppedUntilReleased)
{
    ProbeMng mng;
    Game* game = humanGame(mng, GameType::normal);
    ASSERT_NE(game, nullptr);
    game->viewCount = 1;
    game->setState(GameState::stopped);
    // A view on a stopped normal game holds off the return as well, so its state doesn't move and
    // no completion is reported, however many passes run.
    passes(mng, 3);
    EXPECT_EQ(game->getState(), GameState::stopped);
    EXPECT_EQ(mng.completed.load(), 0);

    // An ended game of this manager leaves the list even while shown.
    mng.returnGame(game);
    passes(mng, 1);
    EXPECT_EQ(mng.gameList_size(), 0);
    EXPECT_EQ(mng.deletingGameList_size(), 1);
    game->viewCount = 0;
    passes(mng, 20);
    EXPECT_EQ(mng.getDeletedGameCount(), 1);
}

TEST(GameMngGames, OtherKindsAreNotReturnedByTheTick)
{
    ProbeMng mng;
    // These types have no view and are stopped, which would be enough for a normal game to be
    // returned. Here the type alone must hold them back.
    for (GameType type : {GameType::analysisTreeView, GameType::wholeGameAnalysis, GameType::analyserEngine}) {
        Game* game = humanGame(mng, type);
        ASSERT_NE(game, nullptr);
        game->setState(GameState::stopped);
    }
    passes(mng, 3);
    EXPECT_EQ(mng.gameList_size(), 3);
    EXPECT_EQ(mng.completed.load(), 0);
    // Walking by index works because returnGame() leaves the list as it is; a game is taken out
    // only by a later pass. If it were removed at once, index 2 would already be past the end.
    for (int i = 0; i < 3; ++i) mng.returnGame(mng.gameList_at(i));
    passes(mng, 22);
    EXPECT_EQ(mng.getDeletedGameCount(), 3);
}

TEST(GameMngDeletion, NoEarlierThanNineteenPassesAfterLeavingTheList)
{
    ProbeMng mng;
    Game* game = humanGame(mng, GameType::normal);
    ASSERT_NE(game, nullptr);
    // Taken while the game is alive. It follows the game without keeping it, so its expiry shows
    // the moment of deletion.
    const GameHandle handle = game->handle();
    stopAndEnd(mng, game);
    // Pass 18 must still leave the game alone and pass 19 must delete it, so the two calls pin the
    // delay from both sides.
    passes(mng, 18);
    EXPECT_EQ(mng.getDeletedGameCount(), 0);
    EXPECT_FALSE(handle.expired());
    passes(mng, 1);
    EXPECT_EQ(mng.getDeletedGameCount(), 1);
    EXPECT_EQ(mng.deletingGameList_size(), 0);
    EXPECT_TRUE(handle.expired());
}

// A game handed back while another thread is still inside it (a move, a
// reset, a listener of its bundle) is kept until that thread has left.
TEST(GameMngDeletion, WaitsForWorkStillUnderWay)
{
    // Two ways to be inside a game by holding one of its mutexes, and two by running a listener of
    // its callback bundle. The deletion has to notice all four.
    enum class Busy { moveMutex, stateMutex, eventListener, logListener };
    for (Busy busy : {Busy::moveMutex, Busy::stateMutex, Busy::eventListener, Busy::logListener}) {
        SCOPED_TRACE(static_cast<int>(busy));
        // A new manager for each round, so the deleted count starts at 0 and can be compared with
        // absolute numbers.
        ProbeMng mng;
        std::atomic<bool> inside{false}, release{false};
        // Counts work done on the game after the wait. It must end at 1, which shows that the
        // thread got through its last access.
        std::atomic<int> afterwards{0};
        // The slow listener reads the game after its wait, as an engine
        // thread finishing a callback would.
        auto slow = [&](const Game* g) {
            // Tells the test thread that the listener is now inside the game; from here it stays
            // there until release is set.
            inside = true;
            while (!release) std::this_thread::sleep_for(1ms);
            // Reads through the board on purpose after the wait: had the passes deleted the game
            // meanwhile, this would touch freed memory.
            if (g->getBoard()) afterwards += static_cast<int>(g->getBoard()->getFen(false, false).size() > 0);
            inside = false;
        };
        GameCallback extra;
        extra.addHapendedEvent(2, [&](const Game* g, GameEvent e, const MoveFull&) {
            // Only moveMade blocks. The events raised by creating, stopping and ending the game
            // come on the test thread, which is the one that sets release, so waiting on those
            // would hang the test.
            if (e == GameEvent::moveMade) slow(g);
        });
        // Log lines are not filtered, so whichever thread logs for this game waits in slow() until
        // release.
        extra.logFuncs[2] = [&](const Game* g, const EngineLog&) { slow(g); };

        Game* game = humanGame(mng, GameType::normal, "Ann", "Bob", &extra);
        ASSERT_NE(game, nullptr);
        const GameHandle handle = game->handle();
        // Out of the list and detached, one pass before its countdown runs out.
        game->deleteCountdown = 2;
        stopAndEnd(mng, game);
        std::thread worker([&, game] {
            switch (busy) {
            case Busy::moveMutex:
            case Busy::stateMutex: {
                // Picks the mutex itself, not a copy, and holds it through the whole wait, the way
                // a long move or state change would.
                std::lock_guard<std::mutex> hold(busy == Busy::moveMutex ? game->moveMutex : game->stateMutex);
                inside = true;
                while (!release) std::this_thread::sleep_for(1ms);
                afterwards += game->getBoard() ? 1 : 0;
                inside = false;
                break;
            }
            case Busy::eventListener:
                // Calls the bundle directly, so the listener runs on this thread without a real
                // move and without the game's mutexes being taken here.
                game->getCallback().hasEvent(game, GameEvent::moveMade, MoveFull::illegalMove);
                break;
            case Busy::logListener:
                game->getCallback().log(game, EngineLog("Ann", "slow line", LogType::received));
                break;
            }
        });
        // The passes may begin only once the worker is inside. Earlier, the next pass would find
        // an idle game and delete it under the worker's feet.
        ASSERT_TRUE(mngWaitFor([&] { return inside.load(); }, 2000ms));
        // Idle, the game would go in the first of these. The passes must also come back at once
        // and not wait for the worker, because it is this same thread that lets the worker go
        // afterwards.
        passes(mng, 5);
        EXPECT_EQ(mng.getDeletedGameCount(), 0);
        EXPECT_FALSE(handle.expired());

        release = true;
        worker.join();
        EXPECT_EQ(afterwards.load(), 1);
        // The countdown ran out long ago, so one pass after the worker has left is enough; the
        // delay isn't started again.
        passes(mng, 1);
        EXPECT_EQ(mng.getDeletedGameCount(), 1);
        EXPECT_TRUE(handle.expired());
    }
}

// A late answer (a book probe) reaches the game only through its handle; a
// game deleted meanwhile waits for an answer being delivered, then drops
// later ones.
TEST(GameMngDeletion, LateAnswerIsSafe)
{
    ProbeMng mng;
    Game* game = humanGame(mng, GameType::normal);
    ASSERT_NE(game, nullptr);
    const GameHandle handle = game->handle();
    // The pass that ends the game already takes one off, so after stopAndEnd() the very next pass
    // is the one that deletes.
    game->deleteCountdown = 2;
    stopAndEnd(mng, game);
    std::atomic<bool> inside{false};
    std::atomic<int> seen{0};
    std::thread answer([&] {
        handle.withGame([&](Game* g) {
            inside = true;
            // Holds the game inside withGame() while the pass below tries to delete it. The time
            // is fixed because that pass waits for the answer, so the test thread could not
            // release it by a flag.
            std::this_thread::sleep_for(150ms);
            seen += g->getBoard() ? 1 : 0;
        });
    });
    ASSERT_TRUE(mngWaitFor([&] { return inside.load(); }, 2000ms));
    // Unlike a busy mutex or listener, an answer under way makes the pass wait instead of putting
    // the deletion off: this one pass is enough for the deleted count to be 1.
    passes(mng, 1);
    answer.join();
    EXPECT_EQ(seen.load(), 1);
    EXPECT_EQ(mng.getDeletedGameCount(), 1);
    // After the deletion withGame() returns false and doesn't run the function, so seen stays at
    // 1.
    EXPECT_FALSE(handle.withGame([&](Game*) { ++seen; }));
    EXPECT_EQ(seen.load(), 1);
}

namespace {

// A player whose go() waits for the test, as a slow start of the next
// player on the mover's thread would.
class SlowStartPlayer : public Player {
public:
    // Carries the human prefix and type, so the game treats it like an ordinary human apart from
    // the blocking go().
    SlowStartPlayer() : Player("hm::Slow", PlayerType::human) {}
    bool kickStart() override
    {
        setState(PlayerState::ready);
        return true;
    }
    bool go() override
    {
        // Runs on the thread that made the previous move. It stays in here, and so inside that
        // move, until the test sets release.
        inside = true;
        while (!release) std::this_thread::sleep_for(1ms);
        setState(PlayerState::playing);
        return true;
    }
    bool goPonder() override { return true; }
    // Says yes at any time, so nothing in the player itself delays its removal. What keeps it
    // attached in the test is the move still under way.
    bool isSafeToDeattach() const override { return true; }
    void prepareToDeattach() override {}
    std::atomic<bool> inside{false}, release{false};
};

}  // namespace

// A move being made when the game ends (the mover goes on to start the
// next player) keeps both players attached and alive until it is done.
TEST(GameMngDeletion, EndedGameKeepsItsPlayersWhileAMoveIsUnderWay)
{
    ProbeMng mng;
    Game* game = humanGame(mng, GameType::normal, "Ann", "Bob");
    ASSERT_NE(game, nullptr);
    // Handed over to the game by changePlayer() and not deleted here. After the final passes the
    // pointer must not be used.
    auto* slow = new SlowStartPlayer;
    // Detaching gives the old player back to the caller, who has to free it.
    delete game->deattachPlayer(Side::black);
    game->changePlayer(slow, Side::black);
    slow->kickStart();
    passes(mng, 1);
    // White's move runs from here into go() of the new Black player and blocks there, so
    // moveFromPlayer() has not returned when the game is stopped.
    std::thread mover([game] {
        const Move e4 = game->getBoard()->moveFromString_coordinate("e2e4", moveFormat);
        game->moveFromPlayer(false, e4, "e2e4", Side::white, EngineComputingState::thinking, 1, -1, -1);
    });
    ASSERT_TRUE(mngWaitFor([&] { return slow->inside.load(); }, 2000ms));
    game->setState(GameState::stopped);
    // Two passes would take an idle game off the list. After four, both players must still be
    // attached and the game must not have reached the deleting list.
    passes(mng, 4);
    EXPECT_EQ(game->getPlayer(Side::black), slow);
    EXPECT_NE(game->getPlayer(Side::white), nullptr);
    EXPECT_EQ(mng.deletingGameList_size(), 0);

    slow->release = true;
    // Joined before the next pass, so the move is certain to be over and one pass can finish the
    // ending that was held back.
    mover.join();
    passes(mng, 1);
    EXPECT_EQ(mng.gameList_size(), 0);
    EXPECT_EQ(mng.deletingGameList_size(), 1);
    passes(mng, 20);
    EXPECT_EQ(mng.getDeletedGameCount(), 1);
}

TEST(GameMngPlayers, HumanChangesAndIdentity)
{
    ProbeMng mng;
    std::atomic<int> stateEvents{0};
    GameCallback extra;
    extra.addHapendedEvent(3, [&](const Game*, GameEvent e, const MoveFull&) {
        if (e == GameEvent::stateChanged) ++stateEvents;
    });
    Game* game = humanGame(mng, GameType::normal, "Ann", "Bob", &extra);
    ASSERT_NE(game, nullptr);
    Player* white = game->getPlayer(Side::white);
    const std::string whiteName = white->getName();
    const std::string blackName = game->getPlayer(Side::black)->getName();

    // A null game is refused with false, as in reloadPlayer() below.
    EXPECT_FALSE(mng.changePlayers(nullptr, "x", "y"));
    const int eventsBefore = stateEvents.load();
    // The full names the players already have, prefix included. Nothing changes, so the result is
    // false and no state event is sent.
    EXPECT_FALSE(mng.changePlayers(game, whiteName, blackName));
    EXPECT_EQ(stateEvents.load(), eventsBefore);

    // Another human name: the same object takes the new name, no change reported.
    EXPECT_FALSE(mng.changePlayer(game, "Eve", Side::white, true));
    EXPECT_EQ(game->getPlayer(Side::white), white);
    EXPECT_EQ(Human::getPureHumanName(white->getName()), "Eve");
    EXPECT_FALSE(mng.changePlayers(game, "Fay", "Gus"));
    // A change between human names must not reset the game, unlike swapping in another engine,
    // which puts it into the reset state.
    EXPECT_NE(game->getState(), GameState::reset);

    // Side::none means whichever side the engine plays. With two humans there is none, and naming
    // a human's side doesn't help either.
    EXPECT_FALSE(mng.reloadPlayer(game, Side::none));
    EXPECT_FALSE(mng.reloadPlayer(game, Side::white));
    EXPECT_FALSE(mng.reloadPlayer(nullptr, Side::white));

    // These values belong to the manager and are kept per side; they don't rename the players of
    // the running game. Each setter is read back for its own side and for the other one, to catch
    // mixed-up slots.
    mng.setHumanName("Hal", Side::white);
    mng.setHumanCountryCode("se", Side::white);
    mng.setHumanLogoPath("/tmp/hal.png", Side::black);
    EXPECT_EQ(mng.getHumanName(Side::white), "Hal");
    EXPECT_EQ(mng.getHumanName(Side::black), "");
    EXPECT_EQ(mng.getHumanCountryCode(Side::white), "se");
    EXPECT_EQ(mng.getHumanLogoPath(Side::black), "/tmp/hal.png");
    EXPECT_EQ(mng.getHumanLogoPath(Side::white), "");
    // Side::none has no slot, so the value is dropped and the getter doesn't return it.
    mng.setHumanName("nobody", Side::none);
    EXPECT_EQ(mng.getHumanName(Side::none), "");

    mng.returnGame(game);
    passes(mng, 21);
    EXPECT_EQ(mng.getDeletedGameCount(), 1);
}

TEST(GameMngPlayers, BulkOperations)
{
    ProbeMng mng;
    Game* g1 = humanGame(mng, GameType::normal, "Ann", "Bob", nullptr, 1);
    Game* g2 = humanGame(mng, GameType::normal, "Bob", "Cid", nullptr, 2);
    Game* g3 = humanGame(mng, GameType::normal, "Dan", "Eve", nullptr, 3);
    Game* g4 = humanGame(mng, GameType::unused2, "Fay", "Gus", nullptr, 4);
    ASSERT_TRUE(g1 && g2 && g3 && g4);
    // Taken from the player because the manager compares full names; the plain "Bob" would match
    // no game.
    const std::string bob = g1->getPlayer(Side::black)->getName();

    EXPECT_TRUE(mng.isPlaying(bob));
    EXPECT_FALSE(mng.isPlaying("Bob"));   // names compare whole, prefix included
    EXPECT_FALSE(mng.hasMyRemoteGame());

    std::atomic<int> events{0};
    std::function<void(const Game*, GameEvent, const MoveFull&)> fn = [&](const Game*, GameEvent e,
                                                                         const MoveFull&) {
        if (e == GameEvent::gameOver) ++events;
    };
    // Adds the listener to games that already exist, under an id by which it can be taken out
    // again.
    mng.addHapendedEvent(42, fn);

    // Bob plays Black in g1 (White wins) and White in g2 (Black wins).
    mng.resignAllGames(bob);
    // Results are written from White's point of view: Black resigning in g1 is a win, White
    // resigning in g2 is a loss.
    EXPECT_EQ(g1->getBoard()->result.result, ResultType::win);
    EXPECT_EQ(g1->getBoard()->result.reason, ReasonType::resign);
    EXPECT_EQ(g2->getBoard()->result.result, ResultType::loss);
    EXPECT_TRUE(g3->getBoard()->result.isNone());
    EXPECT_EQ(events.load(), 2);
    // Games already over are left alone.
    mng.resignAllGames(bob);
    EXPECT_EQ(g1->getBoard()->result.result, ResultType::win);
    EXPECT_EQ(events.load(), 2);
    // Both of his games are still listed but decided, so a finished game doesn't count as playing.
    EXPECT_FALSE(mng.isPlaying(bob));

    // Type 2 games never get the listener.
    g4->gameOver(Side::white, ReasonType::resign);
    EXPECT_EQ(events.load(), 2);
    // Removed before g3 ends, so that ending goes uncounted and the total stays at the two
    // resignations.
    mng.removeHapendedEvent(42);
    g3->gameOver(Side::white, ReasonType::resign);
    EXPECT_EQ(events.load(), 2);

    const std::string dan = g3->getPlayer(Side::white)->getName();
    g3->viewCount = 1;   // keep it from the tick while we look
    // Closing acts at once, without waiting for a tick, and touches only games with this player:
    // g3 goes to ending while g1 stays stopped.
    mng.closeAllGames(dan);
    EXPECT_EQ(g3->getState(), GameState::ending);
    EXPECT_EQ(g1->getState(), GameState::stopped);

    // Takes g1 and g2 together, as the player is in both. g4 has neither of the names closed so
    // far, so it is handed back separately.
    mng.closeAllGames(bob);
    mng.returnGame(g4);
    passes(mng, 22);
    EXPECT_EQ(mng.getDeletedGameCount(), 4);
}

TEST(GameMngPlayers, RemoteGames)
{
    ProbeMng mng;
    Game* both = humanGame(mng, GameType::normal, "rm::peer:sf", "rm::other:sf", nullptr, 1);
    ASSERT_NE(both, nullptr);
    // The rest depends on these names being taken as remote players. If they became humans, the
    // later checks would say nothing about remote games.
    ASSERT_TRUE(RemotePlayer::isRemoteName(both->getPlayer(Side::white)->getName()));
    EXPECT_FALSE(mng.hasMyRemoteGame());   // two remote players: not ours
    Game* mine = humanGame(mng, GameType::normal, "rm::peer:sf", "Ann", nullptr, 2);
    Game* decided = humanGame(mng, GameType::normal, "Bob", "rm::peer:sf", nullptr, 3);
    Game* local = humanGame(mng, GameType::normal, "Cid", "Dan", nullptr, 4);
    ASSERT_TRUE(mine && decided && local);
    EXPECT_TRUE(mng.hasMyRemoteGame());

    // The local side resigns: Black against a remote White, White against a remote Black.
    mine->viewCount = decided->viewCount = 1;
    // Creating a further game below starts the timer for a moment, and a stopped game without a
    // view could then be returned before its state is checked.
    both->viewCount = local->viewCount = 1;
    decided->gameOver(Side::white, ReasonType::mate);   // already over: left alone
    mng.resignAllRemoteGames();
    EXPECT_EQ(mine->getBoard()->result.result, ResultType::win);
    EXPECT_EQ(mine->getBoard()->result.reason, ReasonType::resign);
    // With two remote players it is White who is entered as resigning, the same as for a local
    // White against a remote Black.
    EXPECT_EQ(both->getBoard()->result.result, ResultType::loss);
    EXPECT_EQ(decided->getBoard()->result.reason, ReasonType::mate);
    EXPECT_TRUE(local->getBoard()->result.isNone());

    // Still undecided, so it separates the two forms of closing below.
    Game* open = humanGame(mng, GameType::normal, "rm::peer:sf", "Eve", nullptr, 5);
    ASSERT_NE(open, nullptr);
    // With true only games that are over are closed; with false the undecided ones go too. The
    // game without a remote player is left alone in both cases.
    mng.closeAllRemoteGames(true);
    EXPECT_EQ(mine->getState(), GameState::ending);
    EXPECT_EQ(both->getState(), GameState::ending);
    EXPECT_NE(open->getState(), GameState::ending);
    EXPECT_NE(local->getState(), GameState::ending);
    mng.closeAllRemoteGames(false);
    EXPECT_EQ(open->getState(), GameState::ending);
    EXPECT_NE(local->getState(), GameState::ending);
    mng.returnGame(local);
    passes(mng, 22);
    EXPECT_EQ(mng.getDeletedGameCount(), 5);
    EXPECT_TRUE(mngWaitFor([&] {
        // The manager's timer is stopped, so nothing else ticks the pool here. Its players go over
        // several ticks, not in the call that deletes the game.
        playerMng.tick();
        return playerMng.playerCount() == 0;
    }, 5000ms)) << playerMng.toString();
}

TEST(GameMngPlayers, ResignListenerEndsTheGame)
{
    ProbeMng mng;
    Game* game = humanGame(mng, GameType::normal);
    ASSERT_NE(game, nullptr);
    // A resignation without a player is ignored. Only the second call, which names White's player,
    // decides the game.
    game->getCallback().resign(game, nullptr);
    EXPECT_TRUE(game->getBoard()->result.isNone());
    game->getCallback().resign(game, game->getPlayer(Side::white));
    EXPECT_EQ(game->getBoard()->result.result, ResultType::loss);
    EXPECT_EQ(game->getBoard()->result.reason, ReasonType::resign);
    mng.returnGame(game);
    passes(mng, 21);
}

TEST(GameMngGames, BookProbeGoesToTheManagersBooks)
{
    // The GNU Chess book (Debian's gnuchess-book) knows the start position.
    const std::string bookPath = "/usr/share/games/gnuchess/book.bin";
    // The file isn't part of the test data, so a machine without it skips the test instead of
    // failing.
    if (!std::ifstream(bookPath)) GTEST_SKIP() << "book missing: " << bookPath;
    installBookFactories();
    installBookGameAccess();
    ProbeMng mng;
    Game* game = humanGame(mng, GameType::normal);
    ASSERT_NE(game, nullptr);
    // A plain int is enough because the answer is delivered before probe() returns, on this
    // thread; the count is checked right after each call.
    int calls = 0;
    Move got = Move::illegalMove;
    auto answer = [&](Move m) {
        ++calls;
        got = m;
    };
    game->getCallback().probe(game, true, answer);
    // With no book the answer still comes, carrying an invalid move, so a caller waiting for a
    // reply isn't left hanging.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got.isValid());   // no book yet

    ASSERT_TRUE(mng.bookMng.add(ChessVariant::standard, bookPath));
    game->getCallback().probe(game, true, answer);
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(got.isValid());
    // Validity alone says little about the position, so the move is also tried against the legal
    // moves of the game's board.
    EXPECT_TRUE(game->getBoard()->checkMake(got.from, got.dest, got.promotion));
    mng.returnGame(game);
    passes(mng, 21);
    EXPECT_EQ(mng.getDeletedGameCount(), 1);
}

// ---- real engines ----

namespace {

// Engine configurations for one test, taken out of the list again at its
// end (the list unlinks entries, it never frees them).
class EngineConfigs {
public:
    void add(const std::string& name, const std::string& program)
    {
        auto config = std::make_unique<Config>();
        config->name = config->fullName = name;
        config->protocol = Protocol::uci;
        config->command = program;
        config->detailsPending = false;
        // The list keeps the raw pointer, while the unique_ptr goes on owning the object. Moving
        // that pointer into the vector doesn't move the Config, so the listed address stays good.
        ASSERT_TRUE(configMng.insert(config.get(), false));
        configs.push_back(std::move(config));
    }
    ~EngineConfigs()
    {
        // Unlinks by name while the objects still exist; the vector frees them after this body.
        // The name must therefore not be changed after add().
        for (const auto& config : configs) configMng.remove(config->name);
    }

private:
    std::vector<std::unique_ptr<Config>> configs;
};

}  // namespace

TEST(GameMngEngines, ReplaceAndReloadAnEngine)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    // Declared before the manager so that it is destroyed after it: games and engines are gone
    // before their configurations are.
    EngineConfigs configs;
    configs.add("gmng-sf-one", sf);
    configs.add("gmng-sf-two", sf);
    ProbeMng mng;
    // Created directly and not through humanGame(), which would stop the timer. Here the timer has
    // to drive the engine's start and later the deletion.
    Game* game = mng.createMatch(ChessVariant::standard, GameType::normal, 1, 1, Game::NewGameType::plain,
                                 "gmng-sf-one", "Ann", "", {}, nullptr);
    ASSERT_NE(game, nullptr);
    Player* first = game->getPlayer(Side::white);
    ASSERT_EQ(first->getType(), PlayerType::engine);
    game->kickStart();
    ASSERT_TRUE(mngWaitFor([&] { return game->getState() == GameState::pausing; }, 10000ms))
        << Game::gameState2String(game->getState());
    // A started game first comes to rest in pausing, and this lets it go on to playing, so the
    // reload below hits a game that is really running.
    game->flipPause();
    ASSERT_TRUE(mngWaitFor([&] { return game->getState() == GameState::playing; }, 2000ms));

    // The engine's own side, whichever colour it plays.
    EXPECT_TRUE(mng.reloadPlayer(game, Side::none));
    Player* second = game->getPlayer(Side::white);
    // Swapped out only once it runs: an engine told to quit while its
    // process is still being launched would start anyway.
    ASSERT_TRUE(mngWaitFor([&] { return second->getState() == PlayerState::ready || second->getState() == PlayerState::playing; }, 10000ms))
        << second->getStateName();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getName(), "gmng-sf-one");

    // Black's current name is passed unchanged, so only White is swapped. A new engine is a real
    // change: the call returns true and the game is reset.
    EXPECT_TRUE(mng.changePlayers(game, "gmng-sf-two", game->getPlayer(Side::black)->getName()));
    EXPECT_EQ(game->getState(), GameState::reset);
    EXPECT_EQ(game->getPlayer(Side::white)->getName(), "gmng-sf-two");

    // On the timer a pass takes about 0.64 s, so the usual nineteen passes would add some 12 s to
    // the run.
    game->deleteCountdown = 3;
    mng.returnGame(game);
    ASSERT_TRUE(mngWaitFor([&] { return mng.getDeletedGameCount() == 1; }, 30000ms));
    ASSERT_TRUE(mngWaitFor([&] { return playerMng.playerCount() == 0; }, 15000ms)) << playerMng.toString();
    // Only after both waits, since it is the manager's ticks that delete the game and let the pool
    // drop its engines.
    mng.stopTicking();
}

// Twenty fast games through the manager: each is returned by the tick,
// deleted, and no engine process stays.
TEST(GameMngEngines, TwentyGamesEndReturnedAndDeleted)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    EngineConfigs configs;
    configs.add("gmng-sf-a", sf);
    configs.add("gmng-sf-b", sf);

    ProbeMng mng;
    mng.gameConfig.mode = true;
    mng.gameConfig.tablebase = false;
    // Cuts long games short, so that twenty of them fit into the time limit.
    mng.gameConfig.drawIfGameLengthOver = 40;
    mng.gameConfig.scoreDrawMode = false;

    std::atomic<int> returned{0}, over{0};
    // The listener may run for several games at once and on other threads; the set needs a lock
    // where the counters manage with atomics.
    std::mutex seenMutex;
    std::set<int> seen;   // id numbers: a deleted game's address may come back
    GameCallback extra;
    extra.addHapendedEvent(5, [&](const Game* g, GameEvent e, const MoveFull&) {
        if (e == GameEvent::returned) {
            ++returned;
            std::lock_guard<std::mutex> guard(seenMutex);
            seen.insert(g->getIdNumber());
        }
        if (e == GameEvent::gameOver) ++over;
    });

    const int total = 20, concurrent = 4;
    std::vector<int> pids;
    int created = 0;
    auto start = [&](int n) {
        TimeControllerRecord tc;
        if (n % 2) tc.timeController.setup(TimeControlMode::depth, 2, 0, 0, 0.5);
        else tc.timeController.setup(TimeControlMode::movetime, 0, 0.02, 0, 0.5);
        // Even n gives the second engine White, so colours alternate from game to game, as does
        // the kind of limit: game 3 is played to a depth with the first engine as White, game 4 by
        // move time with the second.
        const bool swap = n % 2 == 0;
        Game* game = mng.createMatch(ChessVariant::standard, GameType::demoTournament, n, 1000 + n,
                                     Game::NewGameType::plain, swap ? "gmng-sf-b" : "gmng-sf-a",
                                     swap ? "gmng-sf-a" : "gmng-sf-b", 0, 0, "", {}, &extra, &tc);
        ASSERT_NE(game, nullptr);
        // The deletion delay itself is tested with humans; keep this run short.
        game->deleteCountdown = 3;
        game->kickStart();
    };
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    while (mng.getDeletedGameCount() < total && std::chrono::steady_clock::now() < deadline) {
        // Returned games waiting for deletion no longer count, so more than four can exist at a
        // time while only four are in play.
        const int live = created - returned.load();
        if (created < total && live < concurrent) {
            start(created++);
            continue;
        }
        {
            // Engines' process ids, for the check at the end.
            std::lock_guard<std::mutex> guard(mng.gameListMutex);
            for (Game* g : mng.gameList) {
                for (Side side : {Side::white, Side::black}) {
                    auto engine = dynamic_cast<Engine*>(g->getPlayer(side));
                    // Skips engines whose process has no id yet; a later round picks them up. The
                    // same id is collected many times over and thinned out at the end.
                    if (engine && engine->getPid() > 0) pids.push_back(engine->getPid());
                }
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(mng.getDeletedGameCount(), total);
    EXPECT_EQ(mng.getCreatedGameCount(), total);
    EXPECT_EQ(returned.load(), total);
    // Together with the count above this shows that each game was returned exactly once: twenty
    // events with twenty different ids.
    EXPECT_EQ(seen.size(), static_cast<size_t>(total));
    EXPECT_EQ(over.load(), total);
    EXPECT_EQ(mng.gameList_size(), 0);
    EXPECT_EQ(mng.deletingGameList_size(), 0);

    // The pool lets the quitting engines go while the manager still ticks.
    EXPECT_TRUE(mngWaitFor([&] { return playerMng.playerCount() == 0 && playerMng.hardPlayerCount() == 0; }, 20000ms))
        << playerMng.playerCount();
    mng.shutdown();
    // std::unique drops only neighbouring duplicates, so the ids have to be sorted first.
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    // Two engines in each of twenty games make at least 40 different processes. Fewer would mean
    // some were missed, and the check below would then prove less than it seems to.
    EXPECT_GE(pids.size(), static_cast<size_t>(2 * total));
    for (int pid : pids) EXPECT_FALSE(isRunning(pid)) << pid;
}

// The tablebase folders edited and the tables registered again, as the
// preferences do on the interface's thread, while Stockfish games play
// endgames that the tables adjudicate: every game ends and is deleted.
TEST(GameMngEngines, FolderEditsWhileStockfishGamesAdjudicateByTables)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    QVG_REQUIRE_DATA("syzygy", tables);
    EngineConfigs configs;
    configs.add("gmng-sf-tb-a", sf);
    configs.add("gmng-sf-tb-b", sf);
    // Paths and adjudication mode are static, shared with whatever tests run after this one, so
    // the old values are kept and put back at the end.
    const std::string savedPath = GameMng::getSyzygyPathForEngines();
    const std::string savedAdjudication = GameMng::getSyzygyAdjudicationPath();
    const bool savedMode = GameConfig::egtbAdjudicationMode.load();
    GameConfig::egtbAdjudicationMode = true;

    ProbeMng mng;
    mng.gameConfig.mode = true;
    mng.gameConfig.tablebase = true;
    mng.gameConfig.tablebaseMaxPieces = 5;
    mng.gameConfig.drawIfGameLengthOver = 60;
    mng.gameConfig.scoreDrawMode = false;

    // Six men: a capture or two brings the tables in.
    const char* const fens[] = {"4k3/8/8/3pp3/3PP3/8/8/4K3 w - - 0 1", "4k3/3p4/8/2p5/2P5/8/3P4/4K3 b - - 0 1"};
    std::atomic<int> byTables{0};
    GameCallback ends;
    ends.addHapendedEvent(5, [&](const Game* g, GameEvent e, const MoveFull&) {
        // Counts only games the tables decided; those ended by mate, length or other rules are
        // ignored.
        if (e == GameEvent::gameOver && g->getBoard() && g->getBoard()->result.reason == ReasonType::adjudication_egtb)
            ++byTables;
    });
    auto start = [&](int n) {
        TimeControllerRecord tc;
        tc.timeController.setup(TimeControlMode::depth, 3, 0, 0, 0.5);
        Game* game = mng.createMatch(ChessVariant::standard, GameType::demoTournament, n, 2000 + n,
                                     Game::NewGameType::plain, n % 2 ? "gmng-sf-tb-a" : "gmng-sf-tb-b",
                                     n % 2 ? "gmng-sf-tb-b" : "gmng-sf-tb-a", 0, 0, fens[n % 2], {}, &ends, &tc);
        // Returns a bool because a gtest ASSERT can't be used in a function with a result; the
        // callers assert on it instead.
        if (!game) return false;
        game->deleteCountdown = 3;
        game->kickStart();
        return true;
    };
    const int total = 4;
    for (int n = 0; n < total; ++n) ASSERT_TRUE(start(n));
    int edits = 0;
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    while (mng.getDeletedGameCount() < total && std::chrono::steady_clock::now() < deadline) {
        // Edits 0 and 1 set the tables, edit 2 an empty path, edit 3 the tables again, and so on,
        // so the running games see the tables both come and go.
        const std::string folder = edits % 3 == 2 ? std::string() : tables;
        GameMng::setSyzygyPath(folder);
        GameMng::setSyzygyAdjudicationPath(folder);
        Tablebase::SyzygyTablebase::tb_init(folder);
        ++edits;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(mng.getDeletedGameCount(), total);
    // At least four edits, so the cycle has gone through an empty path and back to the tables
    // while the manager was at work.
    EXPECT_GT(edits, 3);
    // Probes while the tables are being registered again fail, so how many of
    // those games the tables end depends on timing; once the edits stop, the
    // tables of the last folder adjudicate the next game.
    GameMng::setSyzygyPath(tables);
    GameMng::setSyzygyAdjudicationPath(tables);
    Tablebase::SyzygyTablebase::tb_init(tables);
    // Read after the first four games are deleted, so none of them can raise the count any more
    // and the next game must add exactly one.
    const int before = byTables.load();
    ASSERT_TRUE(start(total));
    EXPECT_TRUE(mngWaitFor([&] { return mng.getDeletedGameCount() == total + 1; }, 120000ms));
    EXPECT_EQ(byTables.load(), before + 1);
    EXPECT_TRUE(mngWaitFor([&] { return playerMng.playerCount() == 0; }, 20000ms)) << playerMng.playerCount();
    // Comes before the old paths are restored, so that no tick of this manager is left to work
    // with them half changed.
    mng.shutdown();

    GameMng::setSyzygyPath(savedPath);
    GameMng::setSyzygyAdjudicationPath(savedAdjudication);
    // Setting the path alone isn't enough: the tables have to be registered again from the
    // restored folder.
    Tablebase::SyzygyTablebase::tb_init(savedAdjudication);
    GameConfig::egtbAdjudicationMode = savedMode;
}
