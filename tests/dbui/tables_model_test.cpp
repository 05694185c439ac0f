// The paged table model over real database files, checked against the
// sqlite3 and sqlcipher shells.
#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "common/guiapp.h"
#include "common/testdata.h"
#include "dbui/tables/dbtablemodel.h"
#include "dbui/tables/releasegate.h"
#include "gamedb/dbcore.h"
#include "gamedb/gamedbtest.h"
#include "tables_testdb.h"

namespace {

using tablestest::waitUntil;

// Messages of QAbstractItemModelTester in its warning mode begin "FAIL!".
std::vector<std::string>& testerFailures()
{
    static std::vector<std::string> failures;
    return failures;
}

void collectTesterFailures(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg && text.contains("FAIL!")) testerFailures().push_back(text.toStdString());
}

// One source connection of the GUI thread and a model over it.
class TablesModelDb {
public:
    explicit TablesModelDb(const QString& path, const QString& key = QString())
    {
        name = kelbo::DbCore::uniqueConnectionName("tablesmodel");
        db = kelbo::DbCore::openDB(name, path, key);
        model = std::make_unique<DbTableModel>();
        model->setConnection(db, key);
    }
    ~TablesModelDb()
    {
        model.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    bool shown(QSignalSpy& spy) const { return waitUntil([&] { return spy.count() > 0; }); }

    QString name;
    QSqlDatabase db;
    std::unique_ptr<DbTableModel> model;
};

int columnOf(const DbTableModel& model, const QString& field)
{
    return model.record().indexOf(field);
}

// Loads every row of the model (page by page) and answers its values of one column.
QStringList columnValues(DbTableModel& model, int column)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) {
        model.fetchRow(row);
        if (!waitUntil([&] { return model.isRowLoaded(row); })) return values;
        values << model.record(row).value(column).toString();
    }
    return values;
}

class TablesBigDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qvgtest::ensureGuiApp();
        dir = new qvgtest::TempDir;
        path = QString::fromStdString(dir->file("big.kelbo.db3"));
        made = tablestest::makeGamesDb(path, gameCount);
        query = tablestest::standardQuery(path);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(made);
        ASSERT_FALSE(query.isEmpty());
    }

    static constexpr int gameCount = 20000;
    static qvgtest::TempDir* dir;
    static QString path;
    static QString query;
    static bool made;
};

qvgtest::TempDir* TablesBigDb::dir = nullptr;
QString TablesBigDb::path;
QString TablesBigDb::query;
bool TablesBigDb::made = false;

// The order of every sort is the shell's: the same ORDER BY with ties by
// ID in the sort's direction.
TEST_F(TablesBigDb, SortsGiveTheShellsFirstAndLastRows)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipherShell);
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    QSignalSpy counted(t.model.get(), &DbTableModel::rowCountKnown);
    QSignalSpy sorted(t.model.get(), &DbTableModel::sortDone);
    t.model->showIdQuery(query, "GID", gameCount);
    ASSERT_TRUE(t.shown(first));
    // The count is exact with the first page.
    EXPECT_EQ(t.model->rowCount(), gameCount);
    ASSERT_TRUE(waitUntil([&] { return t.model->isRowCountKnown(); }));
    EXPECT_EQ(t.model->ids().size(), gameCount);

    for (const char* field : {"WhiteElo", "White", "Date"}) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(std::string(field) + (order == Qt::AscendingOrder ? " asc" : " desc"));
            const int column = columnOf(*t.model, field);
            ASSERT_GE(column, 0);
            const int before = sorted.count();
            t.model->sort(column, order);
            ASSERT_TRUE(waitUntil([&] { return sorted.count() == before + 1; }));
            const QVector<qint64> ids = t.model->ids();
            ASSERT_EQ(ids.size(), gameCount);
            const QString way = order == Qt::AscendingOrder ? " ASC" : " DESC";
            const QString back = order == Qt::AscendingOrder ? " DESC" : " ASC";
            const QString base = "SELECT GID FROM (" + query + ") ORDER BY \"" + QString(field);
            const QStringList head = tablestest::shellLines(cipherShell, path, base + "\"" + way + ", GID" + way + " LIMIT 5");
            const QStringList tail = tablestest::shellLines(cipherShell, path, base + "\"" + back + ", GID" + back + " LIMIT 5");
            ASSERT_EQ(head.size(), 5);
            ASSERT_EQ(tail.size(), 5);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(ids[i], head[i].toLongLong()) << "row " << i;
                EXPECT_EQ(ids[gameCount - 1 - i], tail[i].toLongLong()) << "row from the end " << i;
            }
            // The rows shown are the rows of those IDs.
            ASSERT_TRUE(waitUntil([&] { return t.model->isRowLoaded(0); }));
            EXPECT_EQ(t.model->record(0).value("GID").toLongLong(), ids[0]);
            const int last = gameCount - 1;
            t.model->fetchRow(last);
            ASSERT_TRUE(waitUntil([&] { return t.model->isRowLoaded(last); }));
            EXPECT_EQ(t.model->record(last).value("GID").toLongLong(), ids[last]);
            EXPECT_EQ(t.model->sortColumn(), column);
        }
    }
}

TEST_F(TablesBigDb, FoundIdsKeepTheirOrderUntilSorted)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    QSignalSpy sorted(t.model.get(), &DbTableModel::sortDone);
    const QVector<qint64> found = {50, 7, 300, 12, 19999};
    t.model->showIdList(query, "GID", found);
    ASSERT_TRUE(t.shown(first));
    ASSERT_EQ(t.model->rowCount(), found.size());
    for (int row = 0; row < found.size(); ++row) {
        EXPECT_EQ(t.model->rowId(row), found[row]);
        EXPECT_EQ(t.model->record(row).value("GID").toLongLong(), found[row]);
    }
    t.model->sort(columnOf(*t.model, "White"), Qt::AscendingOrder);
    ASSERT_TRUE(waitUntil([&] { return sorted.count() == 1; }));
    const QStringList expected = tablestest::shellLines(
        sqlite, path, "SELECT GID FROM (" + query + ") WHERE GID IN (50,7,300,12,19999) ORDER BY White, GID");
    ASSERT_EQ(expected.size(), found.size());
    for (int row = 0; row < found.size(); ++row) EXPECT_EQ(t.model->rowId(row), expected[row].toLongLong());
}

TEST_F(TablesBigDb, CacheKeepsOnlyItsLimitOfPages)
{
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    t.model->setCacheLimit(4);
    t.model->showIdQuery(query, "GID", gameCount);
    ASSERT_TRUE(t.shown(first));
    ASSERT_TRUE(waitUntil([&] { return t.model->isRowCountKnown(); }));
    for (int page = 0; page < 20; ++page) {
        const int row = page * DbTableModel::pageSize;
        t.model->fetchRow(row);
        ASSERT_TRUE(waitUntil([&] { return t.model->isRowLoaded(row); }));
    }
    int loaded = 0;
    for (int page = 0; page < 20; ++page) loaded += t.model->isRowLoaded(page * DbTableModel::pageSize) ? 1 : 0;
    EXPECT_LE(loaded, 4);
    EXPECT_TRUE(t.model->isRowLoaded(19 * DbTableModel::pageSize));
}

class TablesSmallDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        path = QString::fromStdString(dir.file("small.kelbo.db3"));
        ASSERT_TRUE(tablestest::makeGamesDb(path, 300, QString(), 40, 5));
    }
    qvgtest::TempDir dir;
    QString path;
};

TEST_F(TablesSmallDb, EverySourcePassesTheModelTester)
{
    struct Case {
        const char* what;
        std::function<void(DbTableModel&)> show;
        int sortColumn;
    };
    const QString games = tablestest::standardQuery(path);
    // Count hints that are right, too low and too high.
    const std::vector<Case> cases = {
        {"games query", [games](DbTableModel& m) { m.showIdQuery(games, "GID", 300); }, 5},
        {"games query, low hint", [games](DbTableModel& m) { m.showIdQuery(games, "GID", 10); }, 3},
        {"games query, high hint", [games](DbTableModel& m) { m.showIdQuery(games, "GID", 900); }, 4},
        {"table", [](DbTableModel& m) { m.showTable("Players"); }, 1},
        {"statement", [](DbTableModel& m) { m.showStatement("SELECT * FROM Players"); }, 1},
        {"found IDs", [games](DbTableModel& m) { m.showIdList(games, "GID", {90, 5, 170, 44}); }, 6},
    };
    testerFailures().clear();
    QtMessageHandler previous = qInstallMessageHandler(collectTesterFailures);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TablesModelDb t(path);
        QAbstractItemModelTester tester(t.model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
        QSignalSpy sorted(t.model.get(), &DbTableModel::sortDone);
        c.show(*t.model);
        ASSERT_TRUE(t.shown(first));
        ASSERT_TRUE(waitUntil([&] { return t.model->isRowCountKnown() || t.model->canFetchMore(QModelIndex()); }));
        EXPECT_EQ(columnValues(*t.model, 0).size(), t.model->rowCount());
        t.model->sort(c.sortColumn, Qt::DescendingOrder);
        ASSERT_TRUE(waitUntil([&] { return sorted.count() == 1; }));
        if (t.model->canFetchMore(QModelIndex())) t.model->fetchMore(QModelIndex());
        EXPECT_FALSE(columnValues(*t.model, 0).isEmpty());
    }
    qInstallMessageHandler(previous);
    for (const std::string& failure : testerFailures()) ADD_FAILURE() << failure;
}

TEST_F(TablesSmallDb, EditedPlayerNameReadsBackInSqlite3)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    QSignalSpy edited(t.model.get(), &DbTableModel::editDone);
    t.model->showTable("Players");
    ASSERT_TRUE(t.shown(first));
    ASSERT_TRUE(waitUntil([&] { return t.model->isRowCountKnown(); }));
    EXPECT_EQ(t.model->rowCount(), 41);
    const int nameColumn = columnOf(*t.model, "Name");
    const int idColumn = columnOf(*t.model, "ID");
    ASSERT_GE(nameColumn, 0);
    const QModelIndex cell = t.model->index(5, nameColumn);
    ASSERT_TRUE(t.model->flags(cell) & Qt::ItemIsEditable);
    const qint64 id = t.model->record(5).value(idColumn).toLongLong();
    // A quote in the name stays a name.
    ASSERT_TRUE(t.model->setData(cell, "Zed 'Quote\" Tester"));
    ASSERT_TRUE(waitUntil([&] { return edited.count() == 1; }));
    EXPECT_TRUE(edited.first().at(2).toBool());
    EXPECT_EQ(t.model->data(cell).toString(), "Zed 'Quote\" Tester");
    EXPECT_EQ(tablestest::shellLines(sqlite, path, QString("SELECT Name FROM Players WHERE ID = %1").arg(id)),
              QStringList{"Zed 'Quote\" Tester"});

    // A refused edit (a name that is taken, Name is UNIQUE) comes back.
    QSignalSpy failed(t.model.get(), &DbTableModel::failed);
    const QModelIndex other = t.model->index(6, nameColumn);
    const QString before = t.model->data(other).toString();
    ASSERT_TRUE(t.model->setData(other, "Zed 'Quote\" Tester"));
    ASSERT_TRUE(waitUntil([&] { return edited.count() == 2; }));
    EXPECT_FALSE(edited.last().at(2).toBool());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(t.model->data(other).toString(), before);
}

TEST_F(TablesSmallDb, BlobCellsAndTablesWithoutRowidStayReadOnly)
{
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    t.model->showTable("Blobs");
    ASSERT_TRUE(t.shown(first));
    EXPECT_EQ(t.model->kind(), DbTableModel::Kind::table);
    EXPECT_FALSE(t.model->flags(t.model->index(0, columnOf(*t.model, "Data"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(t.model->setData(t.model->index(0, columnOf(*t.model, "Data")), QByteArray("x")));
    EXPECT_TRUE(t.model->flags(t.model->index(0, columnOf(*t.model, "Note"))) & Qt::ItemIsEditable);

    t.model->showTable("Plain");
    ASSERT_TRUE(waitUntil([&] { return first.count() == 2; }));
    EXPECT_EQ(t.model->kind(), DbTableModel::Kind::statement);
    EXPECT_EQ(t.model->rowCount(), 2);
    EXPECT_FALSE(t.model->flags(t.model->index(0, 1)) & Qt::ItemIsEditable);

    // A text without the ID column is shown as a statement.
    t.model->showIdQuery("SELECT Name FROM Players", "GID");
    ASSERT_TRUE(waitUntil([&] { return first.count() == 3; }));
    EXPECT_EQ(t.model->kind(), DbTableModel::Kind::statement);
}

TEST_F(TablesSmallDb, StatementRowsStreamAndQueriesSortByRerunning)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    QSignalSpy counted(t.model.get(), &DbTableModel::rowCountKnown);
    QSignalSpy sorted(t.model.get(), &DbTableModel::sortDone);
    t.model->showStatement("SELECT g.ID, w.Name FROM Games g JOIN Players w ON w.ID = g.WhiteID;");
    ASSERT_TRUE(t.shown(first));
    EXPECT_EQ(t.model->rowCount(), DbTableModel::pageSize);
    EXPECT_TRUE(t.model->canFetchMore(QModelIndex()));
    EXPECT_EQ(counted.count(), 0);
    t.model->fetchMore(QModelIndex());
    ASSERT_TRUE(waitUntil([&] { return counted.count() == 1; }));
    EXPECT_EQ(t.model->rowCount(), 300);
    EXPECT_FALSE(t.model->canFetchMore(QModelIndex()));

    t.model->sort(1, Qt::DescendingOrder);
    ASSERT_TRUE(waitUntil([&] { return sorted.count() == 1; }));
    const QStringList top = tablestest::shellLines(
        sqlite, path, "SELECT w.Name FROM Games g JOIN Players w ON w.ID = g.WhiteID ORDER BY w.Name DESC LIMIT 1");
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(t.model->data(t.model->index(0, 1)).toString(), top.first());

    // Other statements do not sort.
    t.model->showStatement("PRAGMA table_info(Games)");
    ASSERT_TRUE(waitUntil([&] { return first.count() == 2; }));
    const QString firstName = t.model->data(t.model->index(0, 1)).toString();
    t.model->sort(1, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.model->data(t.model->index(0, 1)).toString(), firstName);
}

// A statement that ends in a comment, or in a semicolon and a comment, sorts
// as it reads (the sort wraps it), and its rows all come.
TEST_F(TablesSmallDb, StatementsEndingInACommentSortAndPage)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    const QString select = "SELECT g.ID, w.Name FROM Games g JOIN Players w ON w.ID = g.WhiteID";
    const QStringList top = tablestest::shellLines(
        sqlite, path, "SELECT w.Name FROM Games g JOIN Players w ON w.ID = g.WhiteID ORDER BY w.Name DESC LIMIT 1");
    ASSERT_EQ(top.size(), 1);
    for (const QString tail : {" -- the players", " -- a; b\n", ";  -- the end", " /* kept */ ;", "\n-- one\n-- two"}) {
        SCOPED_TRACE(tail.toStdString());
        TablesModelDb t(path);
        QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
        QSignalSpy sorted(t.model.get(), &DbTableModel::sortDone);
        QSignalSpy failed(t.model.get(), &DbTableModel::failed);
        t.model->showStatement(select + tail);
        ASSERT_TRUE(t.shown(first));
        ASSERT_TRUE(t.model->canFetchMore(QModelIndex()));
        t.model->sort(1, Qt::DescendingOrder);
        ASSERT_TRUE(waitUntil([&] { return sorted.count() == 1 || failed.count() > 0; }));
        EXPECT_EQ(failed.count(), 0) << (failed.isEmpty() ? "" : failed.first().at(0).toString().toStdString());
        EXPECT_EQ(t.model->data(t.model->index(0, 1)).toString(), top.first());
        ASSERT_TRUE(waitUntil([&] {
            if (t.model->canFetchMore(QModelIndex())) t.model->fetchMore(QModelIndex());
            return t.model->isRowCountKnown();
        }));
        EXPECT_EQ(columnValues(*t.model, 0).size(), 300);
        EXPECT_EQ(failed.count(), 0);
    }
}

// A new connection does not wait for the last worker to let its result go:
// that worker ends on its own, and the destructor joins whatever is left.
TEST_F(TablesSmallDb, ANewConnectionLeavesTheLastWorkerToEndOnItsOwn)
{
    const int before = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    {
        TablesModelDb t(path);
        QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
        t.model->showStatement("SELECT ID FROM Games ORDER BY ID DESC");
        ASSERT_TRUE(t.shown(first));
        ASSERT_TRUE(t.model->canFetchMore(QModelIndex()));
        for (int round = 0; round < 3; ++round) {
            t.model->setConnection(t.db);
            EXPECT_EQ(t.model->rowCount(), 0);
            t.model->showStatement("SELECT ID FROM Games ORDER BY ID");
            ASSERT_TRUE(waitUntil([&] { return first.count() == round + 2; }));
            EXPECT_EQ(t.model->data(t.model->index(0, 0)).toInt(), 1);
        }
        // The ended workers are joined from the event loop.
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == before + 1;
        }));
        t.model->setConnection(t.db);
    }
    // Joined threads leave the kernel's task list a moment after the join.
    EXPECT_TRUE(waitUntil(
        [&] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == before; },
        5000));
}

// While the window builds a database to open, a statement the model let go
// of stays with its worker (its read lock with it, which is what a writer
// sees) and goes once the build is done; a model closed meanwhile lets go at
// once.
TEST_F(TablesSmallDb, AStatementLetGoDuringAnOpenGoesWhenTheOpenIsDone)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    auto writes = [&] { return tablestest::shell(sqlite, path, "UPDATE Events SET Name = Name WHERE ID = 1").code == 0; };
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    auto showUnfinished = [&] {
        const int shownBefore = first.count();
        t.model->showStatement("SELECT ID FROM Games ORDER BY ID DESC");
        return waitUntil([&] { return first.count() > shownBefore; }) && t.model->canFetchMore(QModelIndex());
    };
    ASSERT_TRUE(showUnfinished());
    EXPECT_FALSE(writes());

    auto hold = std::make_unique<ReleaseGate::Hold>();
    t.model->clear();
    // The worker has taken the clear once it is idle again.
    ASSERT_TRUE(waitUntil([&] { return !t.model->isBusy(); }));
    EXPECT_FALSE(writes());
    hold.reset();
    EXPECT_TRUE(waitUntil([&] { return writes(); }, 20000));

    ASSERT_TRUE(showUnfinished());
    hold = std::make_unique<ReleaseGate::Hold>();
    t.model->closeConnection();
    EXPECT_TRUE(writes());
}

// The rows a model has cached, let go of while an open is under way, are
// freed when it is done, not before it starts.
TEST_F(TablesSmallDb, CachedRowsLetGoDuringAnOpenGoWhenTheOpenIsDone)
{
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    t.model->showTable("Events");
    ASSERT_TRUE(t.shown(first));
    const int name = t.model->record().indexOf("Name");
    ASSERT_GE(name, 0);
    // A copy shares its text with the cache until the cache lets it go.
    QString shared = t.model->data(t.model->index(1, name)).toString();
    ASSERT_FALSE(shared.isEmpty());
    ASSERT_FALSE(shared.isDetached());

    auto hold = std::make_unique<ReleaseGate::Hold>();
    t.model->closeConnection();
    EXPECT_EQ(t.model->rowCount(), 0);
    EXPECT_FALSE(shared.isDetached());
    hold.reset();
    EXPECT_TRUE(waitUntil([&] { return shared.isDetached(); }, 10000));
}

// Rows made by the statement itself, sorted: `rows` of them, each of `width`
// characters after its number.
QString generatedSort(int rows, int width)
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QString::number(rows) +
           ") SELECT i, printf('%0" + QString::number(width) + "d', i % 1000) AS k FROM n ORDER BY k, i DESC";
}

// The links of the process's open files that are SQLite's temporary files.
QStringList openTemporaryFiles()
{
    QStringList found;
    const QDir fds("/proc/self/fd");
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.contains("etilqs_")) found << target;
    }
    return found;
}

#ifdef __GLIBC__
// A sorted statement of many short rows, replaced, is let go of in a few
// blocks. Sorted in memory it held every row apart, and their frees waited
// in the heap's fast lists until a thread sharing the heap asked for a large
// block and merged them all in one go: with a million rows, a stall of
// 80-220 ms of the window's painting or of a build's thread.
TEST_F(TablesSmallDb, ASortOfManyRowsIsLetGoInFewBlocks)
{
    constexpr int rows = 200000;
    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    const long before = long(mallinfo2().smblks);
    t.model->showStatement(generatedSort(rows, 3));
    ASSERT_TRUE(t.shown(first));
    // Sorted all the same: the rows of the least key, the last first.
    EXPECT_EQ(t.model->data(t.model->index(0, 1)).toString(), "000");
    EXPECT_EQ(t.model->data(t.model->index(0, 0)).toInt(), rows);
    EXPECT_EQ(t.model->data(t.model->index(1, 0)).toInt(), rows - 1000);
    t.model->clear();
    ASSERT_TRUE(waitUntil([&] { return !t.model->isBusy(); }));
    EXPECT_LT(long(mallinfo2().smblks) - before, rows / 20);
}
#endif

// An encrypted database's sorted rows never go to a temporary file in
// clear, however large the sort; a plain one's large sort goes to one.
TEST_F(TablesSmallDb, OnlyAPlainDatabasesSortGoesToATemporaryFile)
{
    const QString keyed = QString::fromStdString(dir.file("keyed.kelbo.db3"));
    ASSERT_TRUE(tablestest::makeGamesDb(keyed, 20, "s3cret", 5, 2));
    struct Case {
        QString path;
        QString key;
        bool inFile;
    };
    for (const Case& c : {Case{path, QString(), true}, Case{keyed, "s3cret", false}}) {
        ASSERT_TRUE(openTemporaryFiles().isEmpty());
        {
            TablesModelDb t(c.path, c.key);
            QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
            // Some 6 MB to sort: beyond what a sort keeps in memory before
            // it writes to a file.
            t.model->showStatement(generatedSort(60000, 100));
            ASSERT_TRUE(t.shown(first));
            EXPECT_EQ(t.model->data(t.model->index(0, 0)).toInt(), 60000);
            EXPECT_EQ(!openTemporaryFiles().isEmpty(), c.inFile) << "key: " << c.key.toStdString();
        }
        EXPECT_TRUE(openTemporaryFiles().isEmpty());
    }
}

// What the gate keeps is freed on a thread of its own, never on the one that
// lets it go or opens the gate (the window's: a full row cache after a long
// session took some 200 ms there), and not while the gate is shut.
TEST(ReleaseGateTest, WhatIsKeptIsFreedOffTheCallersThread)
{
    struct Marker {
        Marker(std::atomic<bool>& freed, std::thread::id& where) : freed(freed), where(where) {}
        ~Marker()
        {
            where = std::this_thread::get_id();
            freed = true;
        }
        std::atomic<bool>& freed;
        std::thread::id& where;
    };
    for (const bool shutFirst : {true, false}) {
        SCOPED_TRACE(shutFirst ? "kept while an open is under way" : "let go with the gate open");
        std::atomic<bool> freed{false};
        std::thread::id where;
        auto hold = shutFirst ? std::make_unique<ReleaseGate::Hold>() : nullptr;
        ReleaseGate::keep(std::make_shared<Marker>(freed, where));
        if (hold) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(freed.load());
            hold.reset();
        }
        ASSERT_TRUE(waitUntil([&] { return freed.load(); }, 10000));
        EXPECT_NE(where, std::this_thread::get_id());
    }
}

TEST_F(TablesSmallDb, AnUpdateRunsOnceAndTellsItsRows)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    tablestest::shell(sqlite, path,
                      "CREATE TABLE Counter (n INTEGER); INSERT INTO Counter VALUES (0); "
                      "CREATE TRIGGER CountEvents AFTER UPDATE ON Events BEGIN UPDATE Counter SET n = n + 1; END");
    TablesModelDb t(path);
    QSignalSpy executed(t.model.get(), &DbTableModel::statementExecuted);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    t.model->showStatement("UPDATE Events SET Name = Name || '!' WHERE ID > 1");
    ASSERT_TRUE(t.shown(first));
    ASSERT_EQ(executed.count(), 1);
    EXPECT_FALSE(executed.first().at(0).toBool());
    EXPECT_EQ(executed.first().at(1).toLongLong(), 5);
    EXPECT_EQ(t.model->rowCount(), 0);
    EXPECT_EQ(tablestest::shellLines(sqlite, path, "SELECT n FROM Counter"), QStringList{"5"});
}

TEST_F(TablesSmallDb, StopInterruptsALongStatement)
{
    TablesModelDb t(path);
    QSignalSpy failed(t.model.get(), &DbTableModel::failed);
    QSignalSpy busy(t.model.get(), &DbTableModel::busyChanged);
    t.model->showStatement("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                           "SELECT count(*) FROM c");
    ASSERT_TRUE(t.model->isBusy());
    t.model->stop();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_TRUE(failed.first().at(1).toBool());
    ASSERT_TRUE(waitUntil([&] { return !t.model->isBusy(); }));
    EXPECT_EQ(t.model->rowCount(), 0);

    // Work asked for after the stop runs.
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    t.model->showStatement("SELECT 7");
    ASSERT_TRUE(t.shown(first));
    EXPECT_EQ(t.model->data(t.model->index(0, 0)).toInt(), 7);
}

TEST_F(TablesSmallDb, KeyedDatabaseIsReadThroughTheKey)
{
    const QString keyed = QString::fromStdString(dir.file("keyed.kelbo.db3"));
    ASSERT_TRUE(tablestest::makeGamesDb(keyed, 20, "s3cret", 5, 2));
    TablesModelDb t(keyed, "s3cret");
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    t.model->showIdQuery(tablestest::standardQuery(keyed, "s3cret"), "GID", 20);
    ASSERT_TRUE(t.shown(first));
    ASSERT_TRUE(waitUntil([&] { return t.model->isRowCountKnown(); }));
    EXPECT_EQ(t.model->rowCount(), 20);
    EXPECT_EQ(t.model->record(0).value("GID").toInt(), 1);
}

// The last page asked for while the ID list is still read comes from the
// end of the ID order; with a row count hint that is not the list's, the
// rows settle in their places once the list is whole.
TEST(TablesModel, LastPageBeforeTheWholeListShowsTheRightRowsWhateverTheHint)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("numbers.db3"));
    constexpr int total = 100000;
    {
        const QString name = kelbo::DbCore::uniqueConnectionName("tablesmodel-numbers");
        {
            QSqlDatabase db = kelbo::DbCore::openDB(name, path, QString());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE T(id INTEGER PRIMARY KEY, v TEXT)"));
            ASSERT_TRUE(q.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO T SELECT i, 'row ' || i FROM n")
                                   .arg(total)));
        }
        QSqlDatabase::removeDatabase(name);
    }
    for (const int hint : {total, total + 7, total - 7}) {
        SCOPED_TRACE(hint);
        TablesModelDb t(path);
        QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
        t.model->showIdQuery("SELECT id AS k, v FROM T", "k", hint);
        ASSERT_TRUE(t.shown(first));
        const int last = t.model->rowCount() - 1;
        t.model->fetchRow(last);
        ASSERT_TRUE(waitUntil([&] { return t.model->isRowLoaded(last); }));
        if (hint == total) { EXPECT_EQ(t.model->record(last).value("k").toInt(), total); }
        ASSERT_TRUE(waitUntil([&] { return t.model->isRowCountKnown(); }));
        ASSERT_EQ(t.model->rowCount(), total);
        for (int row = total - 300; row < total; ++row) {
            ASSERT_TRUE(waitUntil([&] {
                t.model->fetchRow(row);
                return t.model->isRowLoaded(row) && t.model->record(row).value("k").toInt() == row + 1;
            })) << "row " << row << " holds " << t.model->record(row).value("k").toInt();
        }
    }
}

TEST(TablesModel, WithoutConnectionShowsNothingAndSaysSo)
{
    qvgtest::ensureGuiApp();
    DbTableModel model;
    QSignalSpy failed(&model, &DbTableModel::failed);
    model.showStatement("SELECT 1");
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.hasConnection());
}

}  // namespace

// A file deleted, or replaced by another, while its table is shown takes no
// edit: the change would land in a file no one can open any more. The edit
// is refused naming the file, and the new file stays as it was.
TEST_F(TablesSmallDb, AnEditOfAFileDeletedOrReplacedMeanwhileIsRefused)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    const QString other = QString::fromStdString(dir.file("other.db3"));
    ASSERT_TRUE(QFile::copy(path, other));
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
    } cases[] = {
        {"deleted", [](const QString& p) { QFile::remove(p); }},
        {"replaced",
         [&](const QString& p) {
             const QString fresh = p + ".new";
             QFile::copy(other, fresh);
             ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(p).constData());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = QString::fromStdString(dir.file(std::string(c.name) + ".db3"));
        ASSERT_TRUE(QFile::copy(other, shown));
        TablesModelDb t(shown);
        QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
        QSignalSpy edited(t.model.get(), &DbTableModel::editDone);
        QSignalSpy failed(t.model.get(), &DbTableModel::failed);
        t.model->showTable("Players");
        ASSERT_TRUE(t.shown(first));
        ASSERT_TRUE(waitUntil([&] { return t.model->isRowLoaded(0); }));
        c.change(shown);
        const QByteArray before = gamedbtest::fileHash(shown.toStdString());
        const QModelIndex cell = t.model->index(0, columnOf(*t.model, "Name"));
        const QString name = t.model->data(cell).toString();
        ASSERT_TRUE(t.model->setData(cell, "Lost Edit"));
        ASSERT_TRUE(waitUntil([&] { return edited.count() == 1; }));
        EXPECT_FALSE(edited.first().at(2).toBool());
        ASSERT_EQ(failed.count(), 1);
        EXPECT_TRUE(failed.first().at(0).toString().contains("was deleted or replaced"))
            << failed.first().at(0).toString().toStdString();
        EXPECT_TRUE(failed.first().at(0).toString().contains(QFileInfo(shown).fileName()));
        EXPECT_EQ(t.model->data(cell).toString(), name);

        // A statement that changes data is refused alike; one that reads runs.
        t.model->showStatement("UPDATE Players SET Name = Name || '!'");
        ASSERT_TRUE(waitUntil([&] { return failed.count() == 2; }));
        EXPECT_TRUE(failed.last().at(0).toString().contains("was deleted or replaced"));
        first.clear();
        t.model->showStatement("SELECT Name FROM Players");
        ASSERT_TRUE(t.shown(first));
        EXPECT_EQ(failed.count(), 2);
        EXPECT_EQ(gamedbtest::fileHash(shown.toStdString()), before);
    }
}

namespace {

// A cell edited as the table view edits it: its delegate's editor is made,
// filled from the cell, and (Enter, or a click elsewhere) written back;
// `typed` replaces the editor's text first when given.
void editCell(QTableView& view, const QModelIndex& cell, const QString* typed = nullptr)
{
    QAbstractItemDelegate* delegate = view.itemDelegateForColumn(cell.column());
    if (!delegate) delegate = view.itemDelegate();
    std::unique_ptr<QWidget> editor(delegate->createEditor(view.viewport(), QStyleOptionViewItem(), cell));
    ASSERT_TRUE(editor);
    delegate->setEditorData(editor.get(), cell);
    if (typed) {
        auto line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_TRUE(line) << editor->metaObject()->className();
        line->setText(*typed);
    }
    delegate->setModelData(editor.get(), view.model(), cell);
}

}  // namespace

// Opening a cell's editor and closing it changes nothing in the file: not a
// real number's digits, nor a NULL; a number typed over a number stays a
// number, also in a column without a type.
TEST(TablesEdits, AnEditorClosedUnchangedWritesNothingAndNumbersStayNumbers)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("odd.db3"));
    const QString values = "SELECT quote(R), quote(N), quote(I), quote(U), quote(S) FROM T";
    ASSERT_EQ(tablestest::shell(sqlite, path,
                                "CREATE TABLE T (ID INTEGER PRIMARY KEY, R REAL, N TEXT, I INTEGER, U, S TEXT);"
                                "INSERT INTO T VALUES (1, 3.14159265358979, NULL, 9000000000, 5, 'a \\ \"b\"');")
                  .code,
              0);
    const QStringList before = tablestest::shellLines(sqlite, path, values);
    ASSERT_EQ(before, QStringList{"3.14159265358979|NULL|9000000000|5|'a \\ \"b\"'"});

    TablesModelDb t(path);
    QSignalSpy first(t.model.get(), &DbTableModel::firstPageShown);
    QSignalSpy edited(t.model.get(), &DbTableModel::editDone);
    t.model->showTable("T");
    ASSERT_TRUE(t.shown(first));
    QTableView view;
    view.setModel(t.model.get());
    for (int column = 1; column < t.model->columnCount(); ++column) {
        SCOPED_TRACE(column);
        editCell(view, t.model->index(0, column));
    }
    // A real edit after them is the one change the file gets.
    const QString typed = "2.5";
    editCell(view, t.model->index(0, columnOf(*t.model, "S")), &typed);
    ASSERT_TRUE(waitUntil([&] { return edited.count() == 1; }));
    EXPECT_EQ(tablestest::shellLines(sqlite, path, values),
              QStringList{"3.14159265358979|NULL|9000000000|5|'2.5'"});

    const struct {
        const char* field;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"R", "2.75", "real:2.75"},
        {"U", "7", "integer:7"},
        {"U", "seven", "text:seven"},
        {"I", "12345678901", "integer:12345678901"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const int before = edited.count();
        const QString text = c.typed;
        editCell(view, t.model->index(0, columnOf(*t.model, c.field)), &text);
        ASSERT_TRUE(waitUntil([&] { return edited.count() == before + 1; }));
        EXPECT_TRUE(edited.last().at(2).toBool());
        EXPECT_EQ(tablestest::shellLines(sqlite, path, QString("SELECT typeof(%1) || ':' || %1 FROM T").arg(c.field)),
                  QStringList{c.stored});
    }
}
