/*
 * Drives a search from query text to a filtered row set. searchPosition parses first, then feeds
 * records to pool tasks, which evaluate the shared parsed tree and report matches through foundId.
 * Matches gather in resultSet under resultMutex; displaySet is a frozen copy that, while
 * non-empty, decides what the SQL filter shows. Clearing isRunning is how a search is asked to
 * stop, and the pool must be drained before the parser, the sets or the database go away. Showing
 * rows needs a connection on which registerInResultSet has run, as the result SQL calls back into
 * this job.
 */
#include "gamedb/pql/pqlsearch.h"

#include <memory>
#include <utility>

#include <sqlite3.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "core/board/bitboards.h"
#include "core/board/boardcore.h"
#include "core/text/pgnreader.h"
#include "gamedb/exporter.h"

namespace kelbo {

namespace {

// Option bit the search sets on its job before reading the games.
constexpr int32_t searchOptionBit = 0x8000000;

// Division truncates, and a unit starts only at six digits of the smaller one: 99999 stays
// "99999", 123999 gives "123K", 99999999 gives "99999K" and 100000000 gives "100M".
QString numberWithKM(long long n)
{
    if (n > 99999999) return QString::number(n / 1000000) + "M";
    if (n > 99999) return QString::number(n / 1000) + "K";
    return QString::number(n);
}

void pqlInResultSetFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // The function is registered for any number of arguments, so the count has to be checked here;
    // a wrong count yields NULL instead of an error.
    if (argc != 1) {
        sqlite3_result_null(context);
        return;
    }
    // A NULL or text ID lands here too and makes the statement fail, rather than counting as not
    // found.
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
        sqlite3_result_error(context, "invalid argument", -1);
        return;
    }
    auto* job = static_cast<PqlSearch*>(sqlite3_user_data(context));
    sqlite3_result_int(context, job && job->inResultSet(sqlite3_value_int64(argv[0])) ? 1 : 0);
}

void doProcessEpdRecord(PqlSearch* job, int id, const QString& epd)
{
    job->processEpdRecord(id, epd);
}

}  // namespace

// Copies the stretches between comments into kept. With "a // x\nb" it first keeps "a ", then
// continues after the newline with "b". A comment on a last line without a newline ends the loop,
// as nothing can follow it.
void trimComments(QString& text)
{
    QString kept;
    int from = 0;
    while (true) {
        const int start = text.indexOf("//", from);
        if (start < 0) {
            kept += text.mid(from);
            break;
        }
        kept += text.mid(from, start - from);
        const int end = text.indexOf('\n', start + 2);
        if (end < 0) break;
        from = end + 1;
        if (from < text.size() && text[from] == '\r') from++;
    }
    text = kept.trimmed();
}

// Order matters: clearing the flag lets running loops end early, and waiting for the pool ensures
// that no task still uses the parser, the sets or the database when they are torn down.
PqlSearch::~PqlSearch()
{
    isRunning = false;
    waitForPool();
    closeDb();
}

bool PqlSearch::openDatabase(const QString& path, const QString& key)
{
    closeDb();
    dbPath = path;
    dbKey = key;
    // Results are cleared on this path as well, since IDs from the previous database would
    // otherwise match unrelated rows.
    if (isMissingFile(path)) {
        clearResults();
        return false;
    }
    mDb = openDB(uniqueConnectionName("PqlQuery::" + path), path, key);
    dbType = DbRead::getDbType(mDb);
    fieldSet.clear();
    if (dbType == DbType::kelbo) extractGameTableInfo(mDb);
    clearResults();
    return mDb.isOpen() && dbType != DbType::none;
}

PqlSearch::PqlSearch()
{
    // The callback is set once and captures this job. Its true result means the game needs no
    // further positions; the board argument is not needed, because the bitboards are enough for
    // the query.
    checkToStop = [this](const quorvel::BitboardBase* position, const quorvel::BoardCore*,
                         const quorvel::PgnRecord* record) { return testPosition(position, record); };
}

bool PqlSearch::parseQuery(QString text)
{
    trimComments(text);
    if (text.isEmpty()) return false;
    // The named array keeps the bytes alive during the parse. Latin-1 holds one byte per
    // character, so the parser's error offset counts characters of the text after its comments
    // were removed.
    const QByteArray latin1 = text.toLatin1();
    if (!parser.parse(chessVariant, latin1.constData())) {
        showMessage("Error: " + QString::fromStdString(parser.getErrorString()), MsgType::error);
        return false;
    }
    return true;
}

// Parsing has to finish before any task is submitted, because workers evaluate the tree
// concurrently. A query that fails to parse returns before the old results are touched, so they
// remain available.
void PqlSearch::searchPosition(QString text)
{
    paraRecord.task = Task::query;
    isRunning = false;
    // The database's own variant, from its Info, parses and replays.
    queryInfoTable();
    if (!parseQuery(std::move(text))) return;

    startTime = getNow();
    isRunning = true;
    {
        // A snapshot left by a stopped search would hide this one's results.
        std::lock_guard<std::mutex> lock(resultMutex);
        resultSet.clear();
        displaySet.clear();
    }
    dataSizeChanged(0);
    processedGameCnt = 0;
    foundCnt = 0;
    createPool();

    const QString readFailure = dbType == DbType::kelbo ? searchPosition_kelbo() : searchPosition_epd();

    controlsEnabled(true);
    showProgress(processedGameCnt, gameCnt, true);

    // A read failure is reported ahead of a stop, so a search that had both shows the SQLite
    // message.
    if (!readFailure.isEmpty()) {
        // What was found before SQLite stopped stays, as after a stop, but
        // the search is not told as complete.
        showMessage(readFailure, MsgType::error);
    } else if (isRunning) {
        {
            std::lock_guard<std::mutex> lock(resultMutex);
            // Dropping the snapshot makes inResultSet fall back to the full set. This has to
            // precede resultsChanged, or a refresh would still filter by the early IDs.
            displaySet.clear();
        }
        resultsChanged();
        printStats(true);
    } else {
        showMessage("Searching aborted!", MsgType::error);
    }
    dataSizeChanged(foundCount());
    isRunning = false;
}

QString PqlSearch::readFailureText(const QSqlQuery& q) const
{
    return "Error: cannot read all records of " + dbPath + ": " + q.lastError().text();
}

QString PqlSearch::searchPosition_kelbo()
{
    // The field chosen here also selects the decoding branch in processAGameWithAThread, so it
    // must be set before any game is read.
    searchField = getMoveField(mDb, nullptr);
    if (searchField == SearchField::none) {
        showMessage("Error: missing move field (Moves or Moves1 or Moves2) for searching", MsgType::error);
        return QString();
    }
    paraRecord.optionFlag |= searchOptionBit;
    controlsEnabled(false);
    // A false return alone is not taken as a read failure; the query must also carry an SQL error.
    if (!readKelboWithSqlString("SELECT * FROM Games") && query.lastError().isValid()) return readFailureText(query);
    return QString();
}

QString PqlSearch::searchPosition_epd()
{
    {
        std::lock_guard<std::mutex> lock(threadRecordMutex);
        for (auto& entry : threadRecordMap) entry.second->resetStats();
    }
    const bool book = dbType == DbType::zlv;
    // The ID column differs by kind: EID in the EPD table, ID in the Book table. resultQueryText
    // has to filter on the same columns.
    const QString idField = dbType == DbType::epdDb ? "EID" : "ID";
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    processedGameCnt = 0;
    if (!q.exec(QString("SELECT * FROM ") + (book ? "Book" : "EPD"))) return readFailureText(q);
    thread_pool* workers = pool();
    while (isRunning && q.next()) {
        const QVariant id = q.value(idField);
        if (!id.isNull()) {
            const QVariant epd = q.value("EPD");
            if (!epd.isNull()) {
                const QString text = epd.toString();
                // Texts of nine characters or fewer are not tested, though the row still counts as
                // processed.
                if (text.size() > 9) {
                    workers->submit(doProcessEpdRecord, this, id.toInt(), text);
                    // Reading can outrun evaluation, so past 8192 tasks the reader waits for the
                    // pool to drain, which bounds the number of queued texts.
                    if (workers->tasksTotal.load() > 8192) workers->wait_for_tasks();
                }
            }
        }
        ++processedGameCnt;
        printStats(false);
    }
    // Needed after a stop too: queued tasks still use this job, and the caller reads the result
    // count next.
    workers->wait_for_tasks();
    return q.lastError().isValid() ? readFailureText(q) : QString();
}

// Runs on a worker with that thread's own boards, so games need no locking until foundId. Replay
// ends at the first match in each of the three move formats.
void PqlSearch::processAGameWithAThread(ThreadRecord* t, const quorvel::PgnRecord& record,
                                        const std::vector<int8_t>& moves)
{
    t->initForBoards(chessVariant);
    quorvel::BoardCore* board = t->board;
    board->newGame(record.fen);
    const int createSan = paraRecord.hasOption(opt_printpgn) ? quorvel::createSan : 0;
    switch (searchField) {
    case SearchField::moves: {
        // The text's side lines are read into the history too, and positions
        // of theirs went to the test: the main line is walked on its own.
        board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat,
                            quorvel::quickMake | quorvel::discardComments);
        quorvel::BoardCore* walk = t->board2;
        walk->newGame(record.fen);
        auto matches = [&] {
            std::unique_ptr<quorvel::BitboardBase> position(walk->posToBitboards());
            return checkToStop(position.get(), walk, &record);
        };
        // The starting position is tested before any move, so a query can match a game without
        // moves. This break leaves the switch, while the one in the loop below ends only the walk.
        if (matches()) break;
        for (const quorvel::Hist& hist : board->histList) {
            // Only level 0 entries are the main line. For "1. e4 (1. d4) e5" the walk tests the
            // start, the position after e4 and the one after e5, never the one after d4. A move
            // that cannot be made ends the walk.
            if (hist.vr.level != 0) continue;
            if (!walk->_quickCheckMake(hist.move.from, hist.move.dest, hist.move.promotion, false) || matches()) break;
        }
        break;
    }
    case SearchField::moves1:
        board->fromMoveList(record, moves, quorvel::oneByteCodes | quorvel::checkPositions | createSan, checkToStop);
        break;
    case SearchField::moves2:
        board->fromMoveList(record, moves, quorvel::checkPositions | createSan, checkToStop);
        break;
    case SearchField::none:
        break;
    }
    t->gameCnt++;
}

bool PqlSearch::testPosition(const quorvel::BitboardBase* position, const quorvel::PgnRecord* record)
{
    if (!record || !parser.evaluate(position)) return false;
    foundId(record->gameID);
    return true;   // a game counts once, at its first matching position
}

void PqlSearch::processEpdRecord(int id, const QString& epd)
{
    ThreadRecord* t = getThreadRecord();
    t->initForBoards(chessVariant);
    t->board->newGame(epd.toStdString());
    std::unique_ptr<quorvel::BitboardBase> position(t->board->posToBitboards());
    if (parser.evaluate(position.get())) foundId(id);
}

// The first matches are published early as a snapshot, so that shown rows stay stable while
// workers keep adding. Once displaySet is non-empty, later calls only add to resultSet. Repeated
// IDs raise foundCnt but not the set's size.
void PqlSearch::foundId(int id)
{
    int count;
    {
        std::lock_guard<std::mutex> lock(resultMutex);
        ++foundCnt;
        resultSet.insert(id);
        if (!displaySet.empty()) return;
        // With 200 results or fewer the snapshot waits until 21 percent is processed: of 1000
        // games, 209 gives 20 and returns, 210 gives 21 and publishes. Above 200 it is taken at
        // once. For a book the total becomes 1, so one processed record is enough.
        if (resultSet.size() <= 200) {
            int64_t total;
            switch (dbType) {
            case DbType::kelbo: total = gameCnt; break;
            case DbType::epdDb: total = epdCnt; break;
            case DbType::zlv: total = 0; break;
            default: return;
            }
            if (total <= 0) total = 1;
            if (processedGameCnt.load() * 100 / total < 21) return;
        }
        displaySet = resultSet;
        count = static_cast<int>(resultSet.size());
    }
    // Called after the lock is released: an override that asks for inResultSet or foundIds would
    // otherwise deadlock on the non-recursive mutex. It runs on the worker's thread.
    resultsChanged();
    dataSizeChanged(count);
}

void PqlSearch::printStats(bool finished)
{
    const int64_t processed = processedGameCnt.load();
    // Reports only at multiples of 4096, which keeps the per-record call cheap.
    if (!finished && (processed & 0xFFF) != 0) return;
    const int64_t elapsedMs = (getNow() - startTime) / 1000000;
    // The added millisecond avoids dividing by zero at the start. For example, 300000 records in
    // 1999 ms give 300000000 / 2000 = 150000, shown as "150K".
    const long long speed = processed * 1000 / (elapsedMs + 1);
    const QString text = QString(finished ? "Completed searching." : "Searching...")
                       + QString(" #results: %1, speed: %2 games/s").arg(foundCount()).arg(numberWithKM(speed));
    showMessage(text, finished ? MsgType::success : MsgType::info);
    showProgress(processed, gameCnt, finished);
}

bool PqlSearch::inResultSet(int64_t id)
{
    std::lock_guard<std::mutex> lock(resultMutex);
    const auto& set = displaySet.empty() ? resultSet : displaySet;
    // SQLite integers have 64 bits, so the range is checked before narrowing; otherwise 4294967301
    // could be cut down to 5 and match that ID.
    return id >= INT32_MIN && id <= INT32_MAX && set.count(static_cast<int>(id));
}

std::set<int> PqlSearch::foundIds()
{
    std::lock_guard<std::mutex> lock(resultMutex);
    // Returns a copy made under the lock, so callers can iterate while workers still insert.
    return resultSet;
}

int PqlSearch::foundCount()
{
    std::lock_guard<std::mutex> lock(resultMutex);
    return static_cast<int>(resultSet.size());
}

void PqlSearch::clearResults()
{
    std::lock_guard<std::mutex> lock(resultMutex);
    resultSet.clear();
    displaySet.clear();
}

bool PqlSearch::couldCloseDown()
{
    // The exchange reads and clears the flag in one step, so a running search is told to stop by
    // the same call that reports it. It does not wait for the workers.
    return !isRunning.exchange(false);
}

bool PqlSearch::saveAs(const QString& path, const QString& key)
{
    const std::set<int> ids = foundIds();
    if (ids.empty() || path.isEmpty()) {
        showMessage("Error: cannot export, data empty", MsgType::error);
        return false;
    }
    Exporter exporter;
    cloneData(&exporter, "exporter");
    exporter.isRunning = true;
    // Found records of EPD and book databases, and positions of games as EPD
    // text, have no export here.
    const QString lower = path.toLower();
    bool ok = false;
    // The lower-cased path only picks the format; the exporter gets the path as given. Other kinds
    // or endings leave ok false and end in the error message.
    if (dbType == DbType::kelbo && lower.endsWith(".pgn")) ok = exporter.kelbo2pgn(exporter, ids, path);
    else if (dbType == DbType::kelbo && lower.endsWith(".db3")) ok = exporter.kelbo2kelbo(exporter, ids, path, key);
    if (ok) showMessage("Export completed", MsgType::success);
    else showMessage("Error: cannot export", MsgType::error);
    return ok;
}

QString PqlSearch::resultQueryText() const
{
    switch (dbType) {
    case DbType::epdDb: return "SELECT * FROM EPD WHERE pqlInResultSet(EID)";
    case DbType::zlv: return "SELECT * FROM Book WHERE pqlInResultSet(ID)";
    // The filter is appended, so queryString must give the games table the alias g and must not
    // already end in a WHERE clause.
    case DbType::kelbo: return queryString + " WHERE pqlInResultSet(g.ID)";
    default: return QString();
    }
}

bool PqlSearch::registerInResultSet(sqlite3* handle)
{
    if (!handle) return false;
    // SQLite keeps the raw pointer to this job without owning it. The function exists only on the
    // given connection, so every connection that runs the result SQL needs its own registration.
    return sqlite3_create_function(handle, "pqlInResultSet", -1, SQLITE_UTF8, this, pqlInResultSetFunction,
                                   nullptr, nullptr) == SQLITE_OK;
}

bool PqlSearch::registerInResultSet(QSqlDatabase& db)
{
    return registerInResultSet(getHandle(db));
}

QSqlDatabase PqlSearch::resultConnection()
{
    // Registers on every call, because a thread's connection may not have the function yet; doing
    // it again just replaces the earlier registration.
    QSqlDatabase db = currentDB();
    registerInResultSet(db);
    return db;
}

}  // namespace kelbo
