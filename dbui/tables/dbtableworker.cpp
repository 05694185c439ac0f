/*
 * Runs SQL for the table model on a thread of its own and reports to the GUI thread through
 * postToGui. A GUI call posts a command; the loop takes commands first, then page requests, then
 * one step of an ID list still being read, so long lists do not hold up other work. What is shown
 * lives in one Source, touched by the worker thread and replaced by a load. Two numbers guard
 * against late work: a generation ties requests and answers to the rows they belong to, and an
 * epoch, raised by a stop, marks the work queued before it.
 */
#include "dbui/tables/dbtableworker.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

#include <chrono>
#include <utility>

#include "dbui/tables/releasegate.h"
#include "gamedb/dbcore.h"
#include "gamedb/sqlcipher/keyguard.h"
#include "uikit/jobs/guithread.h"

namespace {

// Pages waiting beyond this are dropped oldest first: the view asks again
// for what it still shows.
constexpr size_t maxQueuedPages = 32;
// IDs read between two looks at the queue while a list is read.
constexpr int listStepSize = 20000;
// How often a worker holding a parked source looks at the release gate.
constexpr std::chrono::milliseconds kGatePoll{20};
// SQLite's code of a statement stopped by sqlite3_interrupt.
const QString interruptCode = QString::number(SQLITE_INTERRUPT);

QString quoted(const QString& name)
{
    return kelbo::DbCore::quoteIdentifier(name);
}

// The text without blanks and statement ends at its end, so that it can
// stand inside "SELECT * FROM (...)".
QString withoutTail(QString text)
{
    // Trims again after each cut because blanks can stand between semicolons: "SELECT 1 ; ;"
    // becomes "SELECT 1".
    text = text.trimmed();
    while (text.endsWith(';')) {
        text.chop(1);
        text = text.trimmed();
    }
    return text;
}

// A query as SQLite reads it, without what follows it (a semicolon,
// comments), wrapped to be sorted or paged; the line feed ends a comment on
// its last line, which would hide the closing parenthesis.
QString wrapped(sqlite3* h, const QString& sql)
{
    // The statement is prepared just to let SQLite find where it ends, and is never run. The cut
    // is made in the UTF-8 bytes, since the tail pointer counts bytes and not the characters of a
    // QString.
    const QByteArray text = sql.toUtf8();
    QString body = sql;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // For "SELECT 1; -- note" the tail points behind the semicolon, so the body is "SELECT 1;" and
    // withoutTail drops the rest. When the text does not prepare, it is wrapped whole.
    if (h && sqlite3_prepare_v2(h, text.constData(), text.size(), &statement, &tail) == SQLITE_OK && tail)
        body = QString::fromUtf8(text.constData(), int(tail - text.constData()));
    // Finalizing a null statement does nothing, so the failed case needs no test.
    sqlite3_finalize(statement);
    return "SELECT * FROM (" + withoutTail(body) + "\n)";
}

// Queries (SELECT, WITH, VALUES) can be wrapped to be sorted or paged.
bool isWrappable(const QString& text)
{
    // Looks at the leading letters alone: "with x as ..." gives WITH. A text that starts with a
    // comment or a parenthesis gives an empty word and counts as not wrappable.
    const QString t = text.trimmed();
    int end = 0;
    while (end < t.size() && t[end].isLetter()) end++;
    const QString word = t.left(end).toUpper();
    return word == "SELECT" || word == "WITH" || word == "VALUES";
}

// VACUUM on its own (not INTO a file): SQLite rebuilds the file through a
// database it attaches for itself.
bool isPlainVacuum(const QString& text)
{
    // Matches "VACUUM", "vacuum main;" and a quoted schema name. "VACUUM INTO 'x'" does not match,
    // because after one word nothing but a semicolon and blanks may follow.
    static const QRegularExpression vacuum(QStringLiteral("^\\s*VACUUM(\\s+(\\w+|\"[^\"]*\"))?\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return vacuum.match(text).hasMatch();
}

QString orderWord(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
}

// An ID list read straight through SQLite: a million IDs through QSqlQuery
// cost seconds of per-row values.
class IdStatement {
public:
    // A null handle gives SQLITE_MISUSE, so failed() is true from the start and next() never steps
    // a statement that was not prepared.
    IdStatement(sqlite3* handle, const QString& sql) : handle(handle)
    {
        const QByteArray text = sql.toUtf8();
        code = handle ? sqlite3_prepare_v2(handle, text.constData(), text.size(), &statement, nullptr) : SQLITE_MISUSE;
        if (code != SQLITE_OK) keepError();
    }
    // The statement must go before its connection closes, so an owner of this object has to drop
    // it before closeConnection.
    ~IdStatement() { sqlite3_finalize(statement); }
    IdStatement(const IdStatement&) = delete;
    IdStatement& operator=(const IdStatement&) = delete;

    bool failed() const { return code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE; }
    bool interrupted() const { return code == SQLITE_INTERRUPT; }
    QString error() const { return errorText; }

    // True with the next ID, false at the end or on an error.
    bool next(qint64& id)
    {
        // Does not step again after the end or an error: SQLite would start a finished statement
        // over and deliver the list a second time.
        if (failed() || code == SQLITE_DONE) return false;
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            id = sqlite3_column_int64(statement, 0);
            return true;
        }
        if (code != SQLITE_DONE) keepError();
        return false;
    }

private:
    // Copies the message at once, since the next call on the same connection may replace it.
    void keepError()
    {
        errorText = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("the database is not open");
    }

    // Borrowed from the connection, never closed here.
    sqlite3* const handle;
    sqlite3_stmt* statement = nullptr;
    int code = SQLITE_OK;
    QString errorText;
};

}  // namespace

// All the worker keeps about the rows shown. listQuery and stream are open statements on the
// worker's connection, so a Source, parked ones included, must be destroyed before the connection
// closes.
struct DbTableWorker::Source {
    // The generation that `ids` or `stream` belongs to; page, stream and edit commands of another
    // one are turned away. A sort moves it on when its first page has been read, not when it
    // starts, so the old order can still be served until then.
    quint64 gen = 0;
    quint64 epoch = 0;
    DbTableModel::Kind kind = DbTableModel::Kind::none;

    // ID kinds: rows of `select`, keyed by its column `idColumn`; for a
    // table the first column is the hidden rowid.
    QString select;
    QString idColumn;
    int idIndex = -1;
    // When set, the header and the query results have one field more than the view: shown column n
    // is header field n + 1.
    bool hiddenId = false;
    QString table;
    int aliasColumn = -1;  // shown column that is the table's rowid
    QSqlRecord header;     // every field of the select
    QVector<qint64> ids;
    bool fixedIds = false;
    qint64 hint = -1;

    // The list being read: into `pending` until its first page is shown,
    // then into `ids`.
    std::unique_ptr<IdStatement> listQuery;
    QVector<qint64> pending;
    // True when IDs are read straight into `ids` (a load), false while a sort still collects its
    // first page in `pending`.
    bool adopted = false;
    bool firstShown = true;
    bool listSorting = false;
    // The generation the list being read was asked for; it becomes `gen` when a sorted list takes
    // over.
    quint64 listGen = 0;
    // The epoch of the command that began the list. The later steps run under it, so a stop ends
    // the list although its command left the queue long ago.
    quint64 listEpoch = 0;
    int listColumn = -1;
    Qt::SortOrder listOrder = Qt::AscendingOrder;
    // Page requests that reach beyond the IDs read so far; finishList serves them.
    std::deque<Command> deferred;
    // Pages near the end shown from the end before the list was whole, with
    // the IDs they showed: checked against the list once it is.
    QHash<int, QVector<qint64>> fromEnd;

    // Statement kind; `wrapped` selects its rows, to be sorted or paged.
    QString statement;
    QString wrapped;
    bool sortable = false;
    std::unique_ptr<QSqlQuery> stream;
    bool atEnd = true;
    // The sort in force for a statement, -1 for none. servePage needs it to read an evicted page
    // in the same order.
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

// The thread starts in the body, when the members are initialized, because loop() may use them
// before the constructor returns.
DbTableWorker::DbTableWorker(DbTableModel* model, const QString& path, const QString& key, quint64 id)
    : model(model), path(path), key(key), number(id)
{
    thread.start([this] { loop(); });
}

// Sets releaseNow first, so that the thread does not wait for the release gate with its parked
// sources, and then blocks until it has ended. A bare finish() leaves the thread to wait for the
// gate and end by itself.
DbTableWorker::~DbTableWorker()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        releaseNow = true;
    }
    finish();
    thread.wait();
}

// Asks the thread to end without waiting for it. `quit` is set before the interrupt, so the loop
// finds it as soon as the interrupted statement returns and leaves the remaining queue unrun.
void DbTableWorker::finish()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        quit = true;
    }
    stop();
    wake.notify_all();
}

// Page requests go to the front of their own queue, so the newest is served first and a fast
// scroll does not wait for pages already passed. With 33 waiting, the one at the back, the oldest,
// is dropped. Other commands keep the order they were posted in.
void DbTableWorker::post(Command command)
{
    int dropped = -1;
    quint64 droppedGen = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Stamped when queued, not when run. If a stop raises the counter from 3 to 4, commands
        // stamped 3 are skipped and one posted afterwards carries 4 and runs.
        command.epoch = stopEpoch.load();
        busy = true;
        if (command.op == Op::page) {
            pageQueue.push_front(std::move(command));
            if (pageQueue.size() > maxQueuedPages) {
                dropped = pageQueue.back().page;
                droppedGen = pageQueue.back().gen;
                pageQueue.pop_back();
            }
        } else {
            queue.push_back(std::move(command));
        }
    }
    wake.notify_one();
    // Called with the queue unlocked, so a model that posts again from this call does not lock
    // itself out.
    if (dropped >= 0) model->onPageDropped(droppedGen, dropped);
}

// The counter goes up before the interrupt. sqlite3_interrupt reaches just the statements running
// at that moment; one of an older epoch that starts a little later is ended by progressCheck. The
// mutex keeps the handle from being taken away during the call.
void DbTableWorker::stop()
{
    stopEpoch++;
    std::lock_guard<std::mutex> lock(handleMutex);
    if (handle) sqlite3_interrupt(handle);
}

bool DbTableWorker::stopped(const Command& command) const
{
    return command.epoch < stopEpoch.load();
}

// SQLite calls this while a statement runs; a nonzero result ends the statement with
// SQLITE_INTERRUPT. It compares epochs and not a flag, so a stop cannot hit a command posted after
// it and nothing has to be reset.
int DbTableWorker::progressCheck(void* self)
{
    auto* worker = static_cast<DbTableWorker*>(self);
    return worker->runningEpoch.load() < worker->stopEpoch.load() ? 1 : 0;
}

// Opens, uses and closes the connection on this one thread, as Qt requires of a QSqlDatabase. The
// end has a fixed order: let the source go, wait for the gate, free the parked sources with their
// open statements, close the connection, and report the end last.
void DbTableWorker::loop()
{
    openConnection();
    for (;;) {
        Command command;
        bool listStep = false;
        if (!takeWork(command, listStep)) break;
        if (listStep) {
            // Set before each piece of work, since a list step and a page served between two steps
            // can belong to different epochs.
            runningEpoch = source->listEpoch;
            stepList();
        } else {
            runningEpoch = command.epoch;
            execute(command);
        }
    }
    letSourceGo();
    {
        // A worker told to finish still holds its parked sources until the gate opens; the
        // destructor cuts this short through releaseNow. The wait is timed so that the gate is
        // looked at again without a wake-up.
        std::unique_lock<std::mutex> lock(queueMutex);
        while (!parked.empty() && ReleaseGate::shut() && !releaseNow) wake.wait_for(lock, kGatePoll);
    }
    releaseParked();
    closeConnection();
    // Copied into locals so that the posted call does not reach into a worker that may be gone by
    // the time it runs.
    DbTableModel* m = model;
    const quint64 id = number;
    postToGui(m, [m, id] { m->onWorkerEnded(id); });
}

// Hands out one piece of work, or false when the thread is to end. A list step comes last and is
// taken one at a time, so a command waits for at most one step. Returning from here releases the
// queue lock, so SQL runs without it and post() is not held up.
bool DbTableWorker::takeWork(Command& command, bool& listStep)
{
    std::unique_lock<std::mutex> lock(queueMutex);
    for (;;) {
        if (quit) return false;
        if (!queue.empty()) {
            command = std::move(queue.front());
            queue.pop_front();
            return true;
        }
        if (!pageQueue.empty()) {
            command = std::move(pageQueue.front());
            pageQueue.pop_front();
            return true;
        }
        if (source && source->listQuery) {
            listStep = true;
            return true;
        }
        // Reached with both queues empty and no list being read. Clearing `busy` here makes onIdle
        // go out once for each stretch of work, until post() sets it again.
        if (busy) {
            busy = false;
            DbTableModel* m = model;
            postToGui(m, [m] { m->onIdle(); });
        }
        if (!parked.empty()) {
            if (!ReleaseGate::shut() || releaseNow) {
                // Freeing a large result can take long, and post() on the GUI thread needs this
                // lock. As commands may have come in meanwhile, the loop starts over instead of
                // going to sleep.
                lock.unlock();
                releaseParked();
                lock.lock();
                continue;
            }
            wake.wait_for(lock, kGatePoll);
            continue;
        }
        wake.wait(lock);
    }
}

// A failed open does not end the thread: the error text is kept and reported by each load.
void DbTableWorker::openConnection()
{
    connectionName = kelbo::DbCore::uniqueConnectionName("DbTable::" + path);
    db = kelbo::DbCore::openDB(connectionName, path, key);
    if (!db.isOpen()) {
        openError = db.lastError().text();
        if (openError.trimmed().isEmpty()) openError = QStringLiteral("the database does not open");
        return;
    }
    sqlite3* h = kelbo::DbCore::getHandle(db);
    if (h) {
        // The check runs about every 1000 steps of SQLite's virtual machine, which lets a stop end
        // a statement even between two rows.
        sqlite3_progress_handler(h, 1000, &DbTableWorker::progressCheck, this);
        // The user's SQL runs as typed, but cannot damage the file on purpose
        // (writable_schema edits and the like are refused) nor reach another
        // file unasked: ATTACH runs only in a statement the user let it.
        kelbo::KeyGuard::setDefensive(h, true);
        sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 0);
        // Sorts and temporary tables in files, as SQLite keeps them by
        // default: in memory a sort allocates every row apart, and a million
        // rows let go at once (a statement replaced, a window reopened) left
        // a million blocks for the thread sharing their heap to merge next,
        // 80-220 ms of a build or of the window's painting. A file's sort
        // holds its rows in a few large buffers. An encrypted database's
        // rows never go to a file in clear.
        if (key.isEmpty()) sqlite3_exec(h, "PRAGMA temp_store = FILE", nullptr, nullptr, nullptr);
    }
    // Stays empty for an in-memory database, which has no file name; fileStillThere then has
    // nothing to compare and answers true.
    fileName.clear();
    const char* file = h ? sqlite3_db_filename(h, "main") : nullptr;
    struct stat info {};
    if (file && *file && ::stat(file, &info) == 0) {
        fileName = QString::fromUtf8(file);
        fileDevice = info.st_dev;
        fileInode = info.st_ino;
    }
    setHandle(h);
}

// Compares device and inode, not just the name. After a delete or a replacement the open
// connection still writes to the old file, which no longer has this name, so a change would appear
// to succeed and be lost.
bool DbTableWorker::fileStillThere() const
{
    if (fileName.isEmpty()) return true;
    struct stat info {};
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 && info.st_dev == fileDevice &&
           info.st_ino == fileInode;
}

QString DbTableWorker::fileGoneText() const
{
    return QStringLiteral("%1 was deleted or replaced since it was opened: the change is not stored; "
                          "open the file again")
        .arg(fileName);
}

// Prepares the text without running it. Text that does not prepare counts as not writing, so it
// goes on to run and the user sees SQLite's own error. Text with no statement in it leaves a null
// probe and counts the same.
bool DbTableWorker::writes(sqlite3* h, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), text.size(), &probe, nullptr) != SQLITE_OK) {
        sqlite3_finalize(probe);
        return false;
    }
    const bool changes = probe && !sqlite3_stmt_readonly(probe);
    sqlite3_finalize(probe);
    return changes;
}

// The handle is withdrawn under its mutex before the close, so a stop from the GUI thread cannot
// interrupt a closed connection. The member is then emptied, because removeDatabase expects that
// no QSqlDatabase copy still uses the name.
void DbTableWorker::closeConnection()
{
    kelbo::KeyGuard::setDefensive(kelbo::DbCore::getHandle(db), false);
    setHandle(nullptr);
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

void DbTableWorker::setHandle(sqlite3* h)
{
    std::lock_guard<std::mutex> lock(handleMutex);
    handle = h;
}

// Runs one command. A command older than the last stop is not run but, except for a clear, still
// answered, so that the model is not left waiting for a load, page, fetch or edit.
void DbTableWorker::execute(const Command& command)
{
    DbTableModel* m = model;
    if (stopped(command)) {
        switch (command.op) {
        case Op::load:
        case Op::sort: {
            const bool sorting = command.op == Op::sort;
            const quint64 gen = command.gen;
            postToGui(m, [m, gen, sorting] { m->onFailed(gen, QStringLiteral("interrupted"), true, sorting); });
            break;
        }
        case Op::page: {
            const quint64 gen = command.gen;
            const int page = command.page;
            postToGui(m, [m, gen, page] { m->onPageDropped(gen, page); });
            break;
        }
        case Op::more: {
            const quint64 gen = command.gen;
            // No rows, but not at the end: the cursor is still open, and a later fetch goes on
            // where the last one stopped.
            postToGui(m, [m, gen] { m->onStreamRows(gen, {}, false); });
            break;
        }
        case Op::edit: {
            const Command c = command;
            postToGui(m, [m, c] {
                m->onEdit(c.gen, c.row, c.column, false, QVariant(), -1, QStringLiteral("interrupted"));
            });
            break;
        }
        // Carried out even after a stop, since it only gives up what is held.
        case Op::clear: letSourceGo(); break;
        }
        return;
    }
    switch (command.op) {
    case Op::load: load(command); break;
    case Op::page: servePage(command); break;
    case Op::sort:
        // Without a source the command goes to sortIds, which refuses it.
        if (source && source->kind == DbTableModel::Kind::statement) sortStatement(command);
        else sortIds(command);
        break;
    case Op::more: streamMore(command); break;
    case Op::edit: edit(command); break;
    case Op::clear: letSourceGo(); break;
    }
}

// Destroys the source at once, gate or not; used where a load has failed. References to the source
// are dead afterwards, so callers go on with locals only.
void DbTableWorker::clearSource()
{
    source.reset();
}

// Gives up the source but puts off the costly freeing while the gate is shut. Either way `source`
// is null afterwards.
void DbTableWorker::letSourceGo()
{
    if (!source) return;
    if (ReleaseGate::shut()) parked.push_back(std::move(source));
    else source.reset();
}

void DbTableWorker::releaseParked()
{
    parked.clear();
}

// The old source goes first, so after a failed load nothing of it can be served.
void DbTableWorker::load(const Command& command)
{
    letSourceGo();
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    if (!db.isOpen()) {
        const QString error = openError;
        postToGui(m, [m, gen, error] { m->onFailed(gen, error, false, false); });
        return;
    }
    source = std::make_unique<Source>();
    source->gen = gen;
    source->epoch = command.epoch;
    source->kind = command.kind;
    if (command.kind == DbTableModel::Kind::statement) {
        loadStatement(command, command.text);
        return;
    }
    loadIdSource(command);
}

// Finds the fields and the ID column first, then either takes the given IDs or starts reading the
// list, which the loop continues step by step. Two cases fall back to loadStatement: a table that
// cannot be selected with its rowid, and a select without the ID column.
void DbTableWorker::loadIdSource(const Command& command)
{
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    Source& s = *source;
    if (command.kind == DbTableModel::Kind::table) {
        s.table = command.text;
        // The rowid comes first, under a name of its own, so that it can be cut off by position
        // before the rows reach the model, even when the table has its own column called rowid.
        s.select = "SELECT rowid AS \"qvg_rowid\", * FROM " + quoted(command.text);
        s.idColumn = QStringLiteral("qvg_rowid");
        s.hiddenId = true;
    } else {
        s.select = withoutTail(command.text);
        s.idColumn = command.idColumn;
    }
    s.hint = command.hint;

    QSqlQuery probe(db);
    probe.setForwardOnly(true);
    // LIMIT 0 gives the field names without reading rows, and fails at once if the table has no
    // rowid.
    if (!probe.exec("SELECT * FROM (" + s.select + ") LIMIT 0")) {
        const bool interrupted = isInterrupted(probe);
        const QString error = probe.lastError().text();
        probe.finish();
        if (!interrupted && command.kind == DbTableModel::Kind::table) {
            // A table without rowid is shown as it is, read-only.
            s.kind = DbTableModel::Kind::statement;
            // If the failure had another cause, this plain select fails too and loadStatement
            // reports it.
            loadStatement(command, "SELECT * FROM " + quoted(command.text));
            return;
        }
        clearSource();
        postToGui(m, [m, gen, error, interrupted] { m->onFailed(gen, error, interrupted, false); });
        return;
    }
    s.header = probe.record();
    probe.finish();
    s.idIndex = s.header.indexOf(s.idColumn);
    if (s.idIndex < 0) {
        // No integer key to page by: the rows stream as a statement's.
        s.kind = DbTableModel::Kind::statement;
        loadStatement(command, command.text);
        return;
    }

    if (s.kind == DbTableModel::Kind::table) {
        QSqlQuery info(db);
        if (info.exec("PRAGMA table_info(" + quoted(s.table) + ")")) {
            QString alias;
            int keys = 0;
            while (info.next()) {
                if (info.value(5).toInt() > 0) {
                    // Counts the key columns: field 5 of table_info is a column's place in the
                    // primary key, 0 for none; fields 1 and 2 are its name and declared type.
                    keys++;
                    if (info.value(2).toString().trimmed().toUpper() == "INTEGER") alias = info.value(1).toString();
                }
            }
            // A single key column declared INTEGER is another name for the rowid, a key of two
            // columns is not. One is taken off for the hidden rowid: with fields qvg_rowid, id,
            // name, the key "id" has index 1 and becomes shown column 0.
            if (keys == 1 && !alias.isEmpty()) s.aliasColumn = s.header.indexOf(alias) - 1;
        }
    }

    if (command.kind == DbTableModel::Kind::idList) {
        // Marks that the select may hold more rows than are shown, so that a later sort limits
        // itself to these IDs.
        s.fixedIds = true;
        s.ids = command.ids;
        QVector<qint64> first = s.ids.mid(0, DbTableModel::pageSize);
        QVector<QVector<QVariant>> rows;
        QString error;
        bool interrupted = false;
        if (!readPageRows(first, rows, error, interrupted)) {
            clearSource();
            postToGui(m, [m, gen, error, interrupted] { m->onFailed(gen, error, interrupted, false); });
            return;
        }
        QSqlRecord shown = s.header;
        const QVector<qint64> all = s.ids;
        // Both reports travel in one call: the list is whole from the start, so the count is final
        // and the IDs follow directly.
        postToGui(m, [m, gen, shown, rows, all] {
            m->onShown(gen, DbTableModel::Kind::idList, shown, false, rows, all.size(), true, false, -1,
                       Qt::AscendingOrder);
            m->onIds(gen, all, false, -1, Qt::AscendingOrder);
        });
        return;
    }
    s.listGen = gen;
    s.listEpoch = command.epoch;
    // The fixed ID order is what lets servePageFromEnd count back from the last row.
    startList("SELECT " + quoted(s.idColumn) + " FROM (" + s.select + ") ORDER BY " + quoted(s.idColumn), false, -1,
              Qt::AscendingOrder);
}

// Prepares the list; the loop reads it. A load fills `ids` directly. A sort fills `pending` and
// leaves `ids` as it is, so the old order stays usable if the sort fails. The caller must have set
// listGen and listEpoch, which finishList may need at once.
void DbTableWorker::startList(const QString& sql, bool sorting, int column, Qt::SortOrder order)
{
    Source& s = *source;
    s.listQuery = std::make_unique<IdStatement>(kelbo::DbCore::getHandle(db), sql);
    s.pending.clear();
    s.adopted = !sorting;
    s.firstShown = false;
    if (!sorting) s.ids.clear();
    s.listSorting = sorting;
    s.listColumn = column;
    s.listOrder = order;
    s.deferred.clear();
    s.fromEnd.clear();
    if (s.listQuery->failed()) {
        finishList(s.listQuery->interrupted() || runningEpoch.load() < stopEpoch.load(), s.listQuery->error());
    }
}

// Reads the next stretch of the list; its first page goes out as soon as
// it is known, before the rest of the list.
void DbTableWorker::stepList()
{
    Source& s = *source;
    IdStatement& q = *s.listQuery;
    QVector<qint64>& target = s.adopted ? s.ids : s.pending;
    // Until the first page is out, a step reads just the 256 IDs that page needs; after that it
    // reads 20000 at a time.
    const int limit = s.firstShown ? listStepSize : DbTableModel::pageSize - int(target.size());
    bool more = true;
    qint64 id = 0;
    for (int n = 0; n < limit; ++n) {
        if (!q.next(id)) {
            more = false;
            break;
        }
        target.append(id);
    }
    if (!more && q.failed()) {
        finishList(q.interrupted() || runningEpoch.load() < stopEpoch.load(), q.error());
        return;
    }
    // A list that ends early also counts as a first page: 10 rows are shown as 10, and an empty
    // result still brings its columns.
    if (!s.firstShown && (target.size() >= DbTableModel::pageSize || !more)) {
        QVector<QVector<QVariant>> rows;
        QString error;
        bool interrupted = false;
        // firstShown is still false here, so finishList treats the whole list as failed.
        if (!readPageRows(target.mid(0, DbTableModel::pageSize), rows, error, interrupted)) {
            finishList(interrupted, error);
            return;
        }
        // A sort keeps the row count; a load shows the hint until the list is read.
        qint64 count = s.ids.size();
        if (!s.adopted) {
            // The sorted order becomes the source's order.
            s.ids = std::move(s.pending);
            s.pending.clear();
            s.adopted = true;
            // From here on page requests of the old order are dropped.
            s.gen = s.listGen;
        } else if (more) {
            count = qMax<qint64>(s.hint, s.ids.size());
        }
        s.firstShown = true;
        DbTableModel* m = model;
        const quint64 gen = s.gen;
        const DbTableModel::Kind kind = s.kind;
        QSqlRecord shown = s.header;
        if (s.hiddenId) shown.remove(0);
        const bool editable = kind == DbTableModel::Kind::table;
        const bool sorting = s.listSorting;
        const int column = s.listColumn;
        const Qt::SortOrder order = s.listOrder;
        postToGui(m, [=] { m->onShown(gen, kind, shown, editable, rows, count, false, sorting, column, order); });
    }
    // finishList comes after the first page was posted, so the model gets its rows before the
    // complete ID list.
    if (!more) finishList(false, QString());
}

// Ends a list that was read through, failed or stopped. If its first page was never shown, the
// list is undone; otherwise the IDs read so far are reported as the list, followed by the error if
// there was one. In both cases the waiting page requests are answered.
void DbTableWorker::finishList(bool interrupted, const QString& error)
{
    Source& s = *source;
    DbTableModel* m = model;
    s.listQuery.reset();
    if (!s.firstShown) {
        // Nothing of this list was shown: a sort keeps the old order, a
        // load failed.
        const quint64 gen = s.listGen;
        const bool sorting = s.listSorting;
        s.pending.clear();
        s.adopted = true;
        s.firstShown = true;
        // Taken out of the source first, because clearSource below destroys it. After a failed
        // load servePage finds no source and reports these pages as dropped; after a failed sort
        // they are read in the old order.
        std::deque<Command> waiting = std::move(s.deferred);
        s.deferred.clear();
        if (!sorting) clearSource();
        postToGui(m, [m, gen, error, interrupted, sorting] { m->onFailed(gen, error, interrupted, sorting); });
        for (const Command& c : waiting) servePage(c);
        return;
    }
    const quint64 gen = s.gen;
    const QVector<qint64> all = s.ids;
    const bool sorting = s.listSorting;
    const int column = s.listColumn;
    const Qt::SortOrder order = s.listOrder;
    postToGui(m, [=] { m->onIds(gen, all, sorting, column, order); });
    if (!error.isEmpty() || interrupted) {
        postToGui(m, [m, gen, error, interrupted] { m->onFailed(gen, error, interrupted, false); });
    }
    std::deque<Command> waiting = std::move(s.deferred);
    s.deferred.clear();
    // A page shown from the end holds other rows when the count was not
    // the list's: it is read again in its place.
    const QHash<int, QVector<qint64>> early = std::move(s.fromEnd);
    s.fromEnd.clear();
    for (auto it = early.begin(); it != early.end(); ++it) {
        // With a hint of 1000 and 998 real rows, page 3 read from the end showed the last 232
        // rows, places 766 to 997, while the list puts places 768 to 997 there. The IDs differ, so
        // the page is read again.
        if (s.ids.mid(it.key() * DbTableModel::pageSize, DbTableModel::pageSize) == it.value()) continue;
        Command again;
        again.op = Op::page;
        again.gen = gen;
        again.page = it.key();
        waiting.push_back(again);
    }
    for (const Command& c : waiting) servePage(c);
}

// A page near the end while the list is still read: counted back from the
// end in ID order, which SQLite walks backwards at once, where waiting
// would take reading the whole list.
bool DbTableWorker::servePageFromEnd(const Command& command)
{
    // Returns false when the page has to wait for the list instead. It relies on ID order and on
    // the hint being the row count; finishList checks the outcome once the list is whole.
    Source& s = *source;
    const qint64 from = qint64(command.page) * DbTableModel::pageSize;
    const qint64 to = qMin<qint64>(from + DbTableModel::pageSize, s.hint);
    // A sorted list has another order, without a hint there is no end to count from, and a page
    // the list has already reached is better left to it.
    if (s.listSorting || !s.adopted || s.hint <= 0 || from >= to || s.ids.size() >= from) return false;
    // From the end only when that reads fewer rows than the rest of the list.
    if (s.hint - from >= to - s.ids.size()) return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = "SELECT * FROM (" + s.select + ") ORDER BY " + quoted(s.idColumn) + " DESC LIMIT " +
                        QString::number(to - from) + " OFFSET " + QString::number(s.hint - to);
    if (!q.exec(sql)) return false;
    QVector<qint64> pageIds;
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        // The rows arrive last one first; prepending turns them back into ascending order.
        pageIds.prepend(q.value(s.idIndex).toLongLong());
        rows.prepend(rowValues(q));
    }
    if (q.lastError().isValid() || rows.isEmpty()) return false;
    s.fromEnd.insert(command.page, pageIds);
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    const int page = command.page;
    postToGui(m, [m, gen, page, rows] { m->onPage(gen, page, rows); });
    return true;
}

// Answers one page request with its rows, a drop, or a drop and an error; a page the list has not
// reached may instead wait in `deferred`. Statement pages are found by position, the others by
// their IDs.
void DbTableWorker::servePage(const Command& command)
{
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    const int page = command.page;
    if (!source || command.gen != source->gen) {
        postToGui(m, [m, gen, page] { m->onPageDropped(gen, page); });
        return;
    }
    Source& s = *source;
    QVector<QVector<QVariant>> rows;
    QString error;
    bool interrupted = false;
    const qint64 from = qint64(page) * DbTableModel::pageSize;
    if (s.kind == DbTableModel::Kind::statement) {
        // An evicted page of a query: read again by its position.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        QString sql = s.wrapped;
        // SQL counts result columns from 1. The sort is repeated here because a position means
        // something only in the order that is shown.
        if (s.sortColumn >= 0) sql += " ORDER BY " + QString::number(s.sortColumn + 1) + orderWord(s.sortOrder);
        sql += " LIMIT " + QString::number(DbTableModel::pageSize) + " OFFSET " + QString::number(from);
        bool atEnd = false;
        if (!q.exec(sql) || !readStream(q, DbTableModel::pageSize, rows, atEnd)) {
            const QString text = q.lastError().text();
            const bool halted = isInterrupted(q);
            postToGui(m, [m, gen, page, text, halted] {
                m->onPageDropped(gen, page);
                m->onFailed(gen, text, halted, false);
            });
            return;
        }
        postToGui(m, [m, gen, page, rows] { m->onPage(gen, page, rows); });
        return;
    }
    const bool complete = !s.listQuery;
    if (from >= s.ids.size() && complete) {
        postToGui(m, [m, gen, page] { m->onPageDropped(gen, page); });
        return;
    }
    // A page known in part waits too: with 20256 IDs read, page 79 covers 20224 to 20479 and would
    // come out short.
    if (!complete && from + DbTableModel::pageSize > s.ids.size()) {
        if (!servePageFromEnd(command)) s.deferred.push_back(command);
        return;
    }
    const QVector<qint64> pageIds = s.ids.mid(int(from), DbTableModel::pageSize);
    if (!readPageRows(pageIds, rows, error, interrupted)) {
        postToGui(m, [m, gen, page, error, interrupted] {
            m->onPageDropped(gen, page);
            m->onFailed(gen, error, interrupted, false);
        });
        return;
    }
    postToGui(m, [m, gen, page, rows] { m->onPage(gen, page, rows); });
}

// The IDs are integers turned to text, so they need no quoting. SQLite may return the rows in any
// order; readPageRows puts them in place.
QString DbTableWorker::pageSql(const QVector<qint64>& pageIds) const
{
    QStringList numbers;
    numbers.reserve(pageIds.size());
    for (qint64 id : pageIds) numbers << QString::number(id);
    return "SELECT * FROM (" + source->select + ") WHERE " + quoted(source->idColumn) + " IN (" +
           numbers.join(',') + ")";
}

QVector<QVariant> DbTableWorker::rowValues(const QSqlQuery& query) const
{
    const int from = source->hiddenId ? 1 : 0;
    const int count = query.record().count();
    QVector<QVariant> values;
    values.reserve(count - from);
    for (int i = from; i < count; ++i) values.append(query.value(i));
    return values;
}

// Reads the rows of the given IDs and returns them in the order of the IDs. For IDs 7, 3, 9 with 3
// and 7 found, the row of 3 goes to place 1, that of 7 to place 0, and place 2 is filled with null
// values, so places always match the ID list.
bool DbTableWorker::readPageRows(const QVector<qint64>& pageIds, QVector<QVector<QVariant>>& rows, QString& error,
                                 bool& interrupted)
{
    const Source& s = *source;
    const int width = s.header.count() - (s.hiddenId ? 1 : 0);
    rows.clear();
    rows.resize(pageIds.size());
    if (pageIds.isEmpty()) return true;
    QHash<qint64, int> position;
    position.reserve(pageIds.size());
    for (int i = 0; i < pageIds.size(); ++i) position.insert(pageIds[i], i);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(pageSql(pageIds))) {
        error = q.lastError().text();
        interrupted = isInterrupted(q);
        return false;
    }
    while (q.next()) {
        const auto at = position.constFind(q.value(s.idIndex).toLongLong());
        if (at != position.constEnd()) rows[at.value()] = rowValues(q);
    }
    // next() returns false at the end and on an error alike, so a page cut short by a stop shows
    // only here.
    if (q.lastError().isValid()) {
        error = q.lastError().text();
        interrupted = isInterrupted(q);
        return false;
    }
    // A row gone since its ID was read shows empty.
    for (QVector<QVariant>& row : rows) {
        if (row.isEmpty()) row.resize(width);
    }
    return true;
}

// Puts the IDs in a temporary table, which sortIds names in its query instead of listing them in
// the SQL text. The table belongs to this connection and is emptied before each use, so it holds
// the current list alone.
bool DbTableWorker::fillIdTable(const QVector<qint64>& ids, QString& error, bool& interrupted)
{
    QSqlQuery q(db);
    if (!q.exec("CREATE TEMP TABLE IF NOT EXISTS qvg_table_ids (id INTEGER PRIMARY KEY)") ||
        !q.exec("DELETE FROM temp.qvg_table_ids")) {
        error = q.lastError().text();
        interrupted = isInterrupted(q);
        return false;
    }
    kelbo::DbCore::sendTransaction(db, true);
    // One prepared insert serves for the whole list. OR IGNORE lets an ID given twice pass, where
    // the primary key would otherwise fail the insert.
    q.prepare("INSERT OR IGNORE INTO temp.qvg_table_ids (id) VALUES (?)");
    bool ok = true;
    for (qint64 id : ids) {
        q.bindValue(0, id);
        if (!q.exec()) {
            ok = false;
            error = q.lastError().text();
            interrupted = isInterrupted(q);
            break;
        }
    }
    // Reached after a failed insert as well, since the loop is left by a break and not a return.
    kelbo::DbCore::sendTransaction(db, false);
    return ok;
}

// Starts a new ID list in the wanted order. It is refused, with an empty error text, while another
// list is still being read, because a source has room for one.
void DbTableWorker::sortIds(const Command& command)
{
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    if (!source || source->listQuery || source->idIndex < 0) {
        postToGui(m, [m, gen] { m->onFailed(gen, QString(), false, true); });
        return;
    }
    Source& s = *source;
    const int field = command.column + (s.hiddenId ? 1 : 0);
    if (field < 0 || field >= s.header.count()) {
        postToGui(m, [m, gen] { m->onFailed(gen, QString(), false, true); });
        return;
    }
    QString where;
    if (s.fixedIds) {
        QString error;
        bool interrupted = false;
        if (!fillIdTable(s.ids, error, interrupted)) {
            postToGui(m, [m, gen, error, interrupted] { m->onFailed(gen, error, interrupted, true); });
            return;
        }
        where = " WHERE " + quoted(s.idColumn) + " IN (SELECT id FROM temp.qvg_table_ids)";
    }
    const QString dir = orderWord(command.order);
    // Ordering ties by ID in the same direction makes the order repeatable, and the descending
    // list the exact reverse of the ascending one.
    const QString sql = "SELECT " + quoted(s.idColumn) + " FROM (" + s.select + ")" + where + " ORDER BY " +
                        quoted(s.header.fieldName(field)) + dir + ", " + quoted(s.idColumn) + dir;
    // `gen` is left alone here; stepList moves it when the new order takes over.
    s.listGen = gen;
    s.listEpoch = command.epoch;
    startList(sql, true, command.column, command.order);
}

// Runs the text once and shows its first page; if rows remain, the query stays open as the stream
// for streamMore. Also the fallback of loadIdSource, so the source must already exist.
void DbTableWorker::loadStatement(const Command& command, const QString& sql)
{
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    Source& s = *source;
    s.kind = DbTableModel::Kind::statement;
    s.statement = sql;
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    sqlite3* h = kelbo::DbCore::getHandle(db);
    // Checked before running, so a writing statement does not touch a file that is gone from its
    // place. Reading goes on, as the open connection still has its data.
    if (h && !fileStillThere() && writes(h, sql)) {
        clearSource();
        const QString error = fileGoneText();
        postToGui(m, [m, gen, error] { m->onFailed(gen, error, false, false); });
        return;
    }
    const bool attaching = command.attachAllowed || isPlainVacuum(sql);
    // Raised for this one exec and lowered right after it, before the result is looked at, so a
    // failed statement does not leave it open.
    if (h && attaching) sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 10);
    const bool ran = q->exec(sql);
    // Databases attached stay; no further one without asking.
    if (h && attaching) sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 0);
    if (!ran) {
        const QString error = q->lastError().text();
        const bool interrupted = isInterrupted(*q);
        clearSource();
        postToGui(m, [m, gen, error, interrupted] { m->onFailed(gen, error, interrupted, false); });
        return;
    }
    const bool isSelect = q->isSelect();
    const qint64 affected = isSelect ? -1 : q->numRowsAffected();
    s.sortable = isSelect && isWrappable(sql);
    if (isSelect) s.wrapped = wrapped(h, sql);
    s.header = q->record();
    postToGui(m, [m, gen, isSelect, affected] { m->onStatementExecuted(gen, isSelect, affected); });
    QVector<QVector<QVariant>> rows;
    bool atEnd = true;
    if (isSelect && !readStream(*q, DbTableModel::pageSize, rows, atEnd)) {
        const QString error = q->lastError().text();
        const bool interrupted = isInterrupted(*q);
        clearSource();
        postToGui(m, [m, gen, error, interrupted] { m->onFailed(gen, error, interrupted, false); });
        return;
    }
    s.atEnd = atEnd;
    // A query read to its end is not kept; it closes when this method returns.
    if (!atEnd) s.stream = std::move(q);
    const QSqlRecord shown = s.header;
    const bool sortable = s.sortable;
    postToGui(m, [=] {
        m->onShown(gen, DbTableModel::Kind::statement, shown, false, rows, rows.size(), atEnd, false, -1,
                   Qt::AscendingOrder);
        m->onStatementSortable(gen, sortable);
    });
}

// Appends until `rows` holds `count` rows, so callers pass an empty vector. The end is noticed
// only by a read that finds nothing: a result of exactly 256 rows gives atEnd false, and the next
// call returns no rows and true. On an error the rows read before it stay in `rows`.
bool DbTableWorker::readStream(QSqlQuery& query, int count, QVector<QVector<QVariant>>& rows, bool& atEnd)
{
    atEnd = false;
    const int width = query.record().count();
    while (rows.size() < count) {
        if (!query.next()) {
            atEnd = true;
            return !query.lastError().isValid();
        }
        QVector<QVariant> values;
        values.reserve(width);
        for (int i = 0; i < width; ++i) values.append(query.value(i));
        rows.append(std::move(values));
    }
    return true;
}

void DbTableWorker::sortStatement(const Command& command)
{
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    Source& s = *source;
    if (!s.sortable || command.column < 0 || command.column >= s.header.count()) {
        postToGui(m, [m, gen] { m->onFailed(gen, QString(), false, true); });
        return;
    }
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    // Sorts by column number, since two result columns may share a name.
    const QString sql = s.wrapped + " ORDER BY " +
                        QString::number(command.column + 1) + orderWord(command.order);
    QVector<QVector<QVariant>> rows;
    bool atEnd = true;
    // The new query and its first page must succeed before the source is changed; on an error the
    // old rows, order and stream stay in use.
    if (!q->exec(sql) || !readStream(*q, DbTableModel::pageSize, rows, atEnd)) {
        const QString error = q->lastError().text();
        const bool interrupted = isInterrupted(*q);
        postToGui(m, [m, gen, error, interrupted] { m->onFailed(gen, error, interrupted, true); });
        return;
    }
    s.stream.reset();
    if (!atEnd) s.stream = std::move(q);
    s.atEnd = atEnd;
    s.gen = gen;
    s.sortColumn = command.column;
    s.sortOrder = command.order;
    const QSqlRecord shown = s.header;
    const int column = command.column;
    const Qt::SortOrder order = command.order;
    postToGui(m, [=] {
        m->onShown(gen, DbTableModel::Kind::statement, shown, false, rows, rows.size(), atEnd, true, column, order);
    });
}

void DbTableWorker::streamMore(const Command& command)
{
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    if (!source || source->gen != gen || !source->stream) {
        // Answers "at end" so that the model does not go on asking for a stream that is not there.
        postToGui(m, [m, gen] { m->onStreamRows(gen, {}, true); });
        return;
    }
    Source& s = *source;
    QVector<QVector<QVariant>> rows;
    bool atEnd = true;
    if (!readStream(*s.stream, DbTableModel::pageSize, rows, atEnd)) {
        const QString error = s.stream->lastError().text();
        const bool interrupted = isInterrupted(*s.stream);
        s.stream.reset();
        s.atEnd = true;
        // Rows read before the error are still handed over, and the stream counts as ended.
        postToGui(m, [m, gen, rows, error, interrupted] {
            m->onStreamRows(gen, rows, true);
            m->onFailed(gen, error, interrupted, false);
        });
        return;
    }
    if (atEnd) s.stream.reset();
    s.atEnd = atEnd;
    postToGui(m, [m, gen, rows, atEnd] { m->onStreamRows(gen, rows, atEnd); });
}

// Writes one cell and reports the value the table then holds. Each way out sends an onEdit, so the
// model can settle the cell it has in flight.
void DbTableWorker::edit(const Command& command)
{
    DbTableModel* m = model;
    const quint64 gen = command.gen;
    const int row = command.row;
    const int column = command.column;
    auto refuse = [m, gen, row, column](const QString& error) {
        postToGui(m, [=] { m->onEdit(gen, row, column, false, QVariant(), -1, error); });
    };
    if (!source || source->gen != gen || source->kind != DbTableModel::Kind::table) {
        refuse(QStringLiteral("the table is no longer shown"));
        return;
    }
    Source& s = *source;
    // While the list is still read, the view can show more rows than there are IDs; a row without
    // an ID cannot be written. The + 1 skips the hidden rowid.
    if (row < 0 || row >= s.ids.size() || column < 0 || column + 1 >= s.header.count()) {
        refuse(QStringLiteral("the row is not known yet"));
        return;
    }
    if (!fileStillThere()) {
        refuse(fileGoneText());
        return;
    }
    const qint64 rowid = s.ids[row];
    const QString field = quoted(s.header.fieldName(column + 1));
    const QString table = quoted(s.table);
    QSqlQuery q(db);
    q.prepare("UPDATE " + table + " SET " + field + " = ? WHERE rowid = ?");
    q.addBindValue(command.value);
    q.addBindValue(rowid);
    if (!q.exec()) {
        refuse(q.lastError().text());
        return;
    }
    if (q.numRowsAffected() < 1) {
        refuse(QStringLiteral("the row is no longer in the table"));
        return;
    }
    // Writing the column that is the table's rowid moves the row: after 5 is changed to 12,
    // reading back or editing with rowid 5 would find nothing.
    qint64 newId = rowid;
    if (column == s.aliasColumn) {
        bool ok = false;
        const qint64 v = command.value.toLongLong(&ok);
        if (ok) newId = v;
    }
    // Read back because SQLite may store something other than what was sent: the text "12" in an
    // INTEGER column becomes the number 12. If the read fails, the value sent is reported.
    QSqlQuery back(db);
    back.prepare("SELECT " + field + " FROM " + table + " WHERE rowid = ?");
    back.addBindValue(newId);
    QVariant stored = command.value;
    if (back.exec() && back.next()) stored = back.value(0);
    back.finish();
    // The row keeps its place in the view under the new ID, though the list was read in ID order.
    if (newId != rowid) s.ids[row] = newId;
    postToGui(m, [=] { m->onEdit(gen, row, column, true, stored, newId, QString()); });
}

// The epochs are compared as well, so an error that follows a stop counts as interrupted even when
// the driver reports another code.
bool DbTableWorker::isInterrupted(const QSqlQuery& query) const
{
    return query.lastError().nativeErrorCode() == interruptCode || runningEpoch.load() < stopEpoch.load();
}
