// The main window's web traffic against a local mock server speaking real
// HTTP/1.1 and TLS: the version check, game downloads over http and https,
// failures of every kind, and live games that follow their address.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QSslConfiguration>
#include <QTableView>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "app/window/mainwindow.h"
#include "app/windowdialogs/openurlgamedlg.h"
#include "app/windowdialogs/openurlitem.h"
#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "game/errors/errormanager.h"
#include "game/model/game.h"
#include "common/formchild.h"
#include "windowfixture.h"

namespace {

// A window whose modal dialog and database viewer only count their calls.
class WebWindow : public MainWindow {
public:
    // Counting instead of showing keeps a modal dialog from blocking the test.
    void showNewVersionDialog() override { newVersionShown++; }
    void showDb(const QString& text, bool isPath) override
    {
        // Downloaded games must arrive as PGN text, not as the name of a file.
        EXPECT_FALSE(isPath);
        dbTexts << text;
    }
    int newVersionShown = 0;
    QStringList dbTexts;
};

// Listens on the event bus for as long as it lives and keeps the type of each event it gets. The
// Q_OBJECT macro in a source file is why the moc output is included at the end.
class EventCounter : public QObject {
    Q_OBJECT
public:
    EventCounter() { CustomEventMng::doConnect(this); }
    ~EventCounter() override { CustomEventMng::removeConnect(this); }
    int count(int type) const { return types.count(type); }
    QList<int> types;
public slots:
    void onCustomEvent(CustomEvent event) { types << event.type; }
};

// Four half-moves: e4, e5, Nf3, Nc6. The tests compare the length of the board's move list with
// this number.
const char* const gamePgn =
    "[Event \"Live\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n";

// The certificates, the server and its log are made once and shared by the tests of the suite,
// while each test gets a new window. Checks on the log therefore look at new lines, not at the
// whole text.
class WebTest : public windowtest::WindowFixture {
protected:
    static void SetUpTestSuite()
    {
        qvgtest::ensureGuiApp();
        root = new qvgtest::TempDir();
        const QString dir = QString::fromStdString(root->path());
        QDir().mkpath(dir + "/files/site/dl");
        for (const char* name : {"trusted", "other"}) {
            QProcess openssl;
            openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                      dir + "/" + name + ".key", "-out", dir + "/" + name + ".pem"});
            ASSERT_TRUE(openssl.waitForFinished(60000));
            ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        }
        // Only the first certificate is trusted, as a real CA would be.
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(QSslCertificate::fromPath(dir + "/trusted.pem"));
        // The default configuration holds for the whole process and is set before the first window
        // sends a request.
        QSslConfiguration::setDefaultConfiguration(conf);

        server = new QProcess();
        server->start("python3", {QString::fromStdString(qvgtest::sourceFile(QVG_MOCK_SERVER)), dir + "/files", dir + "/trusted.pem",
                                  dir + "/trusted.key", dir + "/other.pem", dir + "/other.key"});
        ASSERT_TRUE(server->waitForStarted(20000));
        QElapsedTimer timer;
        timer.start();
        // The server prints its ports as its first line. Output can arrive in pieces, so it is
        // collected until a line break is there or 20 seconds have passed.
        while (!log.contains('\n') && timer.elapsed() < 20000) {
            server->waitForReadyRead(500);
            log += QString::fromUtf8(server->readAllStandardOutput());
        }
        // The line has four fields: a leading word that is not used, then the ports for http, for
        // https and for https with the second certificate.
        const QStringList ports = log.section('\n', 0, 0).split(' ');
        ASSERT_EQ(ports.size(), 4) << log.toStdString();
        httpPort = ports.at(1).toInt();
        httpsPort = ports.at(2).toInt();
        untrustedPort = ports.at(3).toInt();
    }
    static void TearDownTestSuite()
    {
        // Closing its input asks the server to end; after 5 seconds it is killed. The second wait
        // collects the killed process before its object is deleted, and the folder it serves from
        // goes last.
        server->closeWriteChannel();
        if (!server->waitForFinished(5000)) server->kill();
        server->waitForFinished(5000);
        delete server;
        delete root;
    }

    void SetUp() override
    {
        WindowFixture::SetUp();
        // The tests start every check themselves.
        settings->check_version_mode = false;
        web = std::make_unique<WebWindow>();
    }
    void TearDown() override
    {
        // The window's data loading has to be over before the window is destroyed.
        web->waitForDataLoad();
        web.reset();
        WindowFixture::TearDown();
    }

    // Replaces the whole content, so a test can change what an address delivers between two
    // downloads. The file is closed on return, which puts the data on disk before a request asks
    // for it.
    static void writeFile(const QString& name, const QByteArray& data)
    {
        QFile file(QString::fromStdString(root->path()) + "/files/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }
    static QString base(bool https) { return QString("%1://127.0.0.1:%2").arg(https ? "https" : "http").arg(https ? httpsPort : httpPort); }

    // The server's log lines that came since the last call.
    static QStringList newServerLines()
    {
        // Gives output still on its way up to 50 ms. logRead marks how far the log has been read,
        // so a call whose result is ignored simply drops the older lines.
        server->waitForReadyRead(50);
        log += QString::fromUtf8(server->readAllStandardOutput());
        const QStringList lines = log.mid(logRead).split('\n', Qt::SkipEmptyParts);
        logRead = log.size();
        return lines;
    }

    // Downloads an address as a live entry (it stays listed) and waits for
    // the report; returns the entry's status.
    int download(const QString& url)
    {
        // An address already listed keeps its entry and with it its scene, which is what lets a
        // second download update the same game.
        if (web->liveGameMng.get(url).url.isEmpty()) web->liveGameMng.add(url, true, 999);
        // Drops the log of earlier requests, so the next call after this download shows just its
        // own lines.
        newServerLines();
        web->liveGameMng.downloadNow(url);
        // Relies on downloadNow setting the status to downloading before it returns; otherwise the
        // status of an earlier download would end the wait at once. On a timeout the entry still
        // reads downloading, and the caller's comparison fails.
        windowtest::waitFor([&] { return web->liveGameMng.get(url).status != liveGameDownloading; }, 60000);
        return web->liveGameMng.get(url).status;
    }

    Scene* sceneOf(const QString& url) { return web->sceneWithSceneIdNumber(web->liveGameMng.get(url).sceneIdx); }

    static qvgtest::TempDir* root;
    static QProcess* server;
    static QString log;
    static int logRead;
    static int httpPort, httpsPort, untrustedPort;
    std::unique_ptr<WebWindow> web;
};

qvgtest::TempDir* WebTest::root = nullptr;
QProcess* WebTest::server = nullptr;
QString WebTest::log;
int WebTest::logRead = 0;
int WebTest::httpPort = 0;
int WebTest::httpsPort = 0;
int WebTest::untrustedPort = 0;

TEST_F(WebTest, VersionCheckStoresANewerBuildOnceAndFetchesTheSponsors)
{
    // The fields are the build number, the version text and the number of the sponsors text. Build
    // 60 is above the stored 58, so it counts as newer.
    writeFile("site/dl/ver2.txt", "60;0.60 beta;3");
    writeFile("site/dl/sponsor.txt", "<b>Sponsor</b>");
    ini()->setValue("check-version/site", base(true) + "/static/site");
    settings->check_version_number = 58;
    // A date of 0 makes the daily check due, which the unforced call below needs.
    settings->check_version_date = 0;
    EventCounter events;
    // Errors from earlier tests may still be listed, so the count is compared with this starting
    // value.
    const int errors = quorvel::errorMng.size();

    web->checkLatestVersion(false);
    // The sponsors come with a second request, so waiting for their number covers both. The dialog
    // is raised through an event and gets a wait of its own.
    ASSERT_TRUE(windowtest::waitFor([&] { return settings->check_version_sponsor_ver == 3; }, 60000));
    windowtest::waitFor([&] { return web->newVersionShown > 0; }, 5000);
    EXPECT_EQ(settings->check_version_number, 60);
    EXPECT_EQ(settings->check_version_string, "0.60 beta");
    EXPECT_EQ(settings->check_version_sponsor_text, "<b>Sponsor</b>");
    EXPECT_NEAR(settings->check_version_date, QDateTime::currentSecsSinceEpoch(), 120);
    ASSERT_EQ(quorvel::errorMng.size(), errors + 1);
    EXPECT_EQ(quorvel::errorMng.at(errors).message, "Checked new update");
    EXPECT_EQ(quorvel::errorMng.at(errors).errorType, quorvel::ErrorType::info);
    EXPECT_EQ(events.count(CustomEventType::showNewVersionDialog), 1);
    EXPECT_EQ(web->newVersionShown, 1);
    EXPECT_EQ(ini()->value("check-version/number").toInt(), 60);

    // Read again: nothing changes, nothing is raised, no sponsors request.
    newServerLines();
    // The second check stores the same values again, so a growing save count is the sign that it
    // has finished.
    const int saves = settings->count;
    // Forced, because the date stored a moment ago would hold back a daily check.
    web->checkLatestVersion(true);
    ASSERT_TRUE(windowtest::waitFor([&] { return settings->count > saves; }, 60000));
    // The condition cannot become true; this just leaves 100 ms for a late event or request to
    // show up.
    windowtest::waitFor([] { return false; }, 100);
    EXPECT_EQ(settings->check_version_number, 60);
    EXPECT_EQ(quorvel::errorMng.size(), errors + 1);
    EXPECT_EQ(events.count(CustomEventType::showNewVersionDialog), 1);
    // One request, for the version file. The sponsors number is still 3, so their text is not
    // fetched again.
    EXPECT_EQ(newServerLines().filter("REQ ").size(), 1);
}

TEST_F(WebTest, VersionFilesWithoutANewerBuildOnlyStoreTheDate)
{
    ini()->setValue("check-version/site", base(false) + "/static/site");
    // An empty version text, no separator at all, a number that cannot be read, and a build equal
    // to the stored 58. None may replace the stored version.
    for (const char* text : {"59;", "59", "abc;0.99 beta", "58;0.58 beta"}) {
        writeFile("site/dl/ver2.txt", text);
        settings->check_version_number = 58;
        settings->check_version_string = "old";
        // Reset in each round, so the wait sees the date stored by this round's check and not by
        // the one before.
        settings->check_version_date = 0;
        web->checkLatestVersion(true);
        ASSERT_TRUE(windowtest::waitFor([&] { return settings->check_version_date != 0; }, 60000)) << text;
        EXPECT_EQ(settings->check_version_number, 58) << text;
        EXPECT_EQ(settings->check_version_string, "old") << text;
    }
    EXPECT_EQ(web->newVersionShown, 0);
}

TEST_F(WebTest, TheDailyCheckWaitsTwentyFourHoursAndNeedsASite)
{
    // Qt makes a reply a child of its manager when the request is sent, so counting the children
    // shows at once whether a call sent anything.
    auto pending = [&] { return web->networkManager.findChildren<QNetworkReply*>().size(); };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    settings->check_version_date = static_cast<int>(now - 23 * 3600);
    web->checkLatestVersion(false);   // no site
    EXPECT_EQ(pending(), 0);
    ini()->setValue("check-version/site", base(false) + "/static/site");
    web->checkLatestVersion(false);
    EXPECT_EQ(pending(), 0);
    // The limit itself counts as due: 24 * 3600 is 86400 seconds, while the 23 hours above were
    // 82800.
    settings->check_version_date = static_cast<int>(now - 24 * 3600);
    web->checkLatestVersion(false);
    EXPECT_EQ(pending(), 1);
    EXPECT_EQ(web->versionUrl, base(false) + "/static/site/dl/ver2.txt");
    // Lets the request finish before TearDown destroys the window.
    windowtest::waitFor([&] { return pending() == 0; }, 60000);
}

TEST_F(WebTest, GamesArriveWholeOverHttpAndHttps)
{
    QByteArray longGame = "[Event \"Long\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n";
    // Error words inside the game text: a download judged by its body instead of its HTTP status
    // would be taken for a failure here. The 600 letters make the game long, and a cut-off body
    // would lose the moves that follow the comment.
    longGame += "{404 Not Found is only a comment here, and a long one: ";
    longGame += QByteArray(600, 'x') + "} 1. d4 d5 2. c4 e6 3. Nc3 Nf6 *\n";
    writeFile("game.pgn", gamePgn);
    writeFile("long.pgn", longGame);
    for (bool https : {false, true}) {
        // The same long game is fetched by two routes and must give 6 half-moves from both. The
        // first address has a query, which has to reach the server unchanged.
        const struct {
            QString path;
            int moves;
        } cases[] = {{"/static/game.pgn?round=2&board=1", 4}, {"/chunked/long.pgn", 6}, {"/static/long.pgn", 6}};
        for (const auto& c : cases) {
            const QString url = base(https) + c.path;
            // Each of the six addresses is new to the list, so each download has to open a tab of
            // its own.
            const int tabs = web->tabCount();
            ASSERT_EQ(download(url), liveGameDownloaded) << url.toStdString();
            EXPECT_EQ(web->tabCount(), tabs + 1);
            Scene* scene = sceneOf(url);
            ASSERT_NE(scene, nullptr);
            ASSERT_NE(scene->getGame(), nullptr);
            EXPECT_EQ(scene->getGame()->getBoard()->histList.size(), static_cast<size_t>(c.moves)) << url.toStdString();
            const QStringList lines = newServerLines();
            ASSERT_FALSE(lines.filter("REQ ").isEmpty());
            EXPECT_EQ(lines.filter("REQ ").first(), "REQ GET " + c.path + " HTTP/1.1");
            EXPECT_TRUE(lines.contains(QString("HDR Host: 127.0.0.1:%1").arg(https ? httpsPort : httpPort)))
                << lines.join('\n').toStdString();
        }
    }
}

TEST_F(WebTest, FailuresOfEveryKindAreReported)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int closedPort = closed.serverPort();
    // Listening and closing again yields a port number that was free a moment ago, so a connection
    // to it is refused.
    closed.close();
    // Ends the requests that get no answer after 1.5 seconds, far below the 60 seconds download()
    // waits.
    web->transferTimeoutMs = 1500;
    writeFile("game.pgn", gamePgn);
    const QString urls[] = {
        base(false) + "/static/missing.pgn",
        base(true) + "/static/missing.pgn",
        QString("http://127.0.0.1:%1/static/game.pgn").arg(closedPort),
        base(false) + "/silent/game.pgn",
        base(true) + "/silent/game.pgn",
        QString("https://127.0.0.1:%1/static/game.pgn").arg(untrustedPort),
    };
    const int tabs = web->tabCount();
    for (const QString& url : urls) {
        EXPECT_EQ(download(url), liveGameFailed) << url.toStdString();
        // A failure counts as an update too, and the value 1 shows that the request was not
        // repeated.
        EXPECT_EQ(web->liveGameMng.get(url).updateCount, 1);
    }
    EXPECT_EQ(web->tabCount(), tabs);
}

TEST_F(WebTest, ALineBreakInTheAddressStaysInsideTheRequestLine)
{
    // %0D%0A is an encoded line break. If it were decoded before sending, the rest of the address
    // would become a header line of its own. No such file exists, so the download itself has to
    // fail.
    const QString path = "/static/a%0D%0AX-Injected:%201.pgn";
    EXPECT_EQ(download(base(false) + path), liveGameFailed);
    const QStringList lines = newServerLines();
    EXPECT_EQ(lines.filter("REQ ").size(), 1);
    EXPECT_EQ(lines.filter("REQ ").value(0), "REQ GET " + path + " HTTP/1.1");
    EXPECT_TRUE(lines.filter("X-Injected").size() == 1);   // only inside the request line
}

TEST_F(WebTest, TwoGamesGoToTheDatabaseViewerAndChess960OpensItsOwnBoard)
{
    // With two games in one text no board is opened; the text goes to the database viewer and the
    // number of tabs stays the same.
    writeFile("two.pgn", QByteArray(gamePgn) + "\n" + gamePgn);
    // The king stands on g1 between rooks on f1 and h1, and the castling letters HFhf name the
    // files of those rooks.
    writeFile("c960.pgn", "[Event \"C\"]\n[Variant \"chess960\"]\n"
                          "[FEN \"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1\"]\n"
                          "[SetUp \"1\"]\n\n1. e4 e5 *\n");
    const int tabs = web->tabCount();
    ASSERT_EQ(download(base(false) + "/static/two.pgn"), liveGameDownloaded);
    EXPECT_EQ(web->tabCount(), tabs);
    ASSERT_EQ(web->dbTexts.size(), 1);
    EXPECT_TRUE(web->dbTexts.first().startsWith("[Event \"Live\"]"));

    const QString url = base(true) + "/static/c960.pgn";
    ASSERT_EQ(download(url), liveGameDownloaded);
    EXPECT_EQ(web->tabCount(), tabs + 1);
    Scene* scene = sceneOf(url);
    ASSERT_TRUE(scene && scene->getGame());
    EXPECT_EQ(scene->getGame()->getBoard()->variant, quorvel::ChessVariant::chess960);
    EXPECT_EQ(scene->getGame()->getBoard()->histList.size(), 2u);
}

TEST_F(WebTest, ALiveGameFollowsItsAddress)
{
    writeFile("live.pgn", gamePgn);
    const QString url = base(false) + "/static/live.pgn";
    ASSERT_EQ(download(url), liveGameDownloaded);
    Scene* scene = sceneOf(url);
    ASSERT_TRUE(scene && scene->getGame());
    quorvel::BoardCore* board = scene->getGame()->getBoard();
    const std::string fenBefore = board->getFen(false, false);
    // Counted after the first download has opened its tab, so the number must not change from here
    // on.
    const int tabs = web->tabCount();

    // Unchanged content must leave the board alone: the same object, still 4 half-moves, the same
    // position.
    ASSERT_EQ(download(url), liveGameDownloaded);
    EXPECT_EQ(scene->getGame()->getBoard(), board);
    EXPECT_EQ(board->histList.size(), 4u);
    EXPECT_EQ(board->getFen(false, false), fenBefore);

    QByteArray grown = gamePgn;
    // Adds a fifth half-move before the end mark.
    grown.replace("Nc6 *", "Nc6 3. Bb5 *");
    writeFile("live.pgn", grown);
    ASSERT_EQ(download(url), liveGameDownloaded);
    EXPECT_EQ(sceneOf(url), scene);
    EXPECT_EQ(web->tabCount(), tabs);
    // The board is asked for again through the scene, since taking over new content may have
    // replaced the object held in board.
    EXPECT_EQ(scene->getGame()->getBoard()->histList.size(), 5u);
    EXPECT_NE(scene->getGame()->getBoard()->getFen(false, false), fenBefore);
}

TEST_F(WebTest, ANewRequestReplacesTheOneStillRunning)
{
    writeFile("game.pgn", gamePgn);
    const QString url = base(false) + "/static/game.pgn";
    web->liveGameMng.add(url, true, 999);
    web->liveGameMng.downloadNow(url);
    // Asked for again while the first request is running. Just one of the two may deliver,
    // otherwise updateCount would be 2.
    web->liveGameMng.downloadNow(url);
    ASSERT_TRUE(windowtest::waitFor([&] { return web->liveGameMng.get(url).status != liveGameDownloading; }, 60000));
    // Leaves 300 ms for a late finish of the first request to do its damage before the record is
    // read.
    windowtest::waitFor([] { return false; }, 300);
    const LiveGameRecord record = web->liveGameMng.get(url);
    EXPECT_EQ(record.status, liveGameDownloaded);
    EXPECT_EQ(record.updateCount, 1);
    EXPECT_EQ(record.content, gamePgn);
    // Content put together from both answers would hold two games and would have gone to the
    // database viewer.
    EXPECT_TRUE(web->dbTexts.isEmpty());
}

TEST_F(WebTest, AFailedOneTimeEntryTurnsRedReportsAndLeaves)
{
    // The entry is made through the dialog, not with download(), because that helper adds entries
    // that stay listed.
    web->openUrlGameWindow();
    OpenUrlGameDlg* dlg = web->openUrlGameDlg;
    ASSERT_NE(dlg, nullptr);
    const QString url = base(false) + "/static/missing.pgn";
    qvgtest::formChild<QComboBox>(*dlg, "comboBox")->setEditText(url);
    qvgtest::formChild<QPushButton>(*dlg, "openBtn")->click();
    ASSERT_TRUE(windowtest::waitFor([&] { return web->liveGameMng.get(url).status == liveGameFailed; }, 60000));
    EXPECT_TRUE(qvgtest::formChild<QLabel>(*dlg, "infoLabel")->text().startsWith("Cannot download PGN from given URL. Please try later!"));
    // The text must be longer than the fixed sentence, so something more, such as the cause, has
    // to follow it.
    EXPECT_GT(qvgtest::formChild<QLabel>(*dlg, "infoLabel")->text().size(), QString("Cannot download PGN from given URL. Please try later!").size());
    // The row's widget is looked up on each pass, because it can be missing or be replaced while
    // the list is refreshed. The result is not checked here, as the exact style is compared below.
    windowtest::waitFor([&] {
        auto item = qobject_cast<OpenUrlItem*>(qvgtest::formChild<QTableView>(*dlg, "tableView")->indexWidget(qvgtest::formChild<QTableView>(*dlg, "tableView")->model()->index(0, 0)));
        return item && qvgtest::formChild<QLabel>(*item, "urlLabel")->styleSheet().contains("red");
    }, 5000);
    auto item = qobject_cast<OpenUrlItem*>(qvgtest::formChild<QTableView>(*dlg, "tableView")->indexWidget(qvgtest::formChild<QTableView>(*dlg, "tableView")->model()->index(0, 0)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(qvgtest::formChild<QLabel>(*item, "urlLabel")->styleSheet(), "QLabel{color: red}");
    // The entry has to leave the list by itself; get() then returns a record with an empty
    // address. The red label is checked before this, while the row still exists.
    EXPECT_TRUE(windowtest::waitFor([&] { return web->liveGameMng.get(url).url.isEmpty(); }, 30000));
    dlg->close();
}

}  // namespace

#include "web_download_test.moc"
#include "common/testdata.h"
