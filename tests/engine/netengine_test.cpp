// Engines shared over the local network: the proxy and runner halves, the
// messages between them, the network side that applies them, and a real
// Stockfish search played through the in-process loopback.
#include <algorithm>
#include <memory>

#include <csignal>

#include <gtest/gtest.h>

#include "enginetesthelper.h"
#include "engine/netengine/netengine.h"
#include "engine/netengine/netlink.h"
#include "engine/toolengines/enginewatch.h"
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

struct Sent {
    int32_t id;
    std::string user;
    NetBroadcastCmd cmd;
    std::string text;
    int32_t value;
};

struct Recorder {
    std::mutex mutex;
    std::vector<Sent> sent;
    NetEngineSendFn fn()
    {
        return [this](int32_t id, const std::string& user, NetBroadcastCmd cmd, const std::string& text,
                      int32_t value) {
            std::lock_guard<std::mutex> guard(mutex);
            sent.push_back({id, user, cmd, text, value});
        };
    }
    std::vector<Sent> take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Sent> out;
        out.swap(sent);
        return out;
    }
};

Json::Value message(NetBroadcastCmd cmd, int32_t eid, const std::string& text = std::string(), int state = -1)
{
    Json::Value m(Json::objectValue);
    m["cmd"] = static_cast<int>(cmd);
    if (eid >= 0) m["eid"] = eid;
    if (!text.empty()) m["text"] = text;
    if (state >= 0) m["state"] = state;
    return m;
}

// Two computers in one program: alice plays, bob owns the engines.
struct Peers {
    LoopbackNet net;
    PlayerMng alicePool, bobPool;
    std::unique_ptr<NetEngineHub> aliceHub, bobHub;
    std::mutex mutex;
    std::vector<Json::Value> toAlice;     // what alice received, in order

    Peers()
    {
        auto& alice = net.join("alice@pcA", [this](const std::string& from, const Json::Value& m) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                toAlice.push_back(m);
            }
            aliceHub->receive(from, m);
        });
        auto& bob = net.join("bob@pcB", [this](const std::string& from, const Json::Value& m) {
            bobHub->receive(from, m);
        });
        aliceHub.reset(new NetEngineHub(alicePool, configMng, alice));
        bobHub.reset(new NetEngineHub(bobPool, configMng, bob));
    }
    ~Peers() { net.stop(); }

    // The network thread is the one that touches net engines: tests wait
    // for it before they look at them.
    bool settle() { return net.waitIdle(5000); }
    bool tickBoth(const std::function<bool()>& pred, int timeoutMs = kSlowPeer)
    {
        return tickPoolUntil(alicePool, [&] {
            bobPool.tick();
            return pred();
        }, timeoutMs);
    }
};

}  // namespace

TEST(NetEngine, ProxyWritesTravelAsLinesAndAreNotLogged)
{
    Recorder r;
    TestGame game;
    NetEngine proxy("rm::bob:net-none", "bob", 77, false, r.fn());
    EXPECT_EQ(proxy.getName(), "rm::bob:net-none");
    EXPECT_EQ(proxy.getDisplayName(), "rm::bob:net-none");
    EXPECT_EQ(proxy.getUserNick(), "bob");
    EXPECT_EQ(proxy.getIdNumber(), 77);
    EXPECT_STREQ(proxy.className(), "UciEngine");
    game.attach(&proxy);
    proxy.updateBoard();
    proxy._setState(PlayerState::playing);
    EXPECT_TRUE(r.take().empty());

    EXPECT_TRUE(proxy.write(std::vector<std::string>{"position startpos", "go depth 3"}));
    const auto sent = r.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, NetBroadcastCmd::line);
    EXPECT_EQ(sent[0].text, "position startpos");
    EXPECT_EQ(sent[1].text, "go depth 3");
    EXPECT_EQ(sent[1].id, 77);
    EXPECT_EQ(sent[1].user, "bob");
    EXPECT_EQ(sent[1].value, -1);
    EXPECT_TRUE(game.lines(LogType::sent).empty());

    // A line from the network is parsed as the engine's own.
    proxy.receive("bestmove e2e4");
    ASSERT_EQ(game.moveCount(), 1u);
    EXPECT_EQ(game.lastMove().text, "e2e4");
    EXPECT_EQ(game.lines(LogType::received), std::vector<std::string>{"bestmove e2e4"});

    // Its own state changes are reported, those of the other half are not.
    proxy.setState(PlayerState::ready);
    auto states = r.take();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].cmd, NetBroadcastCmd::state);
    EXPECT_EQ(states[0].value, static_cast<int>(PlayerState::ready));
    EXPECT_TRUE(proxy.kickStart());
    states = r.take();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].cmd, NetBroadcastCmd::startEngine);
    EXPECT_EQ(proxy.getPid(), 0);
}

TEST(NetEngine, RunnerRelaysLinesUnparsedAndNothingOnceStopped)
{
    ASSERT_TRUE(addConfig(uciConfig("net-relay", enginetest::fakeEnginePath())));
    Recorder r;
    NetEngine runner("rm::bob:net-relay", "alice", 12, true, r.fn());
    EXPECT_EQ(runner.getName(), "net-relay");
    EXPECT_EQ(runner.getConfig().command, enginetest::fakeEnginePath());
    EXPECT_TRUE(runner.isAttached());
    runner._setState(PlayerState::playing);

    runner.parseLine("bestmove e2e4");
    auto sent = r.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, NetBroadcastCmd::line);
    EXPECT_EQ(sent[0].text, "bestmove e2e4");
    EXPECT_EQ(sent[0].user, "alice");
    EXPECT_TRUE(runner.getLastMoveString().empty());

    runner._setState(PlayerState::stopped);
    runner.parseLine("bestmove d2d4");
    EXPECT_TRUE(r.take().empty());
    // Stopped, it no longer counts as attached: its pool may delete it.
    EXPECT_FALSE(runner.isAttached());

    // Without a local engine of that name nothing can start.
    NetEngine orphan("rm::bob:net-no-such-engine", "alice", 13, true, r.fn());
    EXPECT_TRUE(orphan.getName().empty());
    EXPECT_FALSE(orphan.kickStart());
    sent = r.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, NetBroadcastCmd::state);
    EXPECT_EQ(sent[0].value, static_cast<int>(PlayerState::stopped));
}

TEST(NetEngine, StockfishSearchThroughTheLoopback)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    Config local = uciConfig("net-sf", sf);
    local.optionList.push_back(pooltest::spinOption("Hash", 24, 16, 1, 33554432));
    local.optionList.push_back(pooltest::spinOption("Skill Level", 10, 20, 0, 20));
    ASSERT_TRUE(addConfig(local));
    const size_t childrenBefore = childPids().size();

    Peers p;
    auto proxy = dynamic_cast<NetEngine*>(p.alicePool.createPlayer("rm::bob:net-sf"));
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->isRunsEngine());
    ASSERT_TRUE(p.settle());
    ASSERT_EQ(p.bobPool.netEngineCount(), 1u);
    auto runner = dynamic_cast<NetEngine*>(p.bobPool.getPlayer(proxy->getIdNumber()));
    ASSERT_NE(runner, nullptr);
    EXPECT_TRUE(runner->isRunsEngine());
    EXPECT_EQ(runner->getUser(), "alice");

    TestGame game;
    game.setTimeControl(TimeControlMode::depth, 5);
    proxy->startupDelay = 0;
    game.attach(proxy);
    EXPECT_TRUE(proxy->kickStart());
    proxy->newGame();
    ASSERT_TRUE(p.tickBoth([&] { return proxy->getState() == PlayerState::playing; }));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(runner->getState(), PlayerState::playing);
    EXPECT_GT(runner->getPid(), 0);
    EXPECT_EQ(proxy->getPid(), 0);

    // The owner's configuration came along, kept under the remote name only.
    const Config* received = configMng.get("rm::bob:net-sf");
    ASSERT_NE(received, nullptr);
    EXPECT_TRUE(received->netEngine);
    ASSERT_NE(proxy->getConfig().getOption("Hash"), nullptr);
    EXPECT_EQ(proxy->getConfig().getOption("Hash")->spinValue, 24);
    EXPECT_EQ(configMng.get("net-sf")->command, sf);
    EXPECT_FALSE(configMng.get("net-sf")->netEngine);

    // The ping after the handshake went there and back.
    ASSERT_TRUE(p.tickBoth([&] {
        const auto got = game.lines(LogType::received);
        return std::find(got.begin(), got.end(), "readyok") != got.end();
    }));
    const auto got = game.lines(LogType::received);
    EXPECT_NE(std::find(got.begin(), got.end(), "uciok"), got.end());
    EXPECT_TRUE(game.lines(LogType::sent).empty());

    ASSERT_TRUE(proxy->go());
    ASSERT_TRUE(p.tickBoth([&] { return game.moveCount() == 1; }));
    EXPECT_TRUE(game.lastMove().fromEngine);
    EXPECT_TRUE(game.lastMove().move.isValid());
    const EngineScore line = proxy->getEngineScore(0);
    EXPECT_EQ(line.depth, 5);
    EXPECT_TRUE(line.hasScore());
    // The runner passed the lines on without reading them.
    EXPECT_EQ(runner->getEngineScoreListSize(), 0u);

    // Given back on alice's side, both halves go and the process with them.
    proxy->deattach();
    EXPECT_TRUE(p.alicePool.returnPlayer(proxy));
    ASSERT_TRUE(p.tickBoth([&] {
        return p.alicePool.playerCount() == 0 && p.bobPool.playerCount() == 0 && p.bobPool.hardPlayerCount() == 0;
    }));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(childPids().size(), childrenBefore);
}

TEST(NetEngine, StatesCrossOverOnceAndReturnsOnlyEndRunners)
{
    ASSERT_TRUE(addConfig(uciConfig("net-states", enginetest::fakeEnginePath())));
    Peers p;
    auto proxy = dynamic_cast<NetEngine*>(p.alicePool.createPlayer("rm::bob:net-states"));
    ASSERT_NE(proxy, nullptr);
    ASSERT_TRUE(p.settle());
    auto runner = dynamic_cast<NetEngine*>(p.bobPool.getPlayer(proxy->getIdNumber()));
    ASSERT_NE(runner, nullptr);

    const size_t before = p.net.deliveredCount();
    proxy->setState(PlayerState::playing);
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(runner->getState(), PlayerState::playing);
    // Applied on the runner and not sent back.
    EXPECT_EQ(p.net.deliveredCount(), before + 1);

    runner->setState(PlayerState::stopped);
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(proxy->getState(), PlayerState::stopped);
    EXPECT_EQ(p.net.deliveredCount(), before + 2);

    // A return-engine message from the runner's side changes nothing on a proxy.
    p.bobHub->send2Remote(proxy->getIdNumber(), "alice", NetBroadcastCmd::returnEngine, std::string(), -1);
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.alicePool.getPlayer(proxy->getIdNumber()), proxy);
    EXPECT_EQ(proxy->getState(), PlayerState::stopped);

    // Alice returns the proxy: bob's runner goes too.
    EXPECT_TRUE(p.alicePool.returnPlayer(proxy));
    ASSERT_TRUE(p.tickBoth([&] { return p.bobPool.playerCount() == 0 && p.alicePool.playerCount() == 0; }, 5000));
}

TEST(NetEngine, PeersCannotReplaceLocalEnginesOrDriveOthersEngines)
{
    ASSERT_TRUE(addConfig(uciConfig("net-guarded", enginetest::fakeEnginePath())));
    Peers p;
    // Alice sends a configuration that names bob's local engine.
    Config forged = uciConfig("net-guarded", "/bin/sh");
    forged.initStrings = {"-c", "exit 0"};
    Json::Value m = message(NetBroadcastCmd::config, -1, "net-guarded");
    m["config"] = forged.saveToJson();
    p.bobHub->receive("alice@pcA", m);
    const Config* localEntry = configMng.get("net-guarded");
    ASSERT_NE(localEntry, nullptr);
    EXPECT_EQ(localEntry->command, enginetest::fakeEnginePath());
    EXPECT_FALSE(localEntry->netEngine);
    // With no engine of alice's behind it nothing is kept at all.
    EXPECT_EQ(configMng.get("rm::alice:net-guarded"), nullptr);

    // A runner still runs the local program.
    const int id = p.bobPool.createIdNumber();
    p.bobHub->receive("alice@pcA", message(NetBroadcastCmd::createEngine, id, "rm::bob:net-guarded"));
    auto runner = dynamic_cast<NetEngine*>(p.bobPool.getPlayer(id));
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->getConfig().command, enginetest::fakeEnginePath());
    // Bob asking for alice's engine gets a proxy, never the forged program.
    auto proxy = dynamic_cast<NetEngine*>(p.bobPool.createPlayer("rm::alice:net-guarded"));
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->isRunsEngine());
    // Alice's configuration that comes with her engine's start is kept for
    // that proxy, without the program she chose: the engine tools here list
    // every configuration and would start it.
    Json::Value start = message(NetBroadcastCmd::state, proxy->getIdNumber(), std::string(),
                                static_cast<int>(PlayerState::starting0));
    start["config"] = forged.saveToJson();
    p.bobHub->receive("alice@pcA", start);
    const Config* kept = configMng.get("rm::alice:net-guarded");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->netEngine);
    EXPECT_EQ(kept->command, "");
    EXPECT_TRUE(kept->initStrings.empty());
    EXPECT_EQ(proxy->getConfig().command, "");

    // A third peer cannot drive the engine bob runs for alice.
    p.bobHub->receive("mallory@pcM", message(NetBroadcastCmd::state, id, std::string(), 4));
    p.bobHub->receive("mallory@pcM", message(NetBroadcastCmd::returnEngine, id));
    EXPECT_EQ(runner->getState(), PlayerState::none);
    EXPECT_EQ(p.bobPool.getPlayer(id), runner);
    // Alice can.
    p.bobHub->receive("alice@pcA", message(NetBroadcastCmd::state, id, std::string(), 4));
    EXPECT_EQ(runner->getState(), PlayerState::playing);

    // An id that is taken on bob's side is refused, and alice hears her engine stopped.
    p.bobHub->receive("alice@pcA", message(NetBroadcastCmd::createEngine, id, "rm::bob:net-guarded"));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.bobPool.netEngineCount(), 2u);
    {
        std::lock_guard<std::mutex> guard(p.mutex);
        ASSERT_FALSE(p.toAlice.empty());
        const Json::Value& reply = p.toAlice.back();
        EXPECT_EQ(reply["cmd"].asInt(), static_cast<int>(NetBroadcastCmd::state));
        EXPECT_EQ(reply["eid"].asInt(), id);
        EXPECT_EQ(reply["state"].asInt(), static_cast<int>(PlayerState::stopped));
    }

    EXPECT_TRUE(p.bobHub->peerLeft("alice"));
    proxy->_setState(PlayerState::stopped);
    p.bobPool.returnPlayer(proxy);
    ASSERT_TRUE(p.tickBoth([&] { return p.bobPool.playerCount() == 0; }, 5000));
}

// The lender's engine process dies mid-search: its runner stops, and so
// does the borrower's proxy, as a local engine that crashed would.
TEST(NetEngine, AKilledRunnerProcessStopsTheProxy)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    ASSERT_TRUE(addConfig(uciConfig("net-sf-kill", sf)));
    Peers p;
    auto proxy = dynamic_cast<NetEngine*>(p.alicePool.createPlayer("rm::bob:net-sf-kill"));
    ASSERT_NE(proxy, nullptr);
    ASSERT_TRUE(p.settle());
    auto runner = dynamic_cast<NetEngine*>(p.bobPool.getPlayer(proxy->getIdNumber()));
    ASSERT_NE(runner, nullptr);
    TestGame game;
    game.setTimeControl(TimeControlMode::infinite, 0);
    proxy->startupDelay = 0;
    game.attach(proxy);
    EXPECT_TRUE(proxy->kickStart());
    proxy->newGame();
    ASSERT_TRUE(p.tickBoth([&] { return proxy->getState() == PlayerState::playing; }));
    ASSERT_TRUE(proxy->go());
    ASSERT_TRUE(p.tickBoth([&] { return proxy->getEngineScore(0).depth >= 5; }));
    ASSERT_EQ(::kill(runner->getPid(), SIGKILL), 0);
    EXPECT_TRUE(p.tickBoth([&] { return proxy->getState() == PlayerState::stopped; }, 10000));
    proxy->deattach();
    EXPECT_TRUE(p.alicePool.returnPlayer(proxy));
    EXPECT_TRUE(p.tickBoth([&] { return p.bobPool.playerCount() == 0 && p.alicePool.playerCount() == 0; }, 5000));
}

// A tool's watch over a borrowed engine whose owner left in the middle of a
// search says so, not that the engine stopped answering.
TEST(NetEngine, AProxyWhoseOwnerLeftIsReportedWithThatReason)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    ASSERT_TRUE(addConfig(uciConfig("net-sf-left", sf)));
    Peers p;
    auto proxy = dynamic_cast<NetEngine*>(p.alicePool.createPlayer("rm::bob:net-sf-left"));
    ASSERT_NE(proxy, nullptr);
    ASSERT_TRUE(p.settle());
    TestGame game;
    game.setTimeControl(TimeControlMode::infinite, 0);
    proxy->startupDelay = 0;
    game.attach(proxy);
    EXPECT_TRUE(proxy->kickStart());
    proxy->newGame();
    ASSERT_TRUE(p.tickBoth([&] { return proxy->getState() == PlayerState::playing; }));
    EngineWatch watch;
    watch.started();
    ASSERT_TRUE(proxy->go());
    watch.searchStarted(0);
    ASSERT_TRUE(p.tickBoth([&] { return proxy->getEngineScore(0).depth >= 3; }));
    EXPECT_FALSE(watch.check(proxy, "Fish", true));

    proxy->linkEnded("its owner left the local network");
    const EngineFailure failure = watch.check(proxy, "Fish", true);
    EXPECT_EQ(static_cast<int>(failure.kind), static_cast<int>(EngineFailure::Kind::stopped));
    EXPECT_EQ(failure.message(7), "Engine Fish stopped: its owner left the local network at ply 7");
    EXPECT_EQ(EngineWatch::endedFailure(*proxy, "Fish", true).message(),
              "Engine Fish stopped: its owner left the local network");

    proxy->deattach();
    EXPECT_TRUE(p.alicePool.returnPlayer(proxy));
    EXPECT_TRUE(p.tickBoth([&] { return p.bobPool.playerCount() == 0 && p.alicePool.playerCount() == 0; }, 10000));
}
