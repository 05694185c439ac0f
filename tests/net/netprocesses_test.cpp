// Real copies of QuorvelGUI on loopback with this process as a further
// peer: they find each other, mesh with one link per pair, stay linked when
// one quits, listen on loopback alone, and lend their Stockfish to games and
// to an analysis tree.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>

#include "analysistree/remote/dparemoteselectordlg.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/treetesthelper.h"
#include "core/board/boardcore.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "engine/netengine/netengine.h"
#include "engine/pool/playermng.h"
#include "game/base/timecontroller.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "net/peer/client.h"
#include "net/protocol/netcommands.h"
#include "netpeers.h"

using namespace quorvel;
using nettest::waitFor;

namespace {

// The TCP endpoints of a process: "LISTEN" or "ESTAB" lines of ss.
QStringList socketsOf(qint64 pid, const QString& kind)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-tanp")});
    ss.waitForFinished(5000);
    QStringList found;
    const QString tag = QStringLiteral("pid=%1,").arg(pid);
    for (const QString& line : QString::fromLocal8Bit(ss.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(kind) && line.contains(tag)) found << line.simplified();
    }
    return found;
}

const std::string lentName = "Stockfish 15.1";

// A user's game waits for the user once both engines are ready: started
// here as the board's start does.
bool startWhenReady(Game* game)
{
    game->kickStart();
    if (!waitFor([&] { return game->getState() == GameState::pausing; }, 60000)) return false;
    game->flipPause();
    return true;
}

class NetProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        if (!QFile::exists(QString::fromStdString(qvgtest::builtFile("app/qvg-engines/stockfish"))))
            GTEST_SKIP() << "no Stockfish beside the program";
        port = nettest::freeUdpPort();
        settings = nettest::harnessSettings(dir, QStringLiteral("h"), 3, port);
        peers = std::make_unique<nettest::PeerProcesses>(port);
        commands = std::make_unique<NetCommands>();
    }
    void TearDown() override
    {
        commands.reset();
        peers.reset();
        settings.reset();
    }
    bool hasUser(const char* nick) const { return netUserMng.getUser(QString::fromLatin1(nick)) != nullptr; }
    // This side's own Stockfish, configured once; empty when not installed.
    static std::string localStockfish()
    {
        const std::string sf = qvgtest::findProgram("stockfish");
        if (sf.empty()) return std::string();
        const std::string local = "qvgnet-sf";
        if (!configMng.get(local)) {
            auto config = new Config;
            config->name = config->fullName = local;
            config->protocol = Protocol::uci;
            config->command = sf;
            config->detailsPending = false;
            if (!configMng.insert(config, true)) {
                ADD_FAILURE() << "cannot configure " << local;
                return std::string();
            }
        }
        return local;
    }

    qvgtest::TempDir dir;
    int port = 0;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<nettest::PeerProcesses> peers;
    std::unique_ptr<NetCommands> commands;
};

TEST_F(NetProcesses, ThreeMeshStayLinkedWhenOneQuitsAndListenOnLoopback)
{
    QProcess* a = peers->start("a", 11);
    QProcess* c = peers->start("c", 13);
    // Start-up and the automatic login 2 s later: each listens.
    ASSERT_TRUE(waitFor([&] {
        return socketsOf(a->processId(), "LISTEN").size() == 1 && socketsOf(c->processId(), "LISTEN").size() == 1;
    }, 30000));
    QElapsedTimer meshClock;
    meshClock.start();
    commands->login();
    QSignalSpy left(commands.get(), &NetCommands::left);
    // From the last login to one link per pair (a and c hold two each): an
    // announcement every 2 s makes that well within 5 s.
    ASSERT_TRUE(waitFor([&] {
        return hasUser("a:11") && hasUser("c:13") && socketsOf(a->processId(), "ESTAB").size() == 2 &&
               socketsOf(c->processId(), "ESTAB").size() == 2;
    }, 15000)) << socketsOf(a->processId(), "ESTAB").join('\n').toStdString();
    const qint64 meshMs = meshClock.elapsed();
    RecordProperty("mesh_ms", static_cast<int>(meshMs));
    std::printf("mesh_ms: %lld\n", static_cast<long long>(meshMs));
    EXPECT_LE(meshMs, 5000);
    nettest::spin(4500);  // two more rounds of announcements add no link
    EXPECT_EQ(socketsOf(a->processId(), "ESTAB").size(), 2);
    EXPECT_EQ(netUserMng.users.size(), 3);
    for (qint64 pid : {a->processId(), c->processId()}) {
        const QStringList listening = socketsOf(pid, "LISTEN");
        EXPECT_EQ(listening.size(), 1);
        for (const QString& line : listening) EXPECT_TRUE(line.contains(" 127.0.0.1:")) << line.toStdString();
    }
    // The peers announced their Stockfish to this one.
    EXPECT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 10000));

    nettest::PeerProcesses::stop(*c);
    ASSERT_TRUE(waitFor([&] { return left.count() >= 1; }, 10000));
    nettest::spin(500);
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left.at(0).at(0).toString(), QStringLiteral("c:13"));
    EXPECT_TRUE(hasUser("a:11"));
    EXPECT_EQ(configMng.get("rm:c:" + lentName), nullptr);
    EXPECT_TRUE(waitFor([&] { return socketsOf(a->processId(), "ESTAB").size() == 1; }, 10000));
}

TEST_F(NetProcesses, LentStockfishPlaysEndsOnReturnAndWhenItsOwnerLeaves)
{
    QProcess* a = peers->start("a", 11);
    commands->login();
    const std::string remote = "rm::a:11:" + lentName;
    ASSERT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 30000));

    TimeControllerRecord tc;
    tc.timeController.setup(TimeControlMode::movetime, 0, 0.1, 0, 0.5);
    Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, 901, 901, Game::NewGameType::plain,
                                     remote, remote, 0, 0, "", {}, nullptr, &tc);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(startWhenReady(game));
    ASSERT_TRUE(waitFor([&] { return game->getBoard()->histList.size() >= 10 || game->isGameOver(); }, 60000));
    EXPECT_FALSE(game->isGameOver());
    EXPECT_EQ(nettest::childCount(a->processId(), "stockfish"), 2);
    // The game returns its engines: cmd 11 ends both runners' processes.
    gameMng.returnGame(game);
    EXPECT_TRUE(waitFor([&] { return nettest::childCount(a->processId(), "stockfish") == 0; }, 20000));

    Game* second = gameMng.createMatch(ChessVariant::standard, GameType::normal, 902, 902,
                                       Game::NewGameType::plain, remote, remote, 0, 0, "", {}, nullptr, &tc);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(startWhenReady(second));
    ASSERT_TRUE(waitFor([&] { return second->getBoard()->histList.size() >= 2; }, 60000));
    // The lender quits mid-game: the game ends, it does not hang, and says why.
    nettest::PeerProcesses::stop(*a);
    Result result;
    EXPECT_TRUE(waitFor([&] {
        Game* g = gameMng.getGameWithIdNumber(902);
        if (g && g->isGameOver()) result = g->getBoard()->result;
        return !result.isNone() || !g;
    }, 20000));
    EXPECT_NE(result.comment.find(remote + ": its owner left the local network"), std::string::npos)
        << result.comment;
    if (Game* g = gameMng.getGameWithIdNumber(902)) gameMng.returnGame(g);
}

TEST_F(NetProcesses, LogoutReturnsLentEngines)
{
    QProcess* a = peers->start("a", 11);
    commands->login();
    const std::string remote = "rm::a:11:" + lentName;
    ASSERT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 30000));
    TimeControllerRecord tc;
    tc.timeController.setup(TimeControlMode::movetime, 0, 0.1, 0, 0.5);
    Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, 903, 903, Game::NewGameType::plain,
                                     remote, remote, 0, 0, "", {}, nullptr, &tc);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(startWhenReady(game));
    ASSERT_TRUE(waitFor([&] { return game->getBoard()->histList.size() >= 2; }, 60000));
    ASSERT_EQ(nettest::childCount(a->processId(), "stockfish"), 2);
    // This side logs out: a stops the engines it ran for it.
    commands->logout();
    EXPECT_TRUE(waitFor([&] { return nettest::childCount(a->processId(), "stockfish") == 0; }, 20000));
    EXPECT_EQ(configMng.get("rm:a:" + lentName), nullptr);
}

// The tree's own engine is a local one that answers every node after half a
// second with a score Stockfish never gives (depth 1, 7 cp), so the nodes
// scored otherwise are a's Stockfish's, chosen in the remote selector.
TEST_F(NetProcesses, AnalysisTreeEvaluatesWithALentStockfishAndEndsWhenItsOwnerQuits)
{
    QProcess* a = peers->start("a", 11);
    commands->login();
    const std::string pure = "rm:a:" + lentName;
    ASSERT_TRUE(waitFor([&] { return configMng.get(pure) != nullptr; }, 30000));

    qvgtree::TreeFolder folder;
    const std::string table = folder.dir.file("table.txt");
    const std::string slowAnswer = "position *\n@delay 0.5\ninfo depth 1 score cp 7 nodes 1\nbestmove a7a6\nend\n";
    qvgtree::writeFile(table, slowAnswer);
    const std::string local = "qvgnet-local";
    if (!configMng.get(local)) {
        auto config = new Config;
        config->name = config->fullName = local;
        config->protocol = Protocol::uci;
        config->command = qvgtest::sourceFile("tests/engine/fakeengine/fakeengine.sh");
        config->initStrings = {"table", table};
        config->detailsPending = false;
        ASSERT_TRUE(configMng.insert(config, true));
    }
    {
        DPARemoteSelectorDlg selector;
        selector.on_allBtn_clicked(false);
    }
    ASSERT_EQ(dpa::dpaRemotePlayerList.get(), (std::vector<std::pair<std::string, int>>{{pure, 1}}));

    std::unique_ptr<dpa::TreeRecord> record = qvgtree::makeRecord(5);
    record->expandingMode = 0;
    record->timerMode = 1;
    record->moveTime = 1;
    dpa::treeMng.setEngine(local, 1);
    dpa::Tree::stopAnswerMs = 2000;
    auto tree = std::make_unique<dpa::Tree>(record.get());
    qvgtree::loadTree(*tree);
    tree->expandToPly(1);
    auto runWhile = [&](const std::function<bool()>& more, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (tree->state == 6 && more() && clock.elapsed() < ms) {
            tree->tickWork();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    };
    auto cleanUp = [&] {
        tree->stop();
        analyserMng.removeAllAnalysers(Analyser::analysisTree);
        tree.reset();
        dpa::dpaRemotePlayerList.set({});
        dpa::Tree::stopAnswerMs = 5000;
    };

    tree->flipResume();
    runWhile([] { return true; }, 120000);
    int byLocal = 0, byLent = 0;
    for (const auto& link : tree->root->children) {
        if (link.node->oScore == dpa::ScoreNull) continue;
        (link.node->depth == 1 && link.node->oScore == 7 ? byLocal : byLent)++;
    }
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(byLocal + byLent, 20);
    EXPECT_GE(byLent, 1);
    EXPECT_GE(byLocal, 1);
    EXPECT_EQ(tree->engineCrashes, 0u);

    // One ply deeper; a quits while its Stockfish searches: the tree counts
    // the engine lost, the local one (now quick) scores the rest, the run ends.
    tree->expandToPly(2);
    tree->flipResume();
    runWhile([&] { return nettest::childCount(a->processId(), "stockfish") == 0; }, 60000);
    ASSERT_EQ(tree->state, 6);
    nettest::spin(300);
    nettest::PeerProcesses::stop(*a);
    qvgtree::writeFile(table, "position *\ninfo depth 1 score cp 7 nodes 1\nbestmove a7a6\nend\n");
    runWhile([] { return true; }, 180000);
    EXPECT_EQ(tree->state, 4);
    EXPECT_GE(tree->engineCrashes, 1u);
    int unscored = 0;
    for (dpa::Node* n : tree->nodeList)
        if (n != tree->root) unscored += n->oScore == dpa::ScoreNull || n->has(dpa::Node::computing);
    EXPECT_EQ(unscored, 0);
    cleanUp();
}

}  // namespace

namespace {

void signalPid(qint64 pid, const char* sig)
{
    QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-%1").arg(sig), QString::number(pid)});
}

}  // namespace

// The lender stops answering (stopped, its links silent) or is killed
// mid-game: the game ends by itself well before its two minutes could run
// out, saying its engines' owner left, and nothing is left of the borrowed
// engine here.
TEST_F(NetProcesses, TheLenderGoingSilentOrKilledEndsTheGame)
{
    struct Case {
        const char* what;
        const char* signal;
        bool paused;
    };
    // A game the user paused ends when the user plays on, as with a local
    // engine that stopped.
    const Case cases[] = {
        {"lender silent", "STOP", false}, {"lender killed", "KILL", false}, {"lender killed, paused", "KILL", true}};
    Connection::timeouts.pingIntervalMs = 200;
    Connection::timeouts.pongTimeoutMs = 1500;
    int id = 910;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess* a = peers->start("a", 11);
        commands->login();
        const std::string remote = "rm::a:11:" + lentName;
        ASSERT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 30000));
        TimeControllerRecord tc;
        tc.timeController.setup(TimeControlMode::allmoves, 0, 120, 0, 0.5);
        ++id;
        Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, id, id, Game::NewGameType::plain,
                                         remote, remote, 0, 0, "", {}, nullptr, &tc);
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(startWhenReady(game));
        ASSERT_TRUE(waitFor([&] { return game->getBoard()->histList.size() >= 1; }, 60000));
        if (c.paused) game->flipPause();
        signalPid(a->processId(), c.signal);
        if (c.paused) {
            ASSERT_TRUE(waitFor([&] { return !hasUser("a:11"); }, 10000));
            game->flipPause();
        }
        EXPECT_TRUE(waitFor([&] { return game->isGameOver(); }, 10000));
        // Both sides' engine was a's: neither resigned, and the game says why it ended.
        const Result result = game->getBoard()->result;
        EXPECT_EQ(result.result, ResultType::draw) << result.comment;
        EXPECT_EQ(result.reason, ReasonType::extracomment) << result.comment;
        EXPECT_NE(result.comment.find(remote + ": its owner left the local network"), std::string::npos)
            << result.comment;
        EXPECT_FALSE(hasUser("a:11"));
        EXPECT_EQ(configMng.get("rm:a:" + lentName), nullptr);
        gameMng.returnGame(game);
        signalPid(a->processId(), "CONT");
        commands->logout();
        nettest::PeerProcesses::stop(*a);
    }
    Connection::timeouts = Connection::Timeouts();
}

// A game against a lent Stockfish, played to its end: the lent engine, white
// with a queen more, mates this side's own Stockfish; every move the game
// holds replays as a legal move on a fresh board.
TEST_F(NetProcesses, AGameAgainstALentStockfishIsPlayedToMateWithLegalMoves)
{
    const std::string local = localStockfish();
    if (local.empty()) GTEST_SKIP() << "stockfish not installed";
    QProcess* a = peers->start("a", 11);
    commands->login();
    const std::string remote = "rm::a:11:" + lentName;
    ASSERT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 30000));
    const std::string fen = "8/8/8/4k3/8/8/8/3QK3 w - - 0 1";
    TimeControllerRecord tc;
    tc.timeController.setup(TimeControlMode::movetime, 0, 0.1, 0, 0.5);
    Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, 920, 920, Game::NewGameType::plain,
                                     remote, local, 0, 0, fen, {}, nullptr, &tc);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(startWhenReady(game));
    ASSERT_TRUE(waitFor([&] { return game->isGameOver(); }, 90000));
    const Result result = game->getBoard()->result;
    EXPECT_EQ(result.result, ResultType::win);
    EXPECT_EQ(result.reason, ReasonType::mate);
    std::unique_ptr<BoardCore> replay(Game::createBoard(ChessVariant::standard));
    replay->newGame(fen);
    const std::vector<Hist> moves = game->getBoard()->histList;
    EXPECT_GE(moves.size(), 3u);
    for (const Hist& hist : moves) ASSERT_TRUE(replay->checkMake(hist, false));
    gameMng.returnGame(game);
    EXPECT_TRUE(waitFor([&] { return nettest::childCount(a->processId(), "stockfish") == 0; }, 20000));
}

// A game with an engine its owner does not lend (no longer configured
// there): the owner refuses it at once, and the game ends saying so instead
// of waiting for good for an engine that never starts.
TEST_F(NetProcesses, AnEngineItsOwnerDoesNotLendEndsTheGameSayingWhy)
{
    const std::string local = localStockfish();
    if (local.empty()) GTEST_SKIP() << "stockfish not installed";
    peers->start("a", 11);
    commands->login();
    ASSERT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 30000));
    const std::string gone = "rm::a:11:Gone";
    configMng.netEngine_addFullName(gone);
    TimeControllerRecord tc;
    tc.timeController.setup(TimeControlMode::movetime, 0, 0.1, 0, 0.5);
    Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, 930, 930, Game::NewGameType::plain,
                                     gone, local, 0, 0, "", {}, nullptr, &tc);
    ASSERT_NE(game, nullptr);
    game->kickStart();
    Result result;
    // The manager returns the game once it is over.
    EXPECT_TRUE(waitFor([&] {
        Game* g = gameMng.getGameWithIdNumber(930);
        if (g && g->isGameOver()) result = g->getBoard()->result;
        return !result.isNone() || !g;
    }, 20000));
    EXPECT_EQ(result.result, ResultType::loss);
    EXPECT_NE(result.comment.find(gone + ": could not be started on its owner's computer"), std::string::npos)
        << result.comment;
    if (Game* g = gameMng.getGameWithIdNumber(930)) gameMng.returnGame(g);
}

namespace {

// The pids of a running program's children whose command line holds word.
QList<qint64> childPids(qint64 pid, const QString& word)
{
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-o"), QStringLiteral("pid=,args="), QStringLiteral("--ppid"),
                                    QString::number(pid)});
    ps.waitForFinished(5000);
    QList<qint64> pids;
    for (const QString& line : QString::fromLocal8Bit(ps.readAllStandardOutput()).split('\n')) {
        if (line.contains(word)) pids << line.simplified().section(' ', 0, 0).toLongLong();
    }
    return pids;
}

}  // namespace

// The lender stays linked while the engine it lends stops answering or dies
// mid-game: the borrower's game ends by itself, saying which side's engine
// failed, and nothing of the lent engine runs on after it.
TEST_F(NetProcesses, ALentEngineThatHangsOrDiesOnItsOwnersSideEndsTheGame)
{
    const std::string local = localStockfish();
    if (local.empty()) GTEST_SKIP() << "stockfish not installed";
    struct Case {
        const char* what;
        const char* signal;
        ReasonType reason;
    };
    const Case cases[] = {{"lent engine hangs", "STOP", ReasonType::timeout},
                          {"lent engine killed", "KILL", ReasonType::crash}};
    QProcess* a = peers->start("a", 11);
    commands->login();
    const std::string remote = "rm::a:11:" + lentName;
    ASSERT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 30000));
    int id = 940;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimeControllerRecord tc;
        tc.timeController.setup(TimeControlMode::allmoves, 0, 4, 0, 0.5);
        ++id;
        Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, id, id, Game::NewGameType::plain,
                                         remote, local, 0, 0, "", {}, nullptr, &tc);
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(startWhenReady(game));
        ASSERT_TRUE(waitFor([&] { return game->getBoard()->histList.size() >= 2; }, 60000));
        const QList<qint64> lent = childPids(a->processId(), QStringLiteral("stockfish"));
        ASSERT_EQ(lent.size(), 1);
        signalPid(lent.front(), c.signal);
        Result result;
        EXPECT_TRUE(waitFor([&] {
            Game* g = gameMng.getGameWithIdNumber(id);
            if (g && g->isGameOver()) result = g->getBoard()->result;
            return !result.isNone() || !g;
        }, 30000));
        EXPECT_EQ(result.result, ResultType::loss) << result.comment;
        EXPECT_EQ(result.reason, c.reason) << result.comment;
        if (Game* g = gameMng.getGameWithIdNumber(id)) gameMng.returnGame(g);
        if (c.reason == ReasonType::timeout) signalPid(lent.front(), "CONT");
        EXPECT_TRUE(waitFor([&] { return nettest::childCount(a->processId(), "stockfish") == 0; }, 20000));
        EXPECT_TRUE(hasUser("a:11"));
    }
}

// A peer that dies and starts again, or stalls past the pong time-out and
// wakes, joins again by itself, and its engines may be borrowed again.
TEST_F(NetProcesses, APeerThatDiesOrStallsJoinsAgainAndLendsAgain)
{
    Connection::timeouts.pingIntervalMs = 200;
    Connection::timeouts.pongTimeoutMs = 1500;
    commands->login();
    QSignalSpy left(commands.get(), &NetCommands::left);
    const std::string pure = "rm:a:" + lentName;
    const std::string remote = "rm::a:11:" + lentName;
    QProcess* a = peers->start("a", 11);
    ASSERT_TRUE(waitFor([&] { return configMng.get(pure) != nullptr; }, 30000));

    auto playsTwoPlies = [&](int id) {
        TimeControllerRecord tc;
        tc.timeController.setup(TimeControlMode::movetime, 0, 0.1, 0, 0.5);
        Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, id, id, Game::NewGameType::plain,
                                         remote, remote, 0, 0, "", {}, nullptr, &tc);
        if (!game || !startWhenReady(game)) return false;
        const bool played = waitFor([&] { return game->getBoard()->histList.size() >= 2; }, 60000);
        gameMng.returnGame(game);
        return played && waitFor([&] { return nettest::childCount(a->processId(), "stockfish") == 0; }, 20000);
    };

    // Killed, then started again from its own folder.
    signalPid(a->processId(), "KILL");
    ASSERT_TRUE(waitFor([&] { return left.count() == 1; }, 10000));
    EXPECT_EQ(configMng.get(pure), nullptr);
    a->waitForFinished(5000);
    a = peers->start("a", 11);
    ASSERT_TRUE(waitFor([&] { return hasUser("a:11") && configMng.get(pure) != nullptr; }, 30000));
    EXPECT_TRUE(playsTwoPlies(951));

    // Stalled past the time-out: dropped here; awake, it joins again.
    signalPid(a->processId(), "STOP");
    ASSERT_TRUE(waitFor([&] { return left.count() == 2; }, 10000));
    EXPECT_FALSE(hasUser("a:11"));
    signalPid(a->processId(), "CONT");
    ASSERT_TRUE(waitFor([&] { return hasUser("a:11") && configMng.get(pure) != nullptr; }, 30000));
    EXPECT_TRUE(playsTwoPlies(952));
    EXPECT_EQ(netUserMng.users.size(), 2);
    Connection::timeouts = Connection::Timeouts();
}

// Engines the lender offers that cannot play: a program gone from its
// folder, one that exits at once, one that never answers the handshake.
// The borrower's game ends by itself saying why, and the lender runs none
// of them on.
TEST_F(NetProcesses, ALentEngineThatCannotStartOnItsOwnersSideEndsTheGameSayingWhy)
{
    const std::string local = localStockfish();
    if (local.empty()) GTEST_SKIP() << "stockfish not installed";
    struct Case {
        const char* name;
        const char* command;
        const char* why;
    };
    const Case cases[] = {{"Missing", "/nonexistent/qvg-engine", "could not be started on its owner's computer"},
                          {"Exits", "/bin/true", "could not be started on its owner's computer"},
                          {"Silent", "/bin/cat", "no answer to the handshake on its owner's computer"}};
    std::string engines = "[";
    for (const Case& c : cases) {
        engines += std::string(engines.size() > 1 ? "," : "") + "{\"app\":{\"name\":\"" + c.name +
                   "\",\"command\":\"" + c.command + "\",\"protocol\":\"uci\",\"arguments\":[],\"initStrings\":[]},"
                   "\"options\":[]}";
    }
    engines += "]";
    QProcess* a = peers->start("a", 11, engines);
    commands->login();
    for (const Case& c : cases)
        ASSERT_TRUE(waitFor([&] { return configMng.get(std::string("rm:a:") + c.name) != nullptr; }, 30000)) << c.name;
    int id = 960;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string remote = std::string("rm::a:11:") + c.name;
        TimeControllerRecord tc;
        tc.timeController.setup(TimeControlMode::movetime, 0, 0.1, 0, 0.5);
        ++id;
        Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, id, id, Game::NewGameType::plain,
                                         remote, local, 0, 0, "", {}, nullptr, &tc);
        ASSERT_NE(game, nullptr);
        game->kickStart();
        if (c.command == std::string("/bin/cat")) {
            EXPECT_TRUE(waitFor([&] { return nettest::childCount(a->processId(), c.command) == 1; }, 20000));
        }
        Result result;
        // A handshake is given as long as a local engine's (35 s of ticks).
        EXPECT_TRUE(waitFor([&] {
            Game* g = gameMng.getGameWithIdNumber(id);
            if (g && g->isGameOver()) result = g->getBoard()->result;
            return !result.isNone() || !g;
        }, 120000));
        EXPECT_EQ(result.result, ResultType::loss) << result.comment;
        EXPECT_NE(result.comment.find(remote + ": " + c.why), std::string::npos) << result.comment;
        if (Game* g = gameMng.getGameWithIdNumber(id)) gameMng.returnGame(g);
        // Nothing of it runs on at its owner's.
        EXPECT_TRUE(waitFor([&] { return nettest::childCount(a->processId(), c.command) == 0; }, 20000));
    }
}

// This side logs out while a borrowed engine works outside any game (for an
// analysis): it stops at once saying why, instead of falling silent, and its
// owner ends the process it ran for it.
TEST_F(NetProcesses, LoggingOutStopsABorrowedEngineOutsideGamesSayingWhy)
{
    QProcess* a = peers->start("a", 11);
    commands->login();
    const std::string remote = "rm::a:11:" + lentName;
    ASSERT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 30000));
    auto proxy = dynamic_cast<NetEngine*>(playerMng.createPlayer(remote));
    ASSERT_NE(proxy, nullptr);
    proxy->startupDelay = 0;
    ASSERT_TRUE(proxy->kickStart());
    ASSERT_TRUE(waitFor([&] {
        playerMng.tickWork();
        return proxy->getState() == PlayerState::ready;
    }, 30000));
    ASSERT_EQ(nettest::childCount(a->processId(), "stockfish"), 1);
    commands->logout();
    EXPECT_EQ(proxy->getState(), PlayerState::stopped);
    EXPECT_EQ(proxy->getStopReason(), "this computer left the local network");
    // A search asked of it later leaves it stopped.
    proxy->go();
    EXPECT_EQ(proxy->getState(), PlayerState::stopped);
    EXPECT_TRUE(playerMng.returnPlayer(proxy));
    EXPECT_TRUE(waitFor([&] { return nettest::childCount(a->processId(), "stockfish") == 0; }, 20000));
}

// The user plays a lent engine and the lender is killed while the user is to
// move: the game ends at once, lost by the engine's side, saying why.
TEST_F(NetProcesses, TheLenderLeavingOnTheUsersTurnEndsTheGameSayingWhy)
{
    QProcess* a = peers->start("a", 11);
    commands->login();
    const std::string remote = "rm::a:11:" + lentName;
    ASSERT_TRUE(waitFor([&] { return configMng.get("rm:a:" + lentName) != nullptr; }, 30000));
    TimeControllerRecord tc;
    tc.timeController.setup(TimeControlMode::movetime, 0, 0.2, 0, 0.5);
    Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, 970, 970, Game::NewGameType::plain,
                                     remote, "hm::Human", 0, 0, "", {}, nullptr, &tc);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(startWhenReady(game));
    ASSERT_TRUE(waitFor([&] { return game->getBoard()->histList.size() >= 1; }, 60000));
    ASSERT_EQ(game->getBoard()->histList.size(), 1u);
    signalPid(a->processId(), "KILL");
    EXPECT_TRUE(waitFor([&] { return game->isGameOver(); }, 10000));
    const Result result = game->getBoard()->result;
    EXPECT_EQ(result.result, ResultType::loss) << result.comment;
    EXPECT_NE(result.comment.find(remote + ": its owner left the local network"), std::string::npos)
        << result.comment;
    gameMng.returnGame(game);
}
