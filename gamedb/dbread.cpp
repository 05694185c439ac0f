/*
 * Reads games and positions out of a database and puts them on boards, in two ways.
 * readKelboWithSqlString walks the query on the calling thread and hands rows to the pool, where a
 * worker replays each on the board of its own thread record; the getNext methods let callers pull
 * one row at a time under readMutex. Both use the member query and the column names that an init
 * method chose, so an init has to succeed first. QueryGameRecord stands apart and makes the PGN of
 * single games by ID.
 */
#include "gamedb/dbread.h"

#include <functional>
#include <thread>

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/text/pgnreader.h"

namespace kelbo {

// Indexed by the numeric value of SearchField, so the order must follow that enum: 0 none, 1
// Moves, 2 Moves1, 3 Moves2.
const char* const DbRead::searchFieldNames[4] = {"", "Moves", "Moves1", "Moves2"};

namespace {

void appendBytes(const QVariant& value, std::vector<int8_t>& moves)
{
    if (value.isNull()) return;
    const QByteArray bytes = value.toByteArray();
    moves.insert(moves.end(), reinterpret_cast<const int8_t*>(bytes.constData()),
                 reinterpret_cast<const int8_t*>(bytes.constData()) + bytes.size());
}

// Dates are stored with "-"; PGN writes them with ".".
QString pgnTagValue(const QString& column, const QVariant& value)
{
    QString text = value.toString();
    if (column.contains("Date")) text.replace('-', '.');
    return text;
}

}  // namespace

DbRead::~DbRead()
{
    // Stops the work before taking away what it uses: queued tasks see the flag in processAGame
    // and return, the wait ends, then statements and connections go. It cannot be left to the base
    // destructors, which run after this class's query and connection map are gone.
    isRunning = false;
    waitForPool();
    query = QSqlQuery();
    closeThreadConnections();
    DbCore::closeDb();
}

void DbRead::closeThreadConnections()
{
    // Needs an idle pool, as workers may be using these connections. threadDbMutex is taken before
    // threadRecordMutex; code that needs both must keep that order or risk a deadlock.
    std::lock_guard<std::mutex> lock(threadDbMutex);
    // Worker records may hold statements on these connections.
    {
        std::lock_guard<std::mutex> recordLock(threadRecordMutex);
        for (auto& entry : threadRecordMap) {
            if (entry.second) entry.second->deleteAllStatements();
        }
    }
    for (auto it = threadDbMap.begin(); it != threadDbMap.end(); ++it) {
        const QString name = it.value().connectionName();
        it.value().close();
        it.value() = QSqlDatabase();
        if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
    }
    threadDbMap.clear();
}

void DbRead::closeDb()
{
    query = QSqlQuery();
    closeThreadConnections();
    DbCore::closeDb();
}

SearchField DbRead::getMoveField(QSqlDatabase& db, bool* hasMovesText)
{
    if (hasMovesText) *hasMovesText = false;
    SearchField field = SearchField::none;
    QSqlQuery q(db);
    if (!q.exec("PRAGMA table_info(Games)")) return SearchField::none;
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (name == "Moves2") return SearchField::moves2;
        if (name == "Moves1") field = SearchField::moves1;
        else if (name == "Moves") {
            if (hasMovesText) *hasMovesText = true;
            if (field == SearchField::none) field = SearchField::moves;
        }
    }
    return field;
}

DbType DbRead::getDbType(QSqlDatabase& db)
{
    if (!db.isOpen()) return DbType::none;
    for (const QString& table : db.tables()) {
        if (table == "Games") return DbType::kelbo;
        if (table == "Book") return DbType::zlv;
        if (table == "EPD") return DbType::epdDb;
    }
    return DbType::none;
}

void DbRead::extractHeader(QSqlQuery& query, quorvel::PgnRecord& record)
{
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        const QVariant value = query.value(i);
        if (name == "ID") record.gameID = value.toInt();
        else if (name == "EventID") record.eventID = value.toInt();
        else if (name == "SiteID") record.siteID = value.toInt();
        else if (name == "WhiteID") record.whiteID = value.toInt();
        else if (name == "BlackID") record.blackID = value.toInt();
        else if (name == "Moves" || name == "Moves1" || name == "Moves2" || name == "GID") continue;
        // An Elo of 0 or none is no rating: no tag.
        else if ((name == "WhiteElo" || name == "BlackElo") && value.toInt() <= 0) continue;
        else {
            // A null number reads as 0: a count or rating never stored is no tag.
            const QString text = value.isNull() ? QString() : pgnTagValue(name, value);
            // Event is kept even when empty; the other tags need a text. A column unknown to
            // knownPgnTagVec is also noted in otherTagOrder, so that its place among the columns
            // is kept.
            if (name == "Event" || !text.isEmpty()) {
                record.tags[name.toStdString()] = text.toStdString();
                if (!knownPgnTagVec.contains(name)) record.otherTagOrder.push_back(name.toStdString());
            }
            if (name == "FEN") record.fen = text.toStdString();
        }
    }
}

bool DbRead::moveTextOpensWithComment(const std::string& moveText)
{
    const size_t first = moveText.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (moveText[first] == '{' || moveText[first] == ';');
}

void DbRead::queryForABoard(quorvel::PgnRecord& record, SearchField field, QSqlQuery& query, QSqlQuery* commentQuery,
                            quorvel::BoardCore* board)
{
    // The query has to stand on a row. The header comes first because it fills record.fen, from
    // which the board is set up.
    extractHeader(query, record);
    board->newGame(record.fen);
    // The move text, where the database keeps it beside the codes, is the
    // game as read: its side lines and symbols too.
    const int textIndex = query.record().indexOf("Moves");
    const std::string text = textIndex >= 0 ? query.value(textIndex).toString().toStdString() : std::string();
    if (!text.empty()) {
        record.moves = text;
        board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, 19);
        // Text that opens with a comment already brings its game comment, so the stored one is
        // looked up only otherwise.
        if (commentQuery && !moveTextOpensWithComment(text)) {
            commentQuery->bindValue(0, record.gameID);
            if (commentQuery->exec()) {
                while (commentQuery->next()) {
                    const std::string comment = commentQuery->value("Comment").toString().toStdString();
                    // A negative ply marks the comment on the whole game. Those of single moves
                    // are passed over here, as the move text is taken to carry its own.
                    if (commentQuery->value("Ply").toInt() < 0 && !comment.empty()) board->gameComment = comment;
                }
            }
        }
    } else if (field == SearchField::moves1 || field == SearchField::moves2) {
        std::vector<int8_t> codes;
        appendBytes(query.value(field == SearchField::moves1 ? "Moves1" : "Moves2"), codes);
        if (!codes.empty()) {
            int flags = quorvel::quickMake | quorvel::createSan;
            if (field == SearchField::moves1) flags |= quorvel::oneByteCodes;
            board->fromMoveList(record, codes, flags);
            if (commentQuery) {
                commentQuery->bindValue(0, record.gameID);
                if (commentQuery->exec()) {
                    while (commentQuery->next()) {
                        const int ply = commentQuery->value("Ply").toInt();
                        const std::string comment = commentQuery->value("Comment").toString().toStdString();
                        if (comment.empty()) continue;
                        // ply indexes histList from 0: with 40 entries, plies 0 to 39 find their
                        // move and 40 is dropped, as can happen when the replay ended early.
                        if (ply < 0) board->gameComment = comment;
                        else if (ply < static_cast<int>(board->histList.size())) board->histList[ply].comment = comment;
                    }
                }
            }
        }
    }
}

void DbRead::processAGame(const quorvel::PgnRecord& record, const std::vector<int8_t>& moves)
{
    // Runs on pool threads. Once the flag is down, tasks still queued end here uncounted, which
    // lets waits finish soon.
    if (!isRunning) return;
    ++processedGameCnt;
    processAGameWithAThread(getThreadRecord(), record, moves);
}

void DbRead::processAGameWithAThread(ThreadRecord* t, const quorvel::PgnRecord& record,
                                     const std::vector<int8_t>& moves)
{
    // The board belongs to this thread's record, which serves the thread's next game too, so
    // nothing may count on its content past this call.
    t->initForBoards(chessVariant);
    extractBoard(t->board, record, moves);
    t->plyCnt += static_cast<int64_t>(t->board->histList.size());
    t->gameCnt += 1;
    processAGameWithAThread_extractedBoard(t, record);
}

// Does nothing here: the place for work on the finished board. processAGameWithAThread ignores the
// value returned.
int DbRead::processAGameWithAThread_extractedBoard(ThreadRecord*, const quorvel::PgnRecord&)
{
    return 0;
}

void DbRead::extractBoard(quorvel::BoardCore* board, const quorvel::PgnRecord& record,
                          const std::vector<int8_t>& moves)
{
    board->newGame(record.fen);
    int flags = moveParseFlags;
    // searchField decides where the moves are read: from the text in record.moves, or from the
    // codes in moves. It has to agree with what extractGame filled.
    if (searchField == SearchField::moves) {
        board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, flags + 1, checkToStop);
    } else {
        if (searchField == SearchField::moves1) flags |= quorvel::oneByteCodes;
        if (paraRecord.hasOption(opt_printpgn)) flags |= quorvel::createSan;
        board->fromMoveList(record, moves, flags, checkToStop);
    }
    board->result.result = quorvel::string2ResultType(record.result);
}

bool DbRead::openKELBO(const QString& path, const QString& key)
{
    // Whatever was open goes first. Path and key are stored before the checks, so they name the
    // last file tried even when this returns false; currentDB reads dbKey.
    closeDb();
    dbPath = path;
    dbKey = key;
    if (isMissingFile(path)) return false;
    mDb = openDB(uniqueConnectionName(path), path, key);
    if (!mDb.isOpen()) return false;
    fieldSet.clear();
    extractGameTableInfo(mDb);
    return searchField != SearchField::none;
}

bool DbRead::readKELBO(const QString& path, const QString& key, const QString& sql)
{
    return openKELBO(path, key) && readKelboWithSqlString(sql);
}

bool DbRead::readKelbo_withSqlString_init(const QString& sql)
{
    queryInfoTable();
    query = QSqlQuery(mDb);
    if (!query.prepare(sql) || !query.exec()) return false;
    idFieldName = "ID";
    fenFieldName.clear();
    moveFieldName.clear();
    const QSqlRecord rec = query.record();
    auto has = [&rec](const char* name) {
        for (int i = 0; i < rec.count(); ++i)
            if (rec.fieldName(i).toLower() == name) return true;
        return false;
    };
    if (has("gid")) idFieldName = "GID";
    else if (has("eid")) idFieldName = "EID";
    if (has("fen")) fenFieldName = "FEN";
    else if (has("epd")) fenFieldName = "EPD";
    // Chosen from the columns of the result, not of the table: a query that selects only Moves
    // from a table with Moves2 too is read as text. With no move column, searchField keeps its
    // earlier value.
    if (has("moves2")) {
        moveFieldName = "Moves2";
        searchField = SearchField::moves2;
    } else if (has("moves1")) {
        moveFieldName = "Moves1";
        searchField = SearchField::moves1;
    } else if (has("moves")) {
        moveFieldName = "Moves";
        searchField = SearchField::moves;
    }
    processedGameCnt = 0;
    return !fenFieldName.isEmpty() || !moveFieldName.isEmpty();
}

bool DbRead::extractGame(QSqlQuery& q, const QString& idField, const QString& fenField, const QString& moveField,
                         quorvel::PgnRecord& record, std::vector<int8_t>& moves)
{
    record.gameID = q.value(idField).toInt();
    if (!fenField.isEmpty()) record.fen = q.value(fenField).toString().toStdString();
    if (paraRecord.hasOption(opt_printpgn)) {
        const int id = record.gameID;
        extractHeader(q, record);
        // extractHeader sets gameID from a column named ID, so the one read through idField is put
        // back.
        record.gameID = id;
    }
    record.result = q.value("Result").toString().toStdString();
    if (record.result.empty()) {
        if (paraRecord.hasOption(opt_emptyResultWhiteWins)) record.result = "1-0";
        else if (paraRecord.hasOption(opt_emptyResultDraw)) record.result = "1/2-1/2";
        else if (paraRecord.hasOption(opt_emptyResultBlackWins)) record.result = "0-1";
    }
    if (searchField == SearchField::moves) record.moves = q.value("Moves").toString().toStdString();
    else if (!moveField.isEmpty()) appendBytes(q.value(moveField), moves);
    return true;
}

static void doProcessAGame(DbRead* reader, const quorvel::PgnRecord& record, const std::vector<int8_t>& moves)
{
    reader->processAGame(record, moves);
}

bool DbRead::readKelboWithSqlString(const QString& sql)
{
    // isRunning has to be true before the call: it starts false, nothing here raises it, and the
    // loop would read no row.
    if (!readKelbo_withSqlString_init(sql)) return false;
    if (!jobPool) createPool();
    {
        std::lock_guard<std::mutex> lock(threadRecordMutex);
        for (auto& entry : threadRecordMap) entry.second->resetStats();
    }
    printStats(false);
    const int plyCountIndex = query.record().indexOf("PlyCount");
    while (isRunning && query.next()) {
        if (paraRecord.minGameLength > 0 && plyCountIndex >= 0) {
            const QVariant plies = query.value(plyCountIndex);
            // A game without a ply count is kept, as its length is unknown. With a minimum of 20,
            // a game of 19 plies is skipped and one of 20 is read.
            if (!plies.isNull() && plies.toInt() < paraRecord.minGameLength) continue;
        }
        quorvel::PgnRecord record;
        std::vector<int8_t> moves;
        extractGame(query, idFieldName, fenFieldName, moveFieldName, record, moves);
        // Record and codes are moved into the task, which then depends on nothing the next
        // query.next() changes.
        if (isRunning) jobPool->submit(doProcessAGame, this, std::move(record), std::move(moves));
        printStats(false);
        // Holds back the reader so that waiting games do not fill the memory: at the default 1024,
        // a count of 1025 makes it wait for the pool's tasks to finish, not just for one place.
        if (isRunning && maxPendingTasks > 0 && jobPool->tasksTotal.load() > static_cast<uint32_t>(maxPendingTasks))
            jobPool->wait_for_tasks();
    }
    // A read SQLite ended early (a damaged page) is no full read.
    const bool complete = !query.lastError().isValid();
    // The tasks carry this reader's pointer and use the worker records, so they end before
    // statements are deleted and before the return.
    jobPool->wait_for_tasks();
    {
        std::lock_guard<std::mutex> lock(threadRecordMutex);
        for (auto& entry : threadRecordMap) entry.second->deleteAllStatements();
    }
    showProgress(processedGameCnt, gameCnt, true);
    // Tells only of read errors: a read stopped through isRunning still gives true.
    return complete;
}

bool DbRead::readKelbo_getNext(quorvel::PgnRecord& record, quorvel::BoardCore* board)
{
    // One lock covers the step and the reading of its row, so threads can share the query if each
    // brings its own board and record. False means stopped, at the end or a failed read alike.
    std::lock_guard<std::mutex> lock(readMutex);
    const int plyCountIndex = query.record().indexOf("PlyCount");
    while (true) {
        if (!isRunning || !query.next()) return false;
        if (paraRecord.minGameLength > 0 && plyCountIndex >= 0) {
            const QVariant plies = query.value(plyCountIndex);
            if (!plies.isNull() && plies.toInt() < paraRecord.minGameLength) continue;
        }
        break;
    }
    std::vector<int8_t> moves;
    extractGame(query, idFieldName, fenFieldName, moveFieldName, record, moves);
    extractBoard(board, record, moves);
    return true;
}

bool DbRead::readKelbo_getNext(int& gameID, quorvel::BoardCore* board)
{
    quorvel::PgnRecord record;
    if (!readKelbo_getNext(record, board)) return false;
    gameID = record.gameID;
    return true;
}

QString DbRead::readKelbo_getNextPGN(quorvel::BoardCore* board)
{
    // Makes extractGame fill the tags and extractBoard ask for SAN when it decodes codes, both for
    // toPgn. The option stays set for later reads.
    paraRecord.optionFlag |= opt_printpgn;
    quorvel::PgnRecord record;
    if (!readKelbo_getNext(record, board)) return QString();
    return QString::fromStdString(board->toPgn(&record));
}

bool DbRead::readEpdDb_withSqlString_init(const QString& sql)
{
    queryInfoTable();
    query = QSqlQuery(mDb);
    if (!query.prepare(sql) || !query.exec()) return false;
    const QSqlRecord rec = query.record();
    auto has = [&rec](const char* name) {
        for (int i = 0; i < rec.count(); ++i)
            if (rec.fieldName(i).toLower() == name) return true;
        return false;
    };
    idFieldName = has("eid") ? "EID" : "ID";
    fenFieldName = has("fen") ? "FEN" : (has("epd") ? "EPD" : "");
    moveFieldName.clear();
    processedGameCnt = 0;
    // Only a position column is needed: FEN first, then EPD; without either the init fails.
    return !fenFieldName.isEmpty();
}

bool DbRead::readEpdDb_getNext(int& id, quorvel::BoardCore* board)
{
    std::lock_guard<std::mutex> lock(readMutex);
    if (!isRunning || !query.next()) return false;
    id = query.value(idFieldName).toInt();
    board->newGame(query.value(fenFieldName).toString().toStdString());
    return true;
}

QSqlDatabase DbRead::currentDB()
{
    // Qt lets a connection be used only by the thread that opened it, so each thread gets its own,
    // kept until closeThreadConnections.
    const int64_t key =
        static_cast<int64_t>(std::hash<std::thread::id>()(std::this_thread::get_id())) ^ threadKeyMix;
    std::lock_guard<std::mutex> lock(threadDbMutex);
    auto it = threadDbMap.find(key);
    if (it != threadDbMap.end()) return it.value();
    // A file deleted since it was opened is not made again, empty.
    if (isMissingFile(mDb.databaseName())) return QSqlDatabase();
    // The sign is lost in the name, but the serial number added by uniqueConnectionName still
    // keeps two keys apart.
    const QString name = uniqueConnectionName(QString::number(qAbs(key), 16));
    QSqlDatabase db = openDB(name, mDb.databaseName(), dbKey);
    threadDbMap.insert(key, db);
    return db;
}

void DbRead::cloneData(DbRead* other, const QString& connectionName)
{
    if (!other || other == this) return;
    DbCore::cloneData(other, connectionName);
    other->dbPath = dbPath;
    other->dbKey = dbKey;
}

QueryGameRecord::QueryGameRecord(QSqlDatabase& db, SearchField field, DbType dbType, const QString& gameQuery)
    : query(db), searchField(field)
{
    QString sql;
    // gameQuery has to offer the name GID and end where a WHERE can follow, as the select of
    // extractGameTableInfo does.
    if (dbType == DbType::kelbo) sql = gameQuery + " WHERE GID = ?";
    else if (dbType == DbType::epdDb) sql = "SELECT * FROM EPD WHERE EID = ?";
    else sql = "SELECT * FROM Book WHERE ID = ?";
    query.prepare(sql);
    if (dbType == DbType::kelbo) {
        commentQuery = new QSqlQuery(db);
        commentQuery->prepare("SELECT * FROM Comments WHERE GameID = ?");
    }
}

QueryGameRecord::~QueryGameRecord()
{
    delete commentQuery;
    delete board;
}

QString QueryGameRecord::queryAndCreatePGNByGameID(quorvel::PgnRecord& record, quorvel::ChessVariant variant)
{
    // The statement, the comment query and the board are shared between calls, so one call runs at
    // a time. record.gameID is the input; an unknown ID or a failed query gives an empty string.
    std::lock_guard<std::mutex> lock(mutex);
    query.bindValue(0, record.gameID);
    if (!query.exec() || !query.next()) return QString();
    if (board && board->variant != variant) {
        delete board;
        board = nullptr;
    }
    if (!board) board = quorvel::createBoard(variant);
    DbRead::queryForABoard(record, searchField, query, commentQuery, board);
    return QString::fromStdString(board->toPgn(&record));
}

}  // namespace kelbo
