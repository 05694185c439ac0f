// The expanding model of table Tree and the win/draw/loss bars: Qt's model
// tester while levels load, positions found by their EPD, transpositions,
// Chess960, and the bar's pixels painted into an image.
#include <gtest/gtest.h>

#include <array>

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QSqlDriver>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QThread>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dbui/tree/dbtreedelegates.h"
#include "dbui/tree/dbtreeitem.h"
#include "dbui/tree/dbtreeitemmodel.h"
#include "treefixture.h"

using namespace treeui;

namespace {

class TreeModel : public qvgtest::SettingsFixture {
protected:
    QString dbPath(const char* name) const { return QString::fromStdString(dir.file(name)); }
};

// The children of an item by their move texts (column 0) and totals.
QStringList treeChildren(DbTreeItemModel& model, const QModelIndex& parent)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); r++)
        out << model.index(r, 0, parent).data().toString() + ":" + model.index(r, 5, parent).data().toString();
    return out;
}

QModelIndex childNamed(DbTreeItemModel& model, const QModelIndex& parent, const QString& move)
{
    for (int r = 0; r < model.rowCount(parent); r++)
        if (model.index(r, 0, parent).data().toString() == move) return model.index(r, 0, parent);
    return QModelIndex();
}

bool loadLevel(DbTreeItemModel& model, const QModelIndex& index)
{
    model.fetchMore(index);
    return waitUntil([&model] { return !model.isLoading(); }, 20000);
}

}  // namespace

TEST_F(TreeModel, TesterWhileThreeLevelsLoad)
{
    const QString path = dbPath("m.kelbo.db3");
    ASSERT_TRUE(makeTreeDb(path, threeResults(), 4));
    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(path, QString()));
    source.queryInfoTable();
    DbTreeItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(model.setDb(&source));
    ASSERT_TRUE(waitUntil([&model] { return !model.isLoading() && model.rowCount() > 0; }, 20000));
    // SAN is the notation of the settings by default.
    EXPECT_EQ(treeChildren(model, QModelIndex()).join(","), QStringList({"d4:2", "e4:3"}).join(","))
        << treeChildren(model, QModelIndex()).join(",").toStdString();
    const QModelIndex e4 = childNamed(model, QModelIndex(), "e4");
    ASSERT_TRUE(e4.isValid());
    EXPECT_TRUE(model.hasChildren(e4));
    ASSERT_TRUE(loadLevel(model, e4));
    EXPECT_EQ(treeChildren(model, e4).join(","), "c5:1,e5:2");
    // c5 was played once: its level is empty, and the expander goes.
    const QModelIndex c5 = childNamed(model, e4, "c5");
    // An invalid index would stand for the root and show its rows.
    ASSERT_TRUE(c5.isValid());
    ASSERT_TRUE(loadLevel(model, c5));
    EXPECT_FALSE(model.hasChildren(c5));
    const QModelIndex e5 = childNamed(model, e4, "e5");
    ASSERT_TRUE(e5.isValid());
    ASSERT_TRUE(loadLevel(model, e5));
    EXPECT_EQ(treeChildren(model, e5).join(","), "Nf3:2");
    const QModelIndex nf3 = childNamed(model, e5, "Nf3");
    ASSERT_TRUE(nf3.isValid());
    ASSERT_TRUE(loadLevel(model, nf3));
    EXPECT_EQ(treeChildren(model, nf3).join(","), "Nc6:1,Nf6:1");
    // A loaded item starts nothing again.
    EXPECT_FALSE(model.expand(model.itemOf(e4)));
    EXPECT_EQ(model.index(0, 1, nf3).data().toString(), "");
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), "WDL");
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), "3");

    // The line of a selection is blue and puts a board on its position.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    const QModelIndex nc6 = childNamed(model, nf3, "Nc6");
    ASSERT_TRUE(nc6.isValid());
    EXPECT_TRUE(model.selectionChanged(board.get(), nc6));
    EXPECT_EQ(board->histList.size(), 4u);
    EXPECT_EQ(model.data(e4, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(model.data(childNamed(model, QModelIndex(), "d4"), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::black));
}

// The three results' tree with its root level loaded, and another process
// that holds its file locked, so that a level asked for cannot be read until
// the lock goes.
class LockedTreeModel : public TreeModel {
protected:
    void SetUp() override
    {
        TreeModel::SetUp();
        path = dbPath("x.kelbo.db3");
        ASSERT_TRUE(makeTreeDb(path, threeResults(), 4));
        ASSERT_TRUE(source.openKELBO(path, QString()));
        source.queryInfoTable();
        model.setDb(&source);
        ASSERT_TRUE(waitUntil([this] { return !model.isLoading() && model.rowCount() > 0; }, 20000));
        d4 = childNamed(model, QModelIndex(), "d4");
        e4 = childNamed(model, QModelIndex(), "e4");
        ASSERT_TRUE(d4.isValid() && e4.isValid());
        lock.start("sqlite3", {"-batch", path});
        ASSERT_TRUE(lock.waitForStarted(10000));
        lock.write("BEGIN EXCLUSIVE;\n.print locked\n");
        ASSERT_TRUE(waitUntil([this] { return lock.canReadLine(); }, 20000));
        ASSERT_EQ(lock.readLine().trimmed(), "locked");
    }
    void unlock()
    {
        lock.write("ROLLBACK;\n.quit\n");
        lock.closeWriteChannel();
        ASSERT_TRUE(lock.waitForFinished(20000));
    }

    QString path;
    kelbo::DbRead source;
    DbTreeItemModel model;
    QModelIndex d4, e4;
    QProcess lock;
};

// Expanding an item while another item's level is read keeps both levels.
TEST_F(LockedTreeModel, ExpandWhileAnotherLevelLoadsKeepsBothLevels)
{
    EXPECT_TRUE(model.expand(model.itemOf(d4)));
    EXPECT_TRUE(model.expand(model.itemOf(e4)));
    EXPECT_TRUE(model.isLoading());
    unlock();

    ASSERT_TRUE(waitUntil([this] { return !model.isLoading(); }, 20000));
    EXPECT_EQ(treeChildren(model, d4).join(","), "d5:1,Nf6:1");
    EXPECT_EQ(treeChildren(model, e4).join(","), "c5:1,e5:2");
}

// Waiting for the load before the table changes leaves no read to follow:
// the level still waiting its turn is dropped and can be asked for again.
TEST_F(LockedTreeModel, WaitForLoadDropsTheLevelsWaitingTheirTurn)
{
    EXPECT_TRUE(model.expand(model.itemOf(d4)));
    EXPECT_TRUE(model.expand(model.itemOf(e4)));
    // No event is handled until the wait: d4's level is not attached yet.
    unlock();
    model.waitForLoad();

    ASSERT_TRUE(waitUntil([this] { return !model.isLoading(); }, 20000));
    EXPECT_EQ(treeChildren(model, d4).join(","), "d5:1,Nf6:1");
    EXPECT_EQ(model.rowCount(e4), 0);
    EXPECT_TRUE(model.hasChildren(e4));
    ASSERT_TRUE(model.canFetchMore(e4));
    ASSERT_TRUE(loadLevel(model, e4));
    EXPECT_EQ(treeChildren(model, e4).join(","), "c5:1,e5:2");
}

TEST_F(TreeModel, TranspositionsAndEnPassantFreeEpd)
{
    const QString path = dbPath("t.kelbo.db3");
    // 1.e4 e6 2.d4 and 1.d4 e6 2.e4 reach one position by two orders.
    const std::string games = treeGame("1-0", "1. e4 e6 2. d4 d5 3. Nc3") + treeGame("0-1", "1. e4 e6 2. d4 d5 3. Nd2") +
                              treeGame("1-0", "1. d4 e6 2. e4 d5 3. Nc3") + treeGame("1-0", "1. d4 e6 2. e4 d5 3. e5");
    ASSERT_TRUE(makeTreeDb(path, games, 6));
    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(path, QString()));
    source.queryInfoTable();
    DbTreeItemModel model;
    model.setDb(&source);
    ASSERT_TRUE(waitUntil([&model] { return !model.isLoading() && model.rowCount() > 0; }, 20000));
    const QModelIndex e4 = childNamed(model, QModelIndex(), "e4");
    ASSERT_TRUE(loadLevel(model, e4));
    // After 1.e4 no en passant is written: the rows are found.
    EXPECT_EQ(treeChildren(model, e4).join(","), "e6:2");
    const QModelIndex e6 = childNamed(model, e4, "e6");
    ASSERT_TRUE(loadLevel(model, e6));
    const QModelIndex d4 = childNamed(model, e6, "d4");
    ASSERT_TRUE(loadLevel(model, d4));
    // The position after 1.e4 e6 2.d4 is also that after 1.d4 e6 2.e4: one
    // child per Tree row, so d5 shows twice with each order's counts.
    EXPECT_EQ(treeChildren(model, d4).join(","), "d5:2,d5:2");
}

// Every load reads through one connection, opened on the thread that runs
// them all: never the caller's thread, and the same again after a new setDb.
TEST_F(TreeModel, LoadsShareOneThreadThatOwnsTheirConnection)
{
    const QString path = dbPath("o.kelbo.db3");
    ASSERT_TRUE(makeTreeDb(path, threeResults(), 4));
    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(path, QString()));
    source.queryInfoTable();
    DbTreeItemModel model;
    model.setDb(&source);
    ASSERT_TRUE(waitUntil([&model] { return !model.isLoading() && model.rowCount() > 0; }, 20000));
    ASSERT_TRUE(model.mDb.isOpen());
    QThread* owner = model.mDb.driver()->thread();
    EXPECT_NE(owner, QThread::currentThread());
    const QModelIndex e4 = childNamed(model, QModelIndex(), "e4");
    ASSERT_TRUE(loadLevel(model, e4));
    EXPECT_EQ(treeChildren(model, e4).join(","), "c5:1,e5:2");
    EXPECT_EQ(model.mDb.driver()->thread(), owner);

    model.setDb(&source);
    ASSERT_TRUE(waitUntil([&model] { return !model.isLoading() && model.rowCount() > 0; }, 20000));
    EXPECT_EQ(treeChildren(model, QModelIndex()).join(","), "d4:2,e4:3");
    EXPECT_EQ(model.mDb.driver()->thread(), owner);
    // The source's own connection stays where it was made.
    EXPECT_EQ(source.mDb.driver()->thread(), QThread::currentThread());
}

TEST_F(TreeModel, Chess960DatabaseLeavesTheViewEmpty)
{
    QVG_REQUIRE_DATA("pgn/cutechess-fischerrandom.pgn", pgn);
    const QString path = dbPath("c.kelbo.db3");
    ASSERT_TRUE(makeTreeDb(path, tablestest::readText(pgn), 3, quorvel::ChessVariant::chess960));
    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(path, QString()));
    source.queryInfoTable();
    ASSERT_EQ(source.chessVariant, quorvel::ChessVariant::chess960);
    DbTreeItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setDb(&source);
    waitUntil([&model] { return !model.isLoading(); }, 5000);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasChildren());
}

namespace {

// One bar painted at (x1, y1)-(x2, y2) on white, as the table delegate does.
QImage paintBar(int win, int draw, int loss, QRect rect = QRect(QPoint(10, 5), QPoint(109, 24)))
{
    QImage image(130, 40, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = rect;
    DbTreeDelegate::paint(&painter, option, win, draw, loss, 6);
    return image;
}

QColor px(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

}  // namespace

TEST(TreeBars, PixelsOfTheBar)
{
    qvgtest::ensureGuiApp();
    const QColor outline(68, 68, 68), light(204, 204, 204), dark(102, 102, 102), none(255, 0, 255);
    // x1 10, x2 109: bar 14..105, W = 92; y1 5, y2 24, margin 6: rows 11..18.
    const int x1 = 10, w = 109 - 10 - 7, y = 14;
    {
        const QImage bar = paintBar(1, 1, 1);
        const int drawFrom = x1 + 4 + 1 * w / 3, lossFrom = x1 + 4 + 2 * w / 3;
        EXPECT_EQ(px(bar, 14, 11), outline);
        EXPECT_EQ(px(bar, 105, 18), outline);
        EXPECT_EQ(px(bar, 13, y), none);
        EXPECT_EQ(px(bar, 106, y), none);
        EXPECT_EQ(px(bar, 20, 10), none);
        EXPECT_EQ(px(bar, 20, 19), none);
        EXPECT_EQ(px(bar, drawFrom - 1, y), QColor(Qt::white));
        EXPECT_EQ(px(bar, drawFrom, y), light);
        EXPECT_EQ(px(bar, lossFrom - 1, y), light);
        EXPECT_EQ(px(bar, lossFrom, y), dark);
        EXPECT_EQ(px(bar, 104, y), dark);
    }
    {
        // Draws only: light grey from the left end, inside the outline.
        const QImage bar = paintBar(0, 5, 0);
        EXPECT_EQ(px(bar, 15, y), light);
        EXPECT_EQ(px(bar, 104, y), light);
        EXPECT_EQ(px(bar, 14, y), outline);
    }
    for (auto counts : {std::array<int, 3>{0, 0, 0}, std::array<int, 3>{-1, 2, 2}}) {
        const QImage bar = paintBar(counts[0], counts[1], counts[2]);
        for (int x = 0; x < bar.width(); x++) ASSERT_EQ(px(bar, x, y), none) << x;
    }
}

TEST_F(TreeModel, SortedTableBarsMatchTheirRows)
{
    // A table sorted by Total: every row's bar has that row's shares.
    QStandardItemModel rows(0, 5);
    rows.setHorizontalHeaderLabels({"Move", "Win", "Draw", "Loss", "WDL"});
    const int counts[][3] = {{1, 0, 3}, {5, 5, 0}, {0, 0, 2}, {2, 1, 1}};
    for (const auto& c : counts) {
        QList<QStandardItem*> row{new QStandardItem("m")};
        for (int n : c) {
            auto* item = new QStandardItem;
            item->setData(n, Qt::EditRole);
            row << item;
        }
        rows.appendRow(row << new QStandardItem);
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&rows);
    proxy.sort(2, Qt::DescendingOrder);
    DbTreeDelegate delegate(&rows);
    QTableView view;
    view.setModel(&proxy);
    for (int r = 0; r < proxy.rowCount(); r++) {
        QImage image(130, 30, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), QPoint(99, 29));
        delegate.paint(&painter, option, proxy.index(r, 4));
        painter.end();
        const int win = proxy.index(r, 1).data().toInt(), draw = proxy.index(r, 2).data().toInt(),
                  loss = proxy.index(r, 3).data().toInt();
        EXPECT_EQ(image.copy(0, 0, 100, 30), paintBar(win, draw, loss, option.rect).copy(0, 0, 100, 30)) << r;
    }
}
