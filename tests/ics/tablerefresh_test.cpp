// The chess-server tables' refresh after the text waiting to be read: a
// list read whole is parsed and handed on in slices, and the columns are
// sized in slices to the widths Qt's own sizing gives, neither while text
// (or work that goes first) is waiting.
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "ics/ui/icscolumnsizer.h"
#include "ics/core/icslines.h"
#include "ics/core/icsmng.h"
#include "ics/ui/icslistlanding.h"
#include "mockserver.h"

using icstest::waitFor;

namespace {

// The tests run the column sizer and the list landing on the event loop and compare the result
// with the same work done at once, by Qt's resizeColumnToContents or IcsMng's player_sort. Both
// classes are given a function that says whether text is waiting; the tests hold work back by
// letting it return true and release it with false. pending() tells when the work is over, and
// waitFor with a condition that stays false just lets the given time pass.
constexpr int columns = 3;

// clear() takes the columns and headers away too, so both are set again before the rows. A longRow
// of -1 matches no row. The ratings run from 1200 to 1999, four digits each, so the rows' width
// differs mainly in the first column. The model owns the items once appended.
void fill(QStandardItemModel& model, int rows, int longRow, const QString& longText)
{
    model.clear();
    model.setColumnCount(columns);
    model.setHorizontalHeaderLabels({"Player", "Elo", "A rather wide header"});
    for (int r = 0; r < rows; r++) {
        QList<QStandardItem*> row;
        row << new QStandardItem(r == longRow ? longText : QStringLiteral("Player%1").arg(r))
            << new QStandardItem(QString::number(1200 + r % 800)) << new QStandardItem(QStringLiteral("U"));
        model.appendRow(row);
    }
}

// Both views show one model at one size, so a difference in width can only come from how they were
// sized. The model is declared first and so outlives the views.
struct Views {
    QStandardItemModel model;
    QTableView qt, sliced;
    Views()
    {
        for (QTableView* v : {&qt, &sliced}) {
            v->setModel(&model);
            v->horizontalHeader()->setStretchLastSection(true);
            v->resize(600, 400);
            v->show();
        }
    }
};

bool sizerDone(const IcsColumnSizer& sizer)
{
    return waitFor([&] { return !sizer.pending(); }, 10000);
}

TEST(IcsTableRefresh, SlicedSizesAreQtsOwn)
{
    qvgtest::ensureGuiApp();
    const QString wide(60, 'W');
    struct Case {
        const char* name;
        int rows;
        // Qt measures about a thousand rows for a column by default. Row 700 therefore widens the
        // column and row 1200 does not; a sizer that measured all 1500 rows would come out wider
        // than Qt in the last case.
        int longRow;   // -1: none
    } cases[] = {
        {"a few rows", 3, 1},
        {"no rows", 0, -1},
        {"a wide name in the first thousand rows", 1500, 700},
        {"a wide name past them, left out by both", 1500, 1200},
    };
    for (const Case& c : cases) {
        Views v;
        fill(v.model, c.rows, c.longRow, wide);
        for (int col = 0; col < columns; col++) v.qt.resizeColumnToContents(col);
        // No waiting function is given here, so nothing holds the sizing back.
        IcsColumnSizer sizer(&v.sliced, columns, nullptr);
        sizer.request();
        ASSERT_TRUE(sizerDone(sizer)) << c.name;
        for (int col = 0; col < columns; col++)
            EXPECT_EQ(v.sliced.columnWidth(col), v.qt.columnWidth(col)) << c.name << ", column " << col;
        // Without rows there is no row 0 whose height could be compared.
        if (c.rows > 0) { EXPECT_EQ(v.sliced.verticalHeader()->defaultSectionSize(), v.sliced.rowHeight(0)) << c.name; }
    }
}

TEST(IcsTableRefresh, SizingWaitsForTheTextAndStartsAgainOnANewList)
{
    qvgtest::ensureGuiApp();
    Views v;
    fill(v.model, 1500, -1, QString());
    bool waiting = true;
    IcsColumnSizer sizer(&v.sliced, columns, [&] { return waiting; });
    // Read before the request, so a resize made while text waits would show.
    const int before = v.sliced.columnWidth(0);
    sizer.request();
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(sizer.pending());
    EXPECT_EQ(v.sliced.columnWidth(0), before);

    // One slice of the first list, then a new list whose first row is wide:
    // the sizing starts again and sees it.
    waiting = false;
    // One pass of the event loop lets the sizer begin but not finish 1500 rows; if it were done
    // already, the second request would restart nothing.
    QCoreApplication::processEvents();
    ASSERT_TRUE(sizer.pending()) << "the first list was sized in one slice: the case shows nothing";
    // Row 0 belongs to the part measured first, so a sizing that merely went on from where it
    // stood would miss the new width.
    v.model.item(0, 0)->setText(QString(60, 'W'));
    sizer.request();
    ASSERT_TRUE(sizerDone(sizer));
    // Qt sizes its view only now, after the text has changed, so that both views measure the same
    // rows.
    for (int col = 0; col < columns; col++) v.qt.resizeColumnToContents(col);
    EXPECT_EQ(v.sliced.columnWidth(0), v.qt.columnWidth(0));
    EXPECT_GT(v.sliced.columnWidth(0), before);
}

TEST(IcsTableRefresh, ListsLandAfterTheTextInTheServersOrderTheNewestOfEachKind)
{
    qvgtest::ensureGuiApp();
    bool waiting = true;
    QStringList landed;
    QList<IcsGame> games;
    QList<IcsPlayer> players;
    // The empty functions are the sort orders of games and players; without them the rows stay as
    // the server sent them.
    IcsListLanding lists(
        [&] { return waiting; }, {},
        [&](const QList<IcsGame>& g) {
            landed << "games";
            games = g;
        },
        {},
        [&](const QList<IcsPlayer>& p) {
            landed << "players";
            players = p;
        });
    const QString row = "%1 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11";
    lists.addGames({row.arg(1), row.arg(2)});
    // One line of the players list holds two players side by side, so two rows are expected from
    // it.
    lists.addPlayers({"1803.Fred(U)   1702 Bob"});
    // A newer games list replaces the one not handed on; a row that does
    // not parse (a wild game) is left out.
    lists.addGames({row.arg(3), "  4 1600 Alpha 1700 Beta [ wr  2  12] 2:05 - 1:57 (39-39) W: 20", row.arg(5)});
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(landed.isEmpty());
    EXPECT_TRUE(lists.pending());

    waiting = false;
    ASSERT_TRUE(waitFor([&] { return !lists.pending(); }, 5000));
    // The games come first although their newer list was added after the players, and they land
    // once, not twice.
    EXPECT_EQ(landed, (QStringList{"games", "players"}));
    ASSERT_EQ(games.size(), 2);
    EXPECT_EQ(games.at(0).gameNumber, 3);
    EXPECT_EQ(games.at(1).gameNumber, 5);
    ASSERT_EQ(players.size(), 2);
    EXPECT_EQ(players.at(1).name, "Bob");

    // Dropped lists (a new login) never land.
    landed.clear();
    lists.addGames({row.arg(6)});
    // Called while the list still waits; pending() must then be false without the list having
    // landed.
    lists.clear();
    waitFor([] { return false; }, 50);
    EXPECT_TRUE(landed.isEmpty());
    EXPECT_FALSE(lists.pending());
}

TEST(IcsTableRefresh, ALongListLandsInItsTablesOrderSortedASliceAtATime)
{
    qvgtest::ensureGuiApp();
    QStringList lines;
    // The first rating is scattered over 1000 to 2499: i = 1 gives 7919 % 1500 = 419, so 1419. The
    // second takes only three values, which leaves over a thousand players level on each, so the
    // order among equals is tested too.
    for (int i = 0; i < 4000; i++)
        lines << QStringLiteral("%1.Player%2(U)  %3.guest%4").arg(1000 + i * 7919 % 1500).arg(i).arg(1200 + i % 3).arg(i);
    // Counts how often the landing asks whether text is waiting. More than two questions show that
    // the work was split up.
    int slices = 0;
    QList<IcsPlayer> landed;
    IcsListLanding lists(
        [&] {
            slices++;
            return false;
        },
        {}, [](const QList<IcsGame>&) {},
        [](const QList<IcsPlayer>& rows) { return IcsMng::playerOrder(rows, 1, Qt::DescendingOrder); },
        [&](const QList<IcsPlayer>& rows) { landed = rows; });
    lists.addPlayers(lines);
    ASSERT_TRUE(waitFor([&] { return !lists.pending(); }, 20000));
    // The order a table click gives the same list at once.
    IcsMng mng;
    for (const QString& line : lines) mng.playerList += ics::parsePlayersLine(line);
    // The same column and direction as the order function above; with others the comparison would
    // mean nothing.
    mng.player_sort(1, Qt::DescendingOrder);
    ASSERT_EQ(landed.size(), 8000);
    // Every name is different, so equal names at each place mean the same order, ties included.
    // The first mismatch ends the test rather than printing thousands.
    for (int i = 0; i < landed.size(); i++) ASSERT_EQ(landed.at(i).name, mng.playerList.at(i).name) << i;
    EXPECT_GT(slices, 2);
}

}  // namespace
