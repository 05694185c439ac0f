// "Save To Database": the main game goes into the database the settings name,
// created when missing, off the GUI thread; the answer is shown, a failure in
// the appender's words.
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

#include <fstream>
#include <memory>

#include "common/filedialogpick.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "common/testdata.h"
#include "game/model/game.h"
#include "uikit/settings/settings.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// The database is read back with the sqlite3 shell, so what the window reports and what the file
// holds are checked apart. saveAndWait() covers the successful path and the error text alike,
// because both arrive in the same message box.
class FilesDatabaseTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        open();
        // Three half-moves and the event "Club" are what the first test later reads back from the
        // tables. A null result is a fatal failure here, so the test body does not run on a window
        // without its game.
        ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard,
                                             "[Event \"Club\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n"
                                             "[Result \"*\"]\n\n1. e4 e5 2. Nf3 *\n",
                                             -1, true),
                  nullptr);
    }

    // Saves through the menu action and waits for the answer box; its text.
    QString saveAndWait()
    {
        part("actionSave2Database")->trigger();
        QMessageBox* box = nullptr;
        // The box may not exist yet when trigger() returns, hence the polling. The lambda writes
        // through the reference, so box holds the found pointer afterwards.
        EXPECT_TRUE(windowtest::waitFor([&] {
            box = window->findChild<QMessageBox*>("databaseSavedBox");
            return box != nullptr;
        }));
        // EXPECT_TRUE does not leave the function after a timeout. The empty string avoids a null
        // access and then fails the caller's comparison.
        if (!box) return QString();
        const QString text = box->text();
        // Deleting the box takes it out of the window's children. Otherwise a second call would
        // find this one by name and return its old text. The text has to be copied first.
        delete box;
        return text;
    }

    QString sql(const std::string& shell, const QString& db, const QString& statement)
    {
        QProcess run;
        // With the statement given as an argument the shell runs it and exits. Path and SQL go as
        // separate list entries, so neither needs quoting.
        run.start(QString::fromStdString(shell), {"-batch", db, statement});
        EXPECT_TRUE(run.waitForFinished(20000));
        // Standard error is not read: a failing statement shows up as missing output in the
        // comparison.
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }
};

TEST_F(FilesDatabaseTest, TheGameGoesIntoADatabaseCreatedWhenMissing)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const QString db = QString::fromStdString(dir.file("saved.kelbo.db3"));
    Settings::instance->db_pathSaving = db;
    // Differs from the game's own "Club", so the query below shows which of the two was stored.
    Settings::instance->db_event = "Home";
    EXPECT_TRUE(part("actionSave2Database")->isEnabled());

    EXPECT_EQ(saveAndWait(), QString("The game is stored in the database %1").arg(db));
    // The second save meets the file made by the first. The same game is added again and not
    // merged, which gives the count of 2.
    EXPECT_EQ(saveAndWait(), QString("The game is stored in the database %1").arg(db));
    EXPECT_EQ(sql(shell, db, "SELECT count(*) FROM Games"), "2");
    // Names sit in tables of their own and are reached through IDs. g.ID = 1 picks the first of
    // the two rows; 1. e4 e5 2. Nf3 makes PlyCount 3.
    EXPECT_EQ(sql(shell, db,
                  "SELECT w.Name || '|' || b.Name || '|' || e.Name || '|' || g.PlyCount FROM Games g "
                  "JOIN Players w ON w.ID = g.WhiteID JOIN Players b ON b.ID = g.BlackID "
                  "JOIN Events e ON e.ID = g.EventID WHERE g.ID = 1"),
              "Ann|Bob|Club|3");
    EXPECT_EQ(sql(shell, db, "PRAGMA integrity_check"), "ok");
}

// A game keeps its own header in the database; the texts of the settings go
// only to a game that has none, and nothing is dated by the moment of saving.
TEST_F(FilesDatabaseTest, AGameKeepsItsOwnTagsInTheDatabase)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    // This game takes the place of the one from SetUp as the game to save. It has every tag the
    // query reads except BlackElo.
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard,
                                         "[Event \"Open 2025\"]\n[Site \"Riga\"]\n[Date \"2025.03.04\"]\n"
                                         "[Round \"7.2\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"1-0\"]\n"
                                         "[WhiteElo \"2210\"]\n[TimeControl \"5400+30\"]\n\n1. e4 e5 2. Nf3 1-0\n",
                                         -1, true),
              nullptr);
    const QString db = QString::fromStdString(dir.file("own.kelbo.db3"));
    Settings::instance->db_pathSaving = db;
    Settings::instance->db_event = "QuorvelEvent";
    Settings::instance->db_site = "QuorvelSite";
    EXPECT_EQ(saveAndWait(), QString("The game is stored in the database %1").arg(db));
    // In SQL, joining text with NULL gives NULL, so without ifnull the missing BlackElo would
    // blank the whole row. The query has no WHERE: a second stored game would add a line and fail
    // the comparison.
    EXPECT_EQ(sql(shell, db,
                  "SELECT e.Name || '|' || s.Name || '|' || g.Date || '|' || g.Round || '|' || g.TimeControl || '|' "
                  "|| g.WhiteElo || '|' || ifnull(g.BlackElo, 'null') || '|' || g.Result FROM Games g "
                  "JOIN Events e ON e.ID = g.EventID JOIN Sites s ON s.ID = g.SiteID"),
              "Open 2025|Riga|2025.03.04|7.2|5400+30|2210|null|1-0");
}

TEST_F(FilesDatabaseTest, AFileThatIsNoDatabaseIsReportedAndKept)
{
    const std::string notes = dir.file("notes.kelbo.db3");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the save begins.
    std::ofstream(notes) << "these are notes\n";
    Settings::instance->db_pathSaving = QString::fromStdString(notes);
    const QString text = saveAndWait();
    EXPECT_TRUE(text.startsWith(QString::fromStdString("Error: " + notes + " is not a game database")))
        << text.toStdString();
    // A database written over the notes would start with its own header, so the first line is
    // enough to tell.
    std::ifstream in(notes);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "these are notes");
}

// Without a database path the command asks for the file, makes it and
// keeps it as the setting; a cancelled chooser writes nothing. An existing
// file is taken without the question before replacing: games are added to it.
TEST_F(FilesDatabaseTest, WithoutAPathTheFileIsAskedFor)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    Settings::instance->db_pathSaving.clear();
    {
        // The braces end the recorder's life before the second half, which needs a QFileDialog
        // that is really shown. Here the prompt is recorded, no file is picked and the setting
        // stays empty.
        qvgtest::PromptRecorder quiet;
        part("actionSave2Database")->trigger();
        EXPECT_TRUE(Settings::instance->db_pathSaving.isEmpty());
        ASSERT_EQ(quiet.seen.size(), 1u);
        EXPECT_EQ(quiet.seen[0].kind, prompts::Kind::saveFile);
        EXPECT_EQ(quiet.seen[0].existing, prompts::Existing::take);
    }

    const QString db = QString::fromStdString(dir.file("asked.kelbo.db3"));
    // Shared with the handler, which runs later, when the dialog appears. It starts as false, so a
    // dialog that never came would fail the check below.
    auto noReplaceQuestion = std::make_shared<bool>(false);
    qvgtest::whenShown<QFileDialog>([db, noReplaceQuestion](QFileDialog* dialog) {
        *noReplaceQuestion = dialog->testOption(QFileDialog::DontConfirmOverwrite);
        qvgtest::typeFileName(dialog, db);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(saveAndWait(), QString("The game is stored in the database %1").arg(db));
    EXPECT_TRUE(*noReplaceQuestion);
    EXPECT_EQ(Settings::instance->db_pathSaving, db);
    EXPECT_EQ(sql(shell, db, "SELECT count(*) FROM Games"), "1");
}

TEST_F(FilesDatabaseTest, AFailedSaveIsANotice)
{
    qvgtest::PromptRecorder recorder;
    // From here the list counts prompts of the save alone, which the wait for exactly one entry
    // relies on.
    recorder.seen.clear();

    const std::string notes = dir.file("plain.kelbo.db3");
    std::ofstream(notes) << "no database\n";
    Settings::instance->db_pathSaving = QString::fromStdString(notes);
    part("actionSave2Database")->trigger();
    ASSERT_TRUE(windowtest::waitFor([&] { return recorder.seen.size() == 1; }));
    EXPECT_EQ(recorder.seen[0].kind, prompts::Kind::notice);
    EXPECT_EQ(recorder.seen[0].sign, prompts::Sign::warning);
    EXPECT_TRUE(recorder.seen[0].text.startsWith("Error: ")) << recorder.seen[0].text.toStdString();
    // The failure went through the recorded notice, so no box with the name that saveAndWait()
    // looks for may hang on the window.
    EXPECT_EQ(window->findChild<QMessageBox*>("databaseSavedBox"), nullptr);
}

}  // namespace
