// The game-broadcasting panel against a stand-in server (a Python UDP
// server on 127.0.0.1): login echo, publishing once and live, guid
// wrapping, requested games only, other senders ignored, UTF-8 names.
#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "app/dialogs/nullwindowservices.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "net/broadcast/broadcastgamemodel.h"
#include "net/broadcast/broadcastwidget.h"
#include "netpeers.h"

using namespace quorvel;
using nettest::waitFor;

namespace {

// Records each game the panel hands over for opening, so a test can count and read the contents
// where a real window would open a tab.
class OpenedGames : public NullWindowServices {
public:
    void newGameWithContent(int, const QString& content) override { opened << content; }
    QStringList opened;
};

class BroadcastScene : public SceneBasic {
public:
    explicit BroadcastScene(Game* g) : SceneBasic(boardPurposeMain) { game = g; }
    // The test gives the game back to gameMng while the scene still lives, so the pointer is
    // cleared here before the base destructor can see it.
    ~BroadcastScene() override { game = nullptr; }
    void createGame(ChessVariant, SceneBasic::CreateGameType, QString, GameType, int) override {}
    void autoSaveGame() override {}
    void updateSpecialString() override {}
    void updateAllBubbles() override {}
    void tryMove(PieceG*, int, int) override {}
};

// The panel is built last and destroyed first, so the server, the settings and the window services
// are there for as long as it lives.
class NetBroadcast : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        settings = nettest::harnessSettings(dir, QStringLiteral("h"), 3, nettest::freeUdpPort());
        settings->broadcast_name = QStringLiteral("Tester");
        settings->broadcast_id = 1000;
        logPath = QString::fromStdString(dir.file("server.log"));
        mock.start(QStringLiteral("/usr/bin/python3"),
                   {QString::fromStdString(qvgtest::sourceFile("tests/net/broadcastmock.py")), logPath});
        // The server prints its port as its first line; without this wait the URL below could be
        // built with no port.
        ASSERT_TRUE(mock.waitForReadyRead(10000));
        settings->broadcast_url = QStringLiteral("127.0.0.1:") + QString::fromLatin1(mock.readLine()).trimmed();
        services.reset(new OpenedGames());
        WindowServices::instance = services.get();
        panel = std::make_unique<BroadcastWidget>();
    }
    void TearDown() override
    {
        panel.reset();
        WindowServices::instance = nullptr;
        mock.kill();
        // A QProcess must not be destroyed while its child runs, so the kill is waited for.
        mock.waitForFinished(5000);
        settings.reset();
    }
    // What the server received, in order.
    std::vector<QJsonObject> received() const
    {
        // Read afresh on each call, one JSON object a line. A log that can't be opened yet gives
        // an empty list, so a polling waitFor simply tries again.
        QFile file(logPath);
        std::vector<QJsonObject> list;
        if (!file.open(QIODevice::ReadOnly)) return list;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) list.push_back(QJsonDocument::fromJson(line).object());
        return list;
    }
    // The types the tests look for are 0 for a login, 2 for a published game, 3 for a request for
    // a game and 5 for a chat message.
    std::vector<QJsonObject> ofType(int type) const
    {
        std::vector<QJsonObject> list;
        for (const QJsonObject& o : received())
            if (o.value("type").toInt() == type) list.push_back(o);
        return list;
    }
    // Plain text drops formatting, so a tag sent in a chat shows up here only if the panel took it
    // as text, not as markup.
    QString chat() const { return panel->findChild<QTextEdit*>(QStringLiteral("chatEdit"))->toPlainText(); }

    qvgtest::TempDir dir;
    std::unique_ptr<Settings> settings;
    QProcess mock;
    QString logPath;
    std::unique_ptr<OpenedGames> services;
    std::unique_ptr<BroadcastWidget> panel;
};

TEST_F(NetBroadcast, LoginListChatAndRequestedGames)
{
    panel->login();
    ASSERT_TRUE(waitFor([&] { return panel->isLoggedIn(); }));
    ASSERT_TRUE(waitFor([&] { return chat().contains(QStringLiteral("Jürgen")); }));
    // Gives late datagrams time to arrive, or the check below that nothing from another sender is
    // shown could pass too early.
    nettest::spin(200);
    const QString text = chat();
    EXPECT_TRUE(text.contains(QStringLiteral("Tester has joined"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Jürgen: grüß <i>dich</i>"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("from elsewhere")));
    // A name and a chat no one types are cut to what is shown.
    EXPECT_TRUE(text.contains(QString(64, 'N') + " [4936 more characters]: " + QString(2000, 'z') +
                              " [48000 more characters]"))
        << text.right(200).toStdString();
    const auto logins = ofType(0);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].value("uid").toInt(), 1000);
    EXPECT_EQ(logins[0].value("user").toString(), QStringLiteral("Tester"));
    EXPECT_EQ(logins[0].value("ver").toInt(), 58);
    EXPECT_EQ(logins[0].value("port").toInt(), panel->getLocalPort());

    // The list, a draw shown as such; sorted by live/moves: not live first.
    BroadcastingGameTableModel* model = panel->gameModel();
    ASSERT_EQ(model->rowCount(), 2);
    // Column 3 holds the move count or the word live; ascending order puts the finished game's 40
    // ahead of live, so row 0 is the draw from here on.
    model->sort(3, Qt::AscendingOrder);
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("½-½"));
    EXPECT_EQ(model->index(0, 3).data().toInt(), 40);
    EXPECT_EQ(model->index(1, 3).data().toString(), QStringLiteral("live"));
    EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("2023-11-14 22:13"));

    // A game asked for opens in a new tab; one nobody asked for does not.
    panel->requestGamePgn(2001, 0);
    ASSERT_TRUE(waitFor([&] { return services->opened.size() == 1; }));
    EXPECT_TRUE(services->opened.at(0).contains(QStringLiteral("1. e4 e5")));
    panel->sendChatMessage(QStringLiteral("unsolicited"));
    // An empty chat must send nothing: after both calls the log holds a single type 5 entry.
    panel->sendChatMessage(QString());
    ASSERT_TRUE(waitFor([&] { return ofType(5).size() == 1; }));
    // A game nobody asked for would open late, so time passes before the count is checked again.
    nettest::spin(300);
    EXPECT_EQ(services->opened.size(), 1);
    // The same answer again is no longer pending.
    EXPECT_EQ(ofType(3).size(), 1u);
}

TEST_F(NetBroadcast, PublishingOnceLiveAndTheFinalNotLive)
{
    EXPECT_EQ(BroadcastWidget::makeGuid(1000, 7), 1007);
    // The sum wraps at 32 bits: 0x7fffffff + 2 becomes 0x80000001, a negative int, and -1 + 1
    // gives 0.
    EXPECT_EQ(BroadcastWidget::makeGuid(0x7fffffff, 2), int(0x80000001u));
    EXPECT_EQ(BroadcastWidget::makeGuid(-1, 1), 0);

    panel->login();
    ASSERT_TRUE(waitFor([&] { return panel->isLoggedIn(); }));
    Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, 77, 7, Game::NewGameType::plain,
                                     "Ann", "Bob", "", {}, nullptr);
    ASSERT_NE(game, nullptr);
    BroadcastScene scene(game);
    // Ticked before broadcastScene, so that the very first publication already carries live 1.
    panel->findChild<QCheckBox*>(QStringLiteral("liveCheckBox"))->setChecked(true);
    panel->broadcastScene(&scene);
    EXPECT_TRUE(panel->isBroadcasting());
    EXPECT_EQ(scene.broadcastMode, 1);
    panel->onCustomEvent(CustomEvent{77, 0, QString()});
    panel->onCustomEvent(CustomEvent{77, 0, QString()});
    // The result is set straight on the board; the next event then finds the game over, publishes
    // it a last time as not live and ends the broadcast.
    game->getBoard()->result = Result(ResultType::win, ReasonType::resign);
    panel->onCustomEvent(CustomEvent{78, 0, QString()});
    EXPECT_FALSE(panel->isBroadcasting());
    EXPECT_EQ(scene.broadcastMode, 0);
    // One from broadcastScene, one from each of the two events before the result and one final: 1
    // + 2 + 1 = 4.
    ASSERT_TRUE(waitFor([&] { return ofType(2).size() == 4; }));
    const auto published = ofType(2);
    for (size_t i = 0; i < published.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(published[i].value("guid").toInt(), 1007);
        EXPECT_EQ(published[i].value("live").toInt(), i + 1 < published.size() ? 1 : 0);
        EXPECT_EQ(published[i].value("white").toString(), QStringLiteral("Ann"));
    }
    EXPECT_EQ(published.back().value("result").toString(), QStringLiteral("1-0"));
    gameMng.returnGame(game);
}

}  // namespace
