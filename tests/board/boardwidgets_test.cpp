// The promotion picker, the Jieqi bar, the engine summary placeholder and
// the position information panel.
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QNetworkReply>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "board/widgets/enginebriefwidget.h"
#include "board/widgets/jeiqibarwidget.h"
#include "board/widgets/jeiqipieceselectdialog.h"
#include "board/widgets/positioninfowidget.h"
#include "scenebasictesthelper.h"

using namespace basictest;

namespace {

// Builds each widget directly, hands it a game, a move or reply text, and reads back its buttons,
// children or HTML. The fixture adds nothing to BasicSceneFixture, which supplies the scene,
// window and settings. Tests that need a position call sceneWithMoves first, and the panel tests
// then point window.game at that game before they query and set it back to null at their end.
// Hosts in the settings lead to the local machine, so replies are either passed in by hand or
// served by the test.
class BoardWidgetsTest : public BasicSceneFixture {};

}  // namespace

TEST_F(BoardWidgetsTest, ThePickerOffersTheFourPiecesOfTheSideToMove)
{
    sceneWithMoves("", boardPurposeMain, "4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    // Squares count from a8 as 0, row by row, so 48 is a2 and 56 is a1. The last argument leaves
    // the promotion at 0 until the picker fills it in.
    quorvel::Move move(48, 56, 0);
    JeiqiPieceSelectDialog dlg(scene->getGame(), &move);
    EXPECT_EQ(dlg.objectName(), "JeiqiPieceSelectDialog");
    EXPECT_EQ(dlg.windowTitle(), "Promotion");
    EXPECT_TRUE(dlg.isModal());
    ASSERT_EQ(dlg.buttons().size(), 4);
    QList<int> types;
    for (const auto& pair : dlg.buttons()) {
        types << pair.first;
        EXPECT_EQ(pair.second->size(), QSize(50, 50));
        EXPECT_FALSE(pair.second->icon().isNull());
    }
    // The order matters as well as the set: index 3 holds type 5, the knight, and the picture
    // check and the click below rely on that.
    EXPECT_EQ(types, (QList<int>{2, 3, 4, 5}));

    // The black knight's picture differs from the white one's.
    const QImage blackKnight = dlg.buttons()[3].second->icon().pixmap(48, 48).toImage();
    sceneWithMoves("", boardPurposeMain, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    quorvel::Move other(8, 0, 0);
    JeiqiPieceSelectDialog whiteDlg(scene->getGame(), &other);
    EXPECT_NE(whiteDlg.buttons()[3].second->icon().pixmap(48, 48).toImage(), blackKnight);

    // exec() blocks in its own event loop, so the click has to be arranged before it. The dialog
    // keeps the pointer to move, which is how the chosen type 5 arrives in move.promotion.
    qvgtest::whenShown<JeiqiPieceSelectDialog>([](JeiqiPieceSelectDialog* d) { d->buttons()[3].second->click(); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(move.promotion, 5);
}

TEST_F(BoardWidgetsTest, EscapeLeavesTheMoveAsItWas)
{
    sceneWithMoves("", boardPurposeMain, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    quorvel::Move move(8, 0, 0);
    JeiqiPieceSelectDialog dlg(scene->getGame(), &move);
    // Escape goes straight to the dialog as a key event, and QDialog answers it with reject(), so
    // exec() returns without a choice written to the move.
    qvgtest::whenShown<JeiqiPieceSelectDialog>([](JeiqiPieceSelectDialog* d) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &escape);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(move.promotion, 0);

    // Without a game there is nothing to choose.
    JeiqiPieceSelectDialog empty(nullptr, &move);
    EXPECT_TRUE(empty.buttons().isEmpty());
}

TEST_F(BoardWidgetsTest, TheJieqiBarAndTheSummaryStayEmpty)
{
    JeiqiBarWidget bar;
    EXPECT_EQ(bar.objectName(), "JeiqiBarWidget");
    // Counted before the calls and compared after them, so a child created by any of the three
    // would show up as a difference.
    const int children = bar.findChildren<QObject*>().size();
    bar.createPieces();
    bar.updateCaptures();
    bar.onCustomEvent(CustomEvent{CustomEventType::moveMade, 0, QString()});
    EXPECT_EQ(bar.findChildren<QObject*>().size(), children);
    bar.setVisible(true);
    EXPECT_TRUE(bar.isVisible());

    EngineBriefWidget brief;
    brief.showInfo("a", "b", "c");
    EXPECT_TRUE(brief.findChildren<QWidget*>().isEmpty());
}

// networkManager() is static and works without a panel. Both calls must give the same pointer, and
// the application as parent means the manager outlives single panels and tests.
TEST_F(BoardWidgetsTest, TheNetworkManagerIsMadeOnFirstUseUnderTheApplication)
{
    QNetworkAccessManager* manager = PositionInfoWidget::networkManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->parent(), QCoreApplication::instance());
    EXPECT_EQ(PositionInfoWidget::networkManager(), manager);
}

TEST_F(BoardWidgetsTest, ThePanelShowsAnswersAsTextNeverAsMarkup)
{
    sceneWithMoves("e2e4");
    window.game = scene->getGame();
    // Hosts come from the settings; an unreachable one answers with an error.
    settings->settings->setValue("position-info/lichessHost", "127.0.0.1");
    settings->settings->setValue("position-info/chessDbHost", "127.0.0.1");
    PositionInfoWidget panel;
    panel.queryContents();
    ASSERT_NE(panel.positionBoard(), nullptr);
    // The replies are handed to the parsers directly, so the test decides the exact text and needs
    // no server.
    panel.parseReply_lichess("<script>alert(1)</script><b>bold</b>");
    panel.parseReply_chessdb("score:12 & more");
    const QString html = panel.createHtml();
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;&lt;b&gt;bold&lt;/b&gt;")) << html.toStdString();
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("score:12 &amp; more"));
    // After e2e4 nothing has been captured, so the counts are still 32 in total and 16 for White.
    EXPECT_TRUE(html.contains("<tr><td>Total</td><td>32</td></tr>"));
    EXPECT_TRUE(html.contains("<tr><td>White</td><td>16</td></tr>"));
    EXPECT_TRUE(html.contains("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"));
    panel.updateContents();
    // The view turns the escaped entities back into characters, so the tag is readable as text
    // here although the HTML above must not contain it.
    EXPECT_TRUE(panel.textView()->toPlainText().contains("<script>alert(1)</script>"));
    window.game = nullptr;
}

// Two queries are held open and answered in reverse order: the newer position first, then the
// older one. The panel must still show the newer answer at the end.
TEST_F(BoardWidgetsTest, LateAnswersForAnOlderPositionAreDropped)
{
    // A local service that holds every request until the test answers it.
    QTcpServer server;
    // No port is given, so the system picks a free one, and serverPort() supplies it for the
    // settings below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> pending;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) pending.append(socket);
    });
    // peek() leaves the bytes in the socket, so the same request can be read on every poll and
    // again in the checks.
    auto requestOf = [](QTcpSocket* socket) { return QString::fromLatin1(socket->peek(4096)); };
    auto answer = [](QTcpSocket* socket, const QByteArray& body) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->flush();
        socket->disconnectFromHost();
    };
    settings->settings->setValue("position-info/chessDbHost", QString("127.0.0.1:%1").arg(server.serverPort()));
    // This port differs from the test server's, so pending holds requests for the other service
    // only.
    settings->settings->setValue("position-info/lichessHost", "127.0.0.1:1");

    sceneWithMoves("e2e4");
    window.game = scene->getGame();
    PositionInfoWidget panel;
    int finished = 0;
    // The comparison adds 1 for replies from this path and 0 for others. The manager outlives the
    // test, so panel is the context object that ends the connection when it is destroyed.
    QObject::connect(PositionInfoWidget::networkManager(), &QNetworkAccessManager::finished, &panel,
                     [&finished](QNetworkReply* reply) { finished += reply->url().path() == "/cdb.php"; });
    panel.queryContents();
    // The blank line ends the request headers; until it arrives the request may be only partly
    // received.
    ASSERT_TRUE(qvgtest::waitFor([&] { return pending.size() == 1 && requestOf(pending[0]).contains("\r\n\r\n"); }));
    QTcpSocket* first = pending[0];
    EXPECT_TRUE(requestOf(first).contains("GET /cdb.php?action=querypv&board=")) << requestOf(first).toStdString();

    play("e7e5");
    panel.queryContents();
    ASSERT_TRUE(qvgtest::waitFor([&] { return pending.size() == 2 && requestOf(pending[1]).contains("\r\n\r\n"); }));
    answer(pending[1], "second position");
    ASSERT_TRUE(qvgtest::waitFor([&] { return finished == 1; }));
    answer(first, "first position");
    // The older reply must have finished before the HTML is read, or its absence would only mean
    // that it had not arrived yet.
    ASSERT_TRUE(qvgtest::waitFor([&] { return finished == 2; }));
    const QString html = panel.createHtml();
    EXPECT_TRUE(html.contains("second position")) << html.toStdString();
    EXPECT_FALSE(html.contains("first position"));
    window.game = nullptr;
}
