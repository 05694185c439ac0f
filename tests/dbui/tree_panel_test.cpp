// The tree control panel offscreen over real databases with their tree:
// the start position shown after loading with its brief line, moves made
// from the sorted table, Previous and Begin, the keys of the flat table,
// the flat switch kept in the settings, Recreate, and Chess960 roots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSqlDriver>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include "core/board/boardcore.h"
#include "dbui/tree/dbtreeitemmodel.h"
#include "dialogs/chess960/chess960positiontablemodel.h"
#include "uikit/widgets/treenodetableview.h"
#include "treefixture.h"

using namespace treeui;

namespace {

const std::string kOneOfEach = treeGame("1-0", "1. e4 e5 2. Nf3") + treeGame("1/2-1/2", "1. e4 c5 2. Nf3") +
                               treeGame("0-1", "1. e4 e5 2. Bc4");

// First moves with totals 3 (e4), 2 (d4), 1 (c4).
const std::string kThreeFirstMoves = treeGame("1-0", "1. c4 e5") + treeGame("1-0", "1. d4 d5") +
                                     treeGame("0-1", "1. d4 Nf6") + treeGame("1-0", "1. e4 e5") +
                                     treeGame("1-0", "1. e4 c5") + treeGame("0-1", "1. e4 e6");

class TreePanel : public qvgtest::SettingsFixture {
protected:
    std::unique_ptr<TreeTab> open(const std::string& games, int depth = 4,
                                  quorvel::ChessVariant variant = quorvel::ChessVariant::standard)
    {
        const QString path = QString::fromStdString(dir.file("p" + std::to_string(++made) + ".kelbo.db3"));
        EXPECT_TRUE(makeTreeDb(path, games, depth, variant));
        auto tab = std::make_unique<TreeTab>(path);
        tab->tab->show();
        return tab;
    }
    template <typename T>
    static T* find(TreeTab& t, const char* name)
    {
        return t.tab->findChild<T*>(name);
    }
    int made = 0;
};

QModelIndex shownCell(TreeTab& t, int row, const char* column)
{
    return t.panel()->rowsProxy()->index(row, t.rows()->record().indexOf(column));
}

// The table selects cells (a Win, Draw or Loss cell lists those games).
void selectMoveCell(TreeTab& t, QTableView* table, int row)
{
    table->selectionModel()->setCurrentIndex(shownCell(t, row, "Move"), QItemSelectionModel::ClearAndSelect);
}

}  // namespace

TEST_F(TreePanel, StartPositionAndBriefWithoutUserAction)
{
    auto t = open(kOneOfEach);
    EXPECT_EQ(t->panel()->getMode(), 3);
    // Begin runs by itself after loading: the start position's moves.
    ASSERT_TRUE(t->waitForPosition(kStart));
    EXPECT_EQ(t->shownMoves(), QStringList({"e4"}));
    EXPECT_TRUE(waitUntil([&] { return !t->panel()->briefText().isEmpty(); }, 5000));
    EXPECT_EQ(t->panel()->briefText(), "games: 3, win: 33.3%,  draw: 33.3%, loss: 33.3%");
    // The hidden columns, the shown ones and the bar column.
    auto* table = find<QTableView>(*t, "tableView");
    for (const char* hidden : {"WinSet", "DrawSet", "LossSet"})
        EXPECT_TRUE(table->isColumnHidden(t->rows()->record().indexOf(hidden))) << hidden;
    EXPECT_EQ(t->rows()->record().indexOf("WDL"), 7);
    EXPECT_FALSE(table->isColumnHidden(7));
    // Selecting the row: its move in front.
    selectMoveCell(*t, table, 0);
    EXPECT_EQ(t->panel()->briefText(), "Move: e2e4, games: 3, win: 33.3%,  draw: 33.3%, loss: 33.3%");
}

// The table reads like a chess tree: moves in SAN, most played first until
// the user sorts, the position's EPD once on the brief line, not per row.
TEST_F(TreePanel, MovesInSanMostPlayedFirstAndTheEpdOnce)
{
    auto t = open(kThreeFirstMoves);
    ASSERT_TRUE(t->waitForPosition(kStart));
    EXPECT_EQ(t->shownMoves(), QStringList({"e4", "d4", "c4"}));
    auto* table = find<QTableView>(*t, "tableView");
    EXPECT_TRUE(table->isColumnHidden(t->rows()->record().indexOf("EPD")));
    EXPECT_EQ(find<QLabel>(*t, "briefLabel")->toolTip(), kStart);
    // A move of a later position, and the user's own sort is kept.
    emit table->horizontalHeader()->sectionClicked(t->rows()->record().indexOf("Move"));
    table->sortByColumn(t->rows()->record().indexOf("Move"), Qt::AscendingOrder);
    ASSERT_EQ(t->shownMoves(), QStringList({"c4", "d4", "e4"}));
    const QRect cell = table->visualRect(shownCell(*t, 2, "Move"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_TRUE(t->waitForPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"));
    EXPECT_EQ(t->shownMoves(), QStringList({"c5", "e5", "e6"}));
}

TEST_F(TreePanel, ShownColumnsAreSizedAsTheViewSizesThem)
{
    // Moves and counts of different widths in one position.
    auto t = open(kThreeFirstMoves + treeGame("1-0", "1. Nf3 d5") + treeGame("1/2-1/2", "1. e4 d5"));
    ASSERT_TRUE(t->waitForPosition(kStart));
    auto* table = find<QTableView>(*t, "tableView");
    const int columns = t->rows()->columnCount();
    QVector<int> widths;
    for (int c = 0; c < columns; ++c) widths << table->columnWidth(c);
    for (int c = 0; c < columns; ++c) {
        if (table->isColumnHidden(c)) continue;
        SCOPED_TRACE(t->rows()->record().fieldName(c).toStdString());
        table->resizeColumnToContents(c);
        EXPECT_EQ(table->columnWidth(c), widths[c]);
    }
}

TEST_F(TreePanel, DoubleClickOnSortedTableMakesThatRowsMove)
{
    auto t = open(kThreeFirstMoves);
    ASSERT_TRUE(t->waitForPosition(kStart));
    auto* table = find<QTableView>(*t, "tableView");
    const int total = t->rows()->record().indexOf("Total");
    table->sortByColumn(total, Qt::AscendingOrder);
    ASSERT_EQ(t->shownMoves(), QStringList({"c4", "d4", "e4"}));
    // Row 1 as shown is d2d4, whatever its place in the query.
    const QRect cell = table->visualRect(shownCell(*t, 1, "Move"));
    // A double click is a press and release, then the double-click press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_TRUE(waitUntil([&] { return t->panel()->currentBoard() && t->panel()->currentBoard()->histList.size() == 1; }, 10000));
    EXPECT_EQ(t->panel()->currentBoard()->histList[0].move.toCoordinateString(quorvel::ChessVariant::standard,
                                                                             quorvel::moveFormat_ucci, false),
              "d2d4");
    ASSERT_TRUE(t->waitForPosition("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -"));
    EXPECT_EQ(t->shownMoves().size(), 2);
}

TEST_F(TreePanel, PreviousAtTheStartDoesNothingAndBeginComesBack)
{
    auto t = open(kThreeFirstMoves);
    ASSERT_TRUE(t->waitForPosition(kStart));
    auto* prev = find<QToolButton>(*t, "prevBtn");
    prev->click();
    EXPECT_FALSE(t->panel()->isTaskRunning());
    EXPECT_TRUE(t->panel()->currentBoard()->histList.empty());
    EXPECT_EQ(t->panel()->queriedEpd(), kStart);
    // A move (1.d4, two games: rows below), Previous, a move, Begin.
    auto* table = find<QTableView>(*t, "tableView");
    selectMoveCell(*t, table, 1);
    find<QToolButton>(*t, "makeBtn")->click();
    ASSERT_TRUE(waitUntil([&] { return t->panel()->currentBoard()->histList.size() == 1; }, 10000));
    ASSERT_TRUE(t->waitForPosition(QString::fromStdString(t->panel()->currentBoard()->getEPD(true, false, false))));
    prev->click();
    ASSERT_TRUE(t->waitForPosition(kStart));
    EXPECT_TRUE(t->panel()->currentBoard()->histList.empty());
    selectMoveCell(*t, table, 2);
    find<QToolButton>(*t, "makeBtn")->click();
    ASSERT_TRUE(waitUntil([&] { return t->panel()->currentBoard()->histList.size() == 1; }, 10000));
    find<QToolButton>(*t, "beginBtn")->click();
    ASSERT_TRUE(t->waitForPosition(kStart));
    EXPECT_TRUE(t->panel()->currentBoard()->histList.empty());
}

TEST_F(TreePanel, KeysOfTheFlatTable)
{
    auto t = open(kThreeFirstMoves);
    ASSERT_TRUE(t->waitForPosition(kStart));
    auto* table = find<TreeNodeTableView>(*t, "tableView");
    table->setFocus();
    auto selectedRow = [table] {
        const QModelIndexList rows = table->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? -1 : rows.first().row();
    };
    // S stands for Down: the first row, then down one.
    QTest::keyClick(table, Qt::Key_S);
    EXPECT_EQ(selectedRow(), 1);
    QTest::keyClick(table, Qt::Key_End);
    EXPECT_EQ(selectedRow(), 2);
    QTest::keyClick(table, Qt::Key_PageUp);
    EXPECT_EQ(selectedRow(), 0);
    QTest::keyClick(table, Qt::Key_W);
    EXPECT_EQ(selectedRow(), 0);
    // Left and Right (A and D) move between cells here, making no move.
    const int column = table->currentIndex().column();
    QTest::keyClick(table, Qt::Key_D);
    EXPECT_EQ(table->currentIndex().column(), column + 1);
    QTest::keyClick(table, Qt::Key_A);
    EXPECT_EQ(table->currentIndex().column(), column);
    EXPECT_TRUE(t->panel()->currentBoard()->histList.empty());
    // Enter makes the selected row's move.
    const QString move = shownCell(*t, 0, "Move").data().toString();
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return t->panel()->currentBoard()->histList.size() == 1; }, 10000));
    EXPECT_EQ(QString::fromStdString(t->panel()->currentBoard()->histList[0].moveString), move);
    ASSERT_TRUE(waitUntil([&] { return !t->panel()->isTaskRunning() && t->panel()->queriedEpd() != kStart; }));
    // Shift+Tab goes back one move, Home to the start.
    QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return t->panel()->currentBoard()->histList.empty(); }, 10000));
    ASSERT_TRUE(t->waitForPosition(kStart));
    selectMoveCell(*t, table, 1);
    QTest::keyClick(table, Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return t->panel()->currentBoard()->histList.size() == 1; }, 10000));
    QTest::keyClick(table, Qt::Key_Home);
    ASSERT_TRUE(waitUntil([&] { return t->panel()->currentBoard()->histList.empty(); }, 10000));
    ASSERT_TRUE(t->waitForPosition(kStart));
}

TEST_F(TreePanel, FlatSwitchIsKept)
{
    {
        auto t = open(kOneOfEach);
        auto* flat = find<QCheckBox>(*t, "flatViewCheckBox");
        EXPECT_TRUE(flat->isChecked());
        EXPECT_TRUE(find<QTableView>(*t, "tableView")->isVisible());
        flat->setChecked(false);
        EXPECT_FALSE(find<QTableView>(*t, "tableView")->isVisible());
        EXPECT_TRUE(find<QTreeView>(*t, "treeView")->isVisible());
    }
    // Written to the file: a new settings object reads it back.
    settings = std::make_unique<Settings>(iniPath, std::make_unique<MemorySecretStore>());
    settings->load();
    DbTreeCtrlWidget panel;
    EXPECT_FALSE(panel.isFlatTree());
}

TEST_F(TreePanel, RecreateAsksAndOnYesShowsTheStartPanel)
{
    auto t = open(kOneOfEach);
    ASSERT_TRUE(t->waitForPosition(kStart));
    qvgtest::PromptRecorder prompts;
    prompts.answerYes = false;
    find<QToolButton>(*t, "createTreeBtn")->click();
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].text, "Current tree data will be deleted then recreate a new one!\nAre you sure?");
    EXPECT_EQ(t->panel()->getMode(), 3);
    prompts.answerYes = true;
    find<QToolButton>(*t, "createTreeBtn")->click();
    EXPECT_EQ(t->panel()->getMode(), 1);
    EXPECT_TRUE(find<QWidget>(*t, "startWidget")->isVisible());
    EXPECT_EQ(find<QPushButton>(*t, "startBtn")->text(), "Start creating tree");
}

TEST_F(TreePanel, Chess960BeginSelectsTheFirstStartPositionAndSortsFollowTheHeader)
{
    QVG_REQUIRE_DATA("pgn/cutechess-fischerrandom.pgn", pgn);
    auto t = open(tablestest::readText(pgn), 3, quorvel::ChessVariant::chess960);
    auto* positions = find<QTableView>(*t, "pos960TableView");
    ASSERT_TRUE(waitUntil([&] { return positions->isVisible() && positions->selectionModel() &&
                                       positions->selectionModel()->hasSelection(); }, 10000));
    auto* model = static_cast<Chess960PositionTableModel*>(positions->model());
    EXPECT_EQ(positions->selectionModel()->selectedRows().first().row(), 0);
    EXPECT_TRUE(positions->isColumnHidden(4));
    ASSERT_TRUE(waitUntil([&] { return !t->panel()->isTaskRunning() && !t->panel()->queriedEpd().isEmpty(); }));
    EXPECT_TRUE(QString::fromStdString(model->rows[0].fen).startsWith(t->panel()->queriedEpd().section(' ', 0, 0)));
    // The tree view stays empty for Chess960.
    EXPECT_EQ(t->panel()->treeModel()->rowCount(), 0);
    positions->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_EQ(model->rows[0].number, 959);
    positions->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    EXPECT_EQ(model->rows[0].number, 0);
    // A start position of the games shows its first moves.
    int gameRow = -1;
    QSqlQuery q(t->main.mDb);
    ASSERT_TRUE(q.exec("SELECT FEN FROM Games LIMIT 1") && q.next());
    const std::string gameFen = q.value(0).toString().toStdString();
    for (size_t r = 0; r < model->rows.size(); r++)
        if (model->rows[r].fen.substr(0, model->rows[r].fen.find(' ')) == gameFen.substr(0, gameFen.find(' ')))
            gameRow = static_cast<int>(r);
    ASSERT_GE(gameRow, 0);
    positions->selectRow(gameRow);
    ASSERT_TRUE(waitUntil([&] { return !t->panel()->isTaskRunning() && t->rows()->rowCount() == 1; }));
}

// The panel's connection was the window's clone, made on the interface
// thread and then used by the panel's task thread for every position query
// and the build; it is now made, used and closed on the task's thread alone.
TEST_F(TreePanel, TheConnectionBelongsToTheTasksThread)
{
    auto t = open(kOneOfEach);
    ASSERT_TRUE(t->waitForPosition(kStart));
    DbTreeCtrlWidget* panel = t->panel();
    ASSERT_TRUE(panel->mDb.isOpen());
    QThread* task = panel->mDb.driver()->thread();
    EXPECT_NE(task, QThread::currentThread());
    EXPECT_EQ(t->main.mDb.driver()->thread(), QThread::currentThread());

    // A database without a tree: built, then queried, all on that thread.
    const QString bare = QString::fromStdString(dir.file("bare.kelbo.db3"));
    ASSERT_TRUE(makeTreeDb(bare, kThreeFirstMoves, 0));
    t->main.closeDb();
    ASSERT_TRUE(t->main.openKELBO(bare, QString()));
    t->main.queryInfoTable();
    t->tab->cloneDataFrom(&t->main);
    emit t->tab->signalAfterLoadingDb(true);
    EXPECT_EQ(panel->getMode(), 1);
    EXPECT_EQ(panel->mDb.driver()->thread(), task);
    panel->startCreateTree(3, 1);
    ASSERT_TRUE(waitUntil([panel] { return !panel->isTaskRunning() && panel->getMode() == 3; }, 20000));
    EXPECT_EQ(panel->mDb.driver()->thread(), task);
    panel->afterLoadingDb(true);
    ASSERT_TRUE(t->waitForPosition(kStart));
    EXPECT_EQ(t->shownMoves(), QStringList({"e4", "d4", "c4"}));
    EXPECT_EQ(panel->mDb.driver()->thread(), task);
}
