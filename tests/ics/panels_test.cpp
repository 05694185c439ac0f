// The chess-server panels offscreen: the players table's "Tell to" menu and
// the chat line, the games and seeks tables' marks and colours, the filter
// boxes' settings, and the Result tab's table, summary and board.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutexLocker>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include "board/scene/scene.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "ics/core/icsmng.h"
#include "ics/ui/icsctrlwidget.h"
#include "ics/ui/icsresultwidget.h"
#include "mockserver.h"
#include "panels/boardview/boardviews.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/settings/settings.h"

using icstest::waitFor;

namespace {

// The using declarations make these base members public, so a test can hand server lines straight
// to processLine and set the session flags itself.
class PanelProbe : public IcsCtrlWidget {
public:
    using IcsBasicCtrlWidget::loginPhase;
    using IcsBasicCtrlWidget::playerListing;
    using IcsBasicCtrlWidget::processLine;
    using IcsBasicCtrlWidget::sessionActive;
};

// Opens a context menu with open(), picks the action named text in it and
// gives the texts of all its actions.
QStringList pickFromMenu(const std::function<void()>& open, const QString& text)
{
    // pick refers to these locals and to itself by reference, and it runs while open() is still
    // waiting in the menu's event loop, so they are alive when it is called.
    QStringList seen;
    bool picked = false;
    std::function<void()> pick = [&] {
        // The menu may not be up yet when the timer fires; then pick books itself again 20 ms
        // later instead of giving up.
        auto menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(20, pick);
            return;
        }
        // The loop goes on after the match, so that seen holds all the entries and the caller can
        // compare the whole menu.
        for (QAction* action : menu->actions()) {
            seen << action->text();
            if (action->text() == text) {
                picked = true;
                action->trigger();
            }
        }
        // The menu is closed even when no entry matched, so that open() returns and the failure is
        // reported.
        menu->close();
    };
    // The timer has to be set before open(), because a menu that runs its own event loop does not
    // return until it is closed.
    QTimer::singleShot(20, pick);
    open();
    EXPECT_TRUE(picked) << seen.join(", ").toStdString();
    return seen;
}

// The tests share the global icsMng and the settings with the panel, so both are put back around
// each test. The panel is driven without a connection: lines go in through processLine, and
// commands are collected in sent.
class IcsPanels : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The manager is emptied before the panel is built, so the tables do not start with the
        // rows of an earlier test.
        icsMng.resetForLogin();
        icsMng.gameResult_clear();
        panel = std::make_unique<PanelProbe>();
        // Every command the panel reports is kept in order. Tests that compare the whole list
        // clear it first, as building the panel and filling its lists may add to it.
        QObject::connect(panel.get(), &IcsBasicCtrlWidget::signalSentCmd, [this](const QString& c) { sent << c; });
        panel->resize(1000, 700);
        panel->show();
        // As after a login as Tester, without a server.
        icsMng.userHandle = "Tester";
        // The flags stand in for a finished login: the session counts as active, and lines are no
        // longer taken as part of the login dialogue.
        panel->sessionActive = true;
        panel->loginPhase = false;
    }
    void TearDown() override
    {
        // The panel goes first, while the manager and the settings it works with are still in
        // place.
        panel.reset();
        icsMng.resetForLogin();
        icsMng.gameResult_clear();
        SettingsFixture::TearDown();
    }
    template <class T>
    T* child(const char* name) const
    {
        // findChild gives null for a wrong name or type, and the tests use the result at once, so
        // a renamed widget shows up as a crash and not as a failed check.
        return panel->findChild<T*>(QLatin1String(name));
    }
    // Plays a complete players list: the flag opens it, each line adds players, and the closing
    // line ends it. The tables are filled later from the event loop, so landLists has to run
    // before anything is checked.
    void players(const QStringList& lines)
    {
        panel->playerListing = true;
        for (const QString& line : lines) panel->processLine(line);
        // The number in the closing line need not match the players sent. Two lines of three
        // players announce 4, and the test below still expects all six.
        panel->processLine(QStringLiteral("%1 players displayed (of 100).").arg(lines.size() * 2));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(icstest::landLists(*panel));
    }
    QPoint cellPoint(QTableView* view, int row) const
    {
        // The point lies a few pixels inside the row's first cell, in viewport coordinates, which
        // is what customContextMenuRequested carries for a table view.
        return {view->columnViewportPosition(0) + 5, view->rowViewportPosition(row) + 3};
    }
    int rowOf(const QString& name) const
    {
        // The table shows playerList in its current order, so a position here is also the table
        // row. It holds only until the next sort.
        for (int i = 0; i < icsMng.playerList.size(); i++)
            if (icsMng.playerList.at(i).name == name) return i;
        return -1;
    }

    std::unique_ptr<PanelProbe> panel;
    QStringList sent;
};

// Sorting reorders playerList itself but not the chat box. The menu therefore has to find the
// recipient by name; taking the row number as the box index would address someone else.
TEST_F(IcsPanels, TellToChoosesThatPlayerWhateverTheTablesOrder)
{
    players({"1803.Fred(U)          1702 Bob              1500.Carl",
             "2100.Dora             1200.Eve(C)           1650 Finn"});
    ASSERT_EQ(icsMng.playerList.size(), 6);
    child<QTabWidget>("tabWidget")->setCurrentIndex(1);
    auto view = child<QTableView>("playerTableView");
    // Sorted by rating now, in another order than the chat box was filled.
    view->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    // Sorting through the header has changed the shared list, which confirms that rows and box
    // entries no longer line up.
    ASSERT_EQ(icsMng.playerList.first().name, "Dora");

    auto type = child<QComboBox>("chatTypeComboBox");
    auto recipient = child<QComboBox>("chatPlayerComboBox");
    // Starting from "say", which needs no recipient, shows that the menu entry changes the type
    // and brings the recipient box back.
    type->setCurrentText("say");
    EXPECT_FALSE(recipient->isVisibleTo(panel.get()));
    for (const char* name : {"Fred", "Eve", "Dora"}) {
        const int row = rowOf(name);
        ASSERT_GE(row, 0);
        // The signal is emitted by hand in place of a right click. The row is looked up anew for
        // each name.
        const QStringList actions = pickFromMenu(
            [&] { emit view->customContextMenuRequested(cellPoint(view, row)); }, QStringLiteral("Tell to %1").arg(name));
        EXPECT_EQ(actions, (QStringList{QStringLiteral("Challenge %1").arg(name), QStringLiteral("Tell to %1").arg(name)}));
        EXPECT_EQ(type->currentText(), "tell");
        // isVisibleTo asks whether the box would show if the panel did, so the answer does not
        // depend on which tab is in front.
        EXPECT_TRUE(recipient->isVisibleTo(panel.get()));
        // The item's text also carries the rating and the title, as in "Fred, 1803, U"; the bare
        // handle is in its data, and that is what goes into the command.
        EXPECT_EQ(recipient->currentData().toString(), name);
        auto line = child<QLineEdit>("chatLineEdit");
        line->setText("  good game  ");
        emit line->returnPressed();
        // The outer blanks are cut off and the one inside stays, so Fred gets "tell Fred good
        // game".
        EXPECT_EQ(sent.last(), QStringLiteral("tell %1 good game").arg(name));
        EXPECT_TRUE(line->text().isEmpty());
    }
}

// A line that is not sent stays in the edit box, so the user can mend it and press Return again.
// Only a sent line is cleared.
TEST_F(IcsPanels, ChatLinesThatAreNotSent)
{
    players({"1803.Fred(U)          1702 Bob"});
    auto type = child<QComboBox>("chatTypeComboBox");
    auto recipient = child<QComboBox>("chatPlayerComboBox");
    auto line = child<QLineEdit>("chatLineEdit");
    sent.clear();
    // Blanks only: nothing, whatever the type.
    line->setText("    ");
    emit line->returnPressed();
    EXPECT_TRUE(sent.isEmpty());
    // A tell without recipient keeps its text.
    type->setCurrentText("tell");
    // Both the chosen item and the text are removed, since either of them could name a recipient.
    recipient->setCurrentIndex(-1);
    recipient->setEditText(QString());
    line->setText("hello");
    emit line->returnPressed();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(line->text(), "hello");
    // A typed recipient is cut before its comma; say and shout have none.
    recipient->setEditText("Gina, 1900");
    // The line still holds the "hello" from the refused attempt and now goes out. "Gina, 1900" is
    // cut to "Gina", so text in the box's own format works as well.
    emit line->returnPressed();
    type->setCurrentText("shout");
    EXPECT_FALSE(recipient->isVisibleTo(panel.get()));
    line->setText("hi all");
    emit line->returnPressed();
    // Both commands are compared together, which also shows that nothing else was sent in between.
    EXPECT_EQ(sent, (QStringList{"tell Gina hello", "shout hi all"}));
    // A handle typed over the chosen player goes to the one typed.
    sent.clear();
    type->setCurrentText("tell");
    recipient->setCurrentIndex(recipient->findData("Fred"));
    // As typing does: the text changes, the chosen item stays.
    recipient->setEditText("Hanna");
    // The data still says Fred while the text says Hanna, so the data counts only as long as the
    // text is the one of the chosen item.
    ASSERT_EQ(recipient->currentData().toString(), "Fred");
    line->setText("psst");
    emit line->returnPressed();
    EXPECT_EQ(sent, QStringList{"tell Hanna psst"});
    type->setCurrentText("shout");
    // Text the server cannot read is kept, not sent as question marks;
    // Latin-1 letters go out.
    sent.clear();
    line->setText(QString::fromUtf8("привет"));
    emit line->returnPressed();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(line->text(), QString::fromUtf8("привет"));
    // The user is told why in the chat log, as the line would otherwise just seem stuck.
    EXPECT_TRUE(child<PlainTextLog>("chatPainTextEdit")->toPlainText().contains("Only Latin-1 text"));
    // ü and ß both exist in Latin-1, so being outside ASCII is no reason to hold a line back.
    line->setText(QString::fromUtf8("grüß"));
    emit line->returnPressed();
    EXPECT_EQ(sent, QStringList{QString::fromUtf8("shout grüß")});
}

// A new list refills the recipient box. The choice has to survive by name, as positions and
// ratings may both have changed.
TEST_F(IcsPanels, TheChosenRecipientStaysChosenWhenANewPlayersListLands)
{
    players({"1803.Fred(U)          1702 Bob"});
    auto type = child<QComboBox>("chatTypeComboBox");
    auto recipient = child<QComboBox>("chatPlayerComboBox");
    type->setCurrentText("tell");
    recipient->setCurrentIndex(recipient->findData("Bob"));
    ASSERT_EQ(recipient->currentText(), "Bob, 1702");
    // Bob is in the new list with another rating; a typed handle stays too.
    players({"1803.Fred(U)          1750 Bob              1500.Carl"});
    // There are three players and three entries: Bob was found again and not added a second time.
    EXPECT_EQ(recipient->count(), 3);
    EXPECT_EQ(recipient->currentData().toString(), "Bob");
    EXPECT_EQ(recipient->currentText(), "Bob, 1750");
    recipient->setCurrentIndex(-1);
    recipient->setEditText("Gina, 1900");
    players({"1803.Fred(U)          1750 Bob"});
    // Only two players came, and the third entry is the typed Gina, kept although she is not on
    // the list.
    EXPECT_EQ(recipient->count(), 3);
    // The typed text was "Gina, 1900"; the entry made from it holds only the handle as data, ready
    // for the command.
    EXPECT_EQ(recipient->currentData().toString(), "Gina");
    sent.clear();
    child<QLineEdit>("chatLineEdit")->setText("hello");
    emit child<QLineEdit>("chatLineEdit")->returnPressed();
    EXPECT_EQ(sent, (QStringList{"tell Gina hello"}));
}

TEST_F(IcsPanels, TheGamesTableMarksPrivatePlayedAndWatchedGames)
{
    // Game 11 is private and also played by the user, 12 is public and played, 13 is watched, and
    // 14 is not shown at all. So each mark has one row, and the first tests which mark wins.
    icsMng.gameList = {IcsGame(11, "Tester", "Rival", "pbr  2  12", 1500, 0, 3),
                       IcsGame(12, "Tester", "Rival", " br  2  12", 1500, 1400, 3),
                       IcsGame(13, "Anna", "Ben", " bu  3   0", 0, 1400, 9),
                       IcsGame(14, "Cleo", "Dan", " su 15   0", 1700, 1800, 20)};
    {
        // The map is filled under its mutex, and the block releases it before the table is
        // refreshed.
        QMutexLocker lock(&icsMng.showingMutex);
        for (int number : {11, 12, 13}) {
            IcsShowingGame shown;
            shown.gameNumber = number;
            // 11 and 12 count as played, 13 only as watched.
            shown.playing = number != 13;
            icsMng.showingMap.insert(number, shown);
        }
    }
    auto model = child<QTableView>("gameTableView")->model();
    panel->sortAndResizeGameTable();
    ASSERT_EQ(model->rowCount(), 4);
    struct Row {
        int row;
        const char* mark;
        QColor foreground;   // invalid: the default colour
        QColor background;
    };
    // For game 11 "private" beats "playing", in the mark and in the colours. Only a played public
    // game gets a background.
    const Row rows[] = {
        {0, "private", QColor(100, 100, 100), QColor()},
        {1, "playing", QColor(Qt::white), QColor(Qt::darkBlue)},
        {2, "watching", QColor(Qt::blue), QColor()},
        {3, "", QColor(), QColor()},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(model->index(r.row, 9).data().toString(), r.mark) << r.row;
        const QVariant fg = model->index(r.row, 1).data(Qt::ForegroundRole);
        // A cell without a colour of its own returns an invalid QVariant, which is turned into an
        // invalid QColor so that one comparison serves both cases.
        EXPECT_EQ(fg.isValid() ? fg.value<QColor>() : QColor(), r.foreground) << r.row;
        const QVariant bg = model->index(r.row, 1).data(Qt::BackgroundRole);
        EXPECT_EQ(bg.isValid() ? bg.value<QColor>() : QColor(), r.background) << r.row;
    }
    // Ratings of 0 are empty cells.
    EXPECT_EQ(model->index(0, 4).data().toString(), "");
    // Columns 2 and 4 are the two ratings. In this row White has none and Black's 1400 still
    // shows, so each cell is decided by itself.
    EXPECT_EQ(model->index(2, 2).data().toString(), "");
    EXPECT_EQ(model->index(2, 4).data().toString(), "1400");
    {
        QMutexLocker lock(&icsMng.showingMutex);
        // The map belongs to the shared manager and would otherwise outlive this test.
        icsMng.showingMap.clear();
    }
}

TEST_F(IcsPanels, TheSeeksTableShowsTryStatesAndKeepsTheUsersOwnSeekDarkRed)
{
    // The seeks are built directly, without parsing, because a parsed line could not give a try
    // state or an index of 0.
    auto seek = [](const char* name, int index, int tryState, bool mine) {
        SeekingPlayer s;
        s.name = name;
        s.index = index;
        s.tryState = tryState;
        s.mine = mine;
        s.type = "blitz";
        s.createdAt = QDateTime::currentDateTime();
        return s;
    };
    {
        QMutexLocker lock(&icsMng.seekingMutex);
        // Anna and Tester both have state 3, but only Tester's seek is the user's own. That pair
        // shows that dark red depends on mine and not on the state.
        icsMng.seekingList = {seek("Anna", 1, 3, false), seek("Ben", 2, 1, false), seek("Cleo", 3, 2, false),
                              seek("Tester", 4, 3, true), seek("Dan", 5, 0, false), seek("Zero", 0, 0, false)};
    }
    auto view = child<QTableView>("challengerTableView");
    // No refresh is called after the list was filled: the model reads the manager's list when it
    // is asked.
    auto model = view->model();
    struct Row {
        int row;
        const char* state;
        QColor colour;
    };
    const Row rows[] = {{0, "sucessed", QColor()},
                        {1, "trying", QColor(Qt::darkGreen)},
                        {2, "failed", QColor(Qt::lightGray)},
                        {3, "sucessed", QColor(Qt::darkRed)},
                        {4, "", QColor()}};
    for (const Row& r : rows) {
        EXPECT_EQ(model->index(r.row, 6).data().toString(), r.state) << r.row;
        const QVariant fg = model->index(r.row, 0).data(Qt::ForegroundRole);
        EXPECT_EQ(fg.isValid() ? fg.value<QColor>() : QColor(), r.colour) << r.row;
    }
    EXPECT_EQ(model->index(4, 1).data().toString(), "");   // rating 0
    // A seek without index shows nothing and a double-click on it sends nothing.
    EXPECT_EQ(model->index(5, 0).data().toString(), "");
    // First come two double-clicks that must do nothing, on the seek with index 0 and on an
    // invalid model index. Dan's row then sends "play 5", his seek index and not his row, which is
    // 4.
    sent.clear();
    emit view->doubleClicked(model->index(5, 0));
    emit view->doubleClicked(QModelIndex());
    EXPECT_TRUE(sent.isEmpty());
    emit view->doubleClicked(model->index(4, 0));
    EXPECT_EQ(sent, QStringList{"play 5"});
    {
        QMutexLocker lock(&icsMng.seekingMutex);
        icsMng.seekingList.clear();
    }
}

TEST_F(IcsPanels, EachFilterBoxStoresItsOwnSettingAndAMissingEngineLeavesTheHuman)
{
    // Each box is tied to its setting by a pointer to member, so one loop can check all of them.
    struct Box {
        const char* name;
        bool Settings::*key;
    };
    const Box boxes[] = {{"lightningCheckBox", &Settings::ics_accept_lightning},
                         {"standardCheckBox", &Settings::ics_accept_standard},
                         {"ratedCheckBox", &Settings::ics_accept_rated},
                         {"guestCheckBox", &Settings::ics_accept_guess}};
    for (const Box& box : boxes) {
        // All the settings are noted before the click, so a box wired to the wrong setting fails
        // twice: its own did not change and another one did.
        std::vector<bool> before;
        for (const Box& other : boxes) before.push_back(settings.get()->*other.key);
        auto check = child<QCheckBox>(box.name);
        check->click();
        for (size_t i = 0; i < std::size(boxes); i++) {
            // Comparing the pointers is enough, because box refers to an element of the same
            // array.
            const bool changed = boxes[i].name == box.name;
            EXPECT_EQ(settings.get()->*boxes[i].key, changed ? !before[i] : bool(before[i])) << box.name;
        }
    }
    // The stored engine name is set before a second panel is built, since the first one has
    // already filled its player box.
    settings->ics_player = "An engine that is gone";
    PanelProbe fresh;
    EXPECT_EQ(fresh.findChild<QComboBox*>("playerComboBox")->currentText(), "<Human>");
}

// Results with game text: 1. e4 e5 2. Nf3, and others.
IcsGameResult result(const QString& white, const QString& black, quorvel::ResultType type, const QString& pgn)
{
    IcsGameResult r;
    r.white = white;
    r.black = black;
    r.type = "blitz";
    r.pgn = pgn;
    r.length = 3;
    r.endTime = QDateTime::currentDateTime();
    // The type is White's result, whichever side the user had.
    r.result = quorvel::Result(type);
    return r;
}

const char threePlies[] =
    "[Event \"?\"]\n[White \"Tester\"]\n[Black \"Rival\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n";
const char onePly[] = "[Event \"?\"]\n[White \"Tester\"]\n[Black \"Rival\"]\n[Result \"0-1\"]\n\n1. d4 0-1\n";

TEST_F(IcsPanels, TheResultTabShowsAResultsGameOnItsBoard)
{
    IcsResultWidget tab;
    tab.resize(900, 500);
    tab.show();
    // The user wins with White, loses with Black and draws once. The third result has no game
    // text, so it can be listed but not opened.
    icsMng.gameResult_add(result("Tester", "rm::Rival", quorvel::ResultType::win, threePlies));
    icsMng.gameResult_add(result("rm::Rival", "Tester", quorvel::ResultType::win, onePly));
    icsMng.gameResult_add(result("Tester", "rm::Rival", quorvel::ResultType::draw, QString()));
    tab.updateResult();
    auto table = tab.findChild<QTableView*>("tableView");
    auto board = tab.findChild<EmbededBoardViewWidget*>("boardViewWidget");
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_TRUE(tab.findChild<QLabel*>("infoLabel")->text().startsWith("Total: 3, wins: 1")) 
        << tab.findChild<QLabel*>("infoLabel")->text().toStdString();

    // An empty text stands for "no scene or board yet", so the waiting conditions below can be
    // asked at any time.
    auto shownFen = [&] {
        const quorvel::BoardCore* b = board->scene() ? board->scene()->getBoard() : nullptr;
        return b ? b->getFen(false, false) : std::string();
    };
    // The position may appear only after the event loop has run, hence the wait. The board shows
    // the end of the game: after 2. Nf3 it is Black's move, number 2, with one half-move on the
    // clock.
    emit table->doubleClicked(table->model()->index(0, 2));
    ASSERT_TRUE(waitFor([&] { return shownFen() == "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"; },
                        5000))
        << shownFen();
    EXPECT_TRUE(board->isVisible());
    emit table->doubleClicked(table->model()->index(1, 0));
    ASSERT_TRUE(waitFor([&] { return shownFen() == "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1"; },
                        5000))
        << shownFen();
    // A result without game text leaves the board as it is.
    emit table->doubleClicked(table->model()->index(2, 0));
    // The condition never holds, so this just runs the event loop for 100 ms and gives an unwanted
    // change time to appear before the position is compared again.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(shownFen(), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
    EXPECT_EQ(table->model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));

    // The user lost the second game: its result is red.
    EXPECT_EQ(table->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The result cell of the game the user won has no colour of its own, so red marks the loss
    // alone.
    EXPECT_FALSE(table->model()->index(0, 1).data(Qt::ForegroundRole).isValid());

    // A header click keeps the order.
    table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "Tester");
    EXPECT_EQ(table->model()->index(1, 0).data().toString(), "rm::Rival");

    tab.findChild<QPushButton*>("clearBtn")->click();
    // The button empties both the table and the summary, without a call to updateResult here.
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_TRUE(tab.findChild<QLabel*>("infoLabel")->text().startsWith("Total: 0,"));
}

TEST_F(IcsPanels, OnlyTheFiftyNewestResultsKeepTheirGame)
{
    IcsResultWidget tab;
    tab.resize(900, 500);
    tab.show();
    // One more than the limit of 50: result 0 loses its game text and result 1 is the oldest that
    // keeps it.
    for (int i = 0; i < 51; i++) icsMng.gameResult_add(result("Tester", "rm::Rival", quorvel::ResultType::win, onePly));
    tab.updateResult();
    auto table = tab.findChild<QTableView*>("tableView");
    auto board = tab.findChild<EmbededBoardViewWidget*>("boardViewWidget");
    ASSERT_EQ(table->model()->rowCount(), 51);
    // Every stored game ends after 1. d4, so opening one would be visible as a change from this
    // position.
    const std::string before = board->scene()->getBoard()->getFen(false, false);
    emit table->doubleClicked(table->model()->index(0, 0));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(board->scene()->getBoard()->getFen(false, false), before);
    // Column 1 is not among these, as it has a colouring of its own for lost games.
    for (int column : {0, 2, 3, 8})
        EXPECT_EQ(table->model()->index(0, column).data(Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::darkGray))
            << column;
    // The next row still has its game, so the grey starts and ends with the one result that lost
    // it.
    EXPECT_FALSE(table->model()->index(1, 0).data(Qt::ForegroundRole).isValid());
}

}  // namespace
