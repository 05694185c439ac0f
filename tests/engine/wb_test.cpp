// The WinBoard protocol: feature and thinking parsers, the texts written to
// engines, start-up and stall rules with small shell engines, and fairymax
// and GNU Chess playing whole games.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <iostream>
#include <regex>
#include <thread>

#include <sched.h>

#include <gtest/gtest.h>

#include "core/board/boardcore.h"
#include "enginetesthelper.h"
#include "engine/toolengines/enginewatch.h"
#include "engine/wb/wbengine.h"
#include "common/testdata.h"

using namespace quorvel;
using enginetest::TestGame;
using enginetest::tickUntil;

namespace {

// An engine with no process: lines and features are fed to it directly.
struct WbOffline {
    TestGame game;
    WbEngine engine{Config()};
    WbOffline()
    {
        game.attach(&engine);
        engine.updateBoard();
        engine.setState(PlayerState::playing);
    }
};

Config shellEngine(const std::string& name, const std::string& script)
{
    Config c;
    c.name = name;
    c.protocol = Protocol::wb;
    c.command = "/bin/sh";
    c.initStrings = {"-c", script};
    return c;
}

// Ticks at the pool's own pace, for rules counted in ticks.
template <typename Pred>
bool tickPaced(const std::vector<quorvel::Player*>& players, Pred pred, int timeoutMs, int periodMs = 20)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        for (auto p : players) p->tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
    }
    return pred();
}

std::vector<std::string> linesOf(const TestGame& game, const std::string& name, LogType type)
{
    std::lock_guard<std::mutex> guard(game.mutex);
    std::vector<std::string> out;
    for (const auto& l : game.logs) {
        if (l.name == name && l.logType == type) out.push_back(l.line);
    }
    return out;
}

bool wbProcessGone(int pid)
{
    return pid <= 0 || ::kill(pid, 0) != 0;
}

// Answers pings like a real engine; the rest is up to the caller's lines.
const char* const pongLoop =
    "while read l; do case \"$l\" in ping*) echo \"pong ${l#ping }\";; quit) exit 0;; esac; done";

}  // namespace

TEST(WbFeature, PairsAnswersAndTable)
{
    WbOffline o;
    o.engine.parseFeatures("feature ping=1 setboard=1 usermove=1 san=0 myname=\"Fairy Max 5\" "
                           "variants=\"normal, fischerandom\" odd x= =y");
    EXPECT_TRUE(o.engine.hasPingFeature());
    EXPECT_TRUE(o.engine.isUsermove());
    EXPECT_FALSE(o.engine.isSan());
    EXPECT_EQ(o.engine.getConfig().idName, "Fairy Max 5");
    EXPECT_EQ(o.engine.getConfig().variantSet, (std::set<std::string>{"normal", "fischerandom"}));
    EXPECT_EQ(o.engine.getStringList(), std::vector<std::string>{"myname Fairy Max 5"});
    const auto table = o.engine.getFeatureMap();
    EXPECT_EQ(table, (std::map<std::string, std::string>{{"ping", "1"}, {"setboard", "1"}, {"usermove", "1"},
                                                          {"san", "0"}, {"myname", "Fairy Max 5"},
                                                          {"variants", "normal, fischerandom"}}));

    struct Case {
        const char* line;
        std::map<std::string, std::string> taken;
    };
    const Case cases[] = {
        {"feature =1 a=1", {}},
        {"feature a=\"\" b=\"x\" c=1", {{"b", "x"}, {"c", "1"}}},
        {"feature a=1 =2 b=3", {{"a", "1"}}},
        {"feature reuse=0", {{"reuse", "0"}}},
    };
    for (const auto& c : cases) {
        WbOffline f;
        f.engine.parseFeatures(c.line);
        EXPECT_EQ(f.engine.getFeatureMap(), c.taken) << c.line;
    }
}

TEST(WbFeature, OptionGrammar)
{
    WbOffline o;
    const char* values[] = {
        "Hash -spin 64 1 1024",
        "Level -slider 20 0 100",
        "Style -combo Solid /// Normal /// Risky",
        "Resign -check 1",
        "Book -string my book.bin",
        "Clear -button",
        "Clear Hash -button",
        "Bad -spin 5 10 1",
        "Short -spin 5 1",
        "Nan -spin x 1 9",
        "Weird -unknown",
    };
    for (auto v : values) EXPECT_TRUE(o.engine.parseFeature("option", v));
    const Config& c = o.engine.getConfig();
    ASSERT_NE(c.getOption("Hash"), nullptr);
    EXPECT_EQ(c.getOption("Hash")->type, OptionType::spin);
    EXPECT_EQ(c.getOption("Hash")->spinDefault, 64);
    EXPECT_EQ(c.getOption("Hash")->maxValue, 1024);
    EXPECT_EQ(c.getOption("Level")->spinDefault, 20);
    EXPECT_EQ(c.getOption("Style")->choices, (std::vector<std::string>{"Solid", "Normal", "Risky"}));
    EXPECT_EQ(c.getOption("Style")->defaultString, "Solid");
    EXPECT_TRUE(c.getOption("Resign")->checkDefault);
    EXPECT_EQ(c.getOption("Book")->defaultString, "my book.bin");
    EXPECT_EQ(c.getOption("Clear")->type, OptionType::button);
    for (auto missing : {"Bad", "Short", "Nan", "Weird"}) EXPECT_EQ(c.getOption(missing), nullptr) << missing;
    EXPECT_EQ(c.optionList.size(), 6u);
    EXPECT_TRUE(o.engine.getFeatureMap().empty());

    o.engine.parseFeature("smp", "1");
    o.engine.parseFeature("memory", "1");
    EXPECT_EQ(c.getOption("cores")->spinDefault, 1);
    EXPECT_EQ(c.getOption("cores")->maxValue, 2048);
    EXPECT_EQ(c.getOption("memory")->spinDefault, 16);
    WbOffline z;
    z.engine.parseFeature("smp", "0");
    EXPECT_EQ(z.engine.getConfig().getOption("cores"), nullptr);
    EXPECT_EQ(z.engine.getFeatureMap().at("smp"), "0");
}

TEST(WbThinking, LinesBecomeScoreLines)
{
    WbOffline o;
    o.engine.parseThinking("9 156 1204 345 e2e4 e7e5 g1f3");
    ASSERT_EQ(o.engine.getEngineScoreListSize(), 1u);
    EngineScore s = o.engine.getEngineScore(0);
    EXPECT_EQ(s.depth, 9);
    EXPECT_EQ(s.score, 156);
    EXPECT_FALSE(s.mating);
    EXPECT_EQ(s.time, 12040);
    EXPECT_EQ(s.nodes, 345);
    EXPECT_EQ(s.pvText, "e2e4 e7e5 g1f3");
    ASSERT_EQ(s.pv.size(), 3u);
    EXPECT_EQ(s.pv[2].move, Move(62, 45, 0));
    EXPECT_EQ(s.fen, o.game.board->getFen(false, false));
    EXPECT_EQ(o.game.countScoreType(EngineScoreType::newLine), 1u);

    o.engine.parseThinking("10 160 1500 999 d2d4");
    EXPECT_EQ(o.engine.getEngineScore(0).pvText, "d2d4");
    EXPECT_EQ(o.engine.getEngineScore(0).pv.size(), 1u);

    // Move numbers and SAN; a word that is no move cuts the PV but not its text.
    o.engine.parseThinking("11 20 1600 1000 1. Nf3 d5 2. zz e4");
    s = o.engine.getEngineScore(0);
    EXPECT_EQ(s.pvText, "1. Nf3 d5 2. zz e4");
    ASSERT_EQ(s.pv.size(), 2u);
    EXPECT_EQ(s.pv[0].move, Move(62, 45, 0));

    // A fast shallow search reports 0 centiseconds and is still a line;
    // 64-bit node counts are kept.
    o.engine.parseThinking("12 5 0 3000000000 e2e4");
    EXPECT_EQ(o.engine.getEngineScore(0).depth, 12);
    EXPECT_EQ(o.engine.getEngineScore(0).nodes, 3000000000LL);
    const size_t before = o.engine.getEngineScoreListSize();
    for (auto bad : {"0 5 10 100 e2e4", "13 5 10 0 e2e4", "13 5 -1 10", "13 x 10 10", "13 5 10"}) {
        o.engine.parseThinking(bad);
        EXPECT_EQ(o.engine.getEngineScoreListSize(), before) << bad;
    }
}

// Older engines announce their moves as "My move is : e2e4"; only the answer
// to the last ping ends the wait for it (GNU Chess answers each ping twice).
TEST(WbProtocol, MyMoveAnnouncementsAndPongNumbers)
{
    const struct {
        const char* line;
        const char* move;    // nullptr: no move
    } cases[] = {
        {"My move is : e2e4", "e2e4"},
        {"My move is: g1f3", "g1f3"},
        {"My move is :   b1c3  ", "b1c3"},
        {"My name is GNU Chess", nullptr},
        {"My move is e2e4", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WbOffline o;
        o.engine.parseLine(c.line);
        ASSERT_EQ(o.game.moveCount(), c.move ? 1u : 0u);
        if (c.move) {
            EXPECT_EQ(o.game.lastMove().text, c.move);
            EXPECT_TRUE(o.game.lastMove().move.isValid());
        }
    }

    WbOffline o;
    o.engine.parseFeatures("feature ping=1");
    o.engine.sendPing();
    o.engine.sendPing();
    ASSERT_EQ(o.engine.getOutstandingPings(), 2);
    o.engine.parseLine("pong 1");
    EXPECT_EQ(o.engine.getOutstandingPings(), 2);
    o.engine.parseLine("pong 2");
    EXPECT_EQ(o.engine.getOutstandingPings(), 0);
}

TEST(WbProtocol, TimeControlTexts)
{
    WbOffline o;
    struct Case {
        TimeControlMode mode;
        int value;
        double time, increment;
        std::vector<std::string> text;
        std::vector<std::string> timeLines;
    };
    // Depth and nodes carry a clock beside their bound: without one an
    // engine moves at once.
    const Case cases[] = {
        {TimeControlMode::standard, 40, 300, 3, {"level 40 5 3"}, {"time 30000", "otim 30000"}},
        {TimeControlMode::standard, 40, 300, 0, {"level 40 5 0"}, {"time 30000", "otim 30000"}},
        {TimeControlMode::allmoves, 0, 120, 1.5, {"level 0 2 1"}, {"time 12000", "otim 12000"}},
        {TimeControlMode::movetime, 0, 2.5, 0, {"st 2.500000"}, {"time 250", "otim 250"}},
        {TimeControlMode::depth, 12, 0, 0, {"level 0 60 0", "sd 12"}, {"time 360000", "otim 360000"}},
        {TimeControlMode::nodes, 5000, 0, 0, {"st 1", "nps 5000"}, {"time 100", "otim 100"}},
        {TimeControlMode::infinite, 0, 0, 0, {"analyze"}, {}},
        {TimeControlMode::none, 0, 0, 0, {""}, {}},
    };
    for (const auto& c : cases) {
        o.game.setTimeControl(c.mode, c.value, c.time, c.increment);
        EXPECT_EQ(o.engine.timeControlLines(), c.text);
        EXPECT_EQ(o.engine.timeLeftString(), c.timeLines) << c.text.back();
    }
    // After 12 plies with 4:05 left for the side to move.
    o.game.setTimeControl(TimeControlMode::standard, 40, 300, 3);
    for (int i = 0; i < 12; ++i) {
        std::vector<MoveFull> moves;
        o.game.board->genLegalOnly(moves, o.game.board->side);
        ASSERT_TRUE(o.game.makeMove(moves.front()));
    }
    o.engine.updateBoard();
    o.game.clocks.timeLeft[1] = 245.7;
    o.game.clocks.timeLeft[0] = 200;
    EXPECT_EQ(o.engine.timeControlLines(), std::vector<std::string>{"level 34 4:5 3"});
    EXPECT_EQ(o.engine.timeLeftString(), (std::vector<std::string>{"time 24570", "otim 20000"}));
}

// A clock that ran below zero reaches the engine as no time left.
TEST(WbProtocol, NoTimeBelowZeroIsSent)
{
    WbOffline o;
    o.game.setTimeControl(TimeControlMode::allmoves, 0, 300, 1);
    const struct {
        double own, other;
        std::vector<std::string> lines;
    } cases[] = {
        {-66.0, 250.4, {"time 0", "otim 25040"}},
        {12.5, -0.004, {"time 1250", "otim 0"}},
        {-1.0, -2.0, {"time 0", "otim 0"}},
    };
    for (const auto& c : cases) {
        o.game.clocks.timeLeft[1] = c.own;   // White is to move
        o.game.clocks.timeLeft[0] = c.other;
        EXPECT_EQ(o.engine.timeLeftString(), c.lines) << c.own << " " << c.other;
    }
}

// A shell engine shows the negotiation: answers, the first ping, the new
// game's lines, pongs to the engine's own pings.
TEST(WbShell, NegotiationNewGameAndPings)
{
    TestGame game;
    game.setTimeControl(TimeControlMode::depth, 3);
    const std::string script = std::string("read a; read b; echo 'feature ping=1 setboard=1 usermove=1 san=0 reuse=0 done=1'; "
                                           "read c; read d; read e; read f; echo 'ping 17'; echo ping; ")
        + pongLoop;
    WbEngine e(shellEngine("shell", script));
    e.startupDelay = 0;
    game.attach(&e);
    e.kickStart();
    e.newGame();   // before the negotiation: held until it ends
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, 5000));
    auto withoutPongs = [&] {
        auto s = linesOf(game, "shell", LogType::sent);
        s.erase(std::remove_if(s.begin(), s.end(), [](const std::string& l) { return l.rfind("pong", 0) == 0; }),
                s.end());
        return s;
    };
    ASSERT_TRUE(tickUntil({&e}, [&] { return withoutPongs().size() >= 12; }, 3000));
    const auto sent = withoutPongs();
    const std::vector<std::string> expected = {"xboard", "protover 2", "accepted ping", "accepted setboard",
                                               "accepted usermove", "accepted san", "accepted reuse", "ping 1",
                                               "hard", "post", "level 0 60 0", "sd 3", "ping 2"};
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + expected.size()), expected);
    EXPECT_TRUE(tickUntil({&e}, [&] {
        const auto s = linesOf(game, "shell", LogType::sent);
        return std::count(s.begin(), s.end(), "pong 17") == 1 && std::count(s.begin(), s.end(), "pong ") == 1;
    }, 3000));
    EXPECT_TRUE(e.isStallTestOff());
    EXPECT_EQ(e.getPingNumber(), 2);

    // Opponent moves go out with the prefix the engine asked for.
    ASSERT_TRUE(game.makeMove(Move(52, 36, 0)));
    e.updateBoard();
    EXPECT_TRUE(e.oppositeMadeMove(Move(52, 36, 0), "e4"));
    const auto after = linesOf(game, "shell", LogType::sent);
    EXPECT_EQ(std::vector<std::string>(after.end() - 2, after.end()),
              (std::vector<std::string>{"force", "usermove e2e4"}));
    EXPECT_TRUE(e.sendOption("Threads", 4));
    EXPECT_EQ(linesOf(game, "shell", LogType::sent).back(), "cores 4");
    e.sendOption("Hash", 256);
    EXPECT_EQ(linesOf(game, "shell", LogType::sent).back(), "memory 256");

    const int pid = e.getPid();
    e.quit();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    EXPECT_TRUE(wbProcessGone(pid));
}

// A game read with a side line holds its records beside the main line: a
// new game tells the engine the line that leads to the position alone.
TEST(WbShell, ANewGameSendsTheLineOfThePositionNotItsSideLines)
{
    TestGame game;
    game.setTimeControl(TimeControlMode::depth, 3);
    quorvel::PgnRecord record;
    record.moves = "1. e4 (1. d4 d5 2. c4) 1... e5 2. Nf3 *";
    ASSERT_TRUE(game.board->fromMoveList(record, Notation::san, 0, nullptr));
    ASSERT_GT(game.board->histList.size(), 3u);
    const std::string script =
        std::string("read a; read b; echo 'feature ping=0 setboard=1 usermove=1 san=0 reuse=1 done=1'; ") + pongLoop;
    WbEngine e(shellEngine("shell", script));
    e.startupDelay = 0;
    game.attach(&e);
    e.kickStart();
    e.newGame();
    auto moves = [&] {
        std::vector<std::string> out;
        for (const auto& l : linesOf(game, "shell", LogType::sent))
            if (l.rfind("usermove ", 0) == 0) out.push_back(l.substr(9));
        return out;
    };
    ASSERT_TRUE(tickUntil({&e}, [&] { return moves().size() >= 3; }, 5000));
    EXPECT_EQ(moves(), (std::vector<std::string>{"e2e4", "e7e5", "g1f3"}));
    const int pid = e.getPid();
    e.quit();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    EXPECT_TRUE(wbProcessGone(pid));
}

// Moves the user left out of a search reach an engine that takes
// "exclude": all included again, then each left-out move in the engine's
// notation, before "go"; an engine without the feature gets none.
TEST(WbShell, ExcludedMovesGoOutBeforeTheSearch)
{
    const struct {
        const char* features;
        std::vector<std::string> expected;
    } cases[] = {
        {"exclude=1 san=0", {"include all", "exclude e2e4", "exclude g1f3", "go"}},
        {"exclude=1 san=1", {"include all", "exclude e4", "exclude Nf3", "go"}},
        {"exclude=0 san=0", {"go"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        TestGame game;
        game.setTimeControl(TimeControlMode::depth, 3);
        const std::string script = std::string("read a; read b; echo 'feature ping=1 ") + c.features +
                                   " done=1'; " + pongLoop;
        WbEngine e(shellEngine("shell", script));
        e.startupDelay = 0;
        game.attach(&e);
        e.kickStart();
        e.newGame();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, 5000));
        e.setSearchMoves({Move(52, 36, 0), Move(62, 45, 0)}, {"d2d4"});
        ASSERT_TRUE(e.go());
        const auto sent = linesOf(game, "shell", LogType::sent);
        const auto go = std::find(sent.begin(), sent.end(), "go");
        ASSERT_NE(go, sent.end());
        const size_t n = c.expected.size();
        ASSERT_GE(static_cast<size_t>(go - sent.begin()) + 1, n);
        EXPECT_EQ(std::vector<std::string>(go + 1 - static_cast<long>(n), go + 1), c.expected);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "include all"), n > 1 ? 1 : 0);
        e.quit();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    }

    // An analysis without a clock takes them once it runs, after its set-up
    // (which resets the engine's position even where a new game would not).
    TestGame game(ChessVariant::standard);
    game.setTimeControl(TimeControlMode::infinite, 0);
    WbEngine e(shellEngine("shell", std::string("read a; read b; echo 'feature ping=1 exclude=1 reuse=0 done=1'; ")
                                        + pongLoop));
    e.startupDelay = 0;
    e.setPurpose(PlayerPurpose::analysing);
    game.attach(&e);
    e.kickStart();
    e.newGame();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, 5000));
    e.setSearchMoves({Move(52, 36, 0), Move(62, 45, 0)}, {"d2d4"});
    ASSERT_TRUE(e.go());
    const auto sent = linesOf(game, "shell", LogType::sent);
    const auto newAt = std::find(sent.rbegin(), sent.rend(), "new");
    ASSERT_NE(newAt, sent.rend());
    EXPECT_EQ(std::vector<std::string>(newAt.base() - 3, sent.end()),
              (std::vector<std::string>{"exit", "force", "new", "analyze", "include all", "exclude e2e4",
                                        "exclude g1f3"}));
    e.quit();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
}

TEST(WbShell, SlowStarterIsWaitedForSilentOneTakenAsProtocolOne)
{
    // Starts answering after 1 s, later than the 0.8 s an impatient interface waits.
    TestGame game, game2;
    WbEngine slow(shellEngine("slow", std::string("read a; read b; sleep 1; echo 'feature myname=slow done=1'; ")
                                          + pongLoop));
    // Silent with its output open: the shell keeps it while cat reads.
    WbEngine silent(shellEngine("silent", "cat > /dev/null"));
    slow.startupDelay = silent.startupDelay = 0;
    game.attach(&slow);
    game2.attach(&silent);
    slow.kickStart();
    silent.kickStart();
    // Ticked twice as fast as one manager ticks: the wait is clock time all the same.
    ASSERT_TRUE(tickPaced({&slow, &silent}, [&] { return slow.getState() >= PlayerState::ready; }, 4000, 10));
    EXPECT_EQ(slow.getState(), PlayerState::ready);
    EXPECT_EQ(slow.getConfig().idName, "slow");
    EXPECT_EQ(silent.getState(), PlayerState::starting);
    ASSERT_TRUE(tickPaced({&silent}, [&] { return silent.getState() == PlayerState::ready; }, 3000, 10));
    EXPECT_EQ(linesOf(game2, "silent", LogType::sent).back(), "force");

    for (WbEngine* e : {&slow, &silent}) {
        const int pid = e->getPid();
        e->quit();
        ASSERT_TRUE(tickUntil({e}, [&] { return e->isSafeToDelete() && !e->isLauncherRunning(); }, 5000));
        EXPECT_TRUE(wbProcessGone(pid));
    }
}

// An engine that holds its feature list open ("done=0") and never closes it
// is reported by the tools' watch for what a WinBoard engine did not send.
TEST(WbShell, AFeatureListNeverFinishedIsNamedInWinBoardWords)
{
    TestGame game;
    WbEngine held(shellEngine("held", std::string("read a; read b; echo 'feature myname=held done=0'; ") + pongLoop));
    held.startupDelay = 0;
    game.attach(&held);
    EngineWatch watch;
    watch.started();
    held.kickStart();
    ASSERT_TRUE(tickUntil({&held}, [&] { return held.getConfig().idName == "held"; }, 5000));
    tickUntil({&held}, [] { return false; }, 200);
    EXPECT_EQ(held.getState(), PlayerState::starting);
    const auto later = EngineWatch::Clock::now() + std::chrono::milliseconds(EngineWatch::limits().handshakeMs + 1000);
    const EngineFailure failure = watch.check(&held, "held", false, later);
    EXPECT_EQ(static_cast<int>(failure.kind), static_cast<int>(EngineFailure::Kind::noHandshake));
    EXPECT_EQ(failure.message(), "Engine held sent no \"feature done=1\"");

    const int pid = held.getPid();
    held.quit();
    ASSERT_TRUE(tickUntil({&held}, [&] { return held.isSafeToDelete() && !held.isLauncherRunning(); }, 5000));
    EXPECT_TRUE(wbProcessGone(pid));
}

// Through a long silence the protocol line goes again at most eight times,
// never twice within 250 ms: an engine that is still starting reads all that
// came at once (GNU Chess aborts on fifteen).
TEST(WbShell, ASilentEngineIsAskedAgainSeldom)
{
    using Clock = std::chrono::steady_clock;
    TestGame game;
    // Silent with its output open: the shell keeps it while cat reads.
    WbEngine e(shellEngine("mute", "cat > /dev/null"));
    e.startupDelay = 0;
    e.protocolWaitMs = 3000;
    game.attach(&e);
    e.kickStart();
    // The lines go out inside tick: each one's time lies within its tick.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> ticks;
    long seen = 0;
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (e.getState() != PlayerState::ready && Clock::now() < end) {
        const auto before = Clock::now();
        e.tick();
        const auto after = Clock::now();
        const auto sent = linesOf(game, "mute", LogType::sent);
        const long n = std::count(sent.begin(), sent.end(), "protover 2");
        ASSERT_LE(n, seen + 1) << "two in one tick";
        if (n > seen) ticks.emplace_back(before, after);
        seen = n;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(e.getState(), PlayerState::ready);
    EXPECT_GE(seen, 2);
    EXPECT_LE(seen, 1 + WbEngine::protocolRepeatLimit);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i].second - ticks[i - 1].first, std::chrono::milliseconds(250)) << "repeat " << i;
    const int pid = e.getPid();
    e.quit();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    EXPECT_TRUE(wbProcessGone(pid));
}

// Features that come after the protocol's wait still count. A new game asked
// for while their first ping is unanswered waits for it, and the engine plays
// only after the new game's own ping: a search started earlier would reach
// the engine before "new".
TEST(WbShell, LateFeaturesHoldTheNewGameUntilItsPing)
{
    TestGame game;
    game.setTimeControl(TimeControlMode::depth, 3);
    const std::string script = "read a; read b; sleep 0.6; echo 'feature ping=1 done=1'; "
                               "while read l; do case \"$l\" in ping*) sleep 0.3; echo \"pong ${l#ping }\";; "
                               "quit) exit 0;; esac; done";
    WbEngine e(shellEngine("late", script));
    e.startupDelay = 0;
    e.protocolWaitMs = 200;
    game.attach(&e);
    e.kickStart();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() >= PlayerState::ready; }, 5000));
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.hasPingFeature() && e.getOutstandingPings() == 1; }, 5000));
    e.newGame();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, 5000));
    const auto sent = linesOf(game, "late", LogType::sent);
    EXPECT_EQ(e.getPingNumber(), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "sd 3"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "new"), 1);

    const int pid = e.getPid();
    e.quit();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    EXPECT_TRUE(wbProcessGone(pid));
}

// "done=0" keeps the negotiation open; an engine that then hangs in a search
// without a clock is stopped as stalled, while an idle one is not.
// An engine whose reader sits on its input until one more line comes (GNU
// Chess) is asked again until it speaks; its "done=0" holds the negotiation
// open until its "done=1", and a repeated "done=0" after that holds nothing.
TEST(WbShell, AnEngineHoldingItsInputIsAskedAgainUntilItSpeaks)
{
    TestGame game;
    game.setTimeControl(TimeControlMode::movetime, 0, 0.05);
    const std::string script =
        "read a; read b; read c; echo 'feature done=0'; sleep 0.5; "
        "echo 'feature ping=1 usermove=1 myname=\"Holder\" done=1'; echo 'feature done=0'; "
        "while read l; do case \"$l\" in ping*) echo \"pong ${l#ping }\"; echo \"pong ${l#ping }\";; "
        "go) echo 'My move is : e2e4';; quit) exit 0;; esac; done";
    WbEngine e(shellEngine("holder", script));
    e.startupDelay = 0;
    e.protocolWaitMs = 400;
    game.attach(&e);
    e.kickStart();
    ASSERT_TRUE(tickPaced({&e}, [&] { return e.getConfig().idName == "Holder"; }, 10000));
    EXPECT_GE(e.getState(), PlayerState::ready);
    EXPECT_TRUE(e.hasPingFeature());
    EXPECT_TRUE(e.isUsermove());
    EXPECT_TRUE(e.isStallTestOff());
    e.newGame();
    ASSERT_TRUE(tickUntil({&e}, [&] {
        return e.getState() == PlayerState::playing && e.getOutstandingPings() == 0;
    }, 5000));
    ASSERT_TRUE(e.go());
    ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == 1; }, 5000));
    EXPECT_EQ(game.lastMove().move, Move(52, 36, 0));
    const auto sent = linesOf(game, "holder", LogType::sent);
    EXPECT_GE(std::count(sent.begin(), sent.end(), "protover 2"), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "force"), 0) << "the negotiation ended by its wait";
    const int pid = e.getPid();
    e.quit();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    EXPECT_TRUE(wbProcessGone(pid));
}

TEST(WbShell, HangingSearchIsStalled)
{
    TestGame game;
    game.setTimeControl(TimeControlMode::depth, 5);
    WbEngine e(shellEngine("hang", "read a; read b; echo 'feature done=0'; echo 'feature done=1'; "
                                   "while read l; do case \"$l\" in quit) exit 0;; esac; done"));
    e.startupDelay = 0;
    e.searchStallLimit = 200;
    game.attach(&e);
    e.kickStart();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::ready; }, 5000));
    EXPECT_TRUE(e.isStallTestOff());
    e.newGame();
    ASSERT_EQ(e.getState(), PlayerState::playing);
    for (int i = 0; i < 400; ++i) e.tick();
    EXPECT_EQ(e.getState(), PlayerState::playing);   // idle and quiet is fine
    e.go();
    EXPECT_EQ(linesOf(game, "hang", LogType::sent).back(), "go");
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::stopped; }, 5000));
    const auto system = linesOf(game, "hang", LogType::system);
    ASSERT_FALSE(system.empty());
    EXPECT_NE(system.back().find("stalled"), std::string::npos);
    const int pid = e.getPid();
    e.quit();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    EXPECT_TRUE(wbProcessGone(pid));
}

// A resignation ends the search: the game may let the engine go at once,
// not only when the detach countdown has run out. A result claimed while
// searching is false (the game rules itself before it asks for a move) and
// loses the same way; a thinking line, which also begins with a digit, is
// no claim.
TEST(WbShell, ResignationsAndFalseClaimsEndTheSearchAndLose)
{
    const struct {
        const char* line;
        bool loses;
    } cases[] = {
        {"resign", true},
        {"1-0 {White mates}", true},
        {"0-1 {Black mates}", true},
        {"1/2-1/2 {Draw by repetition}", true},
        {"4 15 0 2624 e2e4 e7e5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TestGame game;
        game.setTimeControl(TimeControlMode::depth, 5);
        std::atomic<int> resigned{0};
        game.callback.resignFuncs[1] = [&](Game*, Player*) { ++resigned; };
        WbEngine e(shellEngine("claimer", std::string("read a; read b; echo 'feature done=1'; "
                                                      "while read l; do case \"$l\" in go) echo '") +
                                              c.line + "';; quit) exit 0;; esac; done"));
        e.startupDelay = 0;
        game.attach(&e);
        e.kickStart();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::ready; }, 5000));
        e.newGame();
        e.go();
        if (c.loses) {
            ASSERT_TRUE(tickUntil({&e}, [&] { return resigned.load() == 1; }, 5000));
            e.prepareToDeattach();
            EXPECT_TRUE(e.isSafeToDeattach());
        } else {
            ASSERT_TRUE(tickUntil({&e}, [&] { return e.getEngineScoreListSize() >= 1; }, 5000));
            EXPECT_EQ(resigned.load(), 0);
            EXPECT_FALSE(e.isSafeToDeattach());
        }
        const auto system = linesOf(game, "claimer", LogType::system);
        const bool said = std::any_of(system.begin(), system.end(), [](const std::string& l) {
            return l.find("which the game does not show: it loses as if it resigned") != std::string::npos;
        });
        EXPECT_EQ(said, c.loses && c.line[0] != 'r');
        e.quit();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    }
}

// An engine that resigns and then still plays its move (GNU Chess does in
// lost positions): in a game the resignation ends it; in an analysis or a
// tool's search it is only the engine's view, and the search ends with the
// move as any other.
TEST(WbShell, AResignationEndsAGameButNotAnAnalysis)
{
    for (const PlayerPurpose purpose : {PlayerPurpose::normal, PlayerPurpose::analysing}) {
        const bool analysing = purpose == PlayerPurpose::analysing;
        SCOPED_TRACE(analysing ? "analysing" : "playing");
        TestGame game;
        game.setTimeControl(TimeControlMode::movetime, 0, 0.2);
        std::atomic<int> resigned{0};
        game.callback.resignFuncs[1] = [&](Game*, Player*) { ++resigned; };
        WbEngine e(shellEngine("resigner", "read a; read b; echo 'feature done=1'; "
                                           "while read l; do case \"$l\" in go) echo resign; echo 'move e2e4';; "
                                           "quit) exit 0;; esac; done"));
        e.startupDelay = 0;
        e.setPurpose(purpose);
        game.attach(&e);
        e.kickStart();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::ready; }, 5000));
        e.newGame();
        e.go();
        if (analysing) {
            ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == 1; }, 5000)) << "the move was dropped";
            EXPECT_EQ(game.lastMove().move, Move(52, 36, 0));
            EXPECT_EQ(resigned.load(), 0);
            const auto system = linesOf(game, "resigner", LogType::system);
            EXPECT_TRUE(std::any_of(system.begin(), system.end(), [](const std::string& l) {
                return l.find("resigned while analysing") != std::string::npos;
            }));
        } else {
            ASSERT_TRUE(tickUntil({&e}, [&] { return resigned.load() == 1; }, 5000));
        }
        e.quit();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    }
}

namespace {

struct GameOutcome {
    int plies = 0;
    int rejected = 0;
    int withoutScore = 0;
    bool ended = false;
    std::vector<std::string> sentMoves[2];     // what each engine should have been told, by side index
};

// Two engines of one program and a minimal game loop: each move is checked on
// the game's board, handed to the other engine, which is asked to go.
GameOutcome playGame(TestGame& game, WbEngine& white, WbEngine& black, int maxPlies, int readyMs = 8000)
{
    WbEngine* bySide[2] = {&black, &white};
    GameOutcome out;
    std::mutex m;
    bool over = false;
    game.callback.resignFuncs[1] = [&](Game*, Player*) {
        std::lock_guard<std::mutex> guard(m);
        over = true;
    };
    game.onMove = [&](const enginetest::ReceivedMove& mv) {
        WbEngine* next = nullptr;
        std::string san;
        {
            std::lock_guard<std::mutex> guard(m);
            if (over) return;
            WbEngine* mover = bySide[static_cast<int>(game.board->side)];
            const EngineScore s = mover->getEngineScore(0);
            if (s.depth < 1 || !s.hasScore()) ++out.withoutScore;
            if (!game.makeMove(mv.move)) {
                ++out.rejected;
                over = true;
                return;
            }
            const Result r = game.board->rule();
            if (!r.isNone() || static_cast<int>(game.board->histList.size()) >= maxPlies) {
                over = true;
                return;
            }
            next = bySide[static_cast<int>(game.board->side)];
            const Hist last = game.board->histList.back();
            san = last.moveString;
            out.sentMoves[static_cast<int>(game.board->side)].push_back(
                (next->isUsermove() ? "usermove " : "") + (next->isSan() ? san : game.board->toString(mv.move, moveFormat)));
        }
        next->oppositeMadeMove(mv.move, san);
        next->go();
    };
    for (WbEngine* e : bySide) {
        e->startupDelay = 0;
        game.attach(e);
        e->kickStart();
    }
    if (!tickPaced({&white, &black}, [&] {
            return white.getState() >= PlayerState::ready && black.getState() >= PlayerState::ready;
        }, readyMs)) {
        return out;
    }
    for (WbEngine* e : bySide) e->newGame();
    if (!tickUntil({&white, &black}, [&] {
            return white.getState() == PlayerState::playing && black.getState() == PlayerState::playing;
        }, 5000)) {
        return out;
    }
    white.go();
    // An engine that has not said a word after some seconds will not play.
    const auto mute = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    tickUntil({&white, &black}, [&] {
        if (std::chrono::steady_clock::now() > mute
            && (white.getRecognisedLines() == 0 || black.getRecognisedLines() == 0)) {
            return true;
        }
        std::lock_guard<std::mutex> guard(m);
        return over;
    }, 40000);
    {
        std::lock_guard<std::mutex> guard(m);
        out.ended = over;
    }
    out.plies = static_cast<int>(game.board->histList.size());
    return out;
}

std::vector<std::string> moveLines(const std::vector<std::string>& sent)
{
    static const std::regex moveText("^(usermove )?([a-h][1-8][a-h][1-8][qrbn]?|[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](=[QRBN])?[+#]?|O-O(-O)?[+#]?)$");
    std::vector<std::string> out;
    for (const auto& l : sent) {
        if (std::regex_match(l, moveText)) out.push_back(l);
    }
    return out;
}

void quitBoth(WbEngine& a, WbEngine& b)
{
    const int pids[2] = {a.getPid(), b.getPid()};
    a.quit();
    b.quit();
    EXPECT_TRUE(tickUntil({&a, &b}, [&] {
        return a.isSafeToDelete() && b.isSafeToDelete() && !a.isLauncherRunning() && !b.isLauncherRunning();
    }, 5000));
    for (int pid : pids) EXPECT_TRUE(wbProcessGone(pid)) << pid;
}

Config programConfig(const std::string& name, const std::string& path, std::vector<std::string> args = {})
{
    Config c;
    c.name = name;
    c.protocol = Protocol::wb;
    c.command = path;
    c.initStrings = std::move(args);
    return c;
}

// GNU Chess sets its input up on one thread while another already reads it:
// the first gets the input's lock only as a line comes in, and with a free
// core of its own the reader takes the lock back first nearly every time, so
// on an idle machine no line may be answered for many seconds. Held to one
// core, as on a busy machine, it gets the lock at the next line.
Config gnuChessConfig(const std::string& name, const std::string& gc, int engineIndex, int delaySeconds = 0)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) cores.push_back(cpu);
    }
    std::string script = "exec '" + gc + "' -x";
    if (!cores.empty())
        script = "exec taskset -c " + std::to_string(cores[engineIndex % cores.size()]) + " '" + gc + "' -x";
    if (delaySeconds > 0) script = "sleep " + std::to_string(delaySeconds) + "; " + script;
    return programConfig(name, "/bin/sh", {"-c", script});
}

}  // namespace

TEST(WbFairymax, PlaysCompleteGames)
{
    QVG_REQUIRE_PROGRAM("fairymax", fm);
    struct Case {
        TimeControlMode mode;
        int value;
        double time;
        const char* control;
        std::vector<std::string> clocks;    // the lines before each "go"
    };
    const Case cases[] = {
        {TimeControlMode::movetime, 0, 0.05, "st 0.050000", {"time 5", "otim 5"}},
        {TimeControlMode::depth, 2, 0, "sd 2", {"time 360000", "otim 360000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        TestGame game;
        game.setTimeControl(c.mode, c.value, c.time);
        WbEngine white(programConfig("fm-white", fm)), black(programConfig("fm-black", fm));
        const GameOutcome g = playGame(game, white, black, 40);
        ASSERT_TRUE(g.ended);
        EXPECT_EQ(g.rejected, 0);
        EXPECT_GT(g.plies, 10);
        EXPECT_LE(g.withoutScore, g.plies / 4);
        EXPECT_EQ(white.getConfig().idName, "Fairy-Max 5.0b");
        EXPECT_TRUE(white.hasPingFeature());
        ASSERT_NE(white.getConfig().getOption("Resign"), nullptr);

        WbEngine* bySide[2] = {&black, &white};
        for (int side = 0; side < 2; ++side) {
            const auto sent = linesOf(game, bySide[side]->getName(), LogType::sent);
            ASSERT_GE(sent.size(), 2u);
            EXPECT_EQ(sent[0], "xboard");
            EXPECT_EQ(sent[1], "protover 2");
            EXPECT_EQ(std::count(sent.begin(), sent.end(), c.control), 1);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), "new"), 1);
            EXPECT_GE(std::count(sent.begin(), sent.end(), "go"), g.plies / 2);
            const size_t n = c.clocks.size();
            for (size_t i = 0; i < sent.size(); ++i) {
                if (sent[i] != "go") continue;
                ASSERT_GE(i, n + 1);
                EXPECT_EQ(std::vector<std::string>(sent.begin() + (i - n), sent.begin() + i), c.clocks);
                if (n == 0) {
                    EXPECT_NE(sent[i - 1], "otim 5");
                }
            }
            EXPECT_EQ(moveLines(sent), g.sentMoves[side]);
        }
        EXPECT_GT(white.getEngineScoreListSize() + black.getEngineScoreListSize(), 0u);
        quitBoth(white, black);
    }
}

// Held to a depth, Fairy-Max searches to it: without a clock it moves at
// depth 1 whatever depth was asked.
TEST(WbFairymax, ADepthIsSearchedToTheEnd)
{
    QVG_REQUIRE_PROGRAM("fairymax", fm);
    for (const int depth : {3, 5}) {
        SCOPED_TRACE(depth);
        TestGame game;
        game.setTimeControl(TimeControlMode::depth, depth);
        WbEngine e(programConfig("fm-depth", fm));
        e.startupDelay = 0;
        game.attach(&e);
        e.kickStart();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() >= PlayerState::ready; }, 20000));
        e.newGame();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, 10000));
        e.go();
        ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == 1; }, 60000));
        int deepest = 0;
        for (const std::string& line : linesOf(game, "fm-depth", LogType::received)) {
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
                deepest = std::max(deepest, std::atoi(line.c_str()));
        }
        EXPECT_EQ(deepest, depth);
        e.quit();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 10000));
    }
}

TEST(WbFairymax, StandardLevelAndClocks)
{
    QVG_REQUIRE_PROGRAM("fairymax", fm);
    TestGame game;
    game.setTimeControl(TimeControlMode::standard, 40, 300, 0);
    WbEngine e(programConfig("fm", fm));
    e.startupDelay = 0;
    game.attach(&e);
    e.kickStart();
    ASSERT_TRUE(tickPaced({&e}, [&] { return e.getState() >= PlayerState::ready; }, 5000));
    e.newGame();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, 5000));
    // Little time on the clocks so that the engine answers at once.
    game.clocks.timeLeft[0] = game.clocks.timeLeft[1] = 0.3;
    e.go();
    ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == 1; }, 5000));
    EXPECT_TRUE(game.makeMove(game.lastMove().move));
    const auto sent = linesOf(game, "fm", LogType::sent);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "level 40 5 0"), 1);
    const auto go = std::find(sent.begin(), sent.end(), "go");
    ASSERT_NE(go, sent.end());
    ASSERT_GE(go - sent.begin(), 2);
    EXPECT_EQ(*(go - 2), "time 30");
    EXPECT_EQ(*(go - 1), "otim 30");
    const int pid = e.getPid();
    e.quit();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
    EXPECT_TRUE(wbProcessGone(pid));
}

// Debian's GNU Chess: its input thread holds the input while it waits for a
// line, so the engine starts only once one more line comes and drops what
// came with it; it says "feature done=0", then "done=1" seconds later once
// its hash and book are ready, announces moves as "My move is : g1f3" and
// answers each ping twice.
TEST(WbGnuChess, PlaysACompleteGame)
{
    QVG_REQUIRE_PROGRAM("gnuchess", gc);
    TestGame game;
    game.setTimeControl(TimeControlMode::movetime, 0, 0.05);
    WbEngine white(gnuChessConfig("gc-white", gc, 0)), black(gnuChessConfig("gc-black", gc, 1));
    // Two engines of 256 MB hash each starting on a busy machine: a long
    // wait for the first words, the game itself bounded as for any engine.
    for (WbEngine* e : {&white, &black}) e->protocolWaitMs = 20000;
    const GameOutcome g = playGame(game, white, black, 30, 60000);
    ASSERT_TRUE(g.ended);
    EXPECT_EQ(g.rejected, 0);
    EXPECT_GE(g.plies, 30);
    EXPECT_LE(g.withoutScore, g.plies / 4);
    WbEngine* bySide[2] = {&black, &white};
    for (int side = 0; side < 2; ++side) {
        WbEngine& e = *bySide[side];
        EXPECT_EQ(e.getConfig().idName, "GNU Chess");
        EXPECT_TRUE(e.hasPingFeature());
        EXPECT_TRUE(e.isUsermove());
        const auto sent = linesOf(game, e.getName(), LogType::sent);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], "xboard");
        EXPECT_EQ(sent[1], "protover 2");
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "st 0.050000"), 1);
        EXPECT_EQ(moveLines(sent), g.sentMoves[side]);
        const auto received = linesOf(game, e.getName(), LogType::received);
        EXPECT_GE(std::count(received.begin(), received.end(), "feature done=1"), 1) << "ended by the wait";
    }
    quitBoth(white, black);
}

// GNU Chess behind a delay, as on a busy machine where starting takes
// seconds: the protocol line is asked again while the engine is silent, but
// so seldom that it does not find more of them queued than it can answer at
// once (fifteen abort it with "buffer overflow detected"), and both start and play.
TEST(WbGnuChess, StartsAfterALongLoad)
{
    QVG_REQUIRE_PROGRAM("gnuchess", gc);
    TestGame game;
    game.setTimeControl(TimeControlMode::movetime, 0, 0.05);
    WbEngine white(gnuChessConfig("gc-late-white", gc, 0, 6)), black(gnuChessConfig("gc-late-black", gc, 1, 6));
    for (WbEngine* e : {&white, &black}) e->protocolWaitMs = 20000;
    const GameOutcome g = playGame(game, white, black, 10, 60000);
    for (WbEngine* e : {&white, &black}) {
        SCOPED_TRACE(e->getName());
        const auto sent = linesOf(game, e->getName(), LogType::sent);
        const auto protover = std::count(sent.begin(), sent.end(), "protover 2");
        EXPECT_GE(protover, 2) << "an engine holding its input needs the line again";
        EXPECT_LE(protover, 1 + WbEngine::protocolRepeatLimit);
        EXPECT_EQ(e->getConfig().idName, "GNU Chess");
        const auto received = linesOf(game, e->getName(), LogType::received);
        EXPECT_GE(std::count(received.begin(), received.end(), "feature done=1"), 1);
    }
    EXPECT_TRUE(g.ended);
    EXPECT_EQ(g.rejected, 0);
    EXPECT_GE(g.plies, 10);
    quitBoth(white, black);
}

// "force" ends a WinBoard search without a move (Fairy-Max reads it only once
// its search is over), so a game that ends while Fairy-Max thinks (its time
// ran out, the game was adjudicated) lets it go at once instead of after the
// 20 s detach countdown, and a take-back leaves no search behind for the
// stall test to find later.
TEST(WbFairymax, ForceEndsTheSearchWithoutAMove)
{
    QVG_REQUIRE_PROGRAM("fairymax", fm);
    for (const bool takeBack : {false, true}) {
        SCOPED_TRACE(takeBack ? "take back" : "detach");
        TestGame game;
        game.setTimeControl(TimeControlMode::movetime, 0, 60);   // a long search
        WbEngine e(programConfig("fm", fm));
        e.startupDelay = 0;
        game.attach(&e);
        e.kickStart();
        ASSERT_TRUE(tickPaced({&e}, [&] { return e.getState() >= PlayerState::ready; }, 8000));
        e.newGame();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, 5000));
        e.go();   // may wait for the answer to a ping
        // Searching: "go" went out and a thinking line has come.
        ASSERT_TRUE(tickUntil({&e}, [&] {
            const auto sent = linesOf(game, "fm", LogType::sent);
            const auto received = linesOf(game, "fm", LogType::received);
            return std::find(sent.begin(), sent.end(), "go") != sent.end()
                && std::any_of(received.begin(), received.end(),
                               [](const std::string& l) { return std::isdigit(static_cast<unsigned char>(l[0])); });
        }, 8000));
        ASSERT_EQ(e.getComputingState(), EngineComputingState::thinking);
        if (takeBack) {
            e.takeBack();
        } else {
            ASSERT_FALSE(e.isSafeToDeattach());
            e.prepareToDeattach();
            EXPECT_TRUE(e.isSafeToDeattach());
        }
        EXPECT_EQ(e.getComputingState(), EngineComputingState::idle);
        EXPECT_EQ(game.moveCount(), 0u);

        const int pid = e.getPid();
        e.quit();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 5000));
        EXPECT_TRUE(wbProcessGone(pid));
    }
}

// An analyser is given the game's new board between searches and told no
// moves: each search sets the engine's position up afresh. Without a clock
// the engine analyses ("analyze", left by "exit") and plays no move; with a
// clock it answers for the new position. Fairy-Max and Stockfish behind
// PolyGlot.
TEST(WbAnalysis, EachSearchIsOnTheGamesNewPosition)
{
    QVG_REQUIRE_PROGRAM("fairymax", fm);
    struct Peer {
        const char* name;
        std::vector<std::string> command;
    };
    std::vector<Peer> peers = {{"fm", {fm}}};
    const std::string polyglot = qvgtest::findProgram("polyglot"), sf = qvgtest::findProgram("stockfish");
    if (!polyglot.empty() && !sf.empty()) peers.push_back({"pg", {polyglot, "-noini", "-ec", sf}});
    for (const Peer& peer : peers) {
        for (const bool infinite : {true, false}) {
            SCOPED_TRACE(std::string(peer.name) + (infinite ? " infinite" : " movetime"));
            TestGame game;
            if (infinite)
                game.setTimeControl(TimeControlMode::infinite, 0);
            else
                game.setTimeControl(TimeControlMode::movetime, 0, 0.1);
            WbEngine e(programConfig(peer.name, peer.command[0],
                                     std::vector<std::string>(peer.command.begin() + 1, peer.command.end())));
            e.startupDelay = 0;
            e.setPurpose(PlayerPurpose::analysing);
            game.attach(&e);
            e.kickStart();
            ASSERT_TRUE(tickPaced({&e}, [&] { return e.getState() >= PlayerState::ready; }, 8000));
            e.newGame();
            ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, 5000));

            auto searchOnGameBoard = [&](size_t movesBefore) {
                e.go();
                // A line whose PV reads as moves on the game's position.
                return tickUntil({&e}, [&] {
                    if (!infinite) return game.moveCount() == movesBefore + 1;
                    const EngineScore s = e.getEngineScore(0);
                    std::lock_guard<std::mutex> guard(game.boardMutex);
                    return !s.pv.empty() && s.positionKey == game.board->key();
                }, 15000);
            };
            ASSERT_TRUE(searchOnGameBoard(0));
            if (!infinite) {
                EXPECT_TRUE(game.makeMove(game.lastMove().move));
            }
            e.stopThinking();
            for (const char* text : {"e2e4", "e7e5"}) {
                if (!infinite && std::string(text) == "e2e4") continue;   // the engine's answer was played
                ASSERT_TRUE(game.makeMove(game.board->moveFromString_coordinate(text, moveFormat)));
            }
            const size_t before = game.moveCount();
            ASSERT_TRUE(searchOnGameBoard(before));
            if (infinite) {
                EXPECT_EQ(game.moveCount(), 0u);
            } else {
                EXPECT_TRUE(game.makeMove(game.lastMove().move)) << game.lastMove().text;
            }

            const auto sent = linesOf(game, peer.name, LogType::sent);
            // The engine was told every move of the game's board before its last search.
            std::vector<std::string> told;
            const size_t searched = game.board->histList.size() - (infinite ? 0 : 1);
            for (size_t i = 0; i < searched; ++i) {
                const std::string text = game.board->toString(game.board->histList[i].move, moveFormat);
                told.push_back(text);
                EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const std::string& l) {
                    return l == text || l == "usermove " + text;
                })) << text;
            }
            EXPECT_GE(told.size(), 2u);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), "go"), infinite ? 0 : 2);
            // The new game, then each search: its own set-up.
            EXPECT_EQ(std::count(sent.begin(), sent.end(), "new"), 3);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), "analyze"), infinite ? 3 : 0);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), "exit"), infinite ? 2 : 0);
            const int pid = e.getPid();
            e.quit();
            ASSERT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete() && !e.isLauncherRunning(); }, 8000));
            EXPECT_TRUE(wbProcessGone(pid));
        }
    }
}
