#pragma once
// The one table model of the database window for rows that may number in
// the millions: the games query, whole tables, found-ID sets and the
// user's own statements.
//
// Every statement runs on the model's worker thread, which owns its own
// connection to the database (opened from the source connection's file
// and key, never the source connection itself), so the GUI thread never
// waits for SQL.  Rows arrive in pages of `pageSize` into a bounded cache;
// a row not cached shows empty until its page is in (dataChanged).
//
// Three kinds of source:
//  (a) rows with an integer ID (`showIdQuery`, `showIdList`): the model
//      holds the ordered ID list, so its row count is exact as soon as the
//      list (or the count hint) is known; a page is read with
//      `WHERE id IN (...)`; a header click makes a new sorted ID list on the
//      worker (ties by ID, in the sort's direction).  The first page shows
//      before the list is complete.
//  (b) a table with rowid (`showTable`): as (a) over its rowid, and
//      editable: an edit is written by the worker with
//      `UPDATE "t" SET "c" = ? WHERE rowid = ?`; BLOB cells stay read-only.
//  (c) a user statement (`showStatement`): run once, its rows stream from
//      its cursor as the view asks for more (canFetchMore/fetchMore); a
//      header click re-runs `SELECT * FROM (text) ORDER BY n`; statements
//      that are not queries (UPDATE, PRAGMA, ...) do not sort.
//
// All calls on the GUI thread.
#include <QAbstractTableModel>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

class QSqlDatabase;
class DbTableWorker;
struct DbTableCommand;

class DbTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { none, idQuery, idList, table, statement };

    static constexpr int pageSize = 256;
    // Longer cell texts are shown cut to this many characters: measuring and
    // painting megabytes of a cell held the window for seconds.  Editing and
    // copying see the whole value.
    static constexpr int shownTextLimit = 2000;

    explicit DbTableModel(QObject* parent = nullptr);
    // Stops the worker and waits for it (its connection closes).
    ~DbTableModel() override;

    // Points the model at the database of `source` (an open connection of
    // the GUI thread): the worker opens a connection of its own to the same
    // file ("file::memory:" reaches the same shared in-memory database),
    // keyed with `key` when it is not empty.  An earlier worker is stopped
    // and left to end on its own (letting a large result go can take a
    // while), joined when it has or by closeConnection or the destructor;
    // the model is empty afterwards.
    void setConnection(const QSqlDatabase& source, const QString& key = QString());
    // Stops every statement, waits for the workers to end and closes their
    // connections; the model is empty and must get setConnection again.
    void closeConnection();
    bool hasConnection() const;

    // (a) Every row of `selectSql` (a SELECT without ORDER BY, e.g. the
    // standard games query), keyed by its integer result column `idColumn`
    // (e.g. "GID").  `rowCountHint` >= 0 (e.g. the Info game count) is the
    // row count shown at once until the ID list is read.  When the result
    // has no column `idColumn` the text is shown as a statement (c).
    void showIdQuery(const QString& selectSql, const QString& idColumn, qint64 rowCountHint = -1);
    // (a) Only the rows with these IDs, in this order (e.g. found IDs).
    void showIdList(const QString& selectSql, const QString& idColumn, const QVector<qint64>& ids);
    // (b) The whole table, editable; names are quoted, never spliced raw.
    // A table without rowid is shown read-only as a statement.
    void showTable(const QString& tableName);
    // (c) The user's own statement text, run once on the worker; an ATTACH
    // in it runs only with attachAllowed (the user was asked).
    void showStatement(const QString& sql, bool attachAllowed = false);
    // Shows nothing (what was shown is finished); the connection stays.
    void clear();

    // Interrupts the worker's running statement (sqlite3_interrupt on the
    // worker's own handle) and drops the work queued before this call; the
    // statement reports `failed(text, true)`.
    void stop();
    // True while the worker has work queued or running.
    bool isBusy() const;

    Kind kind() const { return sourceKind; }
    // The text shown: the select, the table name or the statement.
    QString queryText() const { return text; }
    // The table of a `showTable`, else empty.
    QString tableName() const { return table; }
    // The field names (and types) of the rows, known from the first page.
    QSqlRecord record() const { return header; }
    // The row as a record: its values when its page is cached, else the
    // field names with null values (and its page is asked for).
    QSqlRecord record(int row) const;
    // Whether the row's values are cached.
    bool isRowLoaded(int row) const;
    // Asks for the page of `row` when it is not cached (dataChanged follows).
    void fetchRow(int row) const;
    // The integer ID (or rowid) of a row of kinds (a) and (b); -1 when the
    // row's ID is not known yet or the kind has none.
    qint64 rowId(int row) const;
    // The ordered IDs known so far (kinds (a) and (b)).
    QVector<qint64> ids() const { return idVector; }
    // Whether the row count is final (ID list read, or the cursor at end).
    bool isRowCountKnown() const { return countKnown; }
    // The column sorted by the last finished sort, -1 for the source order.
    int sortColumn() const { return sortedColumn; }
    Qt::SortOrder sortOrder() const { return sortedOrder; }

    // How many pages the cache keeps (at least 4; default 64).
    void setCacheLimit(int pages);
    int cacheLimit() const { return maxPages; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Kind (b) only: the worker writes the cell; `editDone` tells the outcome.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Starts a sort on the worker; the rows change (model reset) when the
    // new order's first page is in, and `sortDone` follows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The columns and the first page (possibly no rows) are in.
    void firstPageShown();
    // The row count is final (`rows`).
    void rowCountKnown(qint64 rows);
    // A statement of kind (c) ran: whether it is a query and, for others,
    // the rows it changed (-1 when unknown).
    void statementExecuted(bool isSelect, qint64 rowsAffected);
    // A sort finished: the whole new order is known.
    void sortDone(int column, Qt::SortOrder order);
    // A statement of the worker failed with the database's error text;
    // `interrupted` when `stop` ended it.
    void failed(const QString& errorText, bool interrupted);
    // An edit of `row`/`column` was written (ok) or refused.
    void editDone(int row, int column, bool ok);
    // The worker started (true) or finished (false) its queued work.
    void busyChanged(bool busy);

private:
    struct Page {
        QVector<QVector<QVariant>> rows;
        quint64 lastUse = 0;
    };
    friend class DbTableWorker;

    void startSource(Kind kind, const QString& sourceText, const QString& idColumn, qint64 hint,
                     const QVector<qint64>& idsGiven, bool attachAllowed = false);
    void resetState();
    // The model's state after its worker is gone or going.
    void forgetWorker();
    void requestPage(int page) const;
    const QVector<QVariant>* cachedRow(int row) const;
    void evictPages() const;
    bool isBlobColumn(int column) const;
    void noteBusy();
    void send(DbTableCommand command);
    void runWantedSort();

    // Reports of the worker, on the GUI thread; those of an older
    // generation than the one shown (or asked for) are dropped.
    void onShown(quint64 gen, Kind kind, const QSqlRecord& fields, bool editable,
                 const QVector<QVector<QVariant>>& firstRows, qint64 rowCount, bool countFinal, bool sorted,
                 int column, Qt::SortOrder order);
    void onIds(quint64 gen, const QVector<qint64>& all, bool sorted, int column, Qt::SortOrder order);
    void onPage(quint64 gen, int page, const QVector<QVector<QVariant>>& pageRows);
    void onPageDropped(quint64 gen, int page);
    void onStreamRows(quint64 gen, const QVector<QVector<QVariant>>& newRows, bool atEnd);
    void onStatementExecuted(quint64 gen, bool isSelect, qint64 rowsAffected);
    void onStatementSortable(quint64 gen, bool sortable);
    void onFailed(quint64 gen, const QString& errorText, bool interrupted, bool wasSort);
    void onEdit(quint64 gen, int row, int column, bool ok, const QVariant& stored, qint64 newId,
                const QString& errorText);
    void onIdle();
    void onWorkerEnded(quint64 id);

    std::unique_ptr<DbTableWorker> worker;
    // Earlier workers still ending, with their numbers.
    std::vector<std::pair<quint64, std::unique_ptr<DbTableWorker>>> endingWorkers;
    quint64 workerCounter = 0;
    Kind sourceKind = Kind::none;
    QString text;
    QString table;
    QSqlRecord header;
    bool editableSource = false;
    quint64 genCounter = 0;
    quint64 generation = 0;  // the newest load or sort asked for
    quint64 shownGen = 0;    // the one whose rows are shown
    bool sortInFlight = false;
    bool hasWantedSort = false;
    int wantedColumn = -1;
    Qt::SortOrder wantedOrder = Qt::AscendingOrder;
    int rows = 0;
    bool countKnown = false;
    bool streamAtEnd = true;
    bool streamFetching = false;
    bool statementSortable = false;
    bool busyShown = false;
    QVector<qint64> idVector;
    int sortedColumn = -1;
    Qt::SortOrder sortedOrder = Qt::AscendingOrder;
    int maxPages = 64;
    QHash<quint64, QVariant> editsInFlight;  // old values by row and column
    mutable QHash<int, Page> pages;
    mutable QHash<int, bool> pendingPages;
    mutable quint64 useClock = 0;
};
