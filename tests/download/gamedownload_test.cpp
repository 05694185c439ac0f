// The game downloader against the loopback mock: a chunked export, split
// inside games, is stored whole in a new and then an existing database
// (sqlite3 counts what pgn-extract counts, UTF-8 names kept); 404, 429, a
// cut body and a page in place of the games are errors in red that leave
// no database; closing the window mid-request is clean.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "common/settingsfixture.h"
#include "dlmock.h"
#include "download/games/gamedownloadwidget.h"
#include "panels/tableview/infobar.h"
#include "uikit/paths/patheditwidget.h"

namespace {

QByteArray gamesPgn(int count)
{
    const char* const players[] = {"Müller, Jürgen", "Ærø, Åse", "Smith, John", "Łukasz, Żółć"};
    const char* const moves[] = {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", "1. d4 d5 2. c4 e6 3. Nc3 Nf6",
                                 "1. c4 e5 2. Nc3 Nf6 3. g3 d5", "1. e4 c5 2. Nf3 d6 3. d4 cxd4"};
    const char* const results[] = {"1-0", "0-1", "1/2-1/2"};
    QByteArray pgn;
    for (int i = 0; i < count; i++) {
        pgn += QString("[Event \"Online %1\"]\n[Site \"https://lichess.org/g%1\"]\n[Date \"2021.03.%2\"]\n"
                       "[White \"%3\"]\n[Black \"%4\"]\n[Result \"%5\"]\n[WhiteElo \"%6\"]\n[BlackElo \"%7\"]\n\n"
                       "%8 %5\n\n")
                   .arg(i)
                   .arg(1 + i % 28)
                   .arg(QString::fromUtf8(players[i % 4]), QString::fromUtf8(players[(i + 1) % 4]),
                        results[i % 3])
                   .arg(1500 + i)
                   .arg(1600 + i)
                   .arg(moves[i % 4])
                   .toUtf8();
    }
    return pgn;
}

QString sqlite(const QString& db, const QString& sql)
{
    QProcess process;
    process.start("sqlite3", {db, sql});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class GameDownloadTest : public qvgtest::SettingsFixture {
protected:
    static void SetUpTestSuite()
    {
        qvgtest::ensureGuiApp();
        site = new qvgtest::TempDir();
        QFile file(QString::fromStdString(site->path()) + "/games.pgn");
        file.open(QIODevice::WriteOnly);
        file.write(gamesPgn(300));
        file.close();
        // Enough to be still storing when the window closes.
        QFile many(QString::fromStdString(site->path()) + "/many.pgn");
        many.open(QIODevice::WriteOnly);
        many.write(gamesPgn(20000));
        many.close();
        // What a portal or a changed site answers in place of the games.
        QFile page(QString::fromStdString(site->path()) + "/page.html");
        page.open(QIODevice::WriteOnly);
        page.write("<!DOCTYPE html>\n<html><head><title>Sign in</title></head><body>[not a tag]</body></html>\n");
        page.close();
        // A Chess960 game among standard ones, which a standard database cannot take.
        QFile mixed(QString::fromStdString(site->path()) + "/mixed.pgn");
        mixed.open(QIODevice::WriteOnly);
        mixed.write(gamesPgn(2) +
                    "[Event \"Casual\"]\n[Site \"Loopback\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n"
                    "[Variant \"Chess960\"]\n[SetUp \"1\"]\n"
                    "[FEN \"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1\"]\n\n1. e4 e5 1-0\n\n" +
                    gamesPgn(1));
        mixed.close();
        mock = new dltest::WebMock(QString::fromStdString(site->path()));
    }
    static void TearDownTestSuite()
    {
        delete mock;
        delete site;
    }
    void SetUp() override
    {
        SettingsFixture::SetUp();
        makeWidget();
    }
    void makeWidget()
    {
        widget = new GameDownloadWidget(nullptr);
        player = widget->findChild<QLineEdit*>("playerLineEdit");
        path = widget->findChild<PathEditWidget*>("pathEditWidget");
        button = widget->findChild<QPushButton*>("ctrlBtn");
        message = widget->findChild<InfoBar*>("infoBar")->findChild<QLabel*>("label");
    }
    void TearDown() override
    {
        delete widget;
        SettingsFixture::TearDown();
    }
    // Downloads from the Lichess address prefix for the player into db and
    // waits for the end; the info bar's text.
    QString download(const QString& prefix, const QString& name, const QString& db, const QString& site = QString())
    {
        settings->gamedownloader_lichessSite = site.isEmpty() ? mock->httpUrl(prefix) : site;
        player->setText(name);
        path->setPath(db);
        widget->updateUI();
        EXPECT_TRUE(button->isEnabled());
        button->click();
        EXPECT_TRUE(dltest::waitFor([&]() { return widget->state == 2 && button->isEnabled(); }, 120000));
        return message->text();
    }
    QString dbPath(const char* name) const { return QString::fromStdString(dir.file(name)); }

    static qvgtest::TempDir* site;
    static dltest::WebMock* mock;
    GameDownloadWidget* widget = nullptr;
    QLineEdit* player = nullptr;
    PathEditWidget* path = nullptr;
    QPushButton* button = nullptr;
    QLabel* message = nullptr;
};

qvgtest::TempDir* GameDownloadTest::site = nullptr;
dltest::WebMock* GameDownloadTest::mock = nullptr;

TEST_F(GameDownloadTest, AddressesOfBothServers)
{
    player->setText("  a b/c ");
    EXPECT_EQ(widget->createUrlString(), "https://lichess.org/api/games/user/a%20b%2Fc");
    widget->findChild<QSpinBox*>("monthSpinBox")->setValue(3);
    widget->findChild<QSpinBox*>("yearSpinBox")->setValue(2021);
    EXPECT_EQ(widget->createUrlString(), "https://lichess.org/api/games/user/a%20b%2Fc");
    widget->findChild<QRadioButton*>("chesscomRB")->click();
    player->setText("abc");
    EXPECT_EQ(widget->createUrlString(), "https://api.chess.com/pub/player/abc/games/2021/3/pgn");
    // The button waits for a path and a name.
    widget->updateUI();
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(GameDownloadTest, ChunkedExportIsStoredWholeInNewAndExistingDatabases)
{
    const QString db = dbPath("online.kelbo.db3");
    EXPECT_EQ(download("/chunked/", "games.pgn", db), "Stored 300 games");
    const QString pgnFile = QString::fromStdString(site->path()) + "/games.pgn";
    const std::string extract = qvgtest::findProgram("pgn-extract");
    if (!extract.empty()) {
        QProcess process;
        process.start(QString::fromStdString(extract), {"-r", pgnFile});
        process.waitForFinished(60000);
        const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_TRUE(out.contains("300 games matched out of 300")) << out.toStdString();
    }
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM Games"), "300");
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM Players WHERE Name = 'Müller, Jürgen'"), "1");
    EXPECT_FALSE(QFile::exists(db + ".download.pgn"));

    // Again into the same file: appended, names kept once.
    button->click();   // Done -> Download
    EXPECT_EQ(download("/chunked/", "games.pgn", db), "Stored 300 games");
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM Games"), "600");
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM Players WHERE Name = 'Łukasz, Żółć'"), "1");
    EXPECT_EQ(sqlite(db, "SELECT Value FROM Info WHERE Name = 'GameCount'"), "600");
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM Games g JOIN Players p ON p.ID = g.WhiteID WHERE g.ID > 300 AND "
                         "p.Name = 'Ærø, Åse'"),
              "75");
    EXPECT_FALSE(QFile::exists(db + ".download.tmp"));

    // A page in place of the games changes nothing in it.
    button->click();
    EXPECT_EQ(download("/static/", "page.html", db), "Error: the answer holds no games");
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM Games"), "600");
    EXPECT_FALSE(QFile::exists(db + ".download.tmp"));
}

// A game the database cannot take is not passed over in silence.
TEST_F(GameDownloadTest, GamesTheDatabaseCannotTakeAreNamed)
{
    const QString db = dbPath("mixed.kelbo.db3");
    const QString text = download("/static/", "mixed.pgn", db);
    EXPECT_EQ(text, "Stored 3 games, errors: 1 (game 3)");
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM Games"), "3");
}

TEST_F(GameDownloadTest, FailuresAreReportedInRed)
{
    struct Case {
        const char* prefix;
        const char* name;
        const char* text;
    } cases[] = {
        {"/status/", "404", "Error: HTTP 404"},
        {"/status/", "429", "Error: HTTP 429"},
        {"/cut/", "games.pgn", "Error: "},
        {"/static/", "page.html", "Error: "},
    };
    for (const Case& c : cases) {
        if (widget->state == 2) button->click();
        const QString db = dbPath("failed.kelbo.db3");
        const QString text = download(c.prefix, c.name, db);
        EXPECT_TRUE(text.startsWith(c.text)) << c.name << ": " << text.toStdString();
        EXPECT_EQ(message->styleSheet(), "color: red")
            << message->styleSheet().toStdString();
        EXPECT_FALSE(QFile::exists(db)) << c.name;
        EXPECT_FALSE(QFile::exists(db + ".download.pgn")) << c.name;
    }
}

// An export cut where a chunk ends, before the last chunk: what arrived is
// no whole export, and its games are not stored as if it were.
TEST_F(GameDownloadTest, AChunkedExportCutShortIsNoExport)
{
    dltest::HostileHttp hostile(QString::fromStdString(site->path()));
    const QString db = dbPath("cut.kelbo.db3");
    const QString text = download("", "games.pgn", db, hostile.url("/chunkcut/"));
    EXPECT_TRUE(text.startsWith("Error: ")) << text.toStdString();
    EXPECT_FALSE(QFile::exists(db));
    EXPECT_FALSE(QFile::exists(db + ".download.pgn"));
}

TEST_F(GameDownloadTest, ClosingMidRequest)
{
    // Before any answer, while the body streams, while the games are stored.
    struct Case {
        const char* prefix;
        const char* name;
        const char* waitForText;   // the info bar's text to close at, else 200 ms
        const char* gamesAfter;    // in the database after closing, else no database
    };
    const Case cases[] = {
        {"/silent/", "x", nullptr, nullptr},
        {"/chunkrate/0.02/", "games.pgn", nullptr, nullptr},
        {"/rate/100/", "many.pgn", "Storing games...", "20000"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const QString db = dbPath(("closed" + std::to_string(k++) + ".kelbo.db3").c_str());
        settings->gamedownloader_lichessSite = mock->httpUrl(c.prefix);
        player->setText(c.name);
        path->setPath(db);
        widget->updateUI();
        button->click();
        EXPECT_EQ(widget->state, 1);
        if (c.waitForText)
            EXPECT_TRUE(dltest::waitFor([&]() { return message->text() == c.waitForText; }, 120000));
        else
            dltest::waitFor([&]() { return false; }, 200);
        delete widget;
        // Late replies and the store's end find no window.
        dltest::waitFor([&]() { return false; }, 200);
        EXPECT_FALSE(QFile::exists(db + ".download.pgn"));
        if (c.gamesAfter)
            EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM Games"), c.gamesAfter);
        else
            EXPECT_FALSE(QFile::exists(db));
        makeWidget();
    }
}

}  // namespace
