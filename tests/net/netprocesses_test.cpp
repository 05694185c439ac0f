// Real copies of QuorvelGUI on loopback with this process as a further
// peer: they find each other, mesh with one link per pair, stay linked when
// one quits, listen on loopback alone, and lend their Stockfish.
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/board/boardcore.h"
#include "engine/configs/configmng.h"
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
    commands->login();
    QSignalSpy left(commands.get(), &NetCommands::left);
    // Start-up, the automatic login 2 s later, then one announcement.
    ASSERT_TRUE(waitFor([&] { return hasUser("a:11") && hasUser("c:13"); }, 30000));
    // a and c link to each other too: each holds two links, one per peer.
    ASSERT_TRUE(waitFor([&] {
        return socketsOf(a->processId(), "ESTAB").size() == 2 && socketsOf(c->processId(), "ESTAB").size() == 2;
    }, 15000)) << socketsOf(a->processId(), "ESTAB").join('\n').toStdString();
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
    // The lender quits mid-game: the game ends, it does not hang.
    nettest::PeerProcesses::stop(*a);
    EXPECT_TRUE(waitFor([&] { return gameMng.getGameWithIdNumber(902) == nullptr || second->isGameOver(); }, 20000));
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

}  // namespace
