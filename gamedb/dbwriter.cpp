#include "gamedb/dbwriter.h"

#include <time.h>

#include <future>

#include <QFile>

#include <sqlite3.h>

#include "core/base/durablefile.h"
#include "gamedb/builder.h"
#include "gamedb/dbcore.h"

namespace kelbo {

struct PendingSource {
    std::string declaration;    // CREATE TABLE x(...)
    const void* rows;           // the writer's vector of the module's row type
};

namespace {

// Rows the writer holds as an eponymous virtual table, so that they go in
// by the thousand in one INSERT ... SELECT with no parameter bound a row:
// the module's source is read only while the insert steps.
struct PendingTable : sqlite3_vtab {
    const PendingSource* source = nullptr;
};

struct PendingCursor : sqlite3_vtab_cursor {
    size_t at = 0;
};

const PendingSource& sourceOf(sqlite3_vtab_cursor* cursor)
{
    return *static_cast<PendingTable*>(cursor->pVtab)->source;
}

int pendingConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    const auto* source = static_cast<const PendingSource*>(aux);
    const int rc = sqlite3_declare_vtab(db, source->declaration.c_str());
    if (rc != SQLITE_OK) return rc;
    auto* table = new PendingTable;
    table->source = source;
    *out = table;
    return SQLITE_OK;
}

int pendingDisconnect(sqlite3_vtab* table)
{
    delete static_cast<PendingTable*>(table);
    return SQLITE_OK;
}

int pendingBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int pendingOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = new PendingCursor;
    return SQLITE_OK;
}

int pendingClose(sqlite3_vtab_cursor* cursor)
{
    delete static_cast<PendingCursor*>(cursor);
    return SQLITE_OK;
}

int pendingFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    static_cast<PendingCursor*>(cursor)->at = 0;
    return SQLITE_OK;
}

int pendingNext(sqlite3_vtab_cursor* cursor)
{
    ++static_cast<PendingCursor*>(cursor)->at;
    return SQLITE_OK;
}

int pendingRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id)
{
    *id = static_cast<sqlite3_int64>(static_cast<PendingCursor*>(cursor)->at);
    return SQLITE_OK;
}

void commentColumn(const PendingComment& c, int column, sqlite3_context* context)
{
    switch (column) {
    case 0: sqlite3_result_int64(context, c.gameId); break;
    case 1: sqlite3_result_int(context, c.ply); break;
    default: sqlite3_result_text(context, c.text, c.size, SQLITE_STATIC); break;
    }
}

// Column i of the table is the game's value i; a column added after the row
// was made is NULL.
void gameColumn(const GameRow* const& game, int column, sqlite3_context* context)
{
    const GameRow& row = *game;
    if (static_cast<size_t>(column) >= row.values.size()) {
        sqlite3_result_null(context);
        return;
    }
    const WriteValue& v = row.values[static_cast<size_t>(column)];
    switch (v.kind) {
    case WriteValue::null: sqlite3_result_null(context); break;
    case WriteValue::integer: sqlite3_result_int64(context, v.number); break;
    case WriteValue::text:
        sqlite3_result_text(context, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        break;
    case WriteValue::blob:
        sqlite3_result_blob(context, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        break;
    }
}

// A module over a vector of Row: the end and the values are read with no
// call through a pointer, as they are asked for a row and a column at a time.
template <typename Row, void (*ColumnOf)(const Row&, int, sqlite3_context*)>
struct Pending {
    static const std::vector<Row>& rowsOf(sqlite3_vtab_cursor* cursor)
    {
        return *static_cast<const std::vector<Row>*>(sourceOf(cursor).rows);
    }
    static int eof(sqlite3_vtab_cursor* cursor)
    {
        return static_cast<PendingCursor*>(cursor)->at >= rowsOf(cursor).size();
    }
    static int column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
    {
        ColumnOf(rowsOf(cursor)[static_cast<PendingCursor*>(cursor)->at], column, context);
        return SQLITE_OK;
    }
    // No xCreate: the table exists by its name alone and never in the file.
    static constexpr sqlite3_module module = {
        0, nullptr, pendingConnect, pendingBestIndex, pendingDisconnect, pendingDisconnect, pendingOpen,
        pendingClose, pendingFilter, pendingNext, eof, column, pendingRowid, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

using PendingComments = Pending<PendingComment, commentColumn>;
using PendingGames = Pending<const GameRow*, gameColumn>;

constexpr const char* kCommentSource = "qvg_pending_comments";

}  // namespace

DbWriter::DbWriter() = default;

DbWriter::~DbWriter()
{
    finish();
}

void DbWriter::start(const QString& path, const QString& key, const QStringList& cols, int32_t commitBatchSize)
{
    finish();
    columns = cols;
    batchSize = commitBatchSize;
    failure = false;
    error.clear();
    storedGames = storedComments = storedEpd = failedRows = 0;
    cpuSeconds = 0;
    for (auto& n : nameCount) n = 1;
    for (auto& ids : nameIds) ids.clear();
    waiting.clear();
    nextOrder = 0;
    lastGameId = 0;
    epdColumns = QStringList{"EPD"};
    stopping = false;
    running = true;
    writeback.reset();
    if (!path.startsWith("file::memory:") && path != ":memory:")
        writeback = std::make_unique<quorvel::EarlyWriteback>(QFile::encodeName(path).toStdString());
    thread = std::thread(&DbWriter::loop, this, path, key);
}

void DbWriter::push(std::function<void()> op, bool urgent)
{
    enqueue(Op{std::move(op), nullptr, 0}, urgent);
}

void DbWriter::enqueue(Op&& op, bool urgent)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (queue.size() >= maxQueued) {
        ++waitingProducers;
        queueChanged.notify_one();
        spaceFreed.wait(lock, [this] { return queue.size() < maxQueued || !running; });
        --waitingProducers;
    }
    if (!running) return;
    queue.push_back(std::move(op));
    // The writer is woken for a batch, not for every game: on a busy or a
    // single core each wake-up is a switch of threads.  While others wait
    // for room it is woken by every push, as it waits for work then: the
    // last push of a worker that ends leaves no one else to wake it.
    if (urgent) ++urgentOps;
    if (urgent || queue.size() == kWakeBatch || waitingProducers > 0) queueChanged.notify_one();
}

bool DbWriter::sync()
{
    if (!running) return !failed();
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    auto commitAndTell = [this, done] {
        releaseWaiting();
        commit();
        done->set_value();
    };
    push(commitAndTell, true);
    future.wait();
    return !failed();
}

bool DbWriter::finish()
{
    if (!running) return !failed();
    sync();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queueChanged.notify_one();
    }
    thread.join();
    writeback.reset();
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        queue.clear();
        spaceFreed.notify_all();
    }
    return !failed();
}

void DbWriter::addGame(uint64_t order, std::shared_ptr<GameRow> row)
{
    // Summed here, on the worker that has just filled the row.
    if (row) {
        int64_t bytes = 0;
        for (const WriteValue& v : row->values) bytes += static_cast<int64_t>(v.bytes.size()) + 9;
        row->valueBytes = bytes;
    }
    enqueue(Op{nullptr, std::move(row), order}, false);
}

void DbWriter::skipGame(uint64_t order, std::shared_ptr<GameRow> row)
{
    if (row) recycle(row);
    enqueue(Op{nullptr, nullptr, order}, false);
}

std::shared_ptr<GameRow> DbWriter::takeRow()
{
    std::shared_ptr<GameRow> row;
    {
        std::lock_guard<std::mutex> lock(spareMutex);
        if (!spareRows.empty()) {
            row = std::move(spareRows.back());
            spareRows.pop_back();
        }
    }
    if (!row) return std::make_shared<GameRow>();
    // Emptied by the worker that fills it next, not by the one writer: the
    // worker's cache is where the row's lines are going anyway.
    empty(*row);
    return row;
}

void DbWriter::recycle(const std::shared_ptr<GameRow>& shared)
{
    std::lock_guard<std::mutex> lock(spareMutex);
    if (spareRows.size() < kMaxSpareRows) spareRows.push_back(shared);
}

void DbWriter::empty(GameRow& row)
{
    row.id = 0;
    row.idColumn = -1;
    for (GameName& n : row.names) {
        n.text.clear();
        n.key.clear();
        n.elo = 0;
        n.column = -1;
    }
    for (WriteValue& v : row.values) {
        v.kind = WriteValue::null;
        v.number = 0;
        // A rare huge text does not stay held.
        if (v.bytes.capacity() > kMaxKeptBytes) std::string().swap(v.bytes);
        else v.bytes.clear();
    }
    row.comments.clear();
    if (row.commentText.capacity() > kMaxKeptBytes) std::string().swap(row.commentText);
    else row.commentText.clear();
}

void DbWriter::addColumn(const QString& column)
{
    push([this, column] {
        if (failed()) return;
        beginIfNeeded();
        const QString sql = "ALTER TABLE Games ADD COLUMN " + DbCore::quoteIdentifier(column) + " TEXT";
        if (!exec(sql.toUtf8().constData())) return;
        columns << column;
        prepareGameInsert();
    });
}

void DbWriter::addEpdRecords(std::vector<EPDRecord>&& records)
{
    auto shared = std::make_shared<std::vector<EPDRecord>>(std::move(records));
    push([this, shared] {
        if (failed()) return;
        beginIfNeeded();
        int failedCount = 0;
        const int written = Builder::saveToDb_EPD(db, *shared, epdColumns, &failedCount);
        storedEpd += written;
        failedRows += failedCount;
        // A write the disk refused leaves nothing to go on with.
        const int code = handle ? sqlite3_errcode(handle) : SQLITE_OK;
        if (code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_READONLY || code == SQLITE_NOMEM)
            fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    });
}

void DbWriter::run(std::function<bool(QSqlDatabase&)> task)
{
    push([this, task] {
        if (failed() || !flushPending()) return;
        beginIfNeeded();
        if (!task(db)) fail(QString("a statement failed"));
    });
}

QString DbWriter::errorText() const
{
    std::lock_guard<std::mutex> lock(errorMutex);
    return error;
}

void DbWriter::fail(const QString& text)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    if (!failure) error = text;
    failure = true;
}

bool DbWriter::check(int rc, bool rowLevel)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    const int primary = rc & 0xff;
    // A constraint or a mismatch spoils one row; anything else the file.
    if (rowLevel && (primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG ||
                     primary == SQLITE_RANGE)) {
        ++failedRows;
        return false;
    }
    fail(QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc)));
    return false;
}

bool DbWriter::exec(const char* sql)
{
    if (!handle) return false;
    return check(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), false);
}

void DbWriter::beginIfNeeded()
{
    if (inTransaction == 0 && !failed()) {
        if (exec("BEGIN")) inTransaction = -1;
    }
}

bool DbWriter::commit()
{
    flushPending();
    if (inTransaction == 0 || failed()) return !failed();
    inTransaction = 0;
    return exec("COMMIT");
}

bool DbWriter::prepareGameInsert()
{
    if (gameInsert) sqlite3_finalize(gameInsert);
    gameInsert = nullptr;
    if (columns.isEmpty()) return true;
    // A module for each width of the table: a virtual table's columns are
    // declared once.
    const QString module = QString("qvg_pending_games_%1").arg(columns.size());
    QStringList quoted, picked;
    for (int i = 0; i < columns.size(); ++i) {
        quoted << DbCore::quoteIdentifier(columns[i]);
        picked << QString("c%1").arg(i);
    }
    const std::string declaration = ("CREATE TABLE x(" + picked.join(",") + ")").toStdString();
    sources.push_back(std::make_unique<PendingSource>(PendingSource{declaration, &pendingGames}));
    if (!check(sqlite3_create_module(handle, module.toUtf8().constData(), &PendingGames::module,
                                     sources.back().get()),
               false))
        return false;
    const QByteArray sql =
        ("INSERT INTO Games (" + quoted.join(",") + ") SELECT " + picked.join(",") + " FROM " + module).toUtf8();
    return check(sqlite3_prepare_v2(handle, sql.constData(), -1, &gameInsert, nullptr), false);
}

void DbWriter::loop(QString path, QString key)
{
    connectionName = DbCore::uniqueConnectionName("writer::" + path);
    db = DbCore::openDB(connectionName, path, key);
    handle = db.isOpen() ? DbCore::getHandle(db) : nullptr;
    if (!handle) {
        fail("cannot open the database");
    } else {
        exec("PRAGMA journal_mode=OFF");
        exec("PRAGMA synchronous=OFF");
        if (!columns.isEmpty()) {
            prepareGameInsert();
            pendingGames.reserve(kFlushGames);
            pendingComments.reserve(kFlushComments + 512);
            const std::string sql = std::string("INSERT INTO Comments (GameID, Ply, Comment) SELECT GameID, Ply, "
                                                "Comment FROM ") + kCommentSource;
            sources.push_back(std::make_unique<PendingSource>(
                PendingSource{"CREATE TABLE x(GameID INTEGER, Ply INTEGER, Comment TEXT)", &pendingComments}));
            if (check(sqlite3_create_module(handle, kCommentSource, &PendingComments::module, sources.back().get()),
                      false))
                check(sqlite3_prepare_v2(handle, sql.c_str(), -1, &commentInsert, nullptr), false);
            const char* nameSql[3] = {"INSERT INTO Events (ID, Name) VALUES (?, ?)",
                                      "INSERT INTO Sites (ID, Name) VALUES (?, ?)",
                                      "INSERT INTO Players (ID, Name, Elo) VALUES (?, ?, ?)"};
            for (int i = 0; i < 3; ++i) check(sqlite3_prepare_v2(handle, nameSql[i], -1, &nameInsert[i], nullptr), false);
        }
    }
    std::deque<Op> batch;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // A producer still counted as waiting may already have been
            // woken by the last swap: with nothing queued it is no reason to
            // run, so an empty queue here means a stop.
            queueChanged.wait(lock, [this] {
                return queue.size() >= kWakeBatch || urgentOps > 0 || (waitingProducers > 0 && !queue.empty()) ||
                       stopping;
            });
            if (queue.empty()) break;
            batch.swap(queue);
            urgentOps = 0;
            if (waitingProducers) spaceFreed.notify_all();
        }
        for (Op& op : batch) {
            if (op.task) op.task();
            else place(op.order, std::move(op.game));
        }
        batch.clear();
        flushPending();
        if (writeback) writeback->poke();
    }
    releaseWaiting();
    commit();
    pendingGames.clear();
    pendingComments.clear();
    heldRows.clear();
    waiting.clear();
    {
        std::lock_guard<std::mutex> lock(spareMutex);
        spareRows.clear();
    }
    if (gameInsert) sqlite3_finalize(gameInsert);
    if (commentInsert) sqlite3_finalize(commentInsert);
    for (auto*& s : nameInsert) {
        if (s) sqlite3_finalize(s);
        s = nullptr;
    }
    gameInsert = commentInsert = nullptr;
    handle = nullptr;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    sources.clear();
    timespec used{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) == 0) cpuSeconds = used.tv_sec + used.tv_nsec / 1e9;
}

void DbWriter::writeName(NameTable table, int64_t id, const std::string& name, int elo)
{
    if (failed() || !nameInsert[table]) return;
    beginIfNeeded();
    sqlite3_stmt* s = nameInsert[table];
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_text(s, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    if (table == players) {
        if (elo > 0) sqlite3_bind_int(s, 3, elo);
        else sqlite3_bind_null(s, 3);
    }
    check(sqlite3_step(s), true);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void DbWriter::place(uint64_t order, std::shared_ptr<GameRow>&& row)
{
    if (order < nextOrder) {
        // Its place was given up at a sync: late, but not lost.
        if (row) writeGame(std::move(row));
        return;
    }
    const size_t at = static_cast<size_t>(order - nextOrder);
    if (at >= waiting.size()) waiting.resize(at + 1);
    waiting[at].arrived = true;
    waiting[at].row = std::move(row);
    while (!waiting.empty() && waiting.front().arrived) {
        std::shared_ptr<GameRow> next = std::move(waiting.front().row);
        waiting.pop_front();
        ++nextOrder;
        if (next) writeGame(std::move(next));
    }
}

void DbWriter::releaseWaiting()
{
    nextOrder += waiting.size();
    std::deque<Waiting> all;
    all.swap(waiting);
    for (Waiting& w : all)
        if (w.row) writeGame(std::move(w.row));
}

int64_t DbWriter::nameId(NameTable table, const GameName& name)
{
    if (name.key.empty()) return 1;
    auto& ids = nameIds[table];
    const auto found = ids.find(name.key);
    if (found != ids.end()) return found->second;
    const int64_t id = nameCount[table] + 1;
    nameCount[table] = id;
    ids.emplace(name.key, id);
    writeName(table, id, name.text, name.elo);
    return id;
}

bool DbWriter::tooBig(const GameRow& row) const
{
    return row.valueBytes > sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, -1);
}

void DbWriter::writeGame(std::shared_ptr<GameRow>&& shared)
{
    if (failed() || !gameInsert) return;
    if (inTransaction >= batchSize) commit();
    beginIfNeeded();
    GameRow& row = *shared;
    static constexpr NameTable tableOf[4] = {events, sites, players, players};
    for (int slot = 0; slot < 4; ++slot) {
        const GameName& name = row.names[slot];
        row.setInt(name.column, nameId(tableOf[slot], name));
    }
    row.id = ++lastGameId;
    row.setInt(row.idColumn, row.id);
    // The one row SQLite would refuse, alone, rather than the batch with it.
    if (tooBig(row)) {
        ++failedRows;
        // Not kept for reuse: its buffers are at least as large as SQLite's limit.
        return;
    }
    inTransaction = inTransaction < 0 ? 1 : inTransaction + 1;
    pendingGames.push_back(&row);
    // The comment rows go in text order, game after game, so their IDs are
    // those single inserts right after each game would get.
    for (const GameComment& c : row.comments)
        pendingComments.push_back({row.id, c.ply, static_cast<int>(c.size), row.commentText.data() + c.offset});
    // Moved, not copied: a copy's count is a line another core wrote last.
    heldRows.push_back(std::move(shared));
    if (pendingComments.size() >= kFlushComments || pendingGames.size() >= kFlushGames) flushPending();
}

bool DbWriter::flushPending()
{
    bool ok = !failed();
    if (ok && !pendingGames.empty()) {
        beginIfNeeded();
        ok = check(sqlite3_step(gameInsert), false);
        sqlite3_reset(gameInsert);
        if (ok) storedGames += static_cast<int64_t>(pendingGames.size());
    }
    if (ok && !pendingComments.empty()) {
        beginIfNeeded();
        ok = commentInsert && check(sqlite3_step(commentInsert), false);
        sqlite3_reset(commentInsert);
        if (ok) storedComments += static_cast<int64_t>(pendingComments.size());
    }
    pendingGames.clear();
    pendingComments.clear();
    // Handed back under one lock: a lock a row was the writer's and the
    // workers' most contended line, the more so the faster they make their rows.
    size_t kept = 0;
    for (auto& held : heldRows) {
        if (held.use_count() != 1) continue;
        heldRows[kept++] = std::move(held);
    }
    heldRows.resize(kept);
    {
        std::lock_guard<std::mutex> lock(spareMutex);
        for (auto& held : heldRows) {
            if (spareRows.size() >= kMaxSpareRows) break;
            spareRows.push_back(std::move(held));
        }
    }
    heldRows.clear();
    return ok;
}

}  // namespace kelbo
