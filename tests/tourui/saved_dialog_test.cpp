// The saved-tournament manager: the rows and their colours, kept rows
// surviving "Remove all", loading refused while playing, a damaged file
// reported, a good one loaded and shown, renaming through the validated
// editor, duplicating and the stored maximum.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QValidator>

#include "common/formchild.h"
#include "editorfixture.h"
#include "tourui/editor/tourneymngdlg.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// Works the saved-tournament list from the files on disk through tourFileMng to the dialog's model
// and buttons, and on to the tournament loaded in tourMng. A test usually writes files with
// saveTournament, which are numbered from 0 in the order saved, then opens TourneyMngDlg and acts
// through its model, widgets or methods. The window set in WindowServices::instance just notes
// calls to startTournament, so a load can be checked without starting play. Row order is not taken
// to follow file numbers, so tests with several files look rows up with rowOfIdx.
struct StartingWindow : tourviews::TestWindow {
    std::vector<bool> starts;
    void startTournament(bool play) override { starts.push_back(play); }
};

class SavedDialog : public tourediting::EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        // Made after the fixture's application: it is a widget.
        starting = std::make_unique<StartingWindow>();
        // A plain pointer: the fixture's unique_ptr keeps ownership, so TearDown has to point the
        // instance elsewhere before the window goes.
        WindowServices::instance = starting.get();
        tourMng.jsonPath = dir.file("quorveltour.json");
        tourMng.runningTourData.type = TourType::roundRobin;
        tourMng.runningTourData.participantList = {"A", "B"};
    }
    void TearDown() override
    {
        // Some tests set the state to playing by hand; left so, it would block loading in the next
        // one.
        tourMng.tourState = 0;
        tourMng.jsonPath.clear();
        tourMng.runningTourData = TourMngData();
        // Must come before starting.reset(), or the instance would point to a deleted window.
        WindowServices::instance = window.get();
        starting.reset();
        EditingFixture::TearDown();
    }

    // A saved tournament of `played` played games out of `total`.
    void saveTournament(int total, int played)
    {
        clearTour();
        for (int i = 0; i < total; ++i) {
            // Colours alternate: game 0 is B-A, game 1 is A-B. The first `played` of them are
            // completed.
            MatchRecord* r = add(i % 2 ? "A" : "B", i % 2 ? "B" : "A");
            if (i < played) complete(r, {"e2e4", "e7e5"});
        }
        // -1 means that no file is current, so the save makes a new one and does not write over
        // the last. Afterwards the saved tournament is the current one.
        tourMng.fileIdx = -1;
        ASSERT_TRUE(tourFileMng.saveCurrent());
    }

    // Gives the row that shows this file number now, or -1 when none does. Rows shift when files
    // are added or removed, so ask again after a change.
    int rowOfIdx(int fileIdx) const
    {
        for (int r = 0; r < tourFileMng.getRowCount(); ++r) {
            if (tourFileMng.getRow(r).fileIdx == fileIdx) return r;
        }
        return -1;
    }

    std::unique_ptr<StartingWindow> starting;
};

TEST_F(SavedDialog, KeptRowsSurviveRemoveAll)
{
    saveTournament(2, 1);   // file 0
    saveTournament(3, 1);   // file 1
    saveTournament(4, 2);   // file 2
    clearTour();
    // With no current file, the keep tick alone decides which file survives.
    tourMng.fileIdx = -1;
    TourneyMngDlg dlg(nullptr);
    ASSERT_EQ(dlg.model->rowCount(), 3);
    const QModelIndex keep = dlg.model->index(rowOfIdx(1), 2);
    // The exact match also shows that the keep cell can be ticked but not edited as text.
    EXPECT_EQ(dlg.model->flags(keep), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    qvgtest::formChild<QTableView>(dlg, "tableView")->selectRow(rowOfIdx(1));
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "delBtn")->isEnabled());
    ASSERT_TRUE(dlg.model->setData(keep, Qt::Checked, Qt::CheckStateRole));
    // The tick takes effect on the row already selected, with no new selection needed.
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "delBtn")->isEnabled());   // the kept row is selected
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "delAllBtn")->isEnabled());
    EXPECT_EQ(dlg.model->index(rowOfIdx(1), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    {
        tourediting::BoxAnswerer answers;
        qvgtest::formChild<QPushButton>(dlg, "delAllBtn")->click();
        EXPECT_EQ(answers.texts(), QStringList{"Do you want to delete all tournaments?"});
    }
    ASSERT_EQ(dlg.model->rowCount(), 1);
    EXPECT_EQ(tourFileMng.getRow(0).fileIdx, 1);
    EXPECT_TRUE(fs::exists(tourFileMng.getRow(0).path));
    // Reads the folder again, so the two removed files must be gone from disk and not just from
    // the list.
    tourFileMng.scanFolderForAllTourJsonFiles();
    EXPECT_EQ(tourFileMng.getRowCount(), 1);
    // The one row left is kept, so there is nothing to remove and the button goes off.
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "delAllBtn")->isEnabled());
}

TEST_F(SavedDialog, AFinishedTournamentIsListedAtOnceUnderReadableHeaders)
{
    clearTour();
    for (int i = 0; i < 3; ++i) complete(add(i % 2 ? "A" : "B", i % 2 ? "B" : "A"), {"e2e4", "e7e5"});
    tourMng.fileIdx = -1;
    // No game really runs here; the state is set by hand so that finishTournament() has a
    // tournament to end. It also does the saving, as this test makes no call to saveCurrent().
    tourMng.tourState = static_cast<int32_t>(TourMng::TourState::playing);
    tourMng.finishTournament();
    ASSERT_EQ(tourMng.tourState.load(), static_cast<int32_t>(TourMng::TourState::finished));

    TourneyMngDlg dlg(nullptr);
    dlg.show();
    ASSERT_EQ(dlg.model->rowCount(), 1);
    EXPECT_EQ(dlg.model->index(0, 1).data().toString(), "roundrobin");
    // All three games are played, so the two count columns agree.
    EXPECT_EQ(dlg.model->index(0, 4).data().toInt(), 3);
    EXPECT_EQ(dlg.model->index(0, 5).data().toInt(), 3);
    // It is the tournament loaded now.
    EXPECT_EQ(dlg.model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkGreen));

    QHeaderView* header = qvgtest::formChild<QTableView>(dlg, "tableView")->horizontalHeader();
    // The last column is left out of the width check.
    for (int c = 0; c < dlg.model->columnCount() - 1; ++c) {
        const QString text = dlg.model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << text.toStdString();
        // Strictly wider than the bare text, so the title has some room around it and is not cut.
        EXPECT_GT(header->sectionSize(c), header->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
}

TEST_F(SavedDialog, LoadIsRefusedWhilePlaying)
{
    saveTournament(2, 1);
    saveTournament(3, 1);   // current: file 1
    tourMng.tourState = static_cast<int32_t>(TourMng::TourState::playing);
    TourneyMngDlg dlg(nullptr);
    dlg.show();
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dlg, "warningLabel")->isVisible());
    // File 0 is not the current one, so it is the state of play that turns its buttons off.
    qvgtest::formChild<QTableView>(dlg, "tableView")->selectRow(rowOfIdx(0));
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "loadBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "dupBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "delBtn")->isEnabled());
    // Unlike the buttons for the selected row, this one stays on during play.
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "delAllBtn")->isEnabled());
    tourediting::BoxAnswerer answers;
    EXPECT_FALSE(dlg.loadRow(rowOfIdx(0)));
    // Emitting the view's signal takes the same path as a real double click, without needing mouse
    // coordinates.
    emit qvgtest::formChild<QTableView>(dlg, "tableView")->doubleClicked(dlg.model->index(rowOfIdx(0), 1));
    // The refusal is silent: no box opens, and the three games of file 1 stay loaded.
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 3);
    EXPECT_TRUE(starting->starts.empty());
}

TEST_F(SavedDialog, DamagedFileIsReportedAndAGoodOneLoads)
{
    saveTournament(2, 1);   // file 0
    saveTournament(5, 2);   // file 1, current
    const std::string damaged = tourFileMng.getIdx(0).path;
    // Cuts the file down to an array that is not closed, so parsing fails although the file exists
    // and is still listed.
    std::ofstream(damaged, std::ios::trunc) << "{ \"recordList\": [";
    TourneyMngDlg dlg(nullptr);
    {
        tourediting::BoxAnswerer answers;
        EXPECT_FALSE(dlg.loadRow(rowOfIdx(0)));
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(answers.boxes[0].text.contains(QString::fromStdString(damaged)));
    }
    // A failed load must leave the current five games as they were.
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 5);
    EXPECT_TRUE(starting->starts.empty());

    // A good file: the current one is kept, the chosen one loads and shows.
    saveTournament(2, 1);   // file 2
    saveTournament(4, 1);   // file 3, current
    // Files were added while the dialog was open. The rescan updates the list and reset() the
    // model, so that the rows looked up next match both.
    tourFileMng.scanFolderForAllTourJsonFiles();
    dlg.model->reset();
    {
        tourediting::BoxAnswerer answers;
        // Loading the current file again returns false, without a box.
        EXPECT_FALSE(dlg.loadRow(rowOfIdx(3)));   // the current one
        EXPECT_TRUE(dlg.loadRow(rowOfIdx(2)));
        EXPECT_TRUE(answers.boxes.empty());
    }
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 2);
    EXPECT_EQ(tourMng.fileIdx, 2);
    // One call, with play false: the tournament is shown but not started.
    EXPECT_EQ(starting->starts, std::vector<bool>{false});
    // The load also writes the chosen tournament to the playing file, here with its two records.
    EXPECT_EQ(recordsInFile(playingFilePath()), 2);
    // The condition is never true, so this simply runs the event loop for 150 ms; the result is
    // ignored on purpose.
    tourviews::waitUntil([] { return false; }, 150);   // the deferred refresh
    const int current = rowOfIdx(2);
    EXPECT_EQ(dlg.model->index(current, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkGreen));
    EXPECT_EQ(dlg.model->index(current, 4).data().toInt(), 2);
}

TEST_F(SavedDialog, RenameThroughTheValidatedEditor)
{
    saveTournament(2, 1);
    TourneyMngDlg dlg(nullptr);
    const QModelIndex name = dlg.model->index(0, 8);
    TourneyMngDelegate delegate;
    QWidget parent;
    // The unique_ptr owns the editor although it has a parent. It is declared after the parent and
    // so destroyed first, which takes it off the parent's child list and avoids a second delete.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), name));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr);
    for (const QString& text : {QStringLiteral("a.b"), QStringLiteral("a/b"), QStringLiteral("a:b"), QStringLiteral("a\\b")}) {
        // validate() takes its text by non-const reference, so it needs a copy of the loop's
        // constant.
        QString t = text;
        int pos = 0;
        EXPECT_EQ(line->validator()->validate(t, pos), QValidator::Invalid) << text.toStdString();
    }
    // setText() does not ask the validator; the spaces are trimmed on the way to the model.
    line->setText("  Final round  ");
    delegate.setModelData(line, dlg.model, name);
    EXPECT_EQ(tourFileMng.getRow(0).name, "Final round");
    EXPECT_TRUE(fs::exists(tourFileMng.getRow(0).path));
    delegate.setEditorData(line, name);
    EXPECT_EQ(line->text(), "Final round");
    // Column 4 holds the number of games, which comes from the file and cannot be edited.
    EXPECT_FALSE(dlg.model->setData(dlg.model->index(0, 4), 7, Qt::EditRole));
}

TEST_F(SavedDialog, DuplicateAndMaximum)
{
    saveTournament(2, 1);   // file 0
    clearTour();
    tourMng.fileIdx = -1;
    TourneyMngDlg dlg(nullptr);
    EXPECT_TRUE(dlg.duplicateTour(0));
    // One tournament is listed at the start, so row 5 does not exist and the call must fail
    // without adding a file.
    EXPECT_FALSE(dlg.duplicateTour(5));
    ASSERT_EQ(tourFileMng.getRowCount(), 2);
    const TourFileRecord copy = tourFileMng.getIdx(1);
    // rfind() with position 0 looks at the start alone, so this tests for the prefix.
    EXPECT_EQ(copy.name.rfind("BK-", 0), 0u);
    EXPECT_TRUE(fs::exists(copy.path));

    qvgtest::formChild<QSpinBox>(dlg, "recentNumbSpinBox")->setValue(0);
    EXPECT_EQ(tourFileMng.limit, 0);
    EXPECT_EQ(settings->recentPlaying, 0);
    // EditingFixture clears the folder and the list but not the limit, so it is put back here for
    // the next test.
    tourFileMng.limit = 20;
}

// A maximum typed digit by digit is taken when the edit ends: a game that
// ends while "1" of "15" stands must not remove all but one saved file.
TEST_F(SavedDialog, ATypedMaximumIsTakenWhenTheEditEnds)
{
    saveTournament(2, 1);
    saveTournament(2, 1);
    saveTournament(2, 1);
    // Set before the dialog is built, so that the spin box opens with 20.
    settings->recentPlaying = tourFileMng.limit = 20;
    TourneyMngDlg dlg(nullptr);
    auto* box = qvgtest::formChild<QSpinBox>(dlg, "recentNumbSpinBox");
    // Selected so that the typed 1 replaces the 20 and is not added to it.
    box->selectAll();
    QTest::keyClicks(box, "1");
    EXPECT_EQ(tourFileMng.limit, 20);
    EXPECT_EQ(settings->recentPlaying, 20);
    saveTournament(2, 1);   // a game of the running tournament ends
    tourFileMng.scanFolderForAllTourJsonFiles();
    // Had the half-typed 1 been taken, the fourth save could have removed the older files; all
    // four must still be on disk.
    EXPECT_EQ(tourFileMng.getRowCount(), 4);

    // The 5 joins the 1 still standing in the box to make 15, and Return ends the edit.
    QTest::keyClicks(box, "5");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(tourFileMng.limit, 15);
    EXPECT_EQ(settings->recentPlaying, 15);
    // The arrows still take each step at once.
    QTest::keyClick(box, Qt::Key_Up);
    // One step up from 15, taken without Return.
    EXPECT_EQ(tourFileMng.limit, 16);
    tourFileMng.limit = 20;
}

}  // namespace
