#include "gamedb/dbwriter.h"

#include <future>

#include <QFile>

#include <sqlite3.h>

#include "core/base/durablefile.h"
#include "gamedb/builder.h"
#include "gamedb/dbcore.h"

namespace kelbo {

namespace {

// The writer's pending comments as an eponymous virtual table: the module's
// data is the writer's vector, read only while the insert steps.
struct CommentTable : sqlite3_vtab {
    const std::vector<PendingComment>* rows = nullptr;
};

struct CommentCursor : sqlite3_vtab_cursor {
    size_t at = 0;
};

const std::vector<PendingComment>& rowsOf(sqlite3_vtab_cursor* cursor)
{
    return *static_cast<CommentTable*>(cursor->pVtab)->rows;
}

int commentConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(GameID INTEGER, Ply INTEGER, Comment TEXT)");
    if (rc != SQLITE_OK) return rc;
    auto* table = new CommentTable;
    table->rows = static_cast<const std::vector<PendingComment>*>(aux);
    *out = table;
    return SQLITE_OK;
}

int commentDisconnect(sqlite3_vtab* table)
{
    delete static_cast<CommentTable*>(table);
    return SQLITE_OK;
}

int commentBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int commentOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = new CommentCursor;
    return SQLITE_OK;
}

int commentClose(sqlite3_vtab_cursor* cursor)
{
    delete static_cast<CommentCursor*>(cursor);
    return SQLITE_OK;
}

int commentFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    static_cast<CommentCursor*>(cursor)->at = 0;
    return SQLITE_OK;
}

int commentNext(sqlite3_vtab_cursor* cursor)
{
    ++static_cast<CommentCursor*>(cursor)->at;
    return SQLITE_OK;
}

int commentEof(sqlite3_vtab_cursor* cursor)
{
    return static_cast<CommentCursor*>(cursor)->at >= rowsOf(cursor).size();
}

int commentColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    const PendingComment& c = rowsOf(cursor)[static_cast<CommentCursor*>(cursor)->at];
    switch (column) {
    case 0: sqlite3_result_int64(context, c.gameId); break;
    case 1: sqlite3_result_int(context, c.ply); break;
    default: sqlite3_result_text(context, c.text->data(), static_cast<int>(c.text->size()), SQLITE_STATIC); break;
    }
    return SQLITE_OK;
}

int commentRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id)
{
    *id = static_cast<sqlite3_int64>(static_cast<CommentCursor*>(cursor)->at);
    return SQLITE_OK;
}

// No xCreate: the table exists by its name alone and never in the file.
const sqlite3_module kCommentModule = {
    0, nullptr, commentConnect, commentBestIndex, commentDisconnect, commentDisconnect, commentOpen,
    commentClose, commentFilter, commentNext, commentEof, commentColumn, commentRowid, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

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
    enqueue(Op{nullptr, std::move(row), order}, false);
}

void DbWriter::skipGame(uint64_t order, std::shared_ptr<GameRow> row)
{
    if (row) recycle(row);
    enqueue(Op{nullptr, nullptr, order}, false);
}

std::shared_ptr<GameRow> DbWriter::takeRow()
{
    {
        std::lock_guard<std::mutex> lock(spareMutex);
        if (!spareRows.empty()) {
            std::shared_ptr<GameRow> row = std::move(spareRows.back());
            spareRows.pop_back();
            return row;
        }
    }
    return std::make_shared<GameRow>();
}

void DbWriter::recycle(const std::shared_ptr<GameRow>& shared)
{
    GameRow& row = *shared;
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
    std::lock_guard<std::mutex> lock(spareMutex);
    if (spareRows.size() < kMaxSpareRows) spareRows.push_back(shared);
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
        if (failed() || !flushComments()) return;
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
    flushComments();
    if (inTransaction == 0 || failed()) return !failed();
    inTransaction = 0;
    return exec("COMMIT");
}

bool DbWriter::prepareGameInsert()
{
    if (gameInsert) sqlite3_finalize(gameInsert);
    gameInsert = nullptr;
    if (columns.isEmpty()) return true;
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << DbCore::quoteIdentifier(c);
        marks << "?";
    }
    const QByteArray sql = ("INSERT INTO Games (" + quoted.join(",") + ") VALUES (" + marks.join(",") + ")").toUtf8();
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
            pendingComments.reserve(kFlushComments + 512);
            const std::string sql = std::string("INSERT INTO Comments (GameID, Ply, Comment) SELECT GameID, Ply, "
                                                "Comment FROM ") + kCommentSource;
            if (check(sqlite3_create_module(handle, kCommentSource, &kCommentModule, &pendingComments), false))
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
        flushComments();
        if (writeback) writeback->poke();
    }
    releaseWaiting();
    commit();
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
        if (row) writeGame(row);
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
        if (next) writeGame(next);
    }
}

void DbWriter::releaseWaiting()
{
    nextOrder += waiting.size();
    std::deque<Waiting> all;
    all.swap(waiting);
    for (Waiting& w : all)
        if (w.row) writeGame(w.row);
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

void DbWriter::writeGame(const std::shared_ptr<GameRow>& shared)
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
    const int n = columns.size();
    for (int i = 0; i < n; ++i) {
        const int param = i + 1;
        if (i >= static_cast<int>(row.values.size())) {
            sqlite3_bind_null(gameInsert, param);
            continue;
        }
        const WriteValue& v = row.values[static_cast<size_t>(i)];
        switch (v.kind) {
        case WriteValue::null: sqlite3_bind_null(gameInsert, param); break;
        case WriteValue::integer: sqlite3_bind_int64(gameInsert, param, v.number); break;
        case WriteValue::text:
            sqlite3_bind_text(gameInsert, param, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
            break;
        case WriteValue::blob:
            sqlite3_bind_blob(gameInsert, param, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
            break;
        }
    }
    const bool stored = check(sqlite3_step(gameInsert), true);
    sqlite3_reset(gameInsert);
    if (!stored) return;
    ++storedGames;
    inTransaction = inTransaction < 0 ? 1 : inTransaction + 1;
    if (row.comments.empty()) {
        // Only the queued operation still holds it.
        if (shared.use_count() == 1) recycle(shared);
        return;
    }
    // The rows go in text order, game after game, so their IDs are those
    // single inserts right after each game would get.
    for (const auto& c : row.comments) pendingComments.push_back({row.id, c.first, &c.second});
    heldRows.push_back(shared);
    if (pendingComments.size() >= kFlushComments) flushComments();
}

bool DbWriter::flushComments()
{
    if (pendingComments.empty()) return !failed();
    bool ok = !failed() && commentInsert;
    if (ok) {
        beginIfNeeded();
        ok = check(sqlite3_step(commentInsert), false);
        sqlite3_reset(commentInsert);
        if (ok) storedComments += static_cast<int64_t>(pendingComments.size());
    }
    pendingComments.clear();
    for (const auto& held : heldRows)
        if (held.use_count() == 1) recycle(held);
    heldRows.clear();
    return ok;
}

}  // namespace kelbo
