/*
 * Serves query results, id lists and single tables to Qt views page by page, while a DbTableWorker
 * carries out the commands the model posts. Each show call resets the model and posts a load;
 * onShown brings the header and the first rows, onIds the full id list, and data() asks for
 * further pages as views touch them. Two numbers keep late answers out: generation marks the
 * newest load or sort, shownGen the rows now on display. They differ only while a sort is under
 * way, so the old rows stay readable until the sorted ones arrive. The cache drops its least
 * recently used pages, except for a statement that cannot be read again.
 */
#include "dbui/tables/dbtablemodel.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlField>

#include <climits>
#include <memory>

#include "dbui/tables/dbtableworker.h"
#include "dbui/tables/releasegate.h"

namespace {

DbTableCommand makeCommand(DbTableCommand::Op op, quint64 gen)
{
    DbTableCommand c;
    c.op = op;
    c.gen = gen;
    return c;
}

quint64 editKey(int row, int column)
{
    // Row in the upper 32 bits, column in the lower: row 2, column 3 gives 2 * 4294967296 + 3 =
    // 8589934595. The casts through quint32 keep a negative int from spreading its sign bits over
    // the other half.
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// What an editor's text stands for in a cell that held `current`: a number
// stays a number when the text reads as one (a column without a type would
// keep the text); anything else is the text.
QVariant editedValue(const QVariant& current, const QVariant& value)
{
    // A NULL cell has no type to go by, so the text is kept as typed. In an integer cell "15"
    // becomes the number 15, while "1.5" fails toLongLong and stays text.
    if (value.type() != QVariant::String || current.isNull()) return value;
    bool ok = false;
    if (current.type() == QVariant::LongLong || current.type() == QVariant::Int) {
        const qlonglong number = value.toString().toLongLong(&ok);
        if (ok) return number;
    } else if (current.type() == QVariant::Double) {
        const double number = value.toString().toDouble(&ok);
        if (ok) return number;
    }
    return value;
}

// An editor closed without a change gives the cell's own value back; an
// empty text over NULL too, as the editor cannot tell them apart.
bool sameValue(const QVariant& current, const QVariant& edited)
{
    if (current.isNull()) return edited.isNull() || edited.toString().isEmpty();
    // The types are compared as well because QVariant's == may convert between types, and the text
    // "12" in place of the number 12 is a change to write.
    return !edited.isNull() && current.type() == edited.type() && current == edited;
}

// The kinds whose rows stand for ids delivered by onIds; sort() makes them wait until that list
// has fixed the row count.
bool isIdKind(DbTableModel::Kind kind)
{
    return kind == DbTableModel::Kind::idQuery || kind == DbTableModel::Kind::idList ||
           kind == DbTableModel::Kind::table;
}

}  // namespace

DbTableModel::DbTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    // For queued connections and spies of sortDone.
    qRegisterMetaType<Qt::SortOrder>("Qt::SortOrder");
}

DbTableModel::~DbTableModel()
{
    // The workers were given a pointer to this model, so they go first, while its other members
    // still exist.
    worker.reset();
    endingWorkers.clear();
}

void DbTableModel::setConnection(const QSqlDatabase& source, const QString& key)
{
    // The last worker may hold a million sorted rows to free: the new
    // connection does not wait for that.
    if (worker) {
        worker->finish();
        // std::move is only a cast here; the pointer moves when the list element is built, so id()
        // is still called on a live worker. The element stays until onWorkerEnded names its id.
        endingWorkers.emplace_back(worker->id(), std::move(worker));
    }
    forgetWorker();
    const QString path = source.isValid() ? source.databaseName() : QString();
    if (path.isEmpty()) return;
    // The worker gets the database name and key rather than the QSqlDatabase, as Qt lets a
    // connection be used only in the thread that created it. The increasing id tells this worker's
    // end from that of an earlier one.
    worker = std::make_unique<DbTableWorker>(this, path, key, ++workerCounter);
}

// An id that is no longer in the list is ignored, which happens when closeConnection has already
// cleared it.
void DbTableModel::onWorkerEnded(quint64 id)
{
    // Its thread is past its last report: the join returns at once.
    for (auto it = endingWorkers.begin(); it != endingWorkers.end(); ++it) {
        if (it->first != id) continue;
        endingWorkers.erase(it);
        return;
    }
}

// Unlike setConnection, this destroys the current worker and the ending ones before it returns.
void DbTableModel::closeConnection()
{
    worker.reset();
    endingWorkers.clear();
    forgetWorker();
}

void DbTableModel::forgetWorker()
{
    // The reset also moves the generation on, so reports the old worker still has queued no longer
    // match.
    resetState();
    if (busyShown) {
        busyShown = false;
        emit busyChanged(false);
    }
}

bool DbTableModel::hasConnection() const
{
    return worker != nullptr;
}

void DbTableModel::showIdQuery(const QString& selectSql, const QString& idColumn, qint64 rowCountHint)
{
    startSource(Kind::idQuery, selectSql, idColumn, rowCountHint, {});
}

void DbTableModel::showIdList(const QString& selectSql, const QString& idColumn, const QVector<qint64>& ids)
{
    startSource(Kind::idList, selectSql, idColumn, -1, ids);
}

void DbTableModel::showTable(const QString& tableName)
{
    startSource(Kind::table, tableName, QString(), -1, {});
}

void DbTableModel::showStatement(const QString& sql, bool attachAllowed)
{
    startSource(Kind::statement, sql, QString(), -1, {}, attachAllowed);
}

void DbTableModel::clear()
{
    resetState();
    if (!worker) return;
    // The command is made after resetState, so it carries the new generation.
    auto command = makeCommand(DbTableWorker::Op::clear, generation);
    send(std::move(command));
}

// Common start of all sources. The views are emptied at once and stay so until onShown answers;
// without a worker the model stays empty and failed() is emitted.
void DbTableModel::startSource(Kind kind, const QString& sourceText, const QString& idColumn, qint64 hint,
                               const QVector<qint64>& idsGiven, bool attachAllowed)
{
    resetState();
    sourceKind = kind;
    text = sourceText;
    table = kind == Kind::table ? sourceText : QString();
    if (!worker) {
        emit failed(tr("Error: the database is not open"), false);
        return;
    }
    auto command = makeCommand(DbTableWorker::Op::load, generation);
    command.kind = kind;
    command.text = sourceText;
    command.idColumn = idColumn;
    command.hint = hint;
    command.ids = idsGiven;
    command.attachAllowed = attachAllowed;
    send(std::move(command));
}

void DbTableModel::resetState()
{
    beginResetModel();
    sourceKind = Kind::none;
    text.clear();
    table.clear();
    header = QSqlRecord();
    editableSource = false;
    // Both numbers move together: answers to the previous source match neither. genCounter is
    // never set back, so a number is not used twice.
    generation = shownGen = ++genCounter;
    sortInFlight = false;
    hasWantedSort = false;
    rows = 0;
    countKnown = false;
    // With no open statement there is nothing to stream, so canFetchMore stays false until onShown
    // says otherwise.
    streamAtEnd = true;
    streamFetching = false;
    statementSortable = false;
    // Let go, not cleared: clear() on a list the worker's signal still
    // shares would first copy all of it (8 MB for a million games).
    idVector = QVector<qint64>();
    sortedColumn = -1;
    sortedOrder = Qt::AscendingOrder;
    editsInFlight.clear();
    // A full cache is a few hundred thousand values: while an open is under
    // way they are freed once it is done rather than before it starts.
    if (!pages.isEmpty()) ReleaseGate::keep(std::make_shared<QHash<int, Page>>(std::move(pages)));
    pages.clear();
    pendingPages.clear();
    endResetModel();
}

void DbTableModel::stop()
{
    if (worker) worker->stop();
}

bool DbTableModel::isBusy() const
{
    return worker && worker->isBusy();
}

// Needs a worker; the callers check for one first. Busy is announced before the post, so
// busyChanged(true) goes out before the worker has the command.
void DbTableModel::send(DbTableCommand command)
{
    noteBusy();
    worker->post(std::move(command));
}

void DbTableModel::noteBusy()
{
    if (busyShown) return;
    busyShown = true;
    emit busyChanged(true);
}

void DbTableModel::onIdle()
{
    // Asked again here because another command may have been posted since the worker reported
    // idle; busyChanged(false) then waits for the next report.
    if (!busyShown || isBusy()) return;
    busyShown = false;
    emit busyChanged(false);
}

// Finds a row by page and place: if pageSize were 100, row 250 would be place 50 of page 2. Each
// hit renews the page's lastUse, even from isRowLoaded. The pointer leads into the cache, so use
// it before pages are inserted, evicted or cleared.
const QVector<QVariant>* DbTableModel::cachedRow(int row) const
{
    if (row < 0 || row >= rows) return nullptr;
    auto it = pages.find(row / pageSize);
    if (it == pages.end()) return nullptr;
    const int at = row % pageSize;
    // A page may hold fewer rows than the model counts, for example when the first rows came
    // before the full list. Such a row counts as not loaded and its page is requested again.
    if (at >= it->rows.size()) return nullptr;
    it->lastUse = ++useClock;
    return &it->rows[at];
}

// For a row not yet loaded this returns the bare header record and requests the page; onPage emits
// dataChanged when it has come.
QSqlRecord DbTableModel::record(int row) const
{
    QSqlRecord r = header;
    const QVector<QVariant>* values = cachedRow(row);
    if (!values) {
        fetchRow(row);
        return r;
    }
    const int n = qMin(r.count(), values->size());
    for (int i = 0; i < n; ++i) r.setValue(i, values->at(i));
    return r;
}

bool DbTableModel::isRowLoaded(int row) const
{
    return cachedRow(row) != nullptr;
}

void DbTableModel::fetchRow(int row) const
{
    if (row < 0 || row >= rows || cachedRow(row)) return;
    requestPage(row / pageSize);
}

// Gives -1 outside the id list. That covers statements, which have no ids, and the time between
// onShown and onIds, when the list is empty although rows are shown.
qint64 DbTableModel::rowId(int row) const
{
    return row >= 0 && row < idVector.size() ? idVector[row] : -1;
}

void DbTableModel::setCacheLimit(int limit)
{
    // At least four pages are kept, so a limit of 0 becomes 4. A lower limit takes effect at once.
    maxPages = limit < 4 ? 4 : limit;
    evictPages();
}

void DbTableModel::requestPage(int page) const
{
    // Views call data() for many cells of one missing page; the pending mark turns these calls
    // into a single command. onPage, onPageDropped or a reset removes it.
    if (!worker || pendingPages.contains(page)) return;
    pendingPages.insert(page, true);
    // Uses shownGen, not generation: during a sort the page belongs to the rows still on display,
    // and onPage checks against the same number.
    auto command = makeCommand(DbTableWorker::Op::page, shownGen);
    command.page = page;
    const_cast<DbTableModel*>(this)->send(std::move(command));
}

void DbTableModel::evictPages() const
{
    int limit = maxPages;
    if (sourceKind == Kind::statement) {
        // A statement's rows can only be read again when it is a query.
        if (!statementSortable) return;
        limit = 4 * maxPages;
    }
    // Drops the page with the smallest lastUse until the limit holds: with a limit of 4 and uses
    // 7, 3, 9, 5, 8, the page marked 3 goes. The scan is linear in the number of cached pages.
    while (pages.size() > limit) {
        auto oldest = pages.begin();
        for (auto it = pages.begin(); it != pages.end(); ++it) {
            if (it->lastUse < oldest->lastUse) oldest = it;
        }
        pages.erase(oldest);
    }
}

bool DbTableModel::isBlobColumn(int column) const
{
    return column >= 0 && column < header.count() && header.field(column).type() == QVariant::ByteArray;
}

int DbTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows;
}

int DbTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : header.count();
}

QVariant DbTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    const int row = index.row();
    const int column = index.column();
    if (row >= rows || column >= header.count()) return QVariant();
    const QVector<QVariant>* values = cachedRow(row);
    if (!values) {
        // The cell is empty for now; the dataChanged from onPage makes the view ask again.
        requestPage(row / pageSize);
        return QVariant();
    }
    if (column >= values->size()) return QVariant();
    const QVariant& value = values->at(column);
    // An editor of its own for a real number rounds it to two decimals.
    if (role == Qt::EditRole && value.type() == QVariant::Double && !value.isNull())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (role == Qt::DisplayRole) {
        if (value.type() == QVariant::String) {
            const QString text = value.toString();
            // Only the display is cut; the edit role gets the whole text, so an edit cannot store
            // the shortened form.
            if (text.size() > shownTextLimit) return QVariant(text.left(shownTextLimit) + QChar(0x2026));
        } else if (value.type() == QVariant::ByteArray) {
            const QByteArray bytes = value.toByteArray();
            if (bytes.size() > shownTextLimit)
                return QVariant(QString::fromUtf8(bytes.left(shownTextLimit)) + QChar(0x2026));
        }
    }
    return value;
}

QVariant DbTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < header.count())
        return header.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DbTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid()) return f;
    f |= Qt::ItemNeverHasChildren;
    if (sourceKind != Kind::table || !editableSource || isBlobColumn(index.column())) return f;
    // A row that is not in the cache is not editable. setData relies on this when it reaches into
    // the page without further checks.
    const QVector<QVariant>* values = cachedRow(index.row());
    if (!values || index.column() >= values->size()) return f;
    // SQLite types values rather than columns, so a blob can sit in a column not declared as one.
    if (values->at(index.column()).type() == QVariant::ByteArray) return f;
    return f | Qt::ItemIsEditable;
}

bool DbTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable) || !worker) return false;
    const int row = index.row();
    const int column = index.column();
    // The editable flag has just shown that the page is cached and the column lies within the row,
    // so the iterator is valid.
    auto it = pages.find(row / pageSize);
    QVariant& cell = it->rows[row % pageSize][column];
    const QVariant edited = editedValue(cell, value);
    // Opening and closing an editor writes nothing.
    if (sameValue(cell, edited)) return true;
    const quint64 key = editKey(row, column);
    if (!editsInFlight.contains(key)) editsInFlight.insert(key, cell);
    // The new value shows before the worker has answered; onEdit settles the cell afterwards.
    cell = edited;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    auto command = makeCommand(DbTableWorker::Op::edit, shownGen);
    command.row = row;
    command.column = column;
    command.value = edited;
    send(std::move(command));
    return true;
}

void DbTableModel::sort(int column, Qt::SortOrder order)
{
    if (!worker || column < 0 || column >= header.count() || sourceKind == Kind::none) return;
    if (sourceKind == Kind::statement && !statementSortable) return;
    if (sortInFlight || (isIdKind(sourceKind) && !countKnown)) {
        // One sort at a time, and only over a whole list.
        hasWantedSort = true;
        wantedColumn = column;
        wantedOrder = order;
        return;
    }
    // shownGen stays behind, so pages of the old order are still accepted. onShown brings it level
    // when the sorted rows come; onFailed takes generation back instead.
    generation = ++genCounter;
    sortInFlight = true;
    auto command = makeCommand(DbTableWorker::Op::sort, generation);
    command.column = column;
    command.order = order;
    send(std::move(command));
}

void DbTableModel::runWantedSort()
{
    if (!hasWantedSort) return;
    // Cleared before the call, since sort() may have to set it again.
    hasWantedSort = false;
    sort(wantedColumn, wantedOrder);
}

bool DbTableModel::canFetchMore(const QModelIndex& parent) const
{
    // Streaming pauses during a sort, whose result replaces the rows streamed so far.
    return !parent.isValid() && sourceKind == Kind::statement && !streamAtEnd && !sortInFlight;
}

void DbTableModel::fetchMore(const QModelIndex& parent)
{
    // One chunk at a time: views may call this again before onStreamRows has delivered the last
    // one.
    if (!canFetchMore(parent) || streamFetching || !worker) return;
    streamFetching = true;
    auto command = makeCommand(DbTableWorker::Op::more, shownGen);
    send(std::move(command));
}

// Replaces all rows after a load or a sort. It checks against generation because this answer is
// what makes a new generation the shown one; a result overtaken by a newer request is dropped.
void DbTableModel::onShown(quint64 gen, Kind kind, const QSqlRecord& fields, bool editable,
                           const QVector<QVector<QVariant>>& firstRows, qint64 rowCount, bool countFinal,
                           bool sorted, int column, Qt::SortOrder order)
{
    if (gen != generation) return;
    beginResetModel();
    shownGen = gen;
    sourceKind = kind;
    header = fields;
    editableSource = editable;
    pages.clear();
    pendingPages.clear();
    editsInFlight.clear();
    // The count may be an estimate or unknown, so the rows in hand set the minimum: -1 with 40
    // first rows gives 40. Counts beyond int, such as 3000000000, are held at INT_MAX.
    rows = int(qBound<qint64>(0, qMax<qint64>(rowCount, firstRows.size()), INT_MAX));
    if (!firstRows.isEmpty()) pages.insert(0, Page{firstRows, ++useClock});
    countKnown = countFinal;
    if (kind == Kind::statement) {
        streamAtEnd = countFinal;
        streamFetching = false;
    }
    if (sorted) {
        // The old ids are in the old order and would name the wrong rows. For id kinds the sort
        // stays in flight until onIds brings the new list; a statement has no ids and is finished
        // here.
        idVector = QVector<qint64>();
        if (kind == Kind::statement) {
            sortedColumn = column;
            sortedOrder = order;
            sortInFlight = false;
        }
    }
    endResetModel();
    if (!sorted) emit firstPageShown();
    if (countFinal) emit rowCountKnown(rows);
    if (sorted && kind == Kind::statement) {
        emit sortDone(column, order);
        runWantedSort();
    }
}

// The full list settles the row count: if 1000 rows were shown on a hint and 990 ids arrive, rows
// 990 to 999 are removed. Added rows have no page yet and are fetched when a view asks.
void DbTableModel::onIds(quint64 gen, const QVector<qint64>& all, bool sorted, int column, Qt::SortOrder order)
{
    if (gen != shownGen) return;
    idVector = all;
    const int n = int(qMin<qint64>(all.size(), INT_MAX));
    if (n > rows) {
        beginInsertRows(QModelIndex(), rows, n - 1);
        rows = n;
        endInsertRows();
    } else if (n < rows) {
        beginRemoveRows(QModelIndex(), n, rows - 1);
        rows = n;
        for (auto it = pages.begin(); it != pages.end();) {
            // Drops pages that start at or past the new end. A page that straddles it may stay, as
            // cachedRow refuses rows beyond the count. The product is taken in 64 bits so that it
            // cannot overflow.
            if (qint64(it.key()) * pageSize >= n) it = pages.erase(it);
            else ++it;
        }
        endRemoveRows();
    }
    const bool wasKnown = countKnown;
    countKnown = true;
    if (!wasKnown || sorted) emit rowCountKnown(rows);
    if (sorted) {
        sortedColumn = column;
        sortedOrder = order;
        sortInFlight = false;
        emit sortDone(column, order);
    }
    // Runs after an unsorted list too, because a sort asked for before the count was known has
    // been waiting for it.
    runWantedSort();
}

void DbTableModel::onPage(quint64 gen, int page, const QVector<QVector<QVariant>>& pageRows)
{
    if (gen != shownGen) return;
    // Done before the checks below, so that an empty answer does not block later requests for the
    // page.
    pendingPages.remove(page);
    const int first = page * pageSize;
    if (first >= rows || pageRows.isEmpty()) return;
    pages.insert(page, Page{pageRows, ++useClock});
    evictPages();
    // The last row is inclusive and held within the model: if pageSize were 100, page 2 with 50
    // rows of 250 would give rows 200 to 249.
    const int last = qMin(rows, first + int(pageRows.size())) - 1;
    if (header.count() > 0) emit dataChanged(index(first, 0), index(last, header.count() - 1));
}

void DbTableModel::onPageDropped(quint64 gen, int page)
{
    // The page was not read; without its pending mark the next access can request it again.
    if (gen == shownGen) pendingPages.remove(page);
}

void DbTableModel::onStreamRows(quint64 gen, const QVector<QVector<QVariant>>& newRows, bool atEnd)
{
    if (gen != shownGen || sourceKind != Kind::statement) return;
    streamFetching = false;
    if (!newRows.isEmpty()) {
        const int first = rows;
        beginInsertRows(QModelIndex(), first, first + int(newRows.size()) - 1);
        // Streamed chunks are whole pages until the last.
        pages.insert(first / pageSize, Page{newRows, ++useClock});
        rows += int(newRows.size());
        endInsertRows();
        evictPages();
    }
    // The end is announced once, even when the last chunk brings no rows.
    if (atEnd && !streamAtEnd) {
        streamAtEnd = true;
        countKnown = true;
        emit rowCountKnown(rows);
    }
}

void DbTableModel::onStatementExecuted(quint64 gen, bool isSelect, qint64 rowsAffected)
{
    if (gen != generation) return;
    emit statementExecuted(isSelect, rowsAffected);
}

void DbTableModel::onStatementSortable(quint64 gen, bool sortable)
{
    if (gen == shownGen) statementSortable = sortable;
}

void DbTableModel::onFailed(quint64 gen, const QString& errorText, bool interrupted, bool wasSort)
{
    if (wasSort) {
        if (gen != generation || !sortInFlight) return;
        // The rows on display are still those of shownGen, so going back to it leaves the model as
        // it was before the sort. A sort that ended without error text or interruption is dropped
        // silently.
        generation = shownGen;
        sortInFlight = false;
        if (!errorText.isEmpty() || interrupted) emit failed(errorText, interrupted);
        runWantedSort();
        return;
    }
    if (gen != shownGen) return;
    streamFetching = false;
    emit failed(errorText, interrupted);
}

void DbTableModel::onEdit(quint64 gen, int row, int column, bool ok, const QVariant& stored, qint64 newId,
                          const QString& errorText)
{
    if (gen != shownGen) return;
    const quint64 key = editKey(row, column);
    const QVariant old = editsInFlight.take(key);
    auto it = pages.find(row / pageSize);
    // The page may have been evicted while the edit was on its way; then there is no cell to
    // update.
    if (it != pages.end() && row % pageSize < it->rows.size() && column < it->rows[row % pageSize].size()) {
        it->rows[row % pageSize][column] = ok ? stored : old;
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
    }
    // An edit can give the row another id; the list follows so that rowId stays right. A negative
    // newId leaves it alone.
    if (ok && row < idVector.size() && newId >= 0) idVector[row] = newId;
    if (!ok) emit failed(errorText, false);
    // Comes last, so listeners find the cell and the id already settled.
    emit editDone(row, column, ok);
}
