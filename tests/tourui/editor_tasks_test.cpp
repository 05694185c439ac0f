// The match-list editor on a playing file: each task's count and file, the
// game in play left alone, a refused "add games", answering No, the replace
// button, merging (unique game indexes) and the engine log of a played game
// found again after shuffle and sort.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "common/formchild.h"
#include "editorfixture.h"
#include "tourui/editor/toureditdlg.h"
#include "tourui/log/logviewerwidget.h"

using namespace quorvel;

namespace {

// Runs the editor's tasks on a six-game match list, then checks the message boxes, the list in
// tourMng and the playing file on disk. SetUp builds the same list before a test, so the expected
// counts can be worked out by hand from its six pairings. A test opens TourEditDlg on that shared
// list and keeps a BoxAnswerer alive while a box may open, since a modal box would otherwise wait
// for a user. The last test goes on to LogViewerWidget, which has to find a game's log from its
// row after the order has changed.
class EditorTasks : public tourediting::EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        // Round robin of A, B, C, two games a pair: three played (game 3
        // is A-C), one in play, two waiting. Read back from a playing file.
        complete(add("A", "B"), {"e2e4", "e7e5"});
        complete(add("B", "A"), {"d2d4", "d7d5"});
        // Three half-moves against two in the other played games make this the longest game, which
        // the sort by length relies on.
        complete(add("A", "C"), {"c2c4", "c7c5", "g1f3"});
        add("C", "A");
        add("B", "C");
        add("C", "B");
        // The path is kept in a member because the merge test reads the same file again.
        fixture = dir.file("fixture.json");
        ASSERT_TRUE(tourMng.saveMatchRecords2Path(fixture));
        clearTour();
        ASSERT_TRUE(tourMng.loadMatchRecords(fixture, false));
        // Also guards the access to index 3 below.
        ASSERT_EQ(tourMng.getMatchRecordListSize(), 6);
        // Its game started: the tick marks the record in play.
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        // Index 3 counts from zero and is C-A, the first game not played. Its state changes after
        // the save, so the file still holds it as a waiting game.
        inPlay = tourMng.matchRecordList[3];
        inPlay->state = MatchRecord::playing;
    }

    void TearDown() override
    {
        // Under the lock a loader still reading them takes.
        TourMng::LogSettings logs = tourMng.getLogSettings();
        // The log test switches engine logging on with a path in its scratch folder; this keeps
        // both from reaching the next test.
        logs.engineMode = false;
        logs.enginePath.clear();
        tourMng.setLogSettings(logs);
        EditingFixture::TearDown();
    }

    void expectGameInPlayKept()
    {
        // Looked up by names and state, because shuffle and sort may move the record; the gameIdx
        // of 3 then shows that it is the same game. A failed ASSERT leaves just this helper, not
        // the calling test.
        const int row = rowOf("C", "A", MatchRecord::playing);
        ASSERT_GE(row, 0);
        MatchRecordRow r;
        ASSERT_TRUE(tourMng.getMatchRecordRow(row, r));
        EXPECT_EQ(r.gameIdx, 3);
    }

    std::string fixture;
    MatchRecord* inPlay = nullptr;
};

TEST_F(EditorTasks, EachTaskReportsItsCountAndSavesThePlayingFile)
{
    using T = TourEditDlg::Task;
    // One task with its expected outcome. sizeAfter is checked three times: against the list, the
    // saved file and the dialog's label.
    struct Case {
        T task;
        bool forPlayer;
        const char* player;
        int count;       // in "Effected games: %1"
        int sizeAfter;
        bool inPlayKept;
    };
    // A plays in games 0 to 3, and game 3 is in play, so tasks on A touch three; removing them
    // leaves 6 - 3 = 3. Tasks on all games that spare the one in play touch five. The waiting
    // games are B-C and C-B, so a swap finds two for B and none for A, and a count of 0 is still
    // reported and saved. For multiply the count is the new size, 12, not the six games added.
    const Case cases[] = {
        {T::reset, true, "A", 3, 6, true},          // A's four games but the one in play
        {T::reset, false, "", 5, 6, true},
        {T::remove, true, "A", 3, 3, true},
        {T::remove, false, "", 5, 1, true},
        {T::swapSides, true, "B", 2, 6, true},      // only B's waiting games
        {T::swapSides, true, "A", 0, 6, true},      // A's games are played or in play
        {T::swapSides, false, "", 2, 6, true},
        {T::replace, true, "A", 3, 6, true},        // by D, not the game in play
        {T::shuffle, false, "", 6, 6, true},
        {T::multiply, false, "", 12, 12, true},
        {T::sort, false, "", 6, 6, true},
        {T::resetOpenings, false, "", 6, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.task));
        SCOPED_TRACE(c.player);
        // A case must start from the untouched list, so the fixture is rebuilt by hand. TearDown
        // goes first to undo the SetUp already done, and the framework's final TearDown then
        // matches the last SetUp.
        TearDown();
        SetUp();
        TourEditDlg dlg(nullptr);
        // doTask() is told just whether to work on one player; the names themselves come from the
        // two combos, so they are filled in first.
        qvgtest::formChild<QComboBox>(dlg, "playerComboBox")->setEditText(QString::fromLatin1(c.player));
        qvgtest::formChild<QComboBox>(dlg, "replaceComboBox")->setEditText(QStringLiteral("D"));
        dlg.setupUI();
        {
            // The answerer polls from a timer, so it can click Yes while doTask() is held inside
            // the box. The question comes first and the report second.
            tourediting::BoxAnswerer answers;
            dlg.doTask(c.task, c.forPlayer);
            ASSERT_EQ(answers.boxes.size(), 2u);
            EXPECT_EQ(answers.boxes[0].title, "Warning");
            EXPECT_TRUE(answers.boxes[0].text.endsWith("\nAre you sure?"));
            EXPECT_EQ(answers.boxes[1].title, "Information");
            EXPECT_EQ(answers.boxes[1].text, QStringLiteral("Effected games: %1").arg(c.count));
        }
        EXPECT_EQ(tourMng.getMatchRecordListSize(), c.sizeAfter);
        EXPECT_EQ(recordsInFile(playingFilePath()), c.sizeAfter);
        EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "gameInfoLabel")->text(), QStringLiteral("#games: %1").arg(c.sizeAfter));
        if (c.inPlayKept) expectGameInPlayKept();
    }
}

TEST_F(EditorTasks, SwapQuestionNoLongerPromisesPlayedGames)
{
    TourEditDlg dlg(nullptr);
    qvgtest::formChild<QComboBox>(dlg, "playerComboBox")->setEditText("B");
    tourediting::BoxAnswerer answers;
    // With No, neither call goes past its question, so two texts are collected and no report is
    // mixed in.
    answers.yes = false;
    dlg.doTask(TourEditDlg::swapSides, true);
    dlg.doTask(TourEditDlg::swapSides, false);
    EXPECT_EQ(answers.texts(), (QStringList{"All games of the player B will be swapped sides.\nAre you sure?",
                                            "All games will be swapped sides.\nAre you sure?"}));
}

TEST_F(EditorTasks, NoChangesNothingAndSavesNothing)
{
    TourEditDlg dlg(nullptr);
    tourediting::BoxAnswerer answers;
    answers.yes = false;
    dlg.doTask(TourEditDlg::remove, false);
    EXPECT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 6);
    // SetUp wrote fixture.json and not the playing file, so a file found here could come from the
    // task alone.
    EXPECT_FALSE(std::filesystem::exists(playingFilePath()));
}

TEST_F(EditorTasks, AddGamesForAnUnknownPlayerIsRefused)
{
    TourEditDlg dlg(nullptr);
    qvgtest::formChild<QComboBox>(dlg, "playerComboBox")->setEditText("Nobody");
    tourediting::BoxAnswerer answers;
    dlg.doTask(TourEditDlg::addGames, false);
    // The refusal comes after the question has been answered Yes, hence two boxes.
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1].title, "Error: Cannot add new games");
    EXPECT_EQ(answers.boxes[1].text, "Tournament should be Roundrobin or Gauntlet and not playing");
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 6);
    EXPECT_FALSE(std::filesystem::exists(playingFilePath()));
}

TEST_F(EditorTasks, ReplaceButtonAndCounters)
{
    TourEditDlg dlg(nullptr);
    qvgtest::formChild<QComboBox>(dlg, "playerComboBox")->addItem("A");
    qvgtest::formChild<QComboBox>(dlg, "replaceComboBox")->addItem("A");
    // findText() gives the position whatever the combo already held.
    qvgtest::formChild<QComboBox>(dlg, "playerComboBox")->setCurrentIndex(qvgtest::formChild<QComboBox>(dlg, "playerComboBox")->findText("A"));
    qvgtest::formChild<QComboBox>(dlg, "replaceComboBox")->setCurrentIndex(qvgtest::formChild<QComboBox>(dlg, "replaceComboBox")->findText("A"));
    // Replacing A by A would change nothing, so the button is off until another name is chosen.
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "replacePlayerGamesBtn")->isEnabled());
    // A-B, B-A, A-C and C-A: the game in play is counted too.
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "playerInfoLabel")->text(), "#games of A: 4");
    qvgtest::formChild<QComboBox>(dlg, "replaceComboBox")->addItem("B");
    qvgtest::formChild<QComboBox>(dlg, "replaceComboBox")->setCurrentIndex(qvgtest::formChild<QComboBox>(dlg, "replaceComboBox")->findText("B"));
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "replacePlayerGamesBtn")->isEnabled());
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "gameInfoLabel")->text(), "#games: 6");

    // QString::arg() fills the lowest-numbered marker. Were the name put in first, its own %1
    // would take the count and the label would show 0x in place of %1x.
    qvgtest::formChild<QComboBox>(dlg, "playerComboBox")->setEditText("%1x");   // the number goes in first
    dlg.setupUI();
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "playerInfoLabel")->text(), "#games of %1x: 0");
}

TEST_F(EditorTasks, MergedRecordsGetUniqueIndexes)
{
    TourEditDlg dlg(nullptr);
    {
        tourediting::BoxAnswerer answers;
        // The file holds the same six games as the list, so their indexes clash unless the merge
        // gives out new ones.
        EXPECT_TRUE(dlg.mergeFromFile(QString::fromStdString(fixture)));
        EXPECT_EQ(answers.texts(), QStringList{"Added games: 6"});
    }
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 12);
    EXPECT_EQ(recordsInFile(playingFilePath()), 12);
    std::set<int> indexes;
    for (const auto& row : tourMng.getMatchRecordRows()) indexes.insert(row.gameIdx);
    // The set drops duplicates, so 12 entries for 12 rows means that no index is shared.
    EXPECT_EQ(indexes.size(), 12u);

    const std::string empty = dir.file("empty.json");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // merge reads it.
    std::ofstream(empty) << "{\"recordList\": []}";
    for (const std::string& path : {empty, dir.file("missing.json"), std::string()}) {
        tourediting::BoxAnswerer answers;
        EXPECT_FALSE(dlg.mergeFromFile(QString::fromStdString(path)));
        EXPECT_EQ(answers.texts(), QStringList{"Cannot read or parse that JSON file or it has no game!"});
    }
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 12);
}

TEST_F(EditorTasks, LogOfGameThreeStillShowsAfterShuffleAndSort)
{
    tourMng.engineLogMode = true;
    tourMng.engineLogOneFile = true;
    tourMng.engineLogSeparateBySides = false;
    tourMng.engineLogPath = dir.file("engines.txt");
    {
        std::ofstream out(tourMng.engineLogPath);
        const char* games[][2] = {{"A", "B"}, {"B", "A"}, {"A", "C"}};
        // The log counts games from 1 while gameIdx counts from 0: g = 2 writes game 3, A vs C,
        // with depth 33. The depths 11, 22 and 33 tell the games apart later.
        for (int g = 0; g < 3; ++g) {
            const std::string n = std::to_string(g + 1);
            out << n << ". " << games[g][0] << " vs " << games[g][1] << "\n";
            out << n << "." << games[g][0] << "< position startpos\n";
            out << n << "." << games[g][0] << "> info depth " << (g + 1) * 11 << "\n";
            out << n << ". " << games[g][0] << " vs " << games[g][1] << ", #0 1-0\n";
        }
    }
    TourEditDlg dlg(nullptr);
    qvgtest::formChild<QComboBox>(dlg, "sortByComboBox")->setCurrentIndex(static_cast<int>(TourMng::MatchSortBy::lengths));
    // Descending order puts the three half-moves of A-C ahead of the two-move and unplayed games,
    // whatever order the shuffle left.
    qvgtest::formChild<QCheckBox>(dlg, "ascCheckBox")->setChecked(false);
    {
        tourediting::BoxAnswerer answers;
        dlg.doTask(TourEditDlg::shuffle, false);
        dlg.doTask(TourEditDlg::sort, false);
        // Two tasks, each with a question and a report.
        EXPECT_EQ(answers.boxes.size(), 4u);
    }
    const int row = rowOf("A", "C", MatchRecord::completed);
    ASSERT_EQ(row, 0);   // the longest game first

    LogViewerWidget viewer(nullptr);
    // The viewer lives on the stack, so it must not delete itself when closed.
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    // Connected before the load starts, so the signal cannot be missed.
    QSignalSpy done(&viewer, &LogViewerWidget::signalLoadFinished);
    viewer.showLogWithGameRow(row);
    ASSERT_TRUE(tourviews::waitUntil([&] { return done.count() > 0; }, 10000));
    ASSERT_EQ(viewer.sections.size(), 1);
    bool found = false;
    // Depth 33 was written for game 3 alone; finding it shows that the row led to the right
    // section and not to the first game in the log.
    for (const auto& r : viewer.records) found = found || r.line.contains("depth 33");
    EXPECT_TRUE(found);
}

}  // namespace
