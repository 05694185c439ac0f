// The backups dialog: the playing file and its copies, loading refused while
// the tournament plays, a damaged copy reported, a good one loaded, the
// analysis filling the rows, "remove all" keeping the playing file, and the
// dialog closed while its analysis still reads files.
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include "common/formchild.h"
#include "editorfixture.h"
#include "tourui/editor/tourbkmngdlg.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// Opens TourBkMngDlg on a folder with the playing file and at least one copy, then works it
// through its buttons and loadTourAtRow. SetUp gives the two files different sizes, three games
// against two, so a list size or record count tells which tournament is loaded. The message boxes
// raised on the way are caught by a BoxAnswerer, which has to be in scope before the call that
// raises them. The tests share the global tourMng, so its state is put back after each one.
class BackupsDialog : public tourediting::EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        fs::create_directories(dir.file("tourbk"));
        // A copy with two games, one of them played.
        complete(add("A", "B"), {"e2e4", "e7e5"});
        add("B", "A");
        // Written before clearTour(), while the list still holds its two games. The analysis test
        // later reads them back as "2" and "1".
        ASSERT_TRUE(tourMng.saveMatchRecords2Path(copyPath(1)));
        clearTour();
        // The current tournament: three waiting games.
        for (int i = 0; i < 3; ++i) add("X", "Y");
        tourMng.saveMatchRecords();
        ASSERT_TRUE(fs::exists(playingFilePath()));
    }
    void TearDown() override
    {
        // LoadIsRefusedWhilePlaying leaves the state at playing, and tourMng outlives the test, so
        // it is reset here before the base fixture cleans up.
        tourMng.tourState = 0;
        EditingFixture::TearDown();
    }

    std::string copyPath(int n) const { return dir.file("tourbk/quorvelplaying.json.old" + std::to_string(n)); }

    // Finds a row by file name, because its position depends on the table's sorting. Gives -1 when
    // no row has the name, so check the result before using it as an index.
    static int rowNamed(const TourBkMngDlg& dlg, const std::string& name)
    {
        for (int r = 0; r < dlg.backups.getRowCount(); ++r) {
            if (dlg.backups.getRow(r).name == name) return r;
        }
        return -1;
    }
    static QString cell(const TourBkMngDlg& dlg, int row, int column)
    {
        return dlg.model->index(row, column).data().toString();
    }
};

TEST_F(BackupsDialog, ListsThePlayingFileFirstWithItsLiveFigures)
{
    TourBkMngDlg dlg(nullptr);
    ASSERT_EQ(dlg.backups.getRowCount(), 2);
    const int playing = rowNamed(dlg, "quorvelplaying.json");
    const int copy = rowNamed(dlg, "quorvelplaying.json.old1");
    ASSERT_GE(playing, 0);
    ASSERT_GE(copy, 0);
    // The playing file's game count is there without any analysis, while the copy shows "unknown"
    // and an empty count until its file has been read.
    EXPECT_EQ(cell(dlg, playing, 5), "3");
    EXPECT_EQ(dlg.model->index(playing, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkGreen));
    EXPECT_EQ(cell(dlg, copy, 2), "unknown");
    EXPECT_EQ(cell(dlg, copy, 5), "");
    EXPECT_EQ(qvgtest::formChild<QTableView>(dlg, "tableView")->horizontalHeader()->sortIndicatorSection(), 1);

    qvgtest::formChild<QTableView>(dlg, "tableView")->selectRow(playing);
    // The playing file can be neither loaded nor removed; selecting the copy afterwards must
    // switch Load on again.
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "loadBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "removeBtn")->isEnabled());
    qvgtest::formChild<QTableView>(dlg, "tableView")->selectRow(copy);
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "loadBtn")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "analyseBtn")->isEnabled());
}

TEST_F(BackupsDialog, AnalysisFillsTheCopies)
{
    TourBkMngDlg dlg(nullptr);
    // Connected before the click, so that the signal cannot be missed however quickly the job
    // ends.
    QSignalSpy finished(&dlg, &TourBkMngDlg::signalAnalysisFinished);
    qvgtest::formChild<QPushButton>(dlg, "analyseBtn")->click();
    // Off as long as the job runs, which keeps a second analysis from being started; it comes back
    // on with the finished signal.
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "analyseBtn")->isEnabled());
    ASSERT_TRUE(tourviews::waitUntil([&] { return finished.count() > 0; }, 20000));
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "analyseBtn")->isEnabled());
    const int copy = rowNamed(dlg, "quorvelplaying.json.old1");
    EXPECT_EQ(cell(dlg, copy, 5), "2");
    EXPECT_EQ(cell(dlg, copy, 6), "1");
    EXPECT_EQ(cell(dlg, copy, 7), "");   // no corrupted game
    EXPECT_EQ(cell(dlg, copy, 8), "standard");
}

TEST_F(BackupsDialog, LoadIsRefusedWhilePlaying)
{
    TourBkMngDlg dlg(nullptr);
    tourMng.tourState = static_cast<int32_t>(TourMng::TourState::playing);
    tourediting::BoxAnswerer answers;
    dlg.loadTourAtRow(rowNamed(dlg, "quorvelplaying.json.old1"));
    // One box only: the refusal takes the place of the question that the other loads ask first.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 3);
}

TEST_F(BackupsDialog, DamagedCopyIsReportedAndAGoodOneLoads)
{
    // The text stops in the middle of a record, so it cannot be parsed. The temporary stream
    // closes at the end of the statement, which puts the file on disk before the dialog lists it.
    std::ofstream(copyPath(2)) << "{ \"recordList\": [ {\"players\": ";
    TourBkMngDlg dlg(nullptr);
    ASSERT_EQ(dlg.backups.getRowCount(), 3);
    {
        tourediting::BoxAnswerer answers;
        dlg.loadTourAtRow(rowNamed(dlg, "quorvelplaying.json.old2"));
        ASSERT_EQ(answers.boxes.size(), 2u);
        EXPECT_EQ(answers.boxes[0].text, "Do you want to load a backup file quorvelplaying.json.old2?");
        EXPECT_EQ(answers.boxes[1].icon, QMessageBox::Critical);
        EXPECT_TRUE(answers.boxes[1].text.startsWith("Error: cannot load the backup file quorvelplaying.json.old2"));
    }
    // A failed load must leave both the list in memory and the playing file with their three
    // games.
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 3);
    EXPECT_EQ(recordsInFile(playingFilePath()), 3);

    {
        // A fresh answerer starts counting at zero again: one box for the question, one for the
        // result.
        tourediting::BoxAnswerer answers;
        dlg.loadTourAtRow(rowNamed(dlg, "quorvelplaying.json.old1"));
        ASSERT_EQ(answers.boxes.size(), 2u);
        EXPECT_EQ(answers.boxes[1].title, "Loaded a backup file");
        EXPECT_EQ(answers.boxes[1].text, "The backup file is loaded");
    }
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 2);
    // The playing file follows, so a restart resumes the loaded copy.
    EXPECT_EQ(recordsInFile(playingFilePath()), 2);
}

TEST_F(BackupsDialog, RemoveAllKeepsThePlayingFile)
{
    std::ofstream(copyPath(2)) << "{}";
    TourBkMngDlg dlg(nullptr);
    ASSERT_EQ(dlg.backups.getRowCount(), 3);
    {
        tourediting::BoxAnswerer answers;
        qvgtest::formChild<QPushButton>(dlg, "removeAllBtn")->click();
        // Comparing the whole list of texts also proves that no second box appeared.
        EXPECT_EQ(answers.texts(), QStringList{"Do you want to delete all backups 3?\n(except quorvelplaying.json)"});
    }
    EXPECT_EQ(dlg.backups.getRowCount(), 1);
    EXPECT_TRUE(fs::exists(playingFilePath()));
    EXPECT_FALSE(fs::exists(copyPath(1)));
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "removeAllBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "analyseBtn")->isEnabled());
}

TEST_F(BackupsDialog, ClosingDuringTheAnalysisIsClean)
{
    // Enough copies, each big enough, that the job is still reading.
    for (int i = 0; i < 200; ++i) add("P" + std::to_string(i % 7), "Q");
    // Copies 2 to 41 join the one from SetUp, each holding the 3 waiting games plus the 200 just
    // added.
    for (int n = 2; n < 42; ++n) ASSERT_TRUE(tourMng.saveMatchRecords2Path(copyPath(n)));
    // Each round closes at another moment: right after the click, after one pass of the event
    // loop, and after 30 ms of running it.
    for (int round = 0; round < 3; ++round) {
        auto dlg = std::make_unique<TourBkMngDlg>(nullptr);
        qvgtest::formChild<QPushButton>(*dlg, "analyseBtn")->click();
        if (round == 1) QCoreApplication::processEvents();
        if (round == 2) QTest::qWait(30);
        dlg.reset();   // cancels the job and waits for it
        QCoreApplication::processEvents();   // rows it had handed over are dropped
    }
    // There is no value to compare; the test passes by getting here without a crash or a hang.
    SUCCEED();
}

}  // namespace
