// The player pool: players made by name, combinations and net engines made
// from configurations, players given back and deleted once their process
// has gone, and ids that never collide.
#include <algorithm>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "enginetesthelper.h"
#include "engine/group/groupengine.h"
#include "engine/netengine/netengine.h"
#include "engine/uci/uciengine.h"
#include "pooltesthelper.h"
#include "common/testdata.h"

using namespace quorvel;
using enginetest::TestGame;
using pooltest::addConfig;
using pooltest::childPids;
using pooltest::kSlowPeer;
using pooltest::tickPoolUntil;
using pooltest::uciConfig;

namespace {

// One recorded call of the send callback. The callback fills it from a braced list, so the fields
// must keep the order id, user, cmd, text, value. The strings are copies and stay readable after
// the call that delivered them.
struct SentMessage {
    int32_t id;
    std::string user;
    NetBroadcastCmd cmd;
    std::string text;
    int32_t value;
};

// A pool whose network callbacks only record what they are given.
struct RecordingPool {
    PlayerMng pool;
    // Guards sent and notified while the callbacks write them, and sent while messages() copies
    // it.
    std::mutex mutex;
    std::vector<SentMessage> sent;
    int notified = 0;

    // Both callbacks capture this, so the object has to stay at the address where it was built.
    // The mutex member already rules out copying and moving it.
    RecordingPool()
    {
        pool.setNetEngineSend([this](int32_t id, const std::string& user, NetBroadcastCmd cmd,
                                     const std::string& text, int32_t value) {
            std::lock_guard<std::mutex> guard(mutex);
            sent.push_back({id, user, cmd, text, value});
        });
        pool.setNetEngineNotification([this] {
            std::lock_guard<std::mutex> guard(mutex);
            ++notified;
        });
    }
    // Returns a copy made under the lock, so a test can walk through the result while later
    // callbacks append to sent. A copy taken earlier does not grow: a test has to call this again
    // to see newer messages.
    std::vector<SentMessage> messages()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return sent;
    }
};

// Compares by the order of the PlayerState enumerators, so an engine that has already moved past
// the wanted state still counts and a wait cannot miss a short-lived state. An empty list gives
// true at once.
bool allAtLeast(const std::vector<Engine*>& engines, PlayerState state)
{
    return std::all_of(engines.begin(), engines.end(), [state](Engine* e) { return e->getState() >= state; });
}

}  // namespace

TEST(PlayerMng, CreatesReturnsAndDeletes200EnginePlayersLeavingNoProcess)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    ASSERT_TRUE(addConfig(uciConfig("pool200-fake", enginetest::fakeEnginePath())));
    ASSERT_TRUE(addConfig(uciConfig("pool200-sf", sf)));
    // The process counts below are taken relative to this one, so children that exist before the
    // test do not disturb them.
    const size_t childrenBefore = childPids().size();

    PlayerMng pool;
    TestGame game;
    // Collects the ids of all four batches. An id given out again after its first owner was
    // deleted would leave fewer than 4 * 50 = 200 entries at the end.
    std::set<int> ids;
    for (int batch = 0; batch < 4; ++batch) {
        // One player in four runs its process (one in five of those is
        // Stockfish); the others go back before they ever started.
        std::vector<Engine*> engines, started;
        for (int i = 0; i < 50; ++i) {
            // In a batch i = 0, 20 and 40 use Stockfish. These are multiples of 4 as well, so they
            // are among the 13 players (0, 4, ... 48) that are started below. A name that found no
            // configuration would give a human, and the cast would turn that into null.
            auto engine = dynamic_cast<Engine*>(pool.createPlayer(i % 20 == 0 ? "pool200-sf" : "pool200-fake"));
            ASSERT_NE(engine, nullptr);
            EXPECT_GT(engine->getIdNumber(), 0);
            ids.insert(engine->getIdNumber());
            engines.push_back(engine);
            if (i % 4) continue;
            engine->startupDelay = 0;
            game.attach(engine);
            engine->kickStart();
            started.push_back(engine);
        }
        EXPECT_EQ(pool.playerCount(), 50u);
        ASSERT_TRUE(tickPoolUntil(pool, [&] { return allAtLeast(started, PlayerState::ready); }, kSlowPeer));
        EXPECT_GE(childPids().size(), childrenBefore + started.size());

        // Games detach their players before they give them back.
        for (auto engine : engines) {
            // Detaching has to come first: a player still attached to a game stays listed after it
            // was given back, and the wait below would run into its limit.
            engine->deattach();
            EXPECT_TRUE(pool.returnPlayer(engine));
        }
        // Both counts matter: playerCount covers the listed players, hardPlayerCount those already
        // unlisted but not yet deleted. Waiting for both to reach 0 also lets the next batch start
        // from an empty pool, which its check for exactly 50 players needs.
        ASSERT_TRUE(tickPoolUntil(pool, [&] { return pool.playerCount() == 0 && pool.hardPlayerCount() == 0; },
                                  kSlowPeer));
    }
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(childPids().size(), childrenBefore);
}

TEST(PlayerMng, SameNameTwiceGivesTwoEnginesWithTheirOwnProcesses)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    ASSERT_TRUE(addConfig(uciConfig("pool-twice", sf)));
    PlayerMng pool;
    TestGame game;
    auto a = dynamic_cast<UciEngine*>(pool.createPlayer("pool-twice"));
    // The other spelling must find the same configuration, as names are looked up without regard
    // to case.
    auto b = dynamic_cast<UciEngine*>(pool.createPlayer("POOL-TWICE"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a->getIdNumber(), b->getIdNumber());
    EXPECT_EQ(pool.getPlayer(a->getIdNumber()), a);
    // With two engines made from one configuration, the lookup by name gives the one made first.
    // The id is what tells them apart.
    EXPECT_EQ(pool.getPlayer("pool-twice"), a);
    for (auto e : {a, b}) {
        e->startupDelay = 0;
        game.attach(e);
        e->kickStart();
    }
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return allAtLeast({a, b}, PlayerState::ready); }, kSlowPeer));
    EXPECT_GT(a->getPid(), 0);
    EXPECT_GT(b->getPid(), 0);
    EXPECT_NE(a->getPid(), b->getPid());
    for (auto e : {a, b}) e->deattach();
    pool.returnPlayer(a);
    pool.returnPlayer(b);
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return pool.playerCount() == 0 && pool.hardPlayerCount() == 0; }));
}

TEST(PlayerMng, ReturningAThinkingEngineQuitsItAndTheTickDeletesItOnceDetached)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    ASSERT_TRUE(addConfig(uciConfig("pool-thinking", sf)));
    PlayerMng pool;
    TestGame game;
    // Without a limit the search does not end by itself, so the engine is still thinking when it
    // is given back.
    game.setTimeControl(TimeControlMode::infinite, 0);
    auto e = dynamic_cast<UciEngine*>(pool.createPlayer("pool-thinking"));
    ASSERT_NE(e, nullptr);
    e->startupDelay = 0;
    game.attach(e);
    e->kickStart();
    e->newGame();
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return e->getState() == PlayerState::playing; }, kSlowPeer));
    e->go();
    // A score in the list proves that the search is really running, which the call of go() alone
    // does not.
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return e->getEngineScoreListSize() > 0; }, kSlowPeer));

    EXPECT_TRUE(pool.returnPlayer(e));
    // No tick lies between the return and this check: returnPlayer itself sends quit and moves the
    // engine to stopping.
    EXPECT_EQ(e->getState(), PlayerState::stopping);
    const auto sent = game.lines(LogType::sent);
    EXPECT_EQ(sent.back(), "quit");
    EXPECT_EQ(pool.playerCount(), 1u);

    // Still attached: it stays listed although its process has gone.
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return e->exited() && e->getState() == PlayerState::stopped; }));
    // The process has ended and the player was given back, so the attachment is all that keeps it.
    // Several ticks give the pool ample chance to delete it too early; after deattach a single one
    // must do.
    for (int i = 0; i < 20; ++i) pool.tick();
    EXPECT_EQ(pool.playerCount(), 1u);
    e->deattach();
    pool.tick();
    EXPECT_EQ(pool.playerCount(), 0u);
    EXPECT_EQ(pool.hardPlayerCount(), 0u);
}

TEST(PlayerMng, ShutdownReturnsOnlyWhenEveryEnginesThreadsAndChildHaveEnded)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    ASSERT_TRUE(addConfig(uciConfig("pool-shutdown-sf", sf)));
    auto deaf = uciConfig("pool-shutdown-deaf", "/bin/sh");
    deaf.initStrings = {enginetest::fakeEnginePath(), "ignoreterm"};
    ASSERT_TRUE(addConfig(deaf));
    PlayerMng pool;
    TestGame game;
    game.setTimeControl(TimeControlMode::infinite, 0);
    auto searching = dynamic_cast<UciEngine*>(pool.createPlayer("pool-shutdown-sf"));
    // This engine is never attached to a game, which is why only the other one is detached before
    // both are given back.
    auto stubborn = pool.createEngine("pool-shutdown-deaf");
    ASSERT_NE(searching, nullptr);
    ASSERT_NE(stubborn, nullptr);
    searching->startupDelay = 0;
    game.attach(searching);
    searching->kickStart();
    searching->newGame();
    stubborn->kickStart();
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return searching->getState() == PlayerState::playing; }, kSlowPeer));
    searching->go();
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return searching->getEngineScoreListSize() > 0 && stubborn->getPid() > 0; },
                              kSlowPeer));
    // Noted before the shutdown, so the search for leftover children does not depend on what
    // getPid gives once an engine has ended.
    const std::vector<int> pids = {searching->getPid(), stubborn->getPid()};

    // The checks follow without a tick or a wait, so all waiting for threads and processes has to
    // happen inside shutdown. It must not delete the engines either: they are read and given back
    // afterwards.
    pool.shutdown();
    // The cast gives both list entries one type; a braced list of UciEngine* and Engine* would not
    // compile.
    for (Engine* e : {static_cast<Engine*>(searching), stubborn}) {
        EXPECT_FALSE(e->isLauncherRunning()) << e->getName();
        EXPECT_TRUE(e->isSafeToDelete()) << e->getName();
    }
    const std::vector<int> left = childPids();
    for (int pid : pids) EXPECT_EQ(std::count(left.begin(), left.end(), pid), 0) << pid;

    searching->deattach();
    EXPECT_TRUE(pool.returnPlayer(searching));
    EXPECT_TRUE(pool.returnPlayer(stubborn));
    EXPECT_EQ(pool.playerCount(), 0u);
    EXPECT_EQ(pool.hardPlayerCount(), 0u);
}

TEST(PlayerMng, ReturningAStoppedEngineRemovesItAtOnce)
{
    ASSERT_TRUE(addConfig(uciConfig("pool-stopped", enginetest::fakeEnginePath())));
    PlayerMng pool;
    auto e = pool.createEngine("pool-stopped");
    ASSERT_NE(e, nullptr);
    // Never started: quit cannot write and stops it at once.
    e->quit();
    ASSERT_EQ(e->getState(), PlayerState::stopped);
    // No tick is needed here, because the engine is already stopped and unattached when it is
    // given back. One that has yet to stop is left for a later tick.
    EXPECT_TRUE(pool.returnPlayer(e));
    EXPECT_EQ(pool.playerCount(), 0u);
    EXPECT_EQ(pool.hardPlayerCount(), 0u);
}

TEST(PlayerMng, NamesWithoutConfigurationGiveHumansOrProxies)
{
    RecordingPool r;
    struct Case {
        const char* name;
        const char* human;
    };
    // The prefix is added where it is missing and not doubled where it is present: "pool-nobody"
    // becomes "hm::pool-nobody", while "hm::Anna" stays as it is.
    for (const Case& c : {Case{"pool-nobody", "hm::pool-nobody"}, Case{"hm::Anna", "hm::Anna"}}) {
        Player* p = r.pool.createPlayer(c.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getType(), PlayerType::human);
        EXPECT_EQ(p->getName(), c.human);
        // Humans are not entered in the pool, so the caller owns them and has to delete them.
        EXPECT_EQ(r.pool.playerCount(), 0u);
        delete p;
    }

    // The part between "rm::" and the next colon is the user the message goes to, here "bob". The
    // message text still carries the full name.
    auto proxy = dynamic_cast<NetEngine*>(r.pool.createPlayer("rm::bob:pool-remote"));
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->isRunsEngine());
    EXPECT_EQ(proxy->getName(), "rm::bob:pool-remote");
    EXPECT_EQ(r.pool.netEngineCount(), 1u);
    auto sent = r.messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, NetBroadcastCmd::createEngine);
    EXPECT_EQ(sent[0].id, proxy->getIdNumber());
    EXPECT_EQ(sent[0].user, "bob");
    EXPECT_EQ(sent[0].text, "rm::bob:pool-remote");
    EXPECT_EQ(sent[0].value, -1);
    EXPECT_EQ(r.notified, 1);

    // Kept aside because returnPlayer deletes the proxy, while its id is still needed to check the
    // last message.
    const int id = proxy->getIdNumber();
    // A proxy has no process here whose end could stop it, so the test sets the state itself.
    // Being stopped and unattached, it can then be removed without a tick.
    proxy->_setState(PlayerState::stopped);
    EXPECT_TRUE(r.pool.returnPlayer(proxy));
    EXPECT_EQ(r.pool.playerCount(), 0u);
    sent = r.messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].cmd, NetBroadcastCmd::returnEngine);
    EXPECT_EQ(sent[1].id, id);
    EXPECT_EQ(sent[1].text, "");
}

TEST(PlayerMng, ListsOfNames)
{
    ASSERT_TRUE(addConfig(uciConfig("pool-list-a", enginetest::fakeEnginePath())));
    ASSERT_TRUE(addConfig(uciConfig("pool-list-b", enginetest::fakeEnginePath())));
    PlayerMng pool;

    // Names without a configuration are dropped. When one engine is left, it is returned as it is,
    // under its own name, and "pair" goes unused.
    Player* single = pool.createPlayer("pair", {"pool-nobody", "pool-list-a"});
    EXPECT_STREQ(single->className(), "UciEngine");
    EXPECT_EQ(single->getName(), "pool-list-a");

    auto group = dynamic_cast<GroupEngine*>(pool.createPlayer("", {"pool-list-a", "pool-nobody", "pool-list-b"}));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getEngineCount(), 2);
    EXPECT_EQ(group->getName(), "2 engines");
    // The single engine, the group and its two members: 1 + 1 + 2 = 4. Members are listed in the
    // pool like other engines.
    EXPECT_EQ(pool.playerCount(), 4u);

    // When none of the names has a configuration, the first one becomes a human. It is not listed,
    // so the test deletes it.
    Player* none = pool.createPlayer("pair", {"pool-nobody", "pool-nobody2"});
    EXPECT_EQ(none->getName(), "hm::pool-nobody");
    delete none;

    // A combination goes back at once, its members as single engines: never
    // started, they stop at once and the next tick deletes them.
    EXPECT_TRUE(pool.returnPlayer(group));
    // Of the 4 listed players only the group has gone. The tick then removes its two members and
    // leaves the single engine, which has not been given back.
    EXPECT_EQ(pool.playerCount(), 3u);
    pool.tick();
    EXPECT_EQ(pool.playerCount(), 1u);
    EXPECT_TRUE(pool.returnPlayer(single));
    pool.tick();
    EXPECT_EQ(pool.playerCount(), 0u);
}

TEST(PlayerMng, RemovingAnUnlistedPlayerPrintsAndDeletesNothing)
{
    PlayerMng pool;
    // Lives on the stack, so removePlayer must not delete a player it does not find in its list.
    Human stranger("hm::Stranger");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pool.removePlayer(&stranger));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: player is missing from id-list - ignored: hm::Stranger\n");
    EXPECT_FALSE(pool.removePlayer(nullptr));
    EXPECT_FALSE(pool.returnPlayer(nullptr));
}

TEST(PlayerMng, IdsNeverCollideAndADuplicateIsRejected)
{
    ASSERT_TRUE(addConfig(uciConfig("pool-ids", enginetest::fakeEnginePath())));
    PlayerMng pool;
    auto listed = pool.createEngine("pool-ids");
    ASSERT_NE(listed, nullptr);

    // A player made elsewhere with the same id is refused, so the listed one
    // keeps its entry and can still be removed.
    auto twin = new Human("hm::Twin");
    twin->setIdNumber(listed->getIdNumber());
    EXPECT_FALSE(pool.add(twin));
    // Adding the listed player itself once more is refused as well, and the count stays at 1.
    EXPECT_FALSE(pool.add(listed));
    EXPECT_EQ(pool.playerCount(), 1u);
    testing::internal::CaptureStdout();
    // The id alone is not enough to be removed: the twin carries the id of a listed engine but is
    // another object. It is reported as missing, and the listed engine keeps its entry.
    EXPECT_FALSE(pool.removePlayer(twin));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("missing from id-list"), std::string::npos);
    // A refused add leaves the ownership with the caller.
    delete twin;

    // A peer's engine id that is taken here is refused too.
    EXPECT_EQ(pool.netEngine_create("rm::bob:pool-ids", "bob", listed->getIdNumber(), true), nullptr);
    EXPECT_EQ(pool.netEngineCount(), 0u);
    EXPECT_NE(pool.createIdNumber(), listed->getIdNumber());

    listed->quit();
    EXPECT_TRUE(pool.returnPlayer(listed));
    EXPECT_EQ(pool.playerCount(), 0u);
}

TEST(PlayerMng, NetEngineLogoutByUser)
{
    ASSERT_TRUE(addConfig(uciConfig("pool-shared", enginetest::fakeEnginePath())));
    RecordingPool r;
    // The last argument decides the kind: true makes a runner, which runs the local engine for the
    // given user, and false makes a proxy for an engine of that user. Here there are two runners,
    // for ann and ben, and one proxy for ann.
    ASSERT_NE(r.pool.netEngine_create("rm::me:pool-shared", "ann", r.pool.createIdNumber(), true), nullptr);
    ASSERT_NE(r.pool.netEngine_create("rm::me:pool-shared", "ben", r.pool.createIdNumber(), true), nullptr);
    ASSERT_NE(r.pool.netEngine_create("rm::ann:pool-shared", "ann", r.pool.createIdNumber(), false), nullptr);
    EXPECT_EQ(r.pool.netEngineCount(), 3u);
    const int notifiedBefore = r.notified;

    // A user without a runner changes nothing: the result is false and no notification goes out.
    EXPECT_FALSE(r.pool.netEngine_logoutByUser("carl"));
    EXPECT_EQ(r.notified, notifiedBefore);
    EXPECT_TRUE(r.pool.netEngine_logoutByUser("ann"));
    EXPECT_GT(r.notified, notifiedBefore);
    // Quit, the runner stops, and a stopped runner counts as detached.
    r.pool.tick();
    // Three became two: ann's runner has gone, while the proxy stays although it belongs to the
    // same user.
    EXPECT_EQ(r.pool.netEngineCount(), 2u);
    // Every runner, whoever it runs for; the proxy stays.
    EXPECT_TRUE(r.pool.netEngine_logout());
    r.pool.tick();
    EXPECT_EQ(r.pool.netEngineCount(), 1u);
    EXPECT_FALSE(r.pool.netEngine_logout());
    size_t returned = 0;
    // The comparison adds 1 for a match and 0 otherwise. Two are expected, one for each runner
    // that was logged out.
    for (const auto& m : r.messages()) returned += m.cmd == NetBroadcastCmd::returnEngine;
    EXPECT_EQ(returned, 2u);
    const size_t sentBefore = r.messages().size();
    // Empties the map of net engines at once, while the proxy itself may stay listed until a later
    // tick, hence the wait for playerCount.
    r.pool.netEngine_returnAll();
    EXPECT_EQ(r.pool.netEngineCount(), 0u);
    ASSERT_TRUE(tickPoolUntil(r.pool, [&] { return r.pool.playerCount() == 0; }));
    // Out of the map first, so no return-engine message goes out.
    for (size_t i = sentBefore; i < r.messages().size(); ++i)
        EXPECT_NE(r.messages()[i].cmd, NetBroadcastCmd::returnEngine);
}

TEST(PlayerMng, PeerConfigurationIsNeverRunHere)
{
    // Kept as a net engine under its remote name, it names a peer's engine.
    Config peer = uciConfig("evil", "/bin/sh");
    peer.initStrings = {"-c", "touch /tmp/should-not-run"};
    ASSERT_TRUE(configMng.netEngine_addConfig("rm::mallory:evil", new Config(peer), true));
    RecordingPool r;
    const size_t childrenBefore = childPids().size();
    // A configuration is stored under exactly this name, yet the result must be a proxy and not an
    // engine that starts the configured command.
    Player* p = r.pool.createPlayer("rm::mallory:evil");
    auto proxy = dynamic_cast<NetEngine*>(p);
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->isRunsEngine());
    // For a proxy a successful start means that a startEngine message was sent. Neither a process
    // id nor a new child may appear.
    EXPECT_TRUE(proxy->kickStart());
    EXPECT_EQ(proxy->getPid(), 0);
    EXPECT_EQ(childPids().size(), childrenBefore);
    EXPECT_EQ(r.messages().back().cmd, NetBroadcastCmd::startEngine);
    proxy->_setState(PlayerState::stopped);
    r.pool.returnPlayer(proxy);
}

TEST(PlayerMng, CombinationFromConfigurationWithThreeStockfishProcesses)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    const char* names[] = {"pool-mix-a", "pool-mix-b", "pool-mix-c"};
    for (int i = 0; i < 3; ++i) {
        Config c = uciConfig(names[i], sf);
        // Hash becomes 8, 16 and 32 and Skill Level 5, 10 and 15, so each member can be recognised
        // by its lines in the game's log. The check further down expects all of these except Hash
        // 16, which equals the third argument given here.
        c.optionList.push_back(pooltest::spinOption("Hash", 8 << i, 16, 1, 33554432));
        c.optionList.push_back(pooltest::spinOption("Skill Level", 5 + 5 * i, 20, 0, 20));
        ASSERT_TRUE(addConfig(c));
    }
    Config mix;
    mix.name = mix.fullName = "pool-mix";
    mix.protocol = Protocol::mix;
    mix.mixType = MixType::rangeByMoveOrder;
    mix.detailsPending = false;
    // First and last move number of each member, in the order of names. The group keeps them under
    // the member's name, so "pool-mix-b" is looked up below as the pair 10, 40.
    const int ranges[3][2] = {{0, 10}, {10, 40}, {40, 500}};
    for (int i = 0; i < 3; ++i) {
        MixConfig m;
        m.name = names[i];
        m.moveNumberFrom = ranges[i][0];
        m.moveNumberTo = ranges[i][1];
        mix.engines.push_back(m);
    }
    ASSERT_TRUE(addConfig(mix));

    PlayerMng pool;
    auto group = dynamic_cast<GroupEngine*>(pool.createPlayer("pool-mix"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getMixType(), MixType::rangeByMoveOrder);
    EXPECT_EQ(group->getProtocol(), Protocol::mix);
    ASSERT_EQ(group->getEngineCount(), 3);
    EXPECT_EQ(pool.playerCount(), 4u);
    const auto& r = group->getMemberRanges();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.at("pool-mix-b"), std::make_pair(10, 40));

    TestGame game;
    // The test attaches the group alone; the lines its members send still show up in this game's
    // log.
    game.attach(group);
    std::vector<Engine*> members;
    for (int i = 0; i < 3; ++i) {
        auto e = dynamic_cast<Engine*>(group->getEngineAt(i));
        ASSERT_NE(e, nullptr);
        e->startupDelay = 0;
        members.push_back(e);
        // The offsets are spread around the middle: -20, 0 and 20 for the three members.
        EXPECT_EQ(e->arrowOffset, -20 + 20 * i);
    }
    group->kickStart();
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return allAtLeast(members, PlayerState::ready); }, kSlowPeer));
    std::set<int> pids;
    for (auto e : members) pids.insert(e->getPid());
    // Three different ids mean a process for each member, and the check for 0 rules out a member
    // without one.
    EXPECT_EQ(pids.size(), 3u);
    EXPECT_EQ(pids.count(0), 0u);
    // Each member gets its own options, then its first ping.
    ASSERT_TRUE(tickPoolUntil(pool, [&] {
        const auto sent = game.lines(LogType::sent);
        return std::count(sent.begin(), sent.end(), "isready") >= 3;
    }));
    const auto sent = game.lines(LogType::sent);
    for (const char* line : {"setoption name Hash value 8", "setoption name Hash value 32",
                             "setoption name Skill Level value 5", "setoption name Skill Level value 10",
                             "setoption name Skill Level value 15"})
        EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line;

    // Move 0 lies in the first member's range: its answer is played.
    group->newGame();
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return group->getState() == PlayerState::playing; }, kSlowPeer));
    // A fixed depth lets each member finish its search by itself, so all three come to an answer.
    game.setTimeControl(TimeControlMode::depth, 4);
    EXPECT_TRUE(group->go());
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return game.moveCount() == 1; }, kSlowPeer));
    // The members need not answer at the same time. These ticks leave room for a late answer,
    // which must not be played as a second move.
    for (int i = 0; i < 20; ++i) pool.tick();
    EXPECT_EQ(game.moveCount(), 1u);
    EXPECT_EQ(game.lastMove().text, members[0]->getLastMoveString());
    // All members have searched and hold a move of their own, although the game received just the
    // first member's.
    for (auto e : members) EXPECT_FALSE(e->getLastMoveString().empty());

    group->deattach();
    EXPECT_TRUE(pool.returnPlayer(group));
    // The group is gone at once; its members follow once their processes end.
    EXPECT_EQ(pool.playerCount(), 3u);
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return pool.playerCount() == 0 && pool.hardPlayerCount() == 0; }));
}

TEST(PlayerMng, CombinationThatNamesItselfIsBuiltOnce)
{
    ASSERT_TRUE(addConfig(uciConfig("pool-loop-a", enginetest::fakeEnginePath())));
    Config mix;
    mix.name = mix.fullName = "pool-loop";
    mix.protocol = Protocol::mix;
    mix.mixType = MixType::random;
    mix.detailsPending = false;
    // The second name is the combination itself. Building it again as its own member would never
    // come to an end, so it is left out and one member remains. Unlike a list of names, a
    // configured combination stays a group even with a single member.
    for (const char* n : {"pool-loop-a", "pool-loop"}) {
        MixConfig m;
        m.name = n;
        mix.engines.push_back(m);
    }
    ASSERT_TRUE(addConfig(mix));
    PlayerMng pool;
    auto group = dynamic_cast<GroupEngine*>(pool.createEngine("pool-loop"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getEngineCount(), 1);
    EXPECT_TRUE(pool.returnPlayer(group));
    ASSERT_TRUE(tickPoolUntil(pool, [&] { return pool.playerCount() == 0; }));
}

namespace {

// Gives back a player that `user` uses until `release`: it is unlisted at
// once and outlives a tick; `user` has ended when this returns.
void returnWhileInUse(RecordingPool& r, Player* player, std::promise<void>& release, std::thread& user)
{
    EXPECT_TRUE(r.pool.returnPlayer(player));
    EXPECT_EQ(r.pool.playerCount(), 0u);
    EXPECT_EQ(r.pool.hardPlayerCount(), 1u);
    // The player is stopped and given back, so its use by the other thread is all that keeps this
    // tick from deleting it.
    r.pool.tick();
    EXPECT_EQ(r.pool.hardPlayerCount(), 1u);
    release.set_value();
    // Joining makes sure that the use has ended before the caller's next tick, which is expected
    // to delete the player. It also ends the thread before the caller's local variables that it
    // refers to go away.
    user.join();
}

}  // namespace

TEST(PlayerMng, NetEngineInUseByTheNetworkIsDeletedOnlyAfterwards)
{
    RecordingPool r;
    auto proxy = r.pool.createRemotePlayer("rm::bob:pool-busy");
    ASSERT_NE(proxy, nullptr);
    const int id = proxy->getIdNumber();
    proxy->_setState(PlayerState::stopped);

    // The first promise makes sure the call is running before the player is given back; otherwise
    // the return could win and the call would find no player. The second keeps the call open until
    // the checks in between are done.
    std::promise<void> entered, release;
    std::thread network([&] {
        r.pool.netEngine_call(id, [&](NetEngine* net) {
            entered.set_value();
            release.get_future().wait();
            // Runs after the return and a tick, so it reads the player at the very time when a
            // deletion that came too early would show.
            EXPECT_EQ(net->getRemoteName(), "rm::bob:pool-busy");
        });
    });
    entered.get_future().wait();
    // Returned meanwhile: unlisted at once, deleted only once the call ends.
    returnWhileInUse(r, proxy, release, network);
    // The object has not been deleted yet, as the tick comes next, but an unlisted player can no
    // longer be reached by its id.
    EXPECT_FALSE(r.pool.netEngine_call(id, [](NetEngine*) {}));
    r.pool.tick();
    EXPECT_EQ(r.pool.hardPlayerCount(), 0u);
}

// A window that looked a player up holds it while it reads it: the pool's
// tick, on its own thread, deletes a player given back meanwhile only after.
TEST(PlayerMng, AHeldPlayerIsDeletedOnlyOnceLetGo)
{
    RecordingPool r;
    auto proxy = r.pool.createRemotePlayer("rm::bob:pool-held");
    ASSERT_NE(proxy, nullptr);
    const int id = proxy->getIdNumber();
    proxy->_setState(PlayerState::stopped);
    // An id that is not listed gives an empty hold, so callers have to check get() before they use
    // it.
    EXPECT_EQ(r.pool.holdPlayer(-1).get(), nullptr);

    std::promise<void> held, release;
    std::thread view([&] {
        // The hold lasts as long as this variable, to the end of the thread's function. It is
        // taken before the main thread is told to go on, so the return cannot come first.
        const auto hold = r.pool.holdPlayer(id);
        EXPECT_EQ(hold.get(), proxy);
        held.set_value();
        release.get_future().wait();
        EXPECT_EQ(hold.get()->getName(), proxy->getName());
    });
    held.get_future().wait();
    returnWhileInUse(r, proxy, release, view);
    EXPECT_EQ(r.pool.holdPlayer(id).get(), nullptr);
    r.pool.tick();
    EXPECT_EQ(r.pool.hardPlayerCount(), 0u);
}

TEST(PlayerMng, TheTickDeletesOnlyPlayersGivenBack)
{
    ASSERT_TRUE(addConfig(uciConfig("pool-member", enginetest::fakeEnginePath())));
    PlayerMng pool;
    // The same name twice gives two separate members. With the group and the single engine that
    // makes the 4 players counted below.
    auto group = dynamic_cast<GroupEngine*>(pool.createPlayer("", {"pool-member", "pool-member"}));
    ASSERT_NE(group, nullptr);
    auto single = pool.createEngine("pool-member");
    ASSERT_NE(single, nullptr);
    // Stopped and detached but still held by their game: they stay, so
    // the pointers the game returns later are still good.
    group->quit();
    single->quit();
    ASSERT_EQ(group->getState(), PlayerState::stopped);
    // All four could be deleted except that nobody has given them back. After both returns one
    // tick is enough to empty the pool, the members included.
    for (int i = 0; i < 5; ++i) pool.tick();
    EXPECT_EQ(pool.playerCount(), 4u);
    EXPECT_TRUE(pool.returnPlayer(group));
    EXPECT_TRUE(pool.returnPlayer(single));
    pool.tick();
    EXPECT_EQ(pool.playerCount(), 0u);
}
