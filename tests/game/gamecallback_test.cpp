/*
 * Exercises GameCallback, a bundle of listener maps keyed by id plus single functions such as
 * probeFunc, without building a real game. A FakeGame is passed around as a Game pointer, and the
 * functions in fakeAccess turn it back whenever the bundle asks about the game. The earlier tests
 * cover registering, removing, copying, merging and firing on one thread. The probe tests follow a
 * request from probe() through probeFunc to the answer, which may come at once, later from another
 * thread, or after the bundle is gone. The last ones check that retire() and remove() hold against
 * calls running on other threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "game/base/gamecallback.h"

using namespace quorvel;

namespace {

// Stands in for a game: the bundle reaches games only through its GameAccess.
struct FakeGame {
    // The defaults describe a running normal game with a board that wants its book probed, so a
    // test sets only the fields it varies.
    GameType type = GameType::normal;
    GameState state = GameState::playing;
    bool hasBoard = true;
    bool shouldProbe = true;
    int idNumber = 4711;
    // Counts clearProbeMap calls, which lets ProbeTable check that one probe clears the map
    // exactly once.
    int probeMapClears = 0;
};

// The pointer is only a token: it is cast back to FakeGame before any field is read. Dropping
// const is needed so that one helper serves both the const accessors and clearProbeMap, and the
// FakeGame objects in these tests are not declared const.
FakeGame* fake(const Game* g) { return reinterpret_cast<FakeGame*>(const_cast<Game*>(g)); }
Game* asGame(FakeGame& f) { return reinterpret_cast<Game*>(&f); }

// Built once by a lambda that is called on the spot, then copied into each bundle that needs it.
// The accessors dereference their argument, so the bundle has to deal with a null game before
// calling them.
const GameAccess fakeAccess = [] {
    GameAccess a;
    a.type = [](const Game* g) { return fake(g)->type; };
    a.state = [](const Game* g) { return fake(g)->state; };
    a.idNumber = [](const Game* g) { return fake(g)->idNumber; };
    a.hasBoard = [](const Game* g) { return fake(g)->hasBoard; };
    a.shouldProbeOpeningBook = [](const Game* g) { return fake(g)->shouldProbe; };
    a.clearProbeMap = [](Game* g) { ++fake(g)->probeMapClears; };
    return a;
}();

class GameCallbackTest : public ::testing::Test {};

// The listeners keep a pointer to this log, so it must stay in place for as long as a bundle may
// still fire them. The vector has no lock, so it suits only tests that fire events on one thread.
struct EventLog {
    std::vector<std::pair<int, GameEvent>> seen;   // listener id, event
    GameCallback::EventFunc listener(int id) {
        return [this, id](const Game*, GameEvent e, const MoveFull&) { seen.emplace_back(id, e); };
    }
};

}  // namespace

TEST_F(GameCallbackTest, EventsReachEveryListenerAndIdsReplace) {
    GameCallback cb;
    cb.gameAccess = fakeAccess;
    EventLog log;
    cb.addHapendedEvent(1, log.listener(1));
    cb.addHapendedEvent(2, log.listener(2));
    cb.addHapendedEvent(2, log.listener(22));       // same id: the second replaces the first
    // Calling an empty std::function throws std::bad_function_call, so hasEvent has to test each
    // entry first.
    cb.eventFuncs[3] = nullptr;                      // an empty entry is skipped
    FakeGame g;
    cb.hasEvent(asGame(g), GameEvent::moveMade, MoveFull::illegalMove);
    ASSERT_EQ(log.seen.size(), 2u);
    std::vector<int> ids{log.seen[0].first, log.seen[1].first};
    // Sorting keeps the check independent of the order in which listeners are called. Id 2 reports
    // as 22 because its second registration won.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 22}));

    log.seen.clear();
    cb.removeHapendedEvent(1);
    cb.removeHapendedEvent(99);                      // absent id: nothing
    cb.hasEvent(asGame(g), GameEvent::stateChanged, MoveFull::illegalMove);
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0], std::make_pair(22, GameEvent::stateChanged));
}

// One shared counter serves six kinds of listener under the same id. After remove(7) only the
// player state listener is left, so a single playerChangeState call brings the counter to exactly
// 1.
TEST_F(GameCallbackTest, RemoveByIdSparesPlayerStateListeners) {
    GameCallback cb;
    cb.gameAccess = fakeAccess;
    int calls = 0;
    cb.logFuncs[7] = [&](const Game*, const EngineLog&) { ++calls; };
    cb.scoreFuncs[7] = [&](const Game*, int, EngineScoreType, int) { ++calls; };
    cb.optionOverrideFuncs[7] = [&](const Engine*, Option&, bool) { ++calls; };
    cb.eventFuncs[7] = [&](const Game*, GameEvent, const MoveFull&) { ++calls; };
    cb.resignFuncs[7] = [&](Game*, Player*) { ++calls; };
    cb.playerStateFuncs[7] = [&](const Player*, PlayerState) { ++calls; };
    cb.remove(7);
    EXPECT_TRUE(cb.logFuncs.empty() && cb.scoreFuncs.empty() && cb.optionOverrideFuncs.empty()
                && cb.eventFuncs.empty() && cb.resignFuncs.empty());
    ASSERT_EQ(cb.playerStateFuncs.count(7), 1u);
    cb.playerChangeState(nullptr, PlayerState::ready);
    EXPECT_EQ(calls, 1);
}

// Copying carries over the event listeners and the probe function, but not what belongs to one
// game or its players: owner, board copy function, game access and player state listeners. Merging
// with addFrom only fills gaps, so on a clash the receiving bundle wins.
TEST_F(GameCallbackTest, CopyAndMergeRules) {
    FakeGame g;
    GameCallback manager;
    manager.gameAccess = fakeAccess;
    int probes = 0;
    manager.probeFunc = [&](const GameHandle&, bool, GameCallback::MoveAnswer) { ++probes; };
    manager.playerStateFuncs[1] = [](const Player*, PlayerState) {};
    manager.ownerGame = asGame(g);
    manager.boardCopyFunc = [](BoardCore* b, PlayerPurpose) { return b; };
    EventLog log;
    manager.eventFuncs[1] = log.listener(1);

    GameCallback copy(manager);
    EXPECT_EQ(copy.eventFuncs.size(), 1u);
    EXPECT_TRUE(copy.probeFunc);
    EXPECT_TRUE(copy.playerStateFuncs.empty());
    EXPECT_EQ(copy.ownerGame, nullptr);
    EXPECT_FALSE(copy.boardCopyFunc);
    EXPECT_FALSE(copy.gameAccess.type);           // each game fills its own

    GameCallback creator;
    creator.eventFuncs[1] = log.listener(100);      // same id: the bundle keeps its own
    creator.eventFuncs[2] = log.listener(2);
    // Fails the test if it ever runs, which would mean addFrom had overwritten the probe function
    // already set in the copy.
    creator.probeFunc = [](const GameHandle&, bool, GameCallback::MoveAnswer) { FAIL() << "replaced"; };
    int adjudications = 0;
    creator.adjudicateOnlineFunc = [&](BoardCore*, std::function<void(Result)>) { ++adjudications; };
    creator.playerStateFuncs[5] = [](const Player*, PlayerState) {};
    copy.addFrom(creator);
    EXPECT_TRUE(copy.playerStateFuncs.empty());
    ASSERT_TRUE(copy.adjudicateOnlineFunc);          // was empty: taken over
    copy.adjudicateOnlineFunc(nullptr, nullptr);
    EXPECT_EQ(adjudications, 1);
    copy.probeFunc(GameHandle(), false, nullptr);
    EXPECT_EQ(probes, 1);                            // the set probe function stayed

    // Id 1 still leads to the manager's listener, not the one reporting 100, and id 2 came from
    // the creator, hence {1, 2}.
    copy.hasEvent(asGame(g), GameEvent::created, MoveFull::illegalMove);
    std::vector<int> ids;
    for (auto& s : log.seen) ids.push_back(s.first);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST_F(GameCallbackTest, LogNeedsGameBoardAndListener) {
    GameCallback cb;
    cb.gameAccess = fakeAccess;
    std::vector<std::string> lines;
    FakeGame g;
    cb.log(asGame(g), EngineLog("e", "none registered", LogType::sent));   // no listener: nothing
    cb.logFuncs[1] = [&](const Game*, const EngineLog& e) { lines.push_back(e.name + e.line); };
    // The null game must be turned away before hasBoard is asked, since that accessor would
    // dereference it.
    cb.log(nullptr, EngineLog("e", "no game", LogType::received));
    g.hasBoard = false;
    cb.log(asGame(g), EngineLog("e", "no board", LogType::system));
    g.hasBoard = true;
    cb.log(asGame(g), EngineLog("e", "uciok", LogType::received));
    // Of four log calls only the last has a listener, a game and a board, so the single entry is
    // "e" + "uciok".
    EXPECT_EQ(lines, (std::vector<std::string>{"euciok"}));
}

TEST_F(GameCallbackTest, OptionOverridesChainAndScoresArrive) {
    GameCallback cb;
    cb.gameAccess = fakeAccess;
    std::vector<int> order;
    // Both listeners record the flag rather than their id, so {1, 1} shows that both ran and
    // received true, but not which ran first.
    cb.optionOverrideFuncs[1] = [&](const Engine*, Option&, bool flag) { order.push_back(flag ? 1 : 0); };
    cb.optionOverrideFuncs[2] = [&](const Engine*, Option&, bool flag) { order.push_back(flag ? 1 : 0); };
    alignas(std::max_align_t) char optionStorage[64] = {};
    // Listeners here never touch the option, so any storage serves.
    cb.overallCall(nullptr, *reinterpret_cast<Option*>(optionStorage), true);
    EXPECT_EQ(order, (std::vector<int>{1, 1}));

    int got = 0;
    cb.addScoreCallback(3, [&](const Game*, int id, EngineScoreType t, int v) {
        // Counts only when all three values arrive unchanged. The id here is the one passed to
        // engineScore, unrelated to the 3 the listener is registered under.
        if (id == 12 && t == EngineScoreType::special && v == -1) ++got;
    });
    cb.engineScore(nullptr, 12, EngineScoreType::special, -1);
    cb.removeScoreCallback(3);
    cb.engineScore(nullptr, 12, EngineScoreType::special, -1);
    EXPECT_EQ(got, 1);

    int resigns = 0;
    cb.resignFuncs[4] = [&](Game*, Player*) { ++resigns; };
    cb.resign(nullptr, nullptr);
    EXPECT_EQ(resigns, 1);
}

TEST_F(GameCallbackTest, IsGameOver) {
    GameCallback cb;
    cb.gameAccess = fakeAccess;
    // A bundle without an owner game counts as over, so this must be checked before ownerGame is
    // set.
    EXPECT_TRUE(cb.isGameOver());
    FakeGame g;
    cb.ownerGame = asGame(g);
    const std::pair<GameState, bool> table[] = {{GameState::none, false},   {GameState::pausing, false},
                                                {GameState::playing, false}, {GameState::stopped, true},
                                                {GameState::ending, true},   {GameState::ended, true}};
    for (const auto& row : table) {
        g.state = row.first;
        EXPECT_EQ(cb.isGameOver(), row.second) << static_cast<int>(row.first);
    }
}

// The book is asked only if the game wants probing, a probe function is set and the type allows
// it; tournament and analyserEngine refuse even with both present. The event follows for normal
// games alone, whether or not a book was asked. For example, the row {normal, false, true, false,
// true} skips the book, so the continuation gets a move other than bookMove and the order is
// "none", "event".
TEST_F(GameCallbackTest, ProbeTable) {
    struct Case {
        GameType type;
        bool shouldProbe;
        bool withProbeFunc;
        // Expected result: whether probeFunc gets called.
        bool bookAsked;
        // Expected result: whether bookProbeAnswered is fired after the continuation.
        bool event11;
    };
    const Case cases[] = {
        {GameType::normal, true, true, true, true},
        {GameType::normal, true, false, false, true},
        {GameType::normal, false, true, false, true},
        {GameType::tournament, true, true, false, false},
        {GameType::analyserEngine, true, true, false, false},
        {GameType::onlineBot, true, true, true, false},
        {GameType::demoTournament, true, true, true, false},
    };
    const Move bookMove(52, 36, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        FakeGame g;
        g.type = c.type;
        g.shouldProbe = c.shouldProbe;
        GameCallback cb;
        cb.gameAccess = fakeAccess;
        cb.ownerGame = asGame(g);
        std::vector<std::string> order;
        bool asked = false;
        if (c.withProbeFunc) {
            cb.probeFunc = [&](const GameHandle& h, bool flag, GameCallback::MoveAnswer answer) {
                asked = true;
                EXPECT_TRUE(flag);
                EXPECT_EQ(h.get(), asGame(g));
                EXPECT_EQ(h.idNumber(), 4711);
                answer(bookMove);                    // answers at once
            };
        }
        cb.addHapendedEvent(1, [&](const Game*, GameEvent e, const MoveFull& m) {
            EXPECT_EQ(e, GameEvent::bookProbeAnswered);
            // The event carries the illegal move even when the book did answer with one; the move
            // itself reaches only the continuation.
            EXPECT_EQ(static_cast<const Move&>(m), Move::illegalMove);
            order.push_back("event");
        });
        cb.probe(asGame(g), true, [&](Move m) { order.push_back(m == bookMove ? "book" : "none"); });
        EXPECT_EQ(asked, c.bookAsked);
        // The map is cleared once per probe, including the rows where no book is asked.
        EXPECT_EQ(g.probeMapClears, 1);
        std::vector<std::string> expected{c.bookAsked ? "book" : "none"};
        if (c.event11) expected.push_back("event");
        EXPECT_EQ(order, expected);
    }
}

TEST_F(GameCallbackTest, ProbeWithoutGameAnswersAtOnce) {
    GameCallback cb;
    cb.gameAccess = fakeAccess;
    cb.probeFunc = [](const GameHandle&, bool, GameCallback::MoveAnswer) { FAIL() << "no game, no book"; };
    int events = 0;
    cb.addHapendedEvent(1, [&](const Game*, GameEvent, const MoveFull&) { ++events; });
    // Starts as a different move, so the check below proves that the continuation really ran and
    // delivered illegalMove.
    Move got(1, 2, 0);
    cb.probe(nullptr, true, [&](Move m) { got = m; });
    EXPECT_EQ(got, Move::illegalMove);
    EXPECT_EQ(events, 0);
    cb.probe(nullptr, true, nullptr);                // no continuation: fine
}

TEST_F(GameCallbackTest, LateBookAnswerFromAnotherThread) {
    FakeGame g;
    // Outlives the bundle on purpose, so the answer can still be called after the inner scope
    // ends. Each probe overwrites it, so the last call uses the second probe's answer.
    GameCallback::MoveAnswer pending;
    GameHandle pendingHandle;
    std::atomic<int> answers{0}, events{0};
    {
        auto cb = std::make_unique<GameCallback>();
        cb->gameAccess = fakeAccess;
        cb->ownerGame = asGame(g);
        cb->probeFunc = [&](const GameHandle& h, bool, GameCallback::MoveAnswer answer) {
            pending = answer;                        // an online book answers later
            pendingHandle = h;
        };
        cb->addHapendedEvent(1, [&](const Game*, GameEvent, const MoveFull&) { ++events; });
        cb->probe(asGame(g), true, [&](Move) { ++answers; });
        // While the book is silent, neither the continuation nor the event may run.
        EXPECT_EQ(answers.load(), 0);
        EXPECT_EQ(events.load(), 0);

        // The first answer, from another thread, arrives while the game lives.
        std::thread t([&] { pending(Move(12, 28, 0)); });
        t.join();
        EXPECT_EQ(answers.load(), 1);
        EXPECT_EQ(events.load(), 1);
        EXPECT_FALSE(pendingHandle.expired());
        bool ran = false;
        // withGame returns true only if it could run the function on a living game; once the
        // bundle is gone it returns false without calling it.
        EXPECT_TRUE(pendingHandle.withGame([&](Game* game) { ran = game == asGame(g); }));
        EXPECT_TRUE(ran);

        // A new probe that will be answered after the game is gone.
        cb->probe(asGame(g), true, [&](Move) { ++answers; });
    }   // the game and its bundle are deleted

    EXPECT_TRUE(pendingHandle.expired());
    EXPECT_FALSE(pendingHandle.withGame([](Game*) { FAIL(); }));
    std::thread t([&] { pending(Move(12, 28, 0)); });   // dropped, touches nothing
    t.join();
    EXPECT_EQ(answers.load(), 1);
    EXPECT_EQ(events.load(), 1);
}

TEST_F(GameCallbackTest, RetireWaitsForAnAnswerBeingDelivered) {
    FakeGame g;
    GameCallback::MoveAnswer pending;
    auto cb = std::make_unique<GameCallback>();
    cb->gameAccess = fakeAccess;
    cb->ownerGame = asGame(g);
    cb->probeFunc = [&](const GameHandle&, bool, GameCallback::MoveAnswer answer) { pending = answer; };
    std::atomic<bool> inside{false}, finished{false};
    cb->probe(asGame(g), true, [&](Move) {
        inside = true;
        // Keeps the answer in progress while the main thread reaches retire(). If retire()
        // returned without waiting, finished would still be false at the check after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    std::thread t([&] { pending(Move(12, 28, 0)); });
    // The limit turns an answer that never arrives into a failed assertion instead of an endless
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!inside && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(inside.load());
    cb->retire();                                     // what the game's destructor does first
    EXPECT_TRUE(finished.load());
    // The bundle is deleted before the thread is joined, so an answer still on its way out after
    // retire() must not need it.
    cb.reset();
    t.join();
}

// The answer is delivered on the same thread that is already inside withGame, so the guard is
// entered twice. One that cannot be re-entered would hang here.
TEST_F(GameCallbackTest, AnswerInsideWithGameDoesNotDeadlock) {
    FakeGame g;
    GameCallback cb;
    cb.gameAccess = fakeAccess;
    cb.ownerGame = asGame(g);
    int answers = 0;
    cb.probeFunc = [&](const GameHandle& h, bool, GameCallback::MoveAnswer answer) {
        // A book manager storing its moves in the game and answering under the same guard.
        EXPECT_TRUE(h.withGame([&](Game*) { answer(Move::illegalMove); }));
    };
    cb.probe(asGame(g), true, [&](Move) { ++answers; });
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(cb.handle().idNumber(), 4711);
}

TEST_F(GameCallbackTest, RemovalWhileOthersFire) {
    GameCallback cb;
    cb.gameAccess = fakeAccess;
    FakeGame g;
    std::atomic<int> steadyCalls{0};
    cb.addHapendedEvent(1, [&](const Game*, GameEvent, const MoveFull&) { ++steadyCalls; });

    std::atomic<bool> stop{false};
    std::vector<std::thread> firers;
    // Three threads fire without pause while the main thread adds and removes id 2, so changes to
    // the maps overlap with walks through them.
    for (int i = 0; i < 3; ++i) {
        firers.emplace_back([&] {
            while (!stop) cb.hasEvent(asGame(g), GameEvent::moveMade, MoveFull::illegalMove);
        });
    }

    // A client joins and leaves again and again; once remove() returns its
    // listener never runs again, so it may go away at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < deadline && rounds < 2000) {
        auto client = std::make_shared<std::atomic<int>>(0);
        auto alive = std::make_shared<std::atomic<bool>>(true);
        // Captured by value, the shared pointers stay valid for as long as the function object
        // exists. A call arriving after remove() would therefore read false and fail the check,
        // rather than touch freed memory.
        cb.addHapendedEvent(2, [client, alive](const Game*, GameEvent, const MoveFull&) {
            EXPECT_TRUE(alive->load());
            ++*client;
        });
        // Puts the same id in a second map, so remove(2) has both to clear in every round.
        cb.addScoreCallback(2, [](const Game*, int, EngineScoreType, int) {});
        std::this_thread::yield();
        cb.remove(2);
        // Set only after remove() has returned; from here on a running listener counts as an
        // error.
        alive->store(false);
        ++rounds;
    }
    stop = true;
    for (auto& t : firers) t.join();
    EXPECT_GT(steadyCalls.load(), 0);
    // The map is read directly, which is fine only because the firing threads have been joined.
    // Just the steady listener with id 1 remains.
    EXPECT_EQ(cb.eventFuncs.size(), 1u);
    EXPECT_TRUE(cb.scoreFuncs.empty());
}
