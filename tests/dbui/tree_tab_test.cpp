// The Tree tab: the games behind a flat-table cell or a tree node, the game
// of a row of the sorted list, the SQL function of the list, and a build
// started and stopped from the start panel.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

#include "cellcounter.h"
#include "dbui/tables/dbtablemodel.h"
#include "dbui/tree/dbtreeitemmodel.h"
#include "gamedb/tree/idblob.h"
#include "treefixture.h"

using namespace treeui;

namespace {

// Game IDs 1-6: 1.e4 by 1, 2, 4 (won, drawn, lost), 1.d4 by 3, 5, 6.
const std::string kListGames = treeGame("1-0", "1. e4 e5") + treeGame("1/2-1/2", "1. e4 c5") +
                               treeGame("1-0", "1. d4 d5") + treeGame("0-1", "1. e4 e6") +
                               treeGame("0-1", "1. d4 d5") + treeGame("*", "1. d4 Nf6");

// Each call of open() builds a database file of its own, named from a running counter, so two tabs
// opened in one test have the same games under the same IDs but share no file. `path` names the
// file made last.
class TreeTabTest : public qvgtest::SettingsFixture {
protected:
    // With depth 0, makeTreeDb returns before its tree job, so the file has games but no tree and
    // the tab comes up on its start panel. A failed build is reported with EXPECT because ASSERT
    // needs a void function; the tab is made all the same. It has to be shown, since the
    // isVisible() checks on its children are false under a hidden parent.
    std::unique_ptr<TreeTab> open(const std::string& games, int depth)
    {
        path = QString::fromStdString(dir.file("g" + std::to_string(++made) + ".kelbo.db3"));
        EXPECT_TRUE(makeTreeDb(path, games, depth));
        auto tab = std::make_unique<TreeTab>(path);
        tab->tab->show();
        return tab;
    }
    int made = 0;
    QString path;
};

// The IDs of the next list the tab shows after `before` lists.
QVector<qint64> listedIds(TreeTab& t, int before)
{
    // `before` has to be read ahead of the selection that asks for the list; read later, it could
    // already count that list and the wait would run out. The row count and the busy flag are
    // checked too, as a list can be counted before its rows are settled. A timeout gives {-1},
    // which no game has as its ID, so the caller's comparison fails.
    if (!waitUntil([&] { return t.tab->listsShown() > before && t.tab->gameList()->isRowCountKnown() &&
                                !t.tab->gameList()->isBusy(); }, 20000))
        return {-1};
    return t.tab->gameList()->ids();
}

// Selects the cell of the shown flat-table row with that move, in a column.
void selectCell(TreeTab& t, const QString& move, const char* column)
{
    // Rows are looked up in the view's own model, so `r` is a row as shown, whatever the sorting.
    // Column numbers come from the record of the rows model, which needs both models to have their
    // columns in the same order.
    auto* table = t.tab->findChild<QTableView*>("tableView");
    const int moveColumn = t.rows()->record().indexOf("Move");
    for (int r = 0; r < table->model()->rowCount(); r++) {
        if (table->model()->index(r, moveColumn).data().toString() != move) continue;
        // ClearAndSelect leaves just this cell selected. Selecting the cell that is selected
        // already changes nothing, so Qt sends no signal and no new list would follow; callers
        // move to another cell each time.
        table->selectionModel()->select(table->model()->index(r, t.rows()->record().indexOf(column)),
                                        QItemSelectionModel::ClearAndSelect);
        return;
    }
    // This doesn't end the test: the caller goes on to listedIds(), which waits for a list that
    // nobody asked for.
    ADD_FAILURE() << "no row " << move.toStdString();
}

}  // namespace

TEST_F(TreeTabTest, CellsListTheirSetsAndTheSortedListShowsItsGame)
{
    auto t = open(kListGames, 3);
    ASSERT_TRUE(t->waitForPosition(kStart));
    // The games with 1.e4 are 1 (1-0), 2 (1/2-1/2) and 4 (0-1), so the three result columns split
    // the set one game each. The Move cell stands for the whole row and lists the same games as
    // Total.
    const struct {
        const char* column;
        QVector<qint64> ids;
    } cases[] = {{"Win", {1}}, {"Draw", {2}}, {"Loss", {4}}, {"Move", {1, 2, 4}}, {"Total", {1, 2, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const int before = t->tab->listsShown();
        selectCell(*t, "e4", c.column);
        EXPECT_EQ(listedIds(*t, before), c.ids);
        // The ID set kept by the tab has to agree with the list shown, not just the rows of the
        // model.
        EXPECT_EQ(t->tab->currentIdSet().size(), static_cast<size_t>(c.ids.size()));
    }
    int before = t->tab->listsShown();
    // The 1.d4 games are 3 (1-0), 5 (0-1) and 6 (*). Game 6 is the one expected here, so an
    // unfinished game counts as a draw.
    selectCell(*t, "d4", "Draw");
    EXPECT_EQ(listedIds(*t, before), QVector<qint64>({6}));

    // The list sorted by game ID, descending: its first row is game 4.
    before = t->tab->listsShown();
    selectCell(*t, "e4", "Move");
    ASSERT_EQ(listedIds(*t, before).size(), 3);
    auto* list = t->tab->findChild<QTableView*>("gameListTableView");
    const int gid = t->tab->gameList()->record().indexOf("GID");
    // indexOf() gives -1 for a column that is not there, and sorting by -1 would mean no sorting
    // at all.
    ASSERT_GE(gid, 0);
    list->sortByColumn(gid, Qt::DescendingOrder);
    // The sorted rows come in later than the call. Row 0 has to be loaded before it is selected,
    // or its record would not yet be that of game 4.
    ASSERT_TRUE(waitUntil([&] { return t->tab->gameList()->sortColumn() == gid && t->tab->gameList()->isRowLoaded(0); }));
    QSqlRecord shown;
    QObject::connect(t->tab.get(), &DbTreeWidgetBase::signalShowGameWithSqlRecord,
                     [&](quorvel::ChessVariant, const QSqlRecord& record) { shown = record; });
    // The checks follow without a wait, so the signal has to be sent from within selectRow().
    list->selectRow(0);
    EXPECT_EQ(shown.value("GID").toInt(), 4);
    EXPECT_EQ(shown.value("Result").toString(), "0-1");
}

// A move's list of games reads its first page once per shown column, to
// size it to its contents; hidden columns, the moves and the rows not in yet
// are not read.
TEST_F(TreeTabTest, AListSizesEachShownColumnOnceToItsFirstPage)
{
    // One full page and 44 games more, so the list has rows past its first page, whose cells the
    // sizing must leave alone.
    const int games = DbTableModel::pageSize + 44;
    std::string pgn;
    // All games start with 1.e4, so the Total cell of that single row lists every one of them.
    for (int g = 0; g < games; ++g) pgn += treeGame(g % 2 ? "1-0" : "0-1", "1. e4 e5");
    path = QString::fromStdString(dir.file("list.kelbo.db3"));
    ASSERT_TRUE(makeTreeDb(path, pgn, 2));
    // Not shown: only the sizing reads cells, no painting.
    TreeTab t(path);
    ASSERT_TRUE(t.waitForPosition(kStart));
    auto* view = t.tab->findChild<QTableView*>("gameListTableView");
    // A view doesn't own its item delegate, so the old one lives on while the counter is in its
    // place. It is put back as soon as the list is in, which keeps later reads of cells out of the
    // count.
    QAbstractItemDelegate* const delegate = view->itemDelegate();
    CellCounter counter;
    view->setItemDelegate(&counter);
    const int before = t.tab->listsShown();
    selectCell(t, "e4", "Total");
    ASSERT_EQ(listedIds(t, before).size(), games);
    view->setItemDelegate(delegate);
    DbTableModel* model = t.tab->gameList();
    EXPECT_GE(expectShownColumnsSizedOnce(*view, *model, counter, DbTableModel::pageSize), 3);
}

TEST_F(TreeTabTest, TreeNodeCellsListTheirSets)
{
    auto t = open(kListGames, 3);
    ASSERT_TRUE(t->waitForPosition(kStart));
    DbTreeItemModel* model = t->panel()->treeModel();
    // The nodes load in the background. Before both first moves are there, index(0, column) would
    // be invalid and the selection would do nothing.
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading() && model->rowCount() == 2; }));
    auto* view = t->tab->findChild<QTreeView*>("treeView");
    // Rows d4 (3, 5, 6) then e4 (1, 2, 4).
    for (int column : {0, 2, 3, 4}) {
        SCOPED_TRACE(column);
        const int before = t->tab->listsShown();
        view->selectionModel()->select(model->index(0, column), QItemSelectionModel::ClearAndSelect);
        // Row 0 is d4: column 2 lists its win (game 3), column 3 its draw (game 6, result *),
        // column 4 its loss (game 5). Column 0 falls through to the whole set.
        const QVector<qint64> want = column == 2 ? QVector<qint64>{3} : column == 3 ? QVector<qint64>{6}
                                   : column == 4 ? QVector<qint64>{5} : QVector<qint64>{3, 5, 6};
        EXPECT_EQ(listedIds(*t, before), want);
    }
}

TEST_F(TreeTabTest, TheListsSqlFunction)
{
    auto t = open(kListGames, 3);
    ASSERT_TRUE(t->waitForPosition(kStart));
    selectCell(*t, "e4", "Move");
    // 0 will do as the earlier count, because the tab is new and this is the first cell selected
    // in it.
    ASSERT_EQ(listedIds(*t, 0).size(), 3);
    // SQLite knows an added function only on the connection it was registered on, so the queries
    // below have to go over the list's own connection.
    QSqlDatabase db = t->tab->gameListConnection();
    ASSERT_TRUE(db.isOpen());
    // Gives all values of all rows in one line, parted by spaces, with NULL spelled out. A failed
    // statement gives an empty text, as does one without rows, so `error` is what tells them
    // apart.
    auto ask = [&db](const QString& sql, QString* error = nullptr) {
        QSqlQuery q(db);
        QString out;
        if (!q.exec(sql)) {
            if (error) *error = q.lastError().databaseText();
            return out;
        }
        while (q.next())
            for (int c = 0; c < q.record().count(); c++) out += (q.value(c).isNull() ? "NULL" : q.value(c).toString()) + " ";
        return out.trimmed();
    };
    // The list holds games 1, 2 and 4, so 3 is the one that is not in the set.
    EXPECT_EQ(ask("SELECT treeInResultSet(1), treeInResultSet(3), treeInResultSet(4)"), "1 0 1");
    // A second argument is no SQL error: the statement runs and the function gives NULL.
    EXPECT_EQ(ask("SELECT treeInResultSet(1, 2)"), "NULL");
    QString error;
    // The text '1' is not turned into the number 1; the whole statement fails.
    EXPECT_EQ(ask("SELECT treeInResultSet('1')", &error), "");
    EXPECT_EQ(error, "invalid argument");
    // The kept text of the list gives its games.
    EXPECT_EQ(ask("SELECT GID FROM (" + t->tab->gameListSql() + ") ORDER BY GID"), "1 2 4");

    // Two tabs keep their own ID sets.
    auto other = open(kListGames, 3);
    ASSERT_TRUE(other->waitForPosition(kStart));
    // The other tab now holds 3, 5 and 6. Were the set shared between the tabs, the first tab's
    // statement would give "3 5 6" from here on.
    selectCell(*other, "d4", "Move");
    ASSERT_EQ(listedIds(*other, 0).size(), 3);
    EXPECT_EQ(ask("SELECT GID FROM (" + t->tab->gameListSql() + ") ORDER BY GID"), "1 2 4");
    QSqlDatabase otherDb = other->tab->gameListConnection();
    QSqlQuery q(otherDb);
    ASSERT_TRUE(q.exec("SELECT count(*) FROM Games WHERE treeInResultSet(ID)") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    // Closing one tab must leave the function and the set of the other in working order.
    other.reset();
    EXPECT_EQ(ask("SELECT GID FROM (" + t->tab->gameListSql() + ") ORDER BY GID"), "1 2 4");
}

// The blob is a row of 4-byte little-endian numbers: 01000000 is 1 and 02000000 is 2. In the
// second call 7 / 4 leaves one whole ID, and the three bytes after it are dropped rather than read
// as a short number.
TEST(TreeTabBlobs, EightBytesTwoIdsSevenBytesOne)
{
    std::vector<int32_t> ids;
    DbTreeWidget::byteArrayToIdSet(ids, QByteArray::fromHex("0100000002000000"));
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
    ids.clear();
    DbTreeWidget::byteArrayToIdSet(ids, QByteArray::fromHex("01000000020000"));
    EXPECT_EQ(ids, (std::vector<int32_t>{1}));
}

TEST_F(TreeTabTest, BuildFromTheStartPanelAndStopIt)
{
    std::string games;
    // Every third game (i = 0, 3, ... 39) is 1.d4, which makes 14 of them against 26 with 1.e4, so
    // a tree of depth 1 has exactly two moves to show.
    for (int i = 0; i < 40; i++) games += treeGame(i % 2 ? "1-0" : "0-1", i % 3 ? "1. e4 e5 2. Nf3" : "1. d4 d5");
    auto t = open(games, 0);
    auto* start = t->tab->findChild<QPushButton*>("startBtn");
    EXPECT_EQ(t->panel()->getMode(), 1);
    EXPECT_TRUE(t->tab->findChild<QWidget*>("startWidget")->isVisible());
    EXPECT_FALSE(t->tab->findChild<QWidget*>("splitter")->isVisible());
    EXPECT_EQ(start->text(), "Start creating tree");

    // The window's part: close the queries, then start the task.
    QList<int> asked;
    // The tab doesn't start the job by itself: it asks for all queries to be closed and goes on at
    // signalDoTask. Both happen inside click(), so `asked` can be checked right after it.
    QObject::connect(t->tab.get(), &DbTreeWidgetBase::signalRequestCloseAllQueries, [&](int code) {
        asked << code;
        emit t->tab->signalDoTask();
    });
    QStringList buttonTexts;
    QObject::connect(t->panel(), &DbTreeCtrlWidget::signalModeChanged, [&] { buttonTexts << start->text(); });
    QStringList messages;
    QObject::connect(t->tab.get(), &DbTreeWidgetBase::signalMessage,
                     [&](const QString& text, MsgType) { messages << text; });
    t->tab->findChild<QSpinBox*>("depthSpinBox")->setValue(1);
    start->click();
    EXPECT_EQ(asked, QList<int>({123}));
    // The end arrives queued: the message, then the tab's new mode.
    ASSERT_TRUE(waitUntil([&] { return t->tab->findChild<QWidget*>("splitter")->isVisible(); }, 20000));
    EXPECT_EQ(t->panel()->getMode(), 3);
    // value(0) gives an empty text when no mode change came, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(buttonTexts.value(0), "Stop creating tree");
    EXPECT_TRUE(messages.contains("Tree created.")) << messages.join("|").toStdString();
    ASSERT_TRUE(t->waitForPosition(kStart));
    QStringList moves = t->shownMoves();
    moves.sort();
    EXPECT_EQ(moves, QStringList({"d4", "e4"}));

    // Recreate at depth 3, stopped by the button at once: the depth-1 tree stays.
    messages.clear();
    // While the mode is 2 a build is running and the same button stops it. Clicking from within
    // the signal stops the build at its very start. Without the test of the mode, the click would
    // also come at the other changes, where the button doesn't mean stop.
    QObject::connect(t->panel(), &DbTreeCtrlWidget::signalModeChanged, [&] {
        if (t->panel()->getMode() == 2) start->click();
    });
    {
        // The recorder is there for this block only, so it takes the prompts of the recreate
        // button and not those of the build below.
        qvgtest::PromptRecorder yes;
        t->panel()->on_createTreeBtn_clicked(false);
    }
    t->tab->findChild<QSpinBox*>("depthSpinBox")->setValue(3);
    start->click();
    ASSERT_TRUE(waitUntil([&] { return messages.contains("Tree creation stopped; the earlier tree is kept") &&
                                       t->tab->findChild<QWidget*>("splitter")->isVisible(); }, 20000));
    EXPECT_FALSE(messages.contains("Tree created.")) << messages.join("|").toStdString();
    EXPECT_TRUE(messages.contains("Tree creation stopped; the earlier tree is kept")) << messages.join("|").toStdString();
    QSqlQuery q(t->main.mDb);
    // A tree of depth 1 has rows for the start position alone. Any other EPD would be left over
    // from the stopped build of depth 3, so the count has to be 0.
    ASSERT_TRUE(q.exec("SELECT count(*), max(length(EPD)) FROM Tree WHERE EPD != '" + kStart + "'") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(TreeTabTest, AKeyedDatabaseBuildsItsTreeWithItsKey)
{
    const QString keyed = QString::fromStdString(dir.file("keyed.kelbo.db3"));
    // Depth 0 leaves the tree to the tab's own job, which then has to open the file with the key.
    // The key contains a single quote, which would end an SQL string early if it were not escaped.
    ASSERT_TRUE(makeTreeDb(keyed, kListGames, 0, quorvel::ChessVariant::standard, "s3cret'key"));
    TreeTab t(keyed, "s3cret'key");
    ASSERT_TRUE(t.main.mDb.isOpen());
    QStringList messages;
    QObject::connect(t.tab.get(), &DbTreeWidgetBase::signalMessage,
                     [&](const QString& text, MsgType) { messages << text; });
    t.panel()->startCreateTree(2, 1);
    // Waiting for an error as well ends a failed build at once, and the next check prints its text
    // instead of a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return messages.contains("Tree created.") || !messages.filter("Error").isEmpty(); },
                          20000));
    EXPECT_TRUE(messages.filter("Error").isEmpty()) << messages.join("|").toStdString();
    ASSERT_TRUE(t.waitForPosition(kStart));
    EXPECT_EQ(t.shownMoves(), QStringList({"d4", "e4"}));
}
