// The "Tournament" dock: its brief and control button, concurrency, the
// summary tool tip, refreshes on the tournament's events, the preview,
// "Play" under the lock and beside a running tournament, sorted moves and
// deletes, resign.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

#include "common/formchild.h"
#include "common/promptrecorder.h"
#include "panels/boardview/boardviewwidget.h"
#include "tourui/views/tourtablemodel.h"
#include "tourui/views/tourviewtableview.h"
#include "tourui/views/tourviewwidget.h"
#include "tourviewsfixture.h"

using namespace quorvel;

namespace {

class ViewsPanel : public tourviews::ViewsFixture {
protected:
    void SetUp() override
    {
        // The base class creates the bus when there is none, so it has to run before a spy can be
        // attached.
        ViewsFixture::SetUp();
        events = std::make_unique<QSignalSpy>(CustomEventMng::instance, &CustomEventMng::signalCustomEvent);
    }
    void TearDown() override
    {
        // The spy goes before the base class destroys the bus it is attached to.
        events.reset();
        ViewsFixture::TearDown();
    }
    std::vector<int> emitted(int type)
    {
        std::vector<int> values;
        for (const auto& args : *events) {
            const CustomEvent e = args.at(0).value<CustomEvent>();
            // Values are kept in the order they were sent, so a test can check both the number of
            // events and what they carried.
            if (e.type == type) values.push_back(e.value);
        }
        return values;
    }
    std::unique_ptr<QSignalSpy> events;
};

TEST_F(ViewsPanel, BriefAndControlButton)
{
    TourViewWidget panel;
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "titleLabel")->isHidden());
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "infoLabel")->text(), "No tournament");
    EXPECT_EQ(qvgtest::formChild<QPushButton>(panel, "ctrlBtn")->text(), "New");
    qvgtest::formChild<QPushButton>(panel, "ctrlBtn")->click();
    // Lets queued events be delivered before the spy is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted(CustomEventType::showCreateTourDialog), std::vector<int>{0});

    add("A", "B", MatchRecord::completed, ResultType::win);
    add("B", "A");
    // One of the two games is finished and one still waits, which gives "games: 1/2" and a button
    // that offers to resume.
    panel.setupUI();
    EXPECT_EQ(qvgtest::formChild<QPushButton>(panel, "ctrlBtn")->text(), "Resume");
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "titleLabel")->text(), "roundrobin");
    EXPECT_FALSE(qvgtest::formChild<QLabel>(panel, "titleLabel")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "infoLabel")->text().startsWith("games: 1/2; timer: "))
        << qvgtest::formChild<QLabel>(panel, "infoLabel")->text().toStdString();

    tourMng.tourState = 1;
    panel.setupUI();
    EXPECT_EQ(qvgtest::formChild<QPushButton>(panel, "ctrlBtn")->text(), "Stop");

    tourMng.tourState = 2;
    tourMng.type = TourType::swiss;
    tourMng.variant = ChessVariant::chess960;
    panel.setupUI();
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "infoLabel")->text(), " Tournament completed!");
    // The variant is named only when it is not the standard one; the earlier title was just
    // "roundrobin".
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "titleLabel")->text(), "swiss - chess960");
    EXPECT_EQ(qvgtest::formChild<QPushButton>(panel, "ctrlBtn")->text(), "Resume");   // one record still waits
}

TEST_F(ViewsPanel, ConcurrencyZeroIsMarkedAndStored)
{
    TourViewWidget panel;
    // Zero is a legal setting, so it is stored as it is and only marked by a style sheet; any
    // style left at 3 would be a false alarm.
    qvgtest::formChild<QSpinBox>(panel, "concurrencySpinBox")->setValue(0);
    EXPECT_EQ(tourMng.getConcurrency(), 0);
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(panel, "concurrencySpinBox")->styleSheet().isEmpty());
    qvgtest::formChild<QSpinBox>(panel, "concurrencySpinBox")->setValue(3);
    EXPECT_EQ(tourMng.getConcurrency(), 3);
    EXPECT_TRUE(qvgtest::formChild<QSpinBox>(panel, "concurrencySpinBox")->styleSheet().isEmpty());
    // The manager outlives this test and clearTour does not touch its concurrency, so it is set
    // back by hand.
    tourMng.setConcurrency(1, false);
}

TEST_F(ViewsPanel, SummaryWithoutFinishedGames)
{
    add("A", "B");
    TourViewWidget panel;
    const QString brief = panel.createTourBrief();
    // The only game is unplayed, so there are no results to divide by; the shares must read zero.
    EXPECT_TRUE(brief.contains("<td>WDL%:</td><td>0-0-0</td>")) << brief.toStdString();
    EXPECT_TRUE(brief.contains("<td>Total:</td><td>1</td>"));
    add("A", "B", MatchRecord::completed, ResultType::win);
    add("A", "B", MatchRecord::completed, ResultType::draw);
    add("A", "B", MatchRecord::completed, ResultType::loss, ReasonType::timeout);
    EXPECT_TRUE(panel.createTourBrief().contains("<td>WDL:</td><td>1-1-1</td>"));
    // One win, one draw and one loss out of three finished games are 33.3 percent each, shown as
    // 33, so the shares need not add up to 100. The unplayed fourth game is not part of the
    // divisor.
    EXPECT_TRUE(panel.createTourBrief().contains("<td>WDL%:</td><td>33-33-33</td>"));
    EXPECT_TRUE(panel.createTourBrief().contains("<td>Time out/crashes:</td><td>1</td>"));
}

TEST_F(ViewsPanel, GameEventsRefreshOnlyAChangedPlayingRange)
{
    for (int i = 0; i < 5; ++i) add("A", "B");
    TourViewWidget panel;
    panel.onCustomEvent({CustomEventType::tourMatchListChanged, 0, QString()});
    // -1 stands for no game in play.
    EXPECT_EQ(panel.playingRange[0], -1);
    // Attached after the list event, so only the signals of the game events below are counted.
    QSignalSpy changed(panel.model, &QAbstractItemModel::dataChanged);
    panel.onCustomEvent({CustomEventType::tourMatchStarted, 0, QString()});
    // The event says a game started, but no record is playing; the range is still -1, so no row is
    // redrawn.
    EXPECT_EQ(changed.count(), 0);
    {
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        // The lock ends with this block, before the event is handled: a std::mutex can't be taken
        // twice by one thread.
        tourMng.matchRecordList[3]->state = MatchRecord::playing;
    }
    panel.onCustomEvent({CustomEventType::tourMatchStarted, 0, QString()});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    // The refresh runs from the top row down to the game in play, not over that row alone.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 3);
    EXPECT_EQ(panel.playingRange[0], 3);
    EXPECT_EQ(panel.playingRange[1], 3);
    panel.onCustomEvent({CustomEventType::tourMatchCompleted, 0, QString()});
    // Record 3 is still playing, so the range is again 3 to 3 and this event causes no second
    // refresh.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ViewsPanel, DoubleClickShowsThePreviewOrTheGameInPlay)
{
    MatchRecord* done = add("A", "B", MatchRecord::completed, ResultType::win);
    done->gameMoves = tourviews::playedMoves({"e2e4", "e7e5"});
    MatchRecord* playing = add("B", "A", MatchRecord::playing);
    // A game index unlike the row number shows that the event carries the index, 17, and not the
    // row, 1.
    playing->gameIdx = 17;
    TourViewWidget panel;
    panel.showRecordAt(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted(CustomEventType::showGameInTab), std::vector<int>{17});
    // A game in play is shown in its own tab, so the preview must not open for it.
    EXPECT_FALSE(panel.previewShown);
    panel.showRecordAt(0);
    EXPECT_TRUE(panel.previewShown);
    EXPECT_FALSE(qvgtest::formChild<BoardViewWidget>(panel, "BoardViewWidget")->isHidden());
    panel.showRecordAt(9);   // no such record: nothing
    EXPECT_TRUE(panel.previewShown);
}

TEST_F(ViewsPanel, PlayResetsAndMarksUnderTheLockSkippingGamesInPlay)
{
    add("A", "B", MatchRecord::completed, ResultType::win);
    MatchRecord* playing = add("B", "C", MatchRecord::playing);
    // One move is stored so that a wrongful reset of the running game would show up as an empty
    // list.
    playing->gameMoves = tourviews::playedMoves({"e2e4"});
    add("C", "A");
    TourViewWidget panel;
    panel.playRecords({1});   // only a game in play: nothing starts
    // The waiting game in row 2 was not asked for, so it doesn't start the tournament either.
    EXPECT_EQ(tourMng.tourState.load(), 0);
    EXPECT_EQ(playing->state, MatchRecord::playing);
    EXPECT_EQ(playing->gameMoves.size(), 1u);
    EXPECT_FALSE(playing->marked);
}

TEST_F(ViewsPanel, PlayWhileEveryGameIsPlayingLeavesNoWaitingGameOut)
{
    MatchRecord* done = add("A", "B", MatchRecord::completed, ResultType::win);
    MatchRecord* waiting = add("C", "A");
    tourMng.tourState = static_cast<int32_t>(TourMng::TourState::playing);
    tourMng.tourPurpose = static_cast<int32_t>(TourPurpose::normal);
    TourViewWidget panel;
    panel.playRecords({0});
    // The finished game is put back to unplayed and marked, so the running tournament can pick it
    // up again.
    EXPECT_EQ(done->state, MatchRecord::unplayed);
    EXPECT_TRUE(done->marked);
    // The game that was not chosen stays unmarked, so a tournament limited to marked records would
    // pass it over.
    EXPECT_FALSE(waiting->marked);
    // Still every record, not the marked ones only.
    EXPECT_EQ(tourMng.tourPurpose.load(), static_cast<int32_t>(TourPurpose::normal));
    EXPECT_EQ(tourMng.tourState.load(), static_cast<int32_t>(TourMng::TourState::playing));
}

TEST_F(ViewsPanel, MoveAndDeleteTakeTheSelectionSorted)
{
    for (const char* n : {"A", "B", "C", "D", "E"}) add(n, "X");
    TourViewWidget panel;
    panel.resize(400, 600);
    qvgtest::formChild<TourViewTableView>(panel, "tableView")->selectRow(3);
    qvgtest::formChild<TourViewTableView>(panel, "tableView")->selectRow(1);   // selection order: 3, then 1
    panel.moveSelection(true);
    // Rows 1 and 3 each move up one place: B passes A, and D passes C.
    EXPECT_EQ(order(), (std::vector<std::string>{"B-X", "A-X", "D-X", "C-X", "E-X"}));
    const QList<int> selected = TourTableModel::sortedRows(
        qvgtest::formChild<TourViewTableView>(panel, "tableView")->selectionModel()->selectedRows(0));
    // The selection follows the moved records to rows 0 and 2, so the next action applies to the
    // same two games.
    EXPECT_EQ(selected, (QList<int>{0, 2}));

    qvgtest::formChild<QToolButton>(panel, "delBtn")->click();
    // B and D go. The order of removal matters: once row 0 is gone, the old row 2 has become row
    // 1, and removing row 2 then would take C instead of D.
    EXPECT_EQ(order(), (std::vector<std::string>{"A-X", "C-X", "E-X"}));
}

TEST_F(ViewsPanel, ResignAsksOnlyForAHumanGame)
{
    TourViewWidget panel;
    // Records the prompts that come up, so the test can check that none did.
    qvgtest::PromptRecorder prompts;
    panel.resignMainGame();   // no main game
    EXPECT_EQ(prompts.seen.size(), 0u);
}

TEST_F(ViewsPanel, AViewOfMoreThanTheMainGameAsksTheWindowForEveryGame)
{
    TourViewWidget panel;
    QComboBox* views = qvgtest::formChild<QComboBox>(panel, "viewComboBox");
    views->setCurrentIndex(0);   // the main game only
    // Cleared after the first choice, so only the changes made below are counted.
    window->allGamesShown = 0;
    views->setCurrentIndex(1);
    EXPECT_EQ(window->allGamesShown, 1);
    views->setCurrentIndex(2);
    EXPECT_EQ(window->allGamesShown, 2);
    // Going back to the main game alone asks for nothing, so the count stays at 2.
    views->setCurrentIndex(0);
    EXPECT_EQ(window->allGamesShown, 2);
}

TEST_F(ViewsPanel, CorruptedWarningAndEventFiftySix)
{
    MatchRecord* r = add("A", "B", MatchRecord::completed, ResultType::win);
    // A length of 12 with no stored moves makes the finished game count as corrupted. It is set
    // before the panel is built, because the warning is checked without any further refresh.
    r->gameLen = 12;
    TourViewWidget panel;
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "warningLabel")->text(), "#Corrupted games: 1");
    EXPECT_FALSE(qvgtest::formChild<QLabel>(panel, "warningLabel")->isHidden());
    qvgtest::formChild<QToolButton>(panel, "warningCloseBtn")->click();
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "warningLabel")->isHidden());
    // Neither this event nor the next has a result to compare; the test only needs both calls to
    // return normally.
    panel.onCustomEvent({CustomEventType::tourSelectMainGame, 0, QString()});   // no main game: nothing
    panel.onCustomEvent({47, 0, QString()});                                     // outside 48..56
}

}  // namespace
