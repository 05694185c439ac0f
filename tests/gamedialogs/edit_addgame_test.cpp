// "Add current game to a database" through the real storing hook: a row
// more in the database (read with the sqlite3 shell), the errors that leave
// the files as they were, OK off after a store and the closing 2 s later.
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <sys/stat.h>

#include "app/entry/dbhooks.h"
#include "common/testdata.h"
#include "dialogs/database/addgame2dbdlg.h"
#include "gamedb/addgame.h"
#include "gamedb/pararecord.h"
#include "game/mng/gamemng.h"
#include "gamedialogsfixture.h"
#include "uikit/paths/dbnamelist.h"

namespace {

using gamedialogstest::GameDialogFixture;
using gamedialogstest::RecordingScene;

const char* const gamePgn = "[White \"Ann\"]\n[Black \"Ben\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n";

class AddGameTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        shell = qvgtest::findProgram("sqlite3");
        installDatabaseHooks();
    }
    void TearDown() override
    {
        quorvel::GameMng::append2DbFunc = nullptr;
        GameDialogFixture::TearDown();
    }

    QString sql(const std::string& db, const QString& query) const
    {
        QProcess run;
        run.start(QString::fromStdString(shell), {QString::fromStdString(db), query});
        if (!run.waitForFinished(20000)) return "timeout";
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }
    static QByteArray checksum(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return "missing";
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    void listDatabase(const std::string& path)
    {
        settings->dbNameList.appendPath(QString::fromStdString(path), true);
    }
    static QPushButton* okOf(AddGame2DbDlg& dlg)
    {
        return dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    static QString info(AddGame2DbDlg& dlg) { return dlg.findChild<QLabel*>("infoLabel")->text(); }
    // OK, then the end of the store, which runs off the GUI thread.
    static void store(AddGame2DbDlg& dlg)
    {
        okOf(dlg)->click();
        EXPECT_TRUE(gamedialogstest::waitUntil([&dlg] { return !dlg.isStoring(); }, 60000));
    }

    std::string shell;
};

TEST_F(AddGameTest, WithoutADatabaseOkIsOff)
{
    openGame(gamePgn);
    AddGame2DbDlg dlg(nullptr);
    EXPECT_FALSE(okOf(dlg)->isEnabled());
    EXPECT_EQ(info(dlg), "Data path is empty");
}

TEST_F(AddGameTest, StoresOneRowDisablesOkAndClosesLater)
{
    if (shell.empty()) GTEST_SKIP() << "sqlite3 not installed";
    const std::string db = dir.file("games.kelbo.db3");
    RecordingScene* scene = openGame(gamePgn);
    // A database with one game already.
    ASSERT_TRUE(quorvel::GameMng::append2Db(db, scene->getGame(), "First", "Here"));
    ASSERT_EQ(sql(db, "SELECT count(*) FROM Games"), "1");
    listDatabase(db);

    AddGame2DbDlg dlg(nullptr);
    ASSERT_TRUE(okOf(dlg)->isEnabled());
    // The close is timed from the click; a coarse timer may fire up to 5 % early.
    QElapsedTimer clock;
    clock.start();
    store(dlg);
    EXPECT_EQ(info(dlg), "Game is stored!");
    EXPECT_FALSE(okOf(dlg)->isEnabled());
    EXPECT_EQ(sql(db, "SELECT count(*) FROM Games"), "2");
    EXPECT_EQ(sql(db, "SELECT PlyCount||':'||length(Moves2) FROM Games WHERE ID=2"), "5:10");
    EXPECT_EQ(sql(db, "SELECT Name FROM Events WHERE ID=(SELECT EventID FROM Games WHERE ID=2)"), "QuorvelEvent");

    // A second click stores nothing.
    dlg.accept();
    EXPECT_EQ(sql(db, "SELECT count(*) FROM Games"), "2");
    EXPECT_EQ(dlg.result(), 0);
    ASSERT_TRUE(gamedialogstest::waitUntil([&dlg] { return dlg.result() == QDialog::Accepted; }, 10000));
    EXPECT_GE(clock.elapsed(), 950);
}

TEST_F(AddGameTest, FailuresShowTheErrorAndLeaveTheFilesAsTheyWere)
{
    RecordingScene* scene = openGame(gamePgn);
    quorvel::Game* game = scene->getGame();

    const std::string stored = dir.file("stored.kelbo.db3");
    ASSERT_TRUE(quorvel::GameMng::append2Db(stored, game, "First", "Here"));
    const std::string notDb = dir.file("notes.kelbo.db3");
    {
        QFile f(QString::fromStdString(notDb));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // A database cut in half, as a broken copy leaves it.
    const std::string damaged = dir.file("damaged.kelbo.db3");
    ASSERT_TRUE(quorvel::GameMng::append2Db(damaged, game, "First", "Here"));
    {
        QFile f(QString::fromStdString(damaged));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    const std::string lockedDir = dir.file("locked");
    QDir().mkpath(QString::fromStdString(lockedDir));
    ::chmod(lockedDir.c_str(), 0555);
    const bool lockHolds = !QFile(QString::fromStdString(lockedDir + "/probe")).open(QIODevice::WriteOnly);

    struct Case {
        const char* label;
        std::string path;
        int plies;   // resize the game to this many plies first; 0: leave it
    };
    std::vector<Case> cases = {
        {"4001 plies", stored, 4001},
        {"not a database", notDb, 0},
        {"a folder that does not exist", dir.file("missing/new.kelbo.db3"), 0},
        {"a damaged database", damaged, 0},
    };
    if (lockHolds) cases.push_back({"a read-only folder", lockedDir + "/new.kelbo.db3", 0});

    std::vector<quorvel::Hist> original;
    quorvel::withBoardLocked(game->getBoard(), [&original](const quorvel::BoardCore& b) { original = b.histList; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        quorvel::withBoardLocked(game->getBoard(), [&](quorvel::BoardCore& b) {
            b.histList = original;
            if (c.plies) b.histList.resize(size_t(c.plies), original.front());
        });
        const QByteArray before = checksum(c.path);
        const QStringList folder = QDir(QString::fromStdString(c.path)).entryList(QDir::Files);
        settings->dbNameList.items.clear();
        settings->dbNameList.paths.clear();
        listDatabase(c.path);
        AddGame2DbDlg dlg(nullptr);
        store(dlg);
        EXPECT_TRUE(info(dlg).startsWith("Error: cannot open or add game to the database!")) << info(dlg).toStdString();
        EXPECT_GT(info(dlg).size(), 50) << "the reason is shown too";
        EXPECT_TRUE(okOf(dlg)->isEnabled());
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(checksum(c.path), before);
        EXPECT_EQ(QDir(QString::fromStdString(c.path)).entryList(QDir::Files), folder);
    }
    ::chmod(lockedDir.c_str(), 0755);
    if (!shell.empty()) {
        EXPECT_EQ(sql(stored, "SELECT count(*) FROM Games"), "1");
    }
}

// Another program holding the database, writing or only reading it: the
// user is told the file is in use, the file stays as it was, and once the
// other program lets go the same dialog stores the game.
TEST_F(AddGameTest, ADatabaseHeldByAnotherProgramIsReportedAndLeftAsItWas)
{
    if (shell.empty()) GTEST_SKIP() << "sqlite3 not installed";
    RecordingScene* scene = openGame(gamePgn);
    const std::string db = dir.file("held.kelbo.db3");
    ASSERT_TRUE(quorvel::GameMng::append2Db(db, scene->getGame(), "First", "Here"));
    listDatabase(db);
    const struct {
        const char* label;
        const char* hold;   // ends with a query whose answer says the lock is held
    } cases[] = {
        {"writing", "BEGIN EXCLUSIVE;\nSELECT 'held';\n"},
        {"reading", "BEGIN;\nSELECT count(*) FROM Games;\n"},
    };
    int games = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QProcess other;
        other.start(QString::fromStdString(shell), {QString::fromStdString(db)});
        ASSERT_TRUE(other.waitForStarted(20000));
        other.write(c.hold);
        ASSERT_TRUE(other.waitForReadyRead(20000));
        other.readAll();
        const QByteArray before = checksum(db);
        {
            AddGame2DbDlg dlg(nullptr);
            dlg.show();
            okOf(dlg)->click();
            // The store waits for the other program off the GUI thread; it
            // cannot be cancelled half-way.
            EXPECT_TRUE(dlg.isStoring());
            EXPECT_FALSE(okOf(dlg)->isEnabled());
            dlg.reject();
            EXPECT_TRUE(dlg.isVisible());
            ASSERT_TRUE(gamedialogstest::waitUntil([&dlg] { return !dlg.isStoring(); }, 60000));
            EXPECT_TRUE(info(dlg).startsWith("Error: cannot open or add game to the database!")) << info(dlg).toStdString();
            EXPECT_TRUE(info(dlg).contains("is in use by another program, try again")) << info(dlg).toStdString();
            // All its lines can be read.
            QLabel* label = dlg.findChild<QLabel*>("infoLabel");
            QCoreApplication::processEvents();
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_TRUE(okOf(dlg)->isEnabled());
            EXPECT_EQ(dlg.result(), 0);
            EXPECT_EQ(checksum(db), before);
            EXPECT_FALSE(QFile::exists(QString::fromStdString(db + "-journal")));

            other.write("ROLLBACK;\n.quit\n");
            other.closeWriteChannel();
            ASSERT_TRUE(other.waitForFinished(20000));
            store(dlg);
            EXPECT_EQ(info(dlg), "Game is stored!");
        }
        EXPECT_EQ(sql(db, "SELECT count(*) FROM Games"), QString::number(++games));
    }
    EXPECT_EQ(sql(db, "PRAGMA integrity_check"), "ok");
}

// A database whose key the key store holds takes the game, as the database
// window opens it with that key; a new file under a stored key is made keyed.
TEST_F(AddGameTest, AStoredKeyOpensAnEncryptedDatabase)
{
    const std::string cipher = qvgtest::findProgram("sqlcipher");
    if (cipher.empty()) GTEST_SKIP() << "sqlcipher not installed";
    RecordingScene* scene = openGame(gamePgn);
    const QString key = "k'ey \"1\"";
    auto keyed = [&](const std::string& db, const QString& query) {
        QProcess run;
        run.start(QString::fromStdString(cipher), {QString::fromStdString(db)});
        run.write(("PRAGMA key = '" + QString(key).replace("'", "''") + "';\n" + query + ";\n").toUtf8());
        run.closeWriteChannel();
        if (!run.waitForFinished(20000)) return QString("timeout");
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed().split('\n').last();
    };
    const std::string existing = dir.file("keyed.kelbo.db3");
    {
        kelbo::ParaRecord para;
        para.outputPaths << QString::fromStdString(existing);
        para.encryptKey = key;
        kelbo::AddGame appender;
        ASSERT_TRUE(appender.addGame(para, scene->getGame(), "First", "Here", nullptr));
    }
    ASSERT_EQ(keyed(existing, "SELECT count(*) FROM Games"), "1");
    {
        // Without its key the file is refused and stays as it was.
        listDatabase(existing);
        const QByteArray before = checksum(existing);
        AddGame2DbDlg dlg(nullptr);
        store(dlg);
        EXPECT_TRUE(info(dlg).contains("is not a game database or its key is wrong")) << info(dlg).toStdString();
        EXPECT_EQ(checksum(existing), before);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(existing + "-journal")));
    }
    const std::string fresh = dir.file("fresh.kelbo.db3");
    for (const std::string& db : {existing, fresh}) {
        SCOPED_TRACE(db);
        settings->storeEncryptKey(QString::fromStdString(db), key);
        settings->dbNameList.items.clear();
        settings->dbNameList.paths.clear();
        listDatabase(db);
        AddGame2DbDlg dlg(nullptr);
        store(dlg);
        EXPECT_EQ(info(dlg), "Game is stored!");
        EXPECT_EQ(keyed(db, "SELECT count(*) FROM Games"), db == existing ? "2" : "1");
        QFile file(QString::fromStdString(db));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.read(16).startsWith("SQLite format 3")) << "kept in clear";
    }
}

}  // namespace
