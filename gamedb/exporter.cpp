/*
 * Copies games and EPD rows out of a database into PGN text, EPD text, a new database or a
 * page-for-page backup. Text exports run between openOutput and closeOutput, which cuts the file
 * back to its old length when the export failed; the stream is shared with the pool's workers
 * under outputMutex. exportToPGN reads on one thread, lets workers replay the games, and puts
 * their texts back in order through writeInOrder, while the exports of a selection first gather
 * IDs and then run on the calling thread. Exports to a database fill a temporary file and move it
 * over the target only after the commit.
 */
#include "gamedb/exporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QVariant>

#include <sqlite3.h>

#include "core/base/durablefile.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/text/pgnreader.h"
#include "gamedb/builder.h"

namespace kelbo {

namespace {

// Falls back to quorvel::chessVariant when the query fails or Info has no Variant row.
quorvel::ChessVariant variantOf(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (q.exec("SELECT Value FROM Info WHERE Name='Variant'") && q.next())
        return quorvel::string2ChessVariant(q.value(0).toString().toStdString());
    return quorvel::chessVariant;
}

// A file on disk that does not start as a plain SQLite file is keyed.
bool isKeyedFile(const QString& name)
{
    // Databases with no plain path on disk have no header to look at and count as not keyed.
    if (name.isEmpty() || name.startsWith("file:") || name == ":memory:") return false;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(16);
    // The length 16 is given because the header ends in a zero byte, which a constructor that
    // stops at the terminator would leave out. A file shorter than 16 bytes, such as an empty one,
    // counts as not keyed.
    return head.size() == 16 && head != QByteArray("SQLite format 3\0", 16);
}

// Reserves a unique name by creating an empty file in the target's own directory, so that
// replacing the target later stays within one file system. Returns an empty string when the file
// can't be created; otherwise the caller has to move or remove it.
QString temporaryBeside(const QString& target)
{
    QTemporaryFile file(target + ".XXXXXX.tmp");
    // Without this the file would vanish when the local object goes, and its name would no longer
    // be reserved.
    file.setAutoRemove(false);
    if (!file.open()) return QString();
    const QString path = file.fileName();
    file.close();
    return path;
}

// Games always carry the seven-tag roster, a result marker and their set-up
// flag. A build keeps no name or value for an unknown one ("?", as most
// files write it), so that mark goes out again in its place.
void completeTags(quorvel::PgnRecord& record)
{
    for (const char* name : {"Event", "Site", "Date", "Round", "White", "Black"}) {
        // operator[] adds a missing tag as an empty string, so absent and empty tags take the same
        // path.
        std::string& value = record.tags[name];
        if (value.empty()) value = std::strcmp(name, "Date") == 0 ? "????.??.??" : "?";
    }
    if (!record.tags.count("Result") || record.tags["Result"].empty()) record.tags["Result"] = "*";
    if (record.tags.count("FEN") && !record.tags["FEN"].empty()) record.tags["SetUp"] = "1";
}

// A database that keeps the move text beside the codes has the game as read
// there, side lines, symbols and comments in place: it goes out as stored.
// False when the row has none.
bool takeMoveText(const QSet<QString>& columns, SearchField field, QSqlQuery& q, quorvel::PgnRecord& record,
                  std::vector<int8_t>& moves)
{
    // A search field of moves also gives false, though the game is text then too; callers
    // therefore OR the result with that same test.
    if (field == SearchField::moves || !columns.contains(QStringLiteral("Moves"))) return false;
    const QString text = q.value(QStringLiteral("Moves")).toString();
    if (text.isEmpty()) return false;
    record.moves = text.toStdString();
    // An empty move list tells the caller not to replay codes, so the stored text isn't mixed with
    // moves made from them.
    moves.clear();
    return true;
}

// Of a game going out as its move text, the comments the text does not
// hold: the one before the first move, where the text does not open with
// one of its own (a saved game's text starts at its first move).
void keepOpeningCommentOnly(const std::string& moveText, GameComments& comments)
{
    // Comments at plies -1, 0 and 7 show the rule: if the text starts with a move, only the one at
    // -1 stays; if it opens with a comment, none does, as each would otherwise go out twice.
    const bool opensWithComment = DbRead::moveTextOpensWithComment(moveText);
    comments.erase(std::remove_if(comments.begin(), comments.end(),
                                  [opensWithComment](const std::pair<int, std::string>& c) {
                                      return opensWithComment || c.first >= 0;
                                  }),
                   comments.end());
}

// Needs the moves already on the board, since a comment is placed by its index in histList. With
// 40 entries there, ply 39 goes to the last one, while -1 or 40 goes to the game's own comment.
// For a game going out as text no moves were replayed, and its opening comment takes the second
// way.
void attachComments(const GameComments& comments, quorvel::BoardCore* board)
{
    for (const auto& c : comments) {
        if (c.second.empty()) continue;
        if (c.first < 0 || c.first >= static_cast<int>(board->histList.size())) board->gameComment = c.second;
        else board->histList[static_cast<size_t>(c.first)].comment = c.second;
    }
}

}  // namespace

Exporter::~Exporter()
{
    // The order matters: with isRunning cleared, jobs still queued return early from exportGame,
    // and the stream is closed only when no worker can write to it any more.
    isRunning = false;
    waitForPool();
    if (output.is_open()) output.close();
}

// Returns an SQLite result code, so success is SQLITE_OK, which is 0, and not a true value.
int Exporter::backupDb(QSqlDatabase& source, const QString& path, const QString& key)
{
    // Pages are copied as they are: a keyed source needs its key on the copy,
    // and a plain one under a key would give a file no key opens.
    const bool keyedSource = isKeyedFile(source.databaseName());
    // Refuses both mismatches in one test: a keyed source with an empty key gives true == true, a
    // plain source with a key gives false == false.
    if (keyedSource == key.isEmpty()) return SQLITE_ERROR;
    const QString name = uniqueConnectionName("backup::" + path);
    int rc = SQLITE_ERROR;
    {
        // The inner block ends the life of this handle before removeDatabase, which Qt wants
        // called only when no copy of the connection is left.
        QSqlDatabase target = openDB(name, path, key);
        sqlite3* from = getHandle(source);
        sqlite3* to = target.isOpen() ? getHandle(target) : nullptr;
        if (from && to) {
            sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
            if (backup) {
                // -1 asks for all remaining pages in a single step, so anything but SQLITE_DONE
                // means the copy is incomplete.
                const int step = sqlite3_backup_step(backup, -1);
                // Must run even after a failed step, as it releases the backup object. Its own
                // code doesn't report a busy or locked step, hence the step's code is returned in
                // that case.
                const int finish = sqlite3_backup_finish(backup);
                rc = step == SQLITE_DONE ? finish : step;
            } else {
                rc = SQLITE_ERROR;
            }
        }
        target.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rc;
}

bool Exporter::openKELBO(const QString& path, const QString& key)
{
    const bool ok = DbRead::openKELBO(path, key);
    // Looks at the connection and not at ok; dbType has to be set first because setupDbFlag
    // decides by it.
    if (mDb.isOpen()) {
        dbType = DbRead::getDbType(mDb);
        setupDbFlag();
    }
    return ok;
}

// Derives the decoding mode and the need for comments from dbType and searchField, so it must be
// called again whenever one of them changes, and before games are decoded.
void Exporter::setupDbFlag()
{
    moveDecodingMode = quorvel::createSan;
    hasCommentQuery = false;
    if (dbType != DbType::kelbo) return;
    if (searchField == SearchField::moves1) moveDecodingMode = quorvel::createSan | quorvel::oneByteCodes;
    // Moves kept as text hold their comments, but a saved game's comment
    // before the first move is in the table all the same.
    hasCommentQuery = true;
}

bool Exporter::openOutput(const QString& path, int64_t& oldLength)
{
    const QFileInfo info(path);
    // Taken before the file is opened for writing, as this is the length closeOutput returns to on
    // failure; 0 stands for a file that doesn't exist yet.
    oldLength = info.exists() ? info.size() : 0;
    std::lock_guard<std::mutex> lock(outputMutex);
    if (output.is_open()) output.close();
    output = quorvel::openOfstream2write(path.toStdString());
    return output.is_open() && output.good();
}

// ok is the caller's own verdict and can only be lowered here. Call it once for an openOutput,
// also on the error paths, and only when no worker still has text to write.
bool Exporter::closeOutput(const QString& path, int64_t oldLength, bool ok)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    // Flushed and tested before closing, so that buffered text that could not be written, as on a
    // full disk, turns the result to false; the close is tested again for the same reason.
    output.flush();
    ok = ok && output.good();
    output.close();
    ok = ok && !output.fail();
    if (!ok) {
        // Closing may have gone well although the export failed, so the stream is marked to show
        // the failure afterwards too.
        output.setstate(std::ios::failbit);
        // A partial export is taken back: the file is as it was.
        QFile::resize(path, oldLength);
    }
    return ok;
}

// For games without a place in an order: the text goes out at once. The lock spans text and
// separator, so two games can't interleave.
void Exporter::writeGame(const std::string& text)
{
    if (text.empty()) return;
    std::lock_guard<std::mutex> lock(outputMutex);
    output << text << "\n" << "\n" << std::flush;
}

// Holds a text until all places before it have come. If 2 arrives first, nothing is written; 0
// then writes itself and moves nextOrder to 1; 1 writes itself and the waiting 2. Each place from
// 0 on must be handed in once, since a missing one would hold back all that follow.
void Exporter::writeInOrder(int64_t order, std::string text)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    waitingTexts[order] = std::move(text);
    for (auto it = waitingTexts.begin(); it != waitingTexts.end() && it->first == nextOrder;
         it = waitingTexts.erase(it), ++nextOrder) {
        // An empty text writes nothing but still moves nextOrder on, which is how a game skipped
        // by a stop lets later ones through.
        if (!it->second.empty()) output << it->second << "\n" << "\n";
    }
    output << std::flush;
}

bool Exporter::exportToPGN(const QString& path, const QSet<int>* filter)
{
    startTime = getNow();
    // The set is used through the pointer, not copied; null means no filtering by ID.
    idFilter = filter;
    createPool();
    int64_t oldLength = 0;
    if (!openOutput(path, oldLength)) {
        closeOutput(path, oldLength, false);
        return false;
    }
    paraRecord.optionFlag |= opt_printpgn;
    setupDbFlag();
    // Games go out by ID, whatever order the joins would give.
    if (!readKelbo_withSqlString_init(queryString + " ORDER BY g.ID")) return closeOutput(path, oldLength, false);
    {
        // Places start again from 0 for each export, so texts left over from a stopped run must
        // not remain in the map.
        std::lock_guard<std::mutex> lock(outputMutex);
        waitingTexts.clear();
        nextOrder = 0;
    }
    int64_t order = 0;
    // Comments are read here, on the reading thread and its connection: the
    // workers only replay and write, and open no connection of their own.
    std::unique_ptr<CommentCursor> comments;
    if (hasCommentQuery) comments = std::make_unique<CommentCursor>(mDb);
    const int plyCountIndex = query.record().indexOf("PlyCount");
    while (isRunning && query.next()) {
        if (paraRecord.minGameLength > 0 && plyCountIndex >= 0) {
            const QVariant plies = query.value(plyCountIndex);
            // A game whose ply count is unknown is kept; only a known count below the minimum
            // drops it.
            if (!plies.isNull() && plies.toInt() < paraRecord.minGameLength) continue;
        }
        quorvel::PgnRecord record;
        std::vector<int8_t> moves;
        extractGame(query, idFieldName, fenFieldName, moveFieldName, record, moves);
        if (idFilter && !idFilter->contains(record.gameID)) continue;
        GameComments gameComments;
        // takeMoveText must come after extractGame, since it replaces the moves that call put into
        // the record and the list.
        const bool asText = takeMoveText(fieldSet, searchField, query, record, moves) || searchField == SearchField::moves;
        if (comments) comments->commentsOf(record.gameID, gameComments);
        if (asText) keepOpeningCommentOnly(record.moves, gameComments);
        jobPool->submit([this, order](const quorvel::PgnRecord& r, const std::vector<int8_t>& m,
                                      const GameComments& c) { exportGame(r, m, c, order); },
                        std::move(record), std::move(moves), std::move(gameComments));
        // Counted only for submitted games. Those filtered out above take no number, so the
        // sequence has no gap for writeInOrder to wait on.
        ++order;
        // Bounds the memory held by queued games: with a limit of 1000, the 1001st open task makes
        // the reader wait until the pool is empty. A limit of 0 or less turns this off.
        if (maxPendingTasks > 0 && jobPool->tasksTotal.load() > static_cast<uint32_t>(maxPendingTasks))
            jobPool->wait_for_tasks();
    }
    // A stop, or a read SQLite ended early, leaves games out: the export did
    // not happen.
    const bool complete = isRunning && !query.lastError().isValid() && !(comments && comments->failed());
    // The workers still write to the stream and read this object, so they must be done before the
    // output is closed.
    jobPool->wait_for_tasks();
    return closeOutput(path, oldLength, complete);
}

// Entry for games that come without a place: they are written as they finish, and no comments are
// looked up for them.
void Exporter::processAGame(const quorvel::PgnRecord& record, const std::vector<int8_t>& moves)
{
    if (idFilter && !idFilter->contains(record.gameID)) return;
    exportGame(record, moves, GameComments());
}

void Exporter::exportGame(const quorvel::PgnRecord& recordIn, const std::vector<int8_t>& moves,
                          const GameComments& comments, int64_t order)
{
    if (!isRunning) {
        // A stopped game still hands in its place, or finished games behind it would stay in the
        // map unwritten.
        if (order >= 0) writeInOrder(order, std::string());
        return;
    }
    ++processedGameCnt;
    ThreadRecord* t = getThreadRecord();
    // The board belongs to the worker's thread and is used again from game to game; newGame below
    // clears what the last one left before moves are replayed.
    t->initForBoards(chessVariant);
    quorvel::BoardCore* board = t->board;
    // Copied because the record comes in const and completeTags fills in tags.
    quorvel::PgnRecord record = recordIn;
    completeTags(record);
    board->newGame(record.fen);
    if (!moves.empty()) board->fromMoveList(record, moves, moveDecodingMode);
    attachComments(comments, board);
    if (order >= 0) writeInOrder(order, board->toPgn(&record));
    else writeGame(board->toPgn(&record));
}

// Compares canonical paths, so a symbolic link or a relative path to the source is recognised too.
// A target that doesn't exist has an empty canonical path and is never the same file.
bool Exporter::isSameFile(DbRead& source, const QString& path)
{
    const QString name = source.mDb.databaseName();
    if (name.isEmpty() || name.startsWith("file:")) return false;
    const QString a = QFileInfo(name).canonicalFilePath();
    const QString b = QFileInfo(path).canonicalFilePath();
    return !a.isEmpty() && a == b;
}

// Runs the caller's query and gathers IDs into a set, so a game found twice is exported once and
// IDs come out in rising order. A read that breaks off midway counts as failure, not as a shorter
// selection.
bool Exporter::collectIds(DbRead& source, const QString& sql, const QString& idColumn, std::set<int>& ids)
{
    QSqlQuery q(source.mDb);
    if (!q.prepare(sql) || !q.exec()) return false;
    const QSqlRecord rec = q.record();
    const int idIndex = rec.indexOf(idColumn);
    const int plainIndex = rec.indexOf("ID");
    while (q.next()) {
        QVariant v = idIndex >= 0 ? q.value(idIndex) : QVariant();
        // The named column wins; the plain ID is used only where that column is absent or null in
        // the row. A row with neither is passed over.
        if (v.isNull() && plainIndex >= 0) v = q.value(plainIndex);
        if (!v.isNull()) ids.insert(v.toInt());
    }
    return !q.lastError().isValid();
}

bool Exporter::kelbo2kelbo_pgn(DbRead& source, const QString& sql, const QString& path, const QString& key)
{
    if (path.isEmpty() || !source.mDb.isOpen() || isSameFile(source, path)) return false;
    std::set<int> ids;
    if (!collectIds(source, sql, "GID", ids)) return false;
    showMessage("Extracting game IDs...", MsgType::info);
    if (ids.empty()) return false;
    // The target's type follows from its path alone; anything not taken for PGN is written as a
    // database.
    if (Core::getDbType(path) == DbType::pgn) return kelbo2pgn(source, ids, path);
    return kelbo2kelbo(source, ids, path, key);
}

bool Exporter::kelbo2pgn(DbRead& source, const std::set<int>& ids, const QString& path)
{
    if (isSameFile(source, path)) return false;
    showMessage("Exporting...", MsgType::info);
    int64_t oldLength = 0;
    const bool opened = openOutput(path, oldLength);
    chessVariant = variantOf(source.mDb);
    fieldSet.clear();
    extractGameTableInfo(source.mDb);
    if (fieldSet.isEmpty() || !opened) {
        closeOutput(path, oldLength, opened);
        return false;
    }
    // The flags and dbType are set before setupDbFlag, which would otherwise leave hasCommentQuery
    // false for this object and drop the comments.
    paraRecord.optionFlag |= opt_printpgn | opt_moves;
    dbType = DbType::kelbo;
    setupDbFlag();
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(chessVariant));
    std::unique_ptr<CommentCursor> comments;
    if (hasCommentQuery) comments = std::make_unique<CommentCursor>(source.mDb);
    const QString moveColumn = searchFieldNames[static_cast<int>(searchField)];
    bool ok = true;
    for (int id : ids) {
        QSqlQuery q(source.mDb);
        QString sql = queryString;
        // An ID below 1 adds no condition: the query then gives all its rows, and the break after
        // the first row is not taken.
        if (id >= 1) sql += QString(" WHERE GID = %1").arg(id);
        // A game that cannot be read fails the export rather than go missing.
        if (!q.exec(sql)) {
            ok = false;
            break;
        }
        while (q.next()) {
            quorvel::PgnRecord record;
            std::vector<int8_t> moves;
            extractGame(q, "GID", "FEN", moveColumn, record, moves);
            completeTags(record);
            board->newGame(record.fen);
            const bool asText = takeMoveText(fieldSet, searchField, q, record, moves) || searchField == SearchField::moves;
            // Skipped for a game taken as text, whose list takeMoveText emptied. It must come
            // before attachComments, which needs the replayed moves.
            if (!moves.empty()) board->fromMoveList(record, moves, moveDecodingMode);
            if (comments) {
                GameComments gameComments;
                comments->commentsOf(record.gameID, gameComments);
                if (asText) keepOpeningCommentOnly(record.moves, gameComments);
                attachComments(gameComments, board.get());
            }
            writeGame(board->toPgn(&record));
            if (id >= 1) break;
        }
        if (q.lastError().isValid()) {
            ok = false;
            break;
        }
    }
    if (comments && comments->failed()) ok = false;
    ok = closeOutput(path, oldLength, ok);
    DbCore::closeDb();
    return ok;
}

bool Exporter::kelbo2kelbo(DbRead& source, const std::set<int>& ids, const QString& path, const QString& key)
{
    if (isSameFile(source, path)) return false;
    chessVariant = variantOf(source.mDb);
    fieldSet.clear();
    extractGameTableInfo(source.mDb);
    if (fieldSet.isEmpty()) return false;
    QStringList sourceColumns;
    {
        QSqlQuery q(source.mDb);
        q.exec("PRAGMA table_info(Games)");
        while (q.next()) sourceColumns << q.value(1).toString();
    }
    QStringList fieldNames;
    for (const QString& c : sourceColumns) {
        // The source stores IDs where the builder is given names: EventID loses its last two
        // letters and becomes Event, WhiteID becomes White.
        if (c == "EventID" || c == "SiteID" || c == "WhiteID" || c == "BlackID") fieldNames << c.left(c.size() - 2);
        else fieldNames << c;
    }
    // Built beside the target, which it replaces only when complete.
    const QString temp = temporaryBeside(path);
    if (temp.isEmpty()) return false;
    QSqlDatabase target;
    bool ok = Builder::createDb_KELBO(target, chessVariant, temp, key, fieldNames, "Exported");
    // Kept because target is reset before the connection is removed, and its name can't be asked
    // for after that.
    const QString createdName = target.connectionName();
    if (ok) {
        showMessage("Exporting...", MsgType::info);
        QSqlQuery tx(target);
        ok = tx.exec("BEGIN");

        struct NameRow {
            QString name;
            QVariant elo;
        };
        // All names are read into memory by their old ID, but only those a copied game refers to
        // are written further down.
        std::map<int, NameRow> names[3];   // events, sites, players
        const char* tables[3] = {"Events", "Sites", "Players"};
        for (int i = 0; i < 3; ++i) {
            QSqlQuery q(source.mDb);
            if (!q.exec(QString("SELECT * FROM %1").arg(tables[i]))) continue;
            const int eloIndex = q.record().indexOf("Elo");
            while (q.next())
                names[i][q.value("ID").toInt()] = {q.value("Name").toString(),
                                                   eloIndex >= 0 ? q.value(eloIndex) : QVariant()};
            if (q.lastError().isValid()) ok = false;
        }
        std::map<int, int> remap[3];
        // Gives names new IDs in order of first use. ID 1 is the empty name and stays 1, also for
        // a null, so new ones start at size + 2: a first player 57 becomes 2, the next, 12,
        // becomes 3, and 57 again gives 2. White and Black share table 2, so a player has one ID
        // for both colours.
        auto mapId = [&remap](int table, const QVariant& v) {
            const int old = v.isNull() ? 1 : v.toInt();
            if (old == 1) return 1;
            auto it = remap[table].find(old);
            if (it != remap[table].end()) return it->second;
            const int id = static_cast<int>(remap[table].size()) + 2;
            remap[table][old] = id;
            return id;
        };

        QStringList quoted, marks;
        for (const QString& c : sourceColumns) {
            quoted << quoteIdentifier(c);
            marks << "?";
        }
        QSqlQuery insert(target);
        ok = ok && insert.prepare("INSERT INTO Games (" + quoted.join(",") + ") VALUES (" + marks.join(",") + ")");
        // One pass over the comments: a query a game reads the whole table each time.
        CommentCursor comments(source.mDb);
        GameComments gameComments;
        QSqlQuery insertComment(target);
        insertComment.prepare("INSERT INTO Comments (GameID, Ply, Comment) VALUES (?, ?, ?)");
        // Games are numbered afresh from 1 without gaps: source games 5 and 9 become 1 and 2.
        int counter = 1;
        int64_t commentTotal = 0;
        for (int id : ids) {
            if (!ok) break;
            QSqlQuery q(source.mDb);
            QString sql = "SELECT * FROM Games";
            if (id >= 1) sql += QString(" WHERE ID = %1").arg(id);
            if (!q.exec(sql)) {
                ok = false;
                break;
            }
            while (ok && q.next()) {
                const int oldId = q.value("ID").toInt();
                // Values are bound by position, which works because the column list and the marks
                // were built from sourceColumns in this same order.
                for (int i = 0; i < sourceColumns.size(); ++i) {
                    const QString& c = sourceColumns[i];
                    const QVariant v = q.value(c);
                    if (c == "ID") insert.bindValue(i, counter);
                    else if (c == "EventID") insert.bindValue(i, mapId(0, v));
                    else if (c == "SiteID") insert.bindValue(i, mapId(1, v));
                    else if (c == "WhiteID" || c == "BlackID") insert.bindValue(i, mapId(2, v));
                    else insert.bindValue(i, v);
                }
                ok = insert.exec();
                if (!ok) break;
                gameComments.clear();
                // Read under the source's ID but stored below under the new one; mixing them up
                // would attach comments to other games.
                comments.commentsOf(oldId, gameComments);
                for (const auto& [ply, text] : gameComments) {
                    insertComment.bindValue(0, counter);
                    insertComment.bindValue(1, ply);
                    insertComment.bindValue(2, QString::fromStdString(text));
                    ok = insertComment.exec() && ok;
                    ++commentTotal;
                }
                ++counter;
                if (id >= 1) break;
            }
            if (q.lastError().isValid()) ok = false;
        }
        // Stopped midway; a database without comments has none to read.
        if (comments.failed()) ok = false;
        // Written after the games, as only then is it known which names they use and under which
        // new ID.
        for (int table : {2, 0, 1}) {
            QSqlQuery q(target);
            q.prepare(table == 2 ? QString("INSERT INTO Players (ID, Name, Elo) VALUES (?, ?, ?)")
                                 : QString("INSERT INTO %1 (ID, Name) VALUES (?, ?)").arg(tables[table]));
            for (const auto& m : remap[table]) {
                auto it = names[table].find(m.first);
                if (it == names[table].end() || !ok) continue;
                q.bindValue(0, m.second);
                q.bindValue(1, it->second.name);
                if (table == 2) q.bindValue(2, it->second.elo);
                ok = q.exec() && ok;
            }
        }
        const int64_t games = counter - 1;
        // The + 1 counts the empty name, ID 1, which never enters remap. The counts go in as
        // players, events, sites, unlike the array order of events, sites, players.
        ok = ok && Builder::writeInfoCounts(target, games, static_cast<int64_t>(remap[2].size()) + 1,
                                            static_cast<int64_t>(remap[0].size()) + 1,
                                            static_cast<int64_t>(remap[1].size()) + 1, commentTotal);
        if (ok) ok = tx.exec("COMMIT");
        else tx.exec("ROLLBACK");
    }
    target.close();
    // Drops the last handle on the connection; the queries on it already ended with the block
    // above, so it can be removed.
    target = QSqlDatabase();
    QSqlDatabase::removeDatabase(createdName);
    // Reached only once the data is committed and the file closed, so the old target stays in
    // place through any earlier failure.
    if (ok && !quorvel::replaceFileDurably(QFile::encodeName(temp).toStdString(), QFile::encodeName(path).toStdString()))
        ok = false;
    if (!ok) QFile::remove(temp);
    DbCore::closeDb();
    return ok;
}

bool Exporter::epd2epd_file(DbRead& source, const QString& sql, const QString& path, const QString& key)
{
    if (path.isEmpty() || !source.mDb.isOpen() || isSameFile(source, path)) return false;
    std::set<int> ids;
    if (!collectIds(source, sql, "EID", ids)) return false;
    showMessage("Extracting EPD IDs...", MsgType::info);
    if (ids.empty()) return false;
    if (Core::getDbType(path) == DbType::epdDb) return epd2epd(source, ids, path, key);
    return epd2epdfile(source, ids, path);
}

// Turns each row into a position and one operation per filled column, the column's name being the
// opcode. False means a read failed; rows that don't qualify are left out without an error.
bool Exporter::epd2_loadAllRecords(DbRead& source, const std::set<int>& ids, std::vector<EPDRecord>& records)
{
    for (int id : ids) {
        QSqlQuery q(source.mDb);
        QString sql = "SELECT * FROM EPD";
        if (id >= 1) sql += QString(" WHERE EID = %1").arg(id);
        if (!q.exec(sql)) return false;
        const QSqlRecord rec = q.record();
        while (q.next()) {
            EPDRecord r;
            bool valid = true;
            for (int i = 0; i < rec.count(); ++i) {
                const QString name = rec.fieldName(i);
                const QVariant v = q.value(i);
                // The row's own IDs are no operations and don't go into the copy.
                if (name == "ID" || name == "EID" || v.isNull()) continue;
                if (name == "EPD") {
                    r.epd = v.toString();
                    continue;
                }
                const QString text = v.toString();
                if (text.isEmpty()) continue;
                EPDOperation op;
                op.opcode = name;
                // The opcode decides whether the value becomes a number or a string operand;
                // either way the whole column text is one operand.
                if (epdOpcodeNumberSet.count(name)) op.numberOperands << text;
                else op.stringOperands << text;
                if (op.opcode.isEmpty()) valid = false;
                r.operations.push_back(op);
            }
            // A row is kept only if its position text is longer than 10 characters, so one without
            // an EPD value is dropped here.
            if (valid && r.epd.size() > 10) records.push_back(std::move(r));
        }
        if (q.lastError().isValid()) return false;
    }
    return true;
}

bool Exporter::epd2epd(DbRead& source, const std::set<int>& ids, const QString& path, const QString& key)
{
    if (isSameFile(source, path)) return false;
    showMessage("Exporting...", MsgType::info);
    std::vector<EPDRecord> records;
    if (!epd2_loadAllRecords(source, ids, records) || records.empty()) return false;
    const QString temp = temporaryBeside(path);
    if (temp.isEmpty()) return false;
    // Frees mDb, which becomes the connection to the new file; the source has a connection of its
    // own.
    DbCore::closeDb();
    bool ok = Builder::createDb_EPD(mDb, variantOf(source.mDb), temp, key, "Exporter");
    if (ok) {
        QSqlQuery tx(mDb);
        tx.exec("BEGIN");
        QStringList columns{"EPD"};
        int failed = 0;
        const int written = Builder::saveToDb_EPD(mDb, records, columns, &failed);
        Builder::saveToInfoTable(mDb, "EPDCount", written);
        // One failed record is enough to roll back the lot, count included, and so to leave the
        // target untouched.
        ok = failed == 0 && tx.exec("COMMIT");
        if (!ok) tx.exec("ROLLBACK");
    }
    // Closed before the move, so that the finished file isn't replaced or removed while this
    // connection holds it open.
    DbCore::closeDb();
    if (ok && !quorvel::replaceFileDurably(QFile::encodeName(temp).toStdString(), QFile::encodeName(path).toStdString()))
        ok = false;
    if (!ok) QFile::remove(temp);
    return ok;
}

bool Exporter::epd2epdfile(DbRead& source, const std::set<int>& ids, const QString& path)
{
    showMessage("Exporting...", MsgType::info);
    std::vector<EPDRecord> records;
    if (!epd2_loadAllRecords(source, ids, records) || records.empty()) return false;
    int64_t oldLength = 0;
    bool ok = openOutput(path, oldLength);
    if (ok) {
        // Locked once around the whole loop, since it writes to the stream directly instead of
        // through writeGame.
        std::lock_guard<std::mutex> lock(outputMutex);
        for (const EPDRecord& r : records) {
            QString line = r.epd;
            for (const EPDOperation& op : r.operations) {
                const QString text = op.toEpdLineString();
                // Each operation is set off by a space and ended by a semicolon, so two of them
                // add \" first; second;\" to the position; one that gives no text adds nothing.
                if (!text.isEmpty()) line += " " + text + ";";
            }
            output << line.toStdString() << "\n";
        }
        output << "\n" << "\n" << std::flush;
    }
    ok = closeOutput(path, oldLength, ok);
    DbCore::closeDb();
    return ok;
}

}  // namespace kelbo
