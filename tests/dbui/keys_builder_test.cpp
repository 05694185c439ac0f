// The database builder dialog: inputs from a file or a folder, the output's
// extension, Stop, and an existing database that is replaced only after a
// Yes and a build that succeeded. Built files are read with the sqlite3
// shell.
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <sys/resource.h>

#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>

#include "common/filesizelimit.h"
#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "dbui/main/dbbuilderdlg.h"
#include "keysfixture.h"
#include "panels/tableview/infobar.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// Holds the build at its first report until the test lets it go.
class KeysHeldBuilderDlg : public DbBuilderDlg {
public:
    // The first unfinished report sets reached and blocks the caller until release() or for 30
    // seconds at most; later reports pass straight through. The inner block gives up the lock
    // before the base class runs, so the dialog's own reporting is never done while holding the
    // mutex.
    void printStats(bool done) override
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!done && !reached) {
                reached = true;
                wake.notify_all();
                // wait_for releases the mutex while it sleeps, which lets waitReached() and
                // release() take it. The predicate is tested first, so a release that came earlier
                // isn't lost.
                wake.wait_for(lock, std::chrono::seconds(30), [this] { return released; });
            }
        }
        DbBuilderDlg::printStats(done);
    }
    // Returns false if no report arrives within 30 seconds, so a build that never starts fails the
    // test instead of hanging it.
    bool waitReached()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return wake.wait_for(lock, std::chrono::seconds(30), [this] { return reached; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        wake.notify_all();
    }
    // Guards reached and released. Both directions share the one condition variable, so each wait
    // has its own predicate and each signal uses notify_all.
    std::mutex mutex;
    std::condition_variable wake;
    bool reached = false;
    bool released = false;
};

// The number goes into the Event and White tags, so that games differ from one another. The blank
// lines after the tags and after the moves let the texts be joined into one valid PGN.
std::string keysBuilderGame(int i)
{
    return "[Event \"Event " + std::to_string(i) + "\"]\n[White \"White " + std::to_string(i) +
           "\"]\n[Black \"Black\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 {a comment that takes some room} 1-0\n\n";
}

class KeysBuilder : public keystest::KeysFixture {
protected:
    void SetUp() override
    {
        KeysFixture::SetUp();
        // The dialog fills its form from the saved settings when it is constructed, so the base
        // fixture has to be set up first. TearDown goes the other way round.
        dlg = new DbBuilderDlg(nullptr);
    }
    void TearDown() override
    {
        delete dlg;
        KeysFixture::TearDown();
    }

    PathEditWidget* box(const char* name) const { return dlg->findChild<PathEditWidget*>(name); }
    // QLineEdit::setText doesn't emit editingFinished, so the box's signal is sent by hand. The
    // dialog completes the output extension in response to an edit. The box must exist, as the
    // result of box() is used unchecked.
    void setBox(const char* name, const QString& text) const
    {
        box(name)->findChild<QLineEdit*>("lineEdit")->setText(text);
        emit box(name)->signalEditingFinished();
    }
    QPushButton* processBtn() const { return dlg->findChild<QPushButton*>("processBtn"); }
    // isHidden() asks whether the label itself was hidden. isVisible() would be false for any
    // label while the dialog isn't shown, and the text could never be read.
    QString barText() const
    {
        QLabel* label = qvgtest::formChild<QLabel>(*dlg->findChild<InfoBar*>("infoBarWidget"), "label");
        return label->isHidden() ? QString() : label->text();
    }
    QString barStyle() const { return qvgtest::formChild<QLabel>(*dlg->findChild<InfoBar*>("infoBarWidget"), "label")->styleSheet(); }
    // Presses Process and waits (bounded) for the build to end.
    bool build()
    {
        // The spy is attached before the click, so a build that ends quickly is still counted. A
        // true result means only that the build ended, whether it succeeded, failed or was
        // stopped; callers check the outcome themselves.
        QSignalSpy ended(dlg, &DbBuilderDlg::signalBuildEnded);
        processBtn()->click();
        if (dlg->runState != 1) return false;
        return qvgtest::waitFor([&] { return ended.count() > 0; }, 60000);
    }
    void write(const QString& file, const std::string& text) const
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed
        // and closed by the end of the statement.
        std::ofstream(file.toStdString(), std::ios::binary) << text;
    }
    // from is the first number and count the amount: games(3, 1) is game 3 alone, and games(1, 4)
    // is games 1 to 4.
    QString games(int from, int count) const
    {
        std::string text;
        for (int i = from; i < from + count; i++) text += keysBuilderGame(i);
        return QString::fromStdString(text);
    }
    static QByteArray checksum(const QString& file)
    {
        QFile f(file);
        // A file that can't be opened gives an empty array, so a missing file has a different
        // checksum from an empty one.
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QString shell(const std::string& program, const QString& db, const QString& sql) const
    {
        QProcess p;
        p.start(QString::fromStdString(program), {"-batch", db, sql});
        // A program that hangs is killed after a minute and gives a null string, which fails the
        // caller's comparison.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Half-built files left in the folder.
    QStringList strays(const QString& folder) const
    {
        // QDir leaves out hidden files unless asked, and a leftover whose name begins with a dot
        // would go unnoticed.
        return QDir(folder).entryList({"*.building", "*.tmp"}, QDir::Files | QDir::Hidden);
    }

    // Owned by the fixture. A test may swap in another dialog or set it to null after closing it;
    // deleting null in TearDown does nothing.
    DbBuilderDlg* dlg = nullptr;
};

}  // namespace

TEST_F(KeysBuilder, AFolderGivesItsPgnFilesOfBothCasesAndEpdOnlyForEpd)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    const QString folder = path("in");
    // Two games in the top folder and one in a subfolder make the expected 3. The different case
    // of the extensions shows that both spellings are picked up and that subfolders are searched.
    write(folder + "/top.PGN", games(1, 2).toStdString());
    write(folder + "/sub/low.pgn", games(3, 1).toStdString());
    write(folder + "/sub/positions.epd", "8/8/8/4k3/8/8/4K3/4R3 w - - id \"rook\";\n");
    dlg->findChild<QCheckBox*>("folderCheckBox")->setChecked(true);
    setBox("inputPathEditWdget", folder);

    setBox("outputPathEditWdget", path("out/games.kelbo.db3"));
    QDir().mkpath(path("out"));
    ASSERT_TRUE(build());
    EXPECT_EQ(processBtn()->text(), QString("Done"));
    EXPECT_TRUE(barText().startsWith("Completed.")) << barText().toStdString();
    EXPECT_EQ(shell(sqlite3, path("out/games.kelbo.db3"), "SELECT count(*) FROM Games"), QString("3"));
    EXPECT_EQ(shell(sqlite3, path("out/games.kelbo.db3"), "SELECT Value FROM Info WHERE Name='GameCount'"),
              QString("3"));
    EXPECT_TRUE(strays(path("out")).isEmpty());

    processBtn()->click();   // "Done" -> "Process"
    EXPECT_EQ(processBtn()->text(), QString("Process"));
    dlg->findChild<QComboBox*>("taskComboBox")->setCurrentIndex(1);
    setBox("outputPathEditWdget", path("out/positions.epd.db3"));
    ASSERT_TRUE(build());
    EXPECT_EQ(shell(sqlite3, path("out/positions.epd.db3"),
                    "SELECT count(*) FROM EPD WHERE EPD LIKE '8/8/8/4k3/8/8/4K3/4R3 w -%'"),
              QString("1"));
    // The EPD file holds one position, so more than one row means that the EPD task also took
    // positions from the folder's PGN games.
    EXPECT_GT(shell(sqlite3, path("out/positions.epd.db3"), "SELECT count(*) FROM EPD").toInt(), 1);
}

TEST_F(KeysBuilder, TheOutputPathGetsTheTasksExtension)
{
    struct Case {
        int task;
        const char* typed;
        const char* completed;
    };
    // An extension that already fits is kept whatever its case. A plain ".db3" is replaced, so
    // "/tmp/games.db3" doesn't turn into "/tmp/games.db3.kelbo.db3".
    const std::vector<Case> cases = {
        {0, "/tmp/games", "/tmp/games.kelbo.db3"},
        {0, "/tmp/games.db3", "/tmp/games.kelbo.db3"},
        {0, "/tmp/games.KELBO.DB3", "/tmp/games.KELBO.DB3"},
        {1, "/tmp/positions", "/tmp/positions.epd.db3"},
        {1, "/tmp/positions.db3", "/tmp/positions.epd.db3"},
    };
    auto* task = dlg->findChild<QComboBox*>("taskComboBox");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        task->setCurrentIndex(c.task);
        setBox("outputPathEditWdget", c.typed);
        EXPECT_EQ(box("outputPathEditWdget")->getPath(), QString(c.completed));
    }
    // A change of task completes the path for the new task.
    task->setCurrentIndex(0);
    setBox("outputPathEditWdget", "/tmp/x");
    // The path was completed to "/tmp/x.kelbo.db3" for the first task. Changing the task replaces
    // just the final ".db3" with ".epd.db3", and ".kelbo" stays in the name.
    task->setCurrentIndex(1);
    EXPECT_EQ(box("outputPathEditWdget")->getPath(), QString("/tmp/x.kelbo.epd.db3"));
    // No path, no completion; the button needs both paths.
    setBox("outputPathEditWdget", "");
    EXPECT_TRUE(box("outputPathEditWdget")->getPath().isEmpty());
    setBox("inputPathEditWdget", "/tmp/in.pgn");
    EXPECT_FALSE(processBtn()->isEnabled());
}

TEST_F(KeysBuilder, StopTurnsTheButtonToDoneAndTheReportToAborted)
{
    for (bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "over an existing database" : "a new database");
        // The dialog from SetUp is replaced by the one that can be held. Assigning it to dlg lets
        // the fixture's helpers work on it, and lets the next round or TearDown delete it.
        delete dlg;
        auto* held = new KeysHeldBuilderDlg;
        dlg = held;
        const QString input = path("big.pgn");
        write(input, games(1, 200).toStdString());
        const QString target = path(targetExists ? "old.kelbo.db3" : "new.kelbo.db3");
        if (targetExists) write(target, "the old database");
        const QByteArray before = checksum(target);
        setBox("inputPathEditWdget", input);
        setBox("outputPathEditWdget", target);

        qvgtest::PromptRecorder recorder;   // answers Yes to the replace question
        QSignalSpy ended(dlg, &DbBuilderDlg::signalBuildEnded);
        processBtn()->click();
        ASSERT_EQ(processBtn()->text(), QString("Stop"));
        // The worker is now blocked in its first report, so the stop is certain to arrive while
        // the build is running, however fast the machine is.
        ASSERT_TRUE(held->waitReached());
        processBtn()->click();
        EXPECT_EQ(processBtn()->text(), QString("Done"));   // at once
        // The button has already changed while the worker was still blocked. Only after this call
        // can the worker notice the stop and let the build end.
        held->release();
        ASSERT_TRUE(qvgtest::waitFor([&] { return ended.count() > 0; }, 60000));
        EXPECT_EQ(processBtn()->text(), QString("Done"));
        EXPECT_TRUE(barText().startsWith("Aborted.")) << barText().toStdString();
        EXPECT_TRUE(barStyle().contains("red"));
        if (targetExists) {
            EXPECT_EQ(recorder.count(prompts::Kind::warningQuestion), 1);
            EXPECT_EQ(checksum(target), before);
            EXPECT_TRUE(barText().contains("was left as it was"));
        } else {
            EXPECT_TRUE(QFileInfo(target).size() > 0);   // what was built before the stop stays
        }
        EXPECT_TRUE(strays(QString::fromStdString(dir.path()))
                        .isEmpty());
        processBtn()->click();
        EXPECT_EQ(processBtn()->text(), QString("Process"));
    }
}

TEST_F(KeysBuilder, AnExistingDatabaseIsReplacedOnlyAfterYes)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    const QString input = path("in.pgn");
    write(input, games(1, 4).toStdString());
    const QString target = path("games.kelbo.db3");
    // The old file is plain text and not a database. A count read from it later can therefore come
    // only from the newly built file.
    write(target, "an older file the user keeps");
    const QByteArray before = checksum(target);
    setBox("inputPathEditWdget", input);
    setBox("outputPathEditWdget", target);

    qvgtest::PromptRecorder recorder;
    recorder.answerYes = false;
    processBtn()->click();
    // An assertion that ends the test, because seen[0] on the next line needs at least one
    // recorded prompt.
    ASSERT_EQ(recorder.count(prompts::Kind::warningQuestion), 1);
    EXPECT_TRUE(recorder.seen[0].text.contains(target));
    EXPECT_EQ(dlg->runState, 0);
    EXPECT_EQ(processBtn()->text(), QString("Process"));
    EXPECT_FALSE(dlg->isBuilding());
    EXPECT_EQ(checksum(target), before);

    recorder.answerYes = true;
    ASSERT_TRUE(build());
    // The recorder is the same for both attempts, so the total is 2: one question answered No and
    // one answered Yes.
    EXPECT_EQ(recorder.count(prompts::Kind::warningQuestion), 2);
    EXPECT_EQ(shell(sqlite3, target, "SELECT count(*) FROM Games"), QString("4"));
    EXPECT_TRUE(strays(QString::fromStdString(dir.path())).isEmpty());
}

TEST_F(KeysBuilder, AFailingBuildLeavesTheOldDatabase)
{
    const QString target = path("games.kelbo.db3");
    write(target, "an older file the user keeps");
    const QByteArray before = checksum(target);
    const QString big = path("big.pgn");
    // Written before any size limit applies, so the full-disk case fails on the database output
    // and not on its own input.
    write(big, games(1, 3000).toStdString());
    struct Case {
        const char* what;
        QString input;
        bool fullDisk;
    };
    const std::vector<Case> cases = {
        {"an input file that cannot be read", path("missing.pgn"), false},
        {"a disk that is full", big, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvgtest::PromptRecorder recorder;   // Yes to the replace question
        // After the first case the button says "Done" and runState is 2. This click only returns
        // the form to "Process"; the one inside build() then starts the next build.
        if (dlg->runState == 2) processBtn()->click();
        setBox("inputPathEditWdget", c.input);
        setBox("outputPathEditWdget", target);
        {
            std::unique_ptr<qvgtest::FileSizeLimit> limit;
            // A file size limit of 65536 bytes takes the place of a full disk. It ends with the
            // enclosing block, so the checks that follow run without it.
            if (c.fullDisk) limit = std::make_unique<qvgtest::FileSizeLimit>(64 * 1024);
            ASSERT_TRUE(build());
        }
        EXPECT_EQ(checksum(target), before);
        EXPECT_TRUE(barText().contains("Error")) << barText().toStdString();
        EXPECT_TRUE(barText().contains("was left as it was")) << barText().toStdString();
        EXPECT_TRUE(barStyle().contains("red"));
        EXPECT_EQ(processBtn()->text(), QString("Done"));
        EXPECT_TRUE(strays(QString::fromStdString(dir.path())).isEmpty())
            << strays(QString::fromStdString(dir.path())).join(",").toStdString();
    }
}

TEST_F(KeysBuilder, AFolderWithoutInputsWarnsAndTurnsIdle)
{
    QDir().mkpath(path("empty/sub"));
    write(path("empty/sub/notes.txt"), "no games here");
    dlg->findChild<QCheckBox*>("folderCheckBox")->setChecked(true);
    setBox("inputPathEditWdget", path("empty"));
    setBox("outputPathEditWdget", path("out.kelbo.db3"));
    qvgtest::PromptRecorder recorder;
    QSignalSpy ended(dlg, &DbBuilderDlg::signalBuildEnded);
    processBtn()->click();
    // The end signal comes even though nothing was built. Unlike a finished or stopped build, this
    // one goes back to runState 0, so no click on "Done" is needed before another try.
    ASSERT_TRUE(qvgtest::waitFor([&] { return ended.count() > 0; }, 30000));
    ASSERT_EQ(recorder.count(prompts::Kind::warning), 1);
    EXPECT_EQ(recorder.seen.back().title, QString("No input file"));
    EXPECT_EQ(recorder.seen.back().text, QString("Error: There is not any input file in the folder"));
    EXPECT_EQ(dlg->runState, 0);
    EXPECT_EQ(processBtn()->text(), QString("Process"));
    EXPECT_TRUE(processBtn()->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(path("out.kelbo.db3")));
}

TEST_F(KeysBuilder, TheFormIsRememberedWithTheKeyOutOfTheFile)
{
    setBox("inputPathEditWdget", path("in.pgn"));
    setBox("outputPathEditWdget", path("out.kelbo.db3"));
    dlg->findChild<QPlainTextEdit*>("descTextEdit")->setPlainText("my games");
    dlg->findChild<QCheckBox*>("noDupCheckBox")->setChecked(true);
    auto* keyEdit = dlg->findChild<QPlainTextEdit*>("encryptTextEdit");
    ASSERT_TRUE(keyEdit);
    keyEdit->setPlainText("builder secret 42");
    dlg->close();   // saves and goes
    // Closing has the dialog delete itself later, so the pointer is cleared to keep TearDown from
    // deleting it a second time. No event loop runs here, so the deferred deletion is carried out
    // by the sendPostedEvents call.
    dlg = nullptr;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The key must not appear as readable text in the settings file, yet the new dialog below has
    // to show it again after the restart.
    EXPECT_FALSE(iniText().contains("builder secret 42"));
    restart();
    dlg = new DbBuilderDlg(nullptr);
    EXPECT_EQ(box("inputPathEditWdget")->getPath(), path("in.pgn"));
    EXPECT_EQ(box("outputPathEditWdget")->getPath(), path("out.kelbo.db3"));
    EXPECT_EQ(dlg->findChild<QPlainTextEdit*>("descTextEdit")->toPlainText(), QString("my games"));
    EXPECT_TRUE(dlg->findChild<QCheckBox*>("noDupCheckBox")->isChecked());
    EXPECT_EQ(dlg->findChild<QPlainTextEdit*>("encryptTextEdit")->toPlainText(), QString("builder secret 42"));
    EXPECT_FALSE(dlg->findChild<QCheckBox*>("modeCheckBox")->isChecked());   // the box is not kept
}

TEST_F(KeysBuilder, TheVariantButtonsFollowTheProgramsVariant)
{
    // The variant is a global that other tests in the process also read, so it is put back after
    // the loop.
    const quorvel::ChessVariant saved = quorvel::chessVariant;
    struct Case {
        quorvel::ChessVariant variant;
        bool chess, chess960;
    };
    for (const Case& c : {Case{quorvel::ChessVariant::standard, true, false},
                          Case{quorvel::ChessVariant::chess960, false, true},
                          Case{quorvel::ChessVariant::xiangqi, false, false}}) {
        // Set before the dialog is constructed, as the buttons take their state from it then. For
        // xiangqi neither chess button is checked, and the two other variant buttons stay hidden
        // in all three cases.
        quorvel::chessVariant = c.variant;
        DbBuilderDlg d(nullptr);
        EXPECT_EQ(d.findChild<QRadioButton*>("chessRB")->isChecked(), c.chess);
        EXPECT_EQ(d.findChild<QRadioButton*>("chess960RB")->isChecked(), c.chess960);
        EXPECT_TRUE(d.findChild<QRadioButton*>("xqRB")->isHidden());
        EXPECT_TRUE(d.findChild<QRadioButton*>("jeiqiRB")->isHidden());
    }
    quorvel::chessVariant = saved;

    // A language change sets every text again.
    auto* folder = dlg->findChild<QCheckBox*>("folderCheckBox");
    // The text is cleared first, so finding it again proves that the event handler set it.
    // sendEvent delivers the event before it returns, and no waiting is needed.
    folder->setText(QString());
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(dlg, &change);
    EXPECT_EQ(folder->text(), QString("Folder (multi PGN/EPD files)"));
    EXPECT_EQ(dlg->windowTitle(), QString("Database Builder"));
}
