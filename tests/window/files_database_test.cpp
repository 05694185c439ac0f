// "Save To Database": the main game goes into the database the settings name,
// created when missing, off the GUI thread; the answer is shown, a failure in
// the appender's words.
#include <QFile>
#include <QMessageBox>
#include <QProcess>

#include <fstream>

#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "common/testdata.h"
#include "game/model/game.h"
#include "uikit/settings/settings.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

class FilesDatabaseTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        open();
        ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard,
                                             "[Event \"Club\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n"
                                             "[Result \"*\"]\n\n1. e4 e5 2. Nf3 *\n",
                                             -1, true),
                  nullptr);
    }

    // Saves through the menu action and waits for the answer box; its text.
    QString saveAndWait()
    {
        form().actionSave2Database->trigger();
        QMessageBox* box = nullptr;
        EXPECT_TRUE(windowtest::waitFor([&] {
            box = window->findChild<QMessageBox*>("databaseSavedBox");
            return box != nullptr;
        }));
        if (!box) return QString();
        const QString text = box->text();
        delete box;
        return text;
    }

    QString sql(const std::string& shell, const QString& db, const QString& statement)
    {
        QProcess run;
        run.start(QString::fromStdString(shell), {"-batch", db, statement});
        EXPECT_TRUE(run.waitForFinished(20000));
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }
};

TEST_F(FilesDatabaseTest, TheGameGoesIntoADatabaseCreatedWhenMissing)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const QString db = QString::fromStdString(dir.file("saved.kelbo.db3"));
    Settings::instance->db_pathSaving = db;
    Settings::instance->db_event = "Home";
    EXPECT_TRUE(form().actionSave2Database->isEnabled());

    EXPECT_EQ(saveAndWait(), QString("The game is stored in the database %1").arg(db));
    EXPECT_EQ(saveAndWait(), QString("The game is stored in the database %1").arg(db));
    EXPECT_EQ(sql(shell, db, "SELECT count(*) FROM Games"), "2");
    EXPECT_EQ(sql(shell, db,
                  "SELECT w.Name || '|' || b.Name || '|' || e.Name || '|' || g.PlyCount FROM Games g "
                  "JOIN Players w ON w.ID = g.WhiteID JOIN Players b ON b.ID = g.BlackID "
                  "JOIN Events e ON e.ID = g.EventID WHERE g.ID = 1"),
              "Ann|Bob|Home|3");
    EXPECT_EQ(sql(shell, db, "PRAGMA integrity_check"), "ok");
}

TEST_F(FilesDatabaseTest, AFileThatIsNoDatabaseIsReportedAndKept)
{
    const std::string notes = dir.file("notes.kelbo.db3");
    std::ofstream(notes) << "these are notes\n";
    Settings::instance->db_pathSaving = QString::fromStdString(notes);
    const QString text = saveAndWait();
    EXPECT_TRUE(text.startsWith(QString::fromStdString("Error: " + notes + " is not a game database")))
        << text.toStdString();
    std::ifstream in(notes);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "these are notes");
}

TEST_F(FilesDatabaseTest, WithoutAPathNothingIsWritten)
{
    Settings::instance->db_pathSaving.clear();
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    form().actionSave2Database->trigger();
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->text, "Error: Database path is empty!\nSet that path in Settings");
}

TEST_F(FilesDatabaseTest, TheAnswersAreAWarningWithoutPathAndANoticeAfterSaving)
{
    qvgtest::PromptRecorder recorder;
    Settings::instance->db_pathSaving.clear();
    form().actionSave2Database->trigger();
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].kind, prompts::Kind::warning);
    EXPECT_TRUE(recorder.seen[0].text.contains("Database path is empty")) << recorder.seen[0].text.toStdString();

    const std::string notes = dir.file("plain.kelbo.db3");
    std::ofstream(notes) << "no database\n";
    Settings::instance->db_pathSaving = QString::fromStdString(notes);
    form().actionSave2Database->trigger();
    ASSERT_TRUE(windowtest::waitFor([&] { return recorder.seen.size() == 2; }));
    EXPECT_EQ(recorder.seen[1].kind, prompts::Kind::notice);
    EXPECT_EQ(recorder.seen[1].sign, prompts::Sign::warning);
    EXPECT_TRUE(recorder.seen[1].text.startsWith("Error: ")) << recorder.seen[1].text.toStdString();
    EXPECT_EQ(window->findChild<QMessageBox*>("databaseSavedBox"), nullptr);
}

}  // namespace
