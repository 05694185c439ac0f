// The tournament logs dialog, the deletion of the logs and the database
// path dialog.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <fstream>

#include "common/formchild.h"
#include "dialogsfixture.h"
#include "prefs/database/dboptionwidget.h"
#include "tourui/dialogs/tourlogdlg.h"
#include "uikit/paths/patheditwidget.h"

using namespace tourdialogs;

namespace {

class TourLogDlgTest : public DialogsFixture {
protected:
    // Puts the six values into the manager only. It does not write the tournament file, so a file
    // found later comes from the dialog under test.
    void store(bool engineMode, const std::string& engine, bool pgnMode, const std::string& pgn, bool dbMode,
               const std::string& db)
    {
        quorvel::TourMng::LogSettings logs;
        logs.engineMode = engineMode;
        logs.enginePath = engine;
        logs.pgnMode = pgnMode;
        logs.pgnPath = pgn;
        logs.dbMode = dbMode;
        logs.dbPath = db;
        tourMng.setLogSettings(logs);
    }
    // Creates the file, or replaces its content, so that it exists for the deletion tests. What is
    // in it does not matter.
    void touch(const std::string& path) { std::ofstream(path) << "x\n"; }
    // Finds a path field by its object name. A missing field is reported by name, but null is
    // still returned and the caller uses it at once.
    static PathEditWidget* path(QWidget& dlg, const char* name)
    {
        auto* field = dlg.findChild<PathEditWidget*>(name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
};

}  // namespace

TEST_F(TourLogDlgTest, ShowsTheStoredPathsAndSwitches)
{
    // The switches alternate on, off, on, so a dialog that mixed up two neighbouring rows would
    // fail.
    store(true, "/tmp/e.txt", false, "/tmp/g.pgn", true, "/tmp/d.kelbo.db3");
    TourLogDlg dlg(nullptr);
    EXPECT_EQ(path(dlg, "engineLogPathEditWidget")->getPath(), "/tmp/e.txt");
    EXPECT_TRUE(path(dlg, "engineLogPathEditWidget")->isCheckedCheckBox());
    EXPECT_EQ(path(dlg, "gameLogPathEditWidget")->getPath(), "/tmp/g.pgn");
    EXPECT_FALSE(path(dlg, "gameLogPathEditWidget")->isCheckedCheckBox());
    EXPECT_EQ(path(dlg, "gameDbPathEditWidget")->getPath(), "/tmp/d.kelbo.db3");
    EXPECT_TRUE(path(dlg, "gameDbPathEditWidget")->isCheckedCheckBox());
    EXPECT_EQ(path(dlg, "gameDbPathEditWidget")->filter,
              "All Known Files (*db3);;KELBO (*.kelbo.db3);;SQLite (*.db3);;All files (*.*))");
}

TEST_F(TourLogDlgTest, OkStoresAllSixValuesAndSaves)
{
    // All switches start off and the paths are short dummies, so each of the six values has to
    // change for the checks to pass.
    store(false, "a", false, "b", false, "c");
    TourLogDlg dlg(nullptr);
    path(dlg, "engineLogPathEditWidget")->setPath(dir.file("engines.log").c_str());
    path(dlg, "engineLogPathEditWidget")->setCheckBox(true);
    // The blanks around the name are deliberate: they would reveal any trimming between the field
    // and the manager.
    path(dlg, "gameLogPathEditWidget")->setPath(" games.pgn ");
    path(dlg, "gameLogPathEditWidget")->setCheckBox(true);
    path(dlg, "gameDbPathEditWidget")->setPath(dir.file("t.kelbo.db3").c_str());
    path(dlg, "gameDbPathEditWidget")->setCheckBox(true);
    dlg.findChild<QPushButton*>("okBtn")->click();

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const auto logs = tourMng.getLogSettings();
    EXPECT_TRUE(logs.engineMode);
    EXPECT_EQ(logs.enginePath, dir.file("engines.log"));
    EXPECT_TRUE(logs.pgnMode);
    EXPECT_EQ(logs.pgnPath, " games.pgn ");  // stored as typed
    EXPECT_TRUE(logs.dbMode);
    EXPECT_EQ(logs.dbPath, dir.file("t.kelbo.db3"));
    ASSERT_TRUE(tourFileWritten());
    Json::Value json;
    ASSERT_TRUE(quorvel::JsonSavable::loadFromJsonFile(tourPath, json, true));
    // Read back from disk with one switch and one path from different sections, to show that OK
    // saves the file and does not only update memory.
    EXPECT_TRUE(json["logs"]["engine"]["mode"].asBool());
    EXPECT_EQ(json["logs"]["db"]["path"].asString(), dir.file("t.kelbo.db3"));
}

TEST_F(TourLogDlgTest, ClosingStoresNothing)
{
    store(false, "a", false, "b", false, "c");
    {
        TourLogDlg dlg(nullptr);
        dlg.show();
        // Both kinds of value are edited before closing, so a dialog that stored edits at once, as
        // the adjudication dialog does, would fail here.
        path(dlg, "engineLogPathEditWidget")->setPath("changed");
        path(dlg, "engineLogPathEditWidget")->setCheckBox(true);
        dlg.close();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    const auto logs = tourMng.getLogSettings();
    EXPECT_FALSE(logs.engineMode);
    EXPECT_EQ(logs.enginePath, "a");
    EXPECT_FALSE(tourFileWritten());
}

TEST_F(TourLogDlgTest, DeleteAllListsThePathsAndKeepsTheDatabase)
{
    // All three files exist and all three modes are on, so the database is spared because of what
    // it is and not because it is missing or switched off.
    const std::string engine = dir.file("engines.log"), pgn = dir.file("games.pgn"), db = dir.file("t.kelbo.db3");
    touch(engine);
    touch(pgn);
    touch(db);
    store(true, engine, true, pgn, true, db);

    // Prepared before the call, because deleteAllLog asks its question inside it and returns only
    // after the answer. The returned object then tells whether a box came up and what it said.
    auto box = qvgtest::answerMessageBox(QMessageBox::Yes);
    TourLogDlg::deleteAllLog(nullptr);
    ASSERT_TRUE(box->seen);
    // Two, not three: the engine log and the PGN are counted, the database is not.
    EXPECT_TRUE(box->text.startsWith("2 log files will be deleted!")) << box->text.toStdString();
    EXPECT_TRUE(box->text.contains(QString::fromStdString(engine)));
    EXPECT_TRUE(box->text.contains(QString::fromStdString(pgn)));
    EXPECT_FALSE(box->text.contains(QString::fromStdString(db)));
    EXPECT_TRUE(box->text.endsWith("Are you sure?"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(engine)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pgn)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(db)));
}

TEST_F(TourLogDlgTest, DeleteAllWithOneLogAsksForOneAndNoKeepsIt)
{
    const std::string pgn = dir.file("games.pgn");
    touch(pgn);
    // The engine log is switched on but was never created, so the count is 1 and its name must not
    // be listed.
    store(true, dir.file("missing.log"), true, pgn, false, "");
    auto box = qvgtest::answerMessageBox(QMessageBox::No);
    TourLogDlg::deleteAllLog(nullptr);
    ASSERT_TRUE(box->seen);
    EXPECT_TRUE(box->text.startsWith("1 log files will be deleted!"));
    EXPECT_FALSE(box->text.contains("missing.log"));
    // Answering No leaves the one existing file in place.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pgn)));
}

TEST_F(TourLogDlgTest, DeleteAllWithoutLogsSaysSo)
{
    // Both logs are switched on but neither file exists, so there is nothing to confirm and a
    // plain notice with Ok appears instead of the question.
    store(true, dir.file("a.log"), true, dir.file("b.pgn"), false, "");
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    TourLogDlg::deleteAllLog(nullptr);
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(box->title, "No Existent");
    EXPECT_EQ(box->text, "All log files are not existent");
}

TEST_F(TourLogDlgTest, DatabaseDialogKeepsTheSwitchWhenClosedUntouched)
{
    // Both switch states are tried, because a dialog that forced the box on or off when opening or
    // closing would still pass with one of them.
    for (bool on : {true, false}) {
        store(false, "", false, "", on, dir.file("t.kelbo.db3"));
        {
            SetDbPathDlg dlg(nullptr);
            // This local name hides the fixture's path() helper within the block.
            auto path = qvgtest::formChild<PathEditWidget>(dlg, "dbPathEditWidget");
            EXPECT_EQ(path->isCheckedCheckBox(), on);
            EXPECT_EQ(path->getPath().toStdString(), dir.file("t.kelbo.db3"));
            dlg.show();
            dlg.close();
        }
        const auto logs = tourMng.getLogSettings();
        EXPECT_EQ(logs.dbMode, on);
        EXPECT_EQ(logs.dbPath, dir.file("t.kelbo.db3"));
        // Unlike the logs dialog, this one writes the tournament file even when closed untouched.
        // The values themselves stay the same.
        EXPECT_TRUE(tourFileWritten());
    }
}

TEST_F(TourLogDlgTest, DatabaseDialogStoresItsBoxAndTheStructureOnClose)
{
    store(false, "", false, "", false, "");
    settings->db_optionPgn = "Event, White";
    {
        // Neither a button nor close() is used here. The values are checked after the block, so
        // whatever the destructor stores is included.
        SetDbPathDlg dlg(nullptr);
        auto path = qvgtest::formChild<PathEditWidget>(dlg, "dbPathEditWidget");
        auto options = qvgtest::formChild<DbOptionWidget>(dlg, "dbOptionWidget");
        // isVisibleTo() asks whether the control would show if the dialog did, which works without
        // opening it. The move mode is offered here while the CPU count is hidden.
        EXPECT_TRUE(qvgtest::formChild<QComboBox>(*options, "moveModeComboBox")->isVisibleTo(&dlg));
        EXPECT_FALSE(qvgtest::formChild<QSpinBox>(*options, "cpuSpinBox")->isVisibleTo(&dlg));
        path->setPath(dir.file("new.kelbo.db3").c_str());
        path->setCheckBox(true);
        options->setTagText("Event, Site");
    }
    const auto logs = tourMng.getLogSettings();
    EXPECT_TRUE(logs.dbMode);
    EXPECT_EQ(logs.dbPath, dir.file("new.kelbo.db3"));
    // Only the fields part is compared, since the settings string may hold other options beside
    // it. The edited list has replaced the earlier Event, White.
    EXPECT_TRUE(settings->db_optionPgn.contains("fields:Event, Site")) << settings->db_optionPgn.toStdString();
    EXPECT_TRUE(QFileInfo::exists(iniPath));
}
