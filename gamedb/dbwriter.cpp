#include "gamedb/dbwriter.h"

#include <future>

#include <sqlite3.h>

#include "gamedb/builder.h"
#include "gamedb/dbcore.h"

namespace kelbo {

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
    epdColumns = QStringList{"EPD"};
    stopping = false;
    running = true;
    thread = std::thread(&DbWriter::loop, this, path, key);
}

void DbWriter::push(std::function<void()> op, bool urgent)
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
    // single core each wake-up is a switch of threads.
    if (urgent) ++urgentOps;
    if (urgent || queue.size() == kWakeBatch) queueChanged.notify_one();
}

bool DbWriter::sync()
{
    if (!running) return !failed();
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    auto commitAndTell = [this, done] {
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
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        queue.clear();
        spaceFreed.notify_all();
    }
    return !failed();
}

void DbWriter::addGame(GameRow&& row)
{
    auto shared = std::make_shared<GameRow>(std::move(row));
    push([this, shared] { writeGame(*shared); });
}

void DbWriter::addName(NameTable table, int64_t id, std::string&& name, int elo)
{
    auto text = std::make_shared<std::string>(std::move(name));
    push([this, table, id, text, elo] { writeName(table, id, *text, elo); });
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
        if (failed()) return;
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
            check(sqlite3_prepare_v2(handle, "INSERT INTO Comments (GameID, Ply, Comment) VALUES (?, ?, ?)", -1,
                                     &commentInsert, nullptr), false);
            std::string many = "INSERT INTO Comments (GameID, Ply, Comment) VALUES (?, ?, ?)";
            for (int i = 1; i < kCommentRows; ++i) many += ", (?, ?, ?)";
            check(sqlite3_prepare_v2(handle, many.c_str(), -1, &commentInsertMany, nullptr), false);
            const char* nameSql[3] = {"INSERT INTO Events (ID, Name) VALUES (?, ?)",
                                      "INSERT INTO Sites (ID, Name) VALUES (?, ?)",
                                      "INSERT INTO Players (ID, Name, Elo) VALUES (?, ?, ?)"};
            for (int i = 0; i < 3; ++i) check(sqlite3_prepare_v2(handle, nameSql[i], -1, &nameInsert[i], nullptr), false);
        }
    }
    std::deque<std::function<void()>> batch;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            queueChanged.wait(lock, [this] {
                return queue.size() >= kWakeBatch || urgentOps > 0 || waitingProducers > 0 || stopping;
            });
            if (queue.empty()) break;
            batch.swap(queue);
            urgentOps = 0;
            if (waitingProducers) spaceFreed.notify_all();
        }
        for (auto& op : batch) op();
        batch.clear();
    }
    commit();
    if (gameInsert) sqlite3_finalize(gameInsert);
    if (commentInsert) sqlite3_finalize(commentInsert);
    if (commentInsertMany) sqlite3_finalize(commentInsertMany);
    for (auto*& s : nameInsert) {
        if (s) sqlite3_finalize(s);
        s = nullptr;
    }
    gameInsert = commentInsert = commentInsertMany = nullptr;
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

void DbWriter::writeGame(GameRow& row)
{
    if (failed() || !gameInsert) return;
    if (inTransaction >= batchSize) commit();
    beginIfNeeded();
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
    writeComments(row);
}

void DbWriter::writeComments(const GameRow& row)
{
    const size_t n = row.comments.size();
    size_t done = 0;
    auto bind = [&row](sqlite3_stmt* s, int first, const std::pair<int, std::string>& c) {
        sqlite3_bind_int64(s, first, row.id);
        sqlite3_bind_int(s, first + 1, c.first);
        sqlite3_bind_text(s, first + 2, c.second.data(), static_cast<int>(c.second.size()), SQLITE_STATIC);
    };
    // The rows go in text order, so their IDs are those single inserts would get.
    while (commentInsertMany && n - done >= static_cast<size_t>(kCommentRows)) {
        for (int k = 0; k < kCommentRows; ++k)
            bind(commentInsertMany, 3 * k + 1, row.comments[done + static_cast<size_t>(k)]);
        if (check(sqlite3_step(commentInsertMany), true)) storedComments += kCommentRows;
        sqlite3_reset(commentInsertMany);
        done += kCommentRows;
    }
    for (; done < n; ++done) {
        bind(commentInsert, 1, row.comments[done]);
        if (check(sqlite3_step(commentInsert), true)) ++storedComments;
        sqlite3_reset(commentInsert);
    }
}

}  // namespace kelbo
