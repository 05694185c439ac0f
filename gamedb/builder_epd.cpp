// The EPD-database half of the builder: positions of EPD and PGN files,
// one row each, with a column per opcode.
#include <cstring>

#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include "core/board/boardcore.h"
#include "core/text/pgnreader.h"
#include "gamedb/builder.h"

namespace kelbo {

// Fills an EPD table with one row per chess position. The createDb_EPD without arguments runs the
// job: it makes empty tables in a build database, starts the writer, feeds it each input file and
// finally puts the result in the target's place. Games pass through processPGNGameWithAThread_EPD,
// which replays the main line and gathers records in pendingEpdRecords, shared by the workers
// under epdRecordMutex; EPD records go to the writer directly. The tables must exist before the
// writer starts, and the pool must be idle before the pending records are drained.
bool Builder::createDb_EPD(QSqlDatabase& db, quorvel::ChessVariant variant, const QString& path, const QString& key,
                           const QString& description)
{
    db = openDB(uniqueConnectionName("main_" + path), path, key);
    if (!db.isOpen()) return false;
    QSqlQuery q(db);
    // One transaction, one commit.
    bool ok = q.exec("BEGIN");
    // The call stands left of ok, so each statement runs even after a failed one, COMMIT included,
    // and ok just remembers the failure.
    ok = q.exec("DROP TABLE IF EXISTS Info") && ok;
    ok = q.exec("CREATE TABLE Info (Name TEXT UNIQUE NOT NULL, Value TEXT)") && ok;
    const std::pair<const char*, QString> rows[] = {
        {"Data Structure Version", "0.6"}, {"Type", "EPD"}, {"Version", "0.1"},
        {"Variant", QString::fromStdString(quorvel::chessVariant2String(variant))}, {"License", "free"},
        {"Description", description.isNull() ? QString("") : description}};
    for (const auto& r : rows) {
        q.prepare("INSERT INTO Info (Name, Value) VALUES (?, ?)");
        q.addBindValue(QString(r.first));
        q.addBindValue(r.second);
        ok = q.exec() && ok;
    }
    ok = q.exec("DROP TABLE IF EXISTS EPD") && ok;
    ok = q.exec("CREATE TABLE EPD (EID INTEGER PRIMARY KEY AUTOINCREMENT, EPD TEXT)") && ok;
    ok = q.exec("COMMIT") && ok;
    // SQLite cannot change the journal mode inside a transaction, so this follows COMMIT. Its
    // result does not enter ok.
    q.exec("PRAGMA journal_mode=OFF");
    return ok;
}

// columns lists the table's columns without EID and with EPD first, because index 0 receives the
// position. It grows in place, so the next batch must be given the same list.
int Builder::saveToDb_EPD(QSqlDatabase& db, const std::vector<EPDRecord>& records, QStringList& columns, int* failed)
{
    if (records.empty()) return 0;
    // Column names compare without case in SQLite: an opcode that differs
    // from a column (or EID) only in case never becomes a column.
    QSet<QString> exact, lower{"eid"};
    for (const QString& c : columns) {
        exact.insert(c);
        lower.insert(c.toLower());
    }
    QStringList added;
    for (const EPDRecord& r : records) {
        for (const EPDOperation& op : r.operations) {
            if (exact.contains(op.opcode) || lower.contains(op.opcode.toLower())) continue;
            // A column name cannot be bound as a parameter and becomes part of the SQL text, so an
            // opcode refused here gets no column and its value is not stored.
            if (!isSafeIdentifier(op.opcode)) continue;
            exact.insert(op.opcode);
            lower.insert(op.opcode.toLower());
            added << op.opcode;
        }
    }
    QSqlQuery q(db);
    for (const QString& op : added) {
        const char* type = epdOpcodeNumberSet.count(op) ? "INTEGER" : "TEXT";
        // Only a column that was really added joins columns; a single unknown name would make the
        // INSERT below fail for the whole batch.
        if (q.exec("ALTER TABLE EPD ADD COLUMN " + quoteIdentifier(op) + " " + type)) columns << op;
    }
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << quoteIdentifier(c);
        marks << "?";
    }
    QSqlQuery insert(db);
    if (!insert.prepare("INSERT INTO EPD (" + quoted.join(",") + ") VALUES (" + marks.join(",") + ")")) {
        if (failed) *failed += static_cast<int>(records.size());
        return 0;
    }
    int written = 0;
    for (const EPDRecord& r : records) {
        insert.bindValue(0, r.epd);
        for (int i = 1; i < columns.size(); ++i) {
            // Every column is bound anew for each record, as the prepared statement would
            // otherwise repeat the previous record's value. A missing opcode gives NULL, and of a
            // repeated one the last operation wins.
            QVariant value(QVariant::String);
            for (const EPDOperation& op : r.operations)
                if (op.opcode == columns[i]) value = op.operandText();
            insert.bindValue(i, value);
        }
        if (insert.exec()) ++written;
        else if (failed) ++*failed;
    }
    return written;
}

void Builder::processEpd(const std::vector<EPDRecord>& records)
{
    writer.addEpdRecords(std::vector<EPDRecord>(records));
}

// Describes the position now on board, with hist supplying just the comment. A record with an
// empty epd means the position was already taken, and callers must skip it.
EPDRecord Builder::process_addBoard_EPD(quorvel::BoardCore* board, const quorvel::Hist& hist)
{
    EPDRecord record;
    if (paraRecord.hasOption(opt_remove)) {
        std::lock_guard<std::mutex> lock(epdKeyMutex);
        // Test and insertion happen under one lock, so when two workers reach the same position
        // only the first keeps it, with its own counters and comment.
        if (!epdGameKeySet.insert(board->key()).second) return record;
    }
    record.epd = QString::fromStdString(board->getEPD(true, false, false));
    EPDOperation hmvc;
    hmvc.opcode = "hmvc";
    hmvc.numberOperands << QString::number(board->quietCnt);
    record.operations.push_back(hmvc);
    // The full-move number as a FEN writes it.
    int blackFirst = 0;
    const std::string& start = board->startFen;
    const size_t space = start.find(' ');
    if (space != std::string::npos && space + 1 < start.size() && start[space + 1] == 'b') blackFirst = 1;
    EPDOperation fmvn;
    fmvn.opcode = "fmvn";
    // Starting at move 10 with Black to move, no half-moves give 10 + (0 + 1) / 2 = 10 and one
    // gives 10 + 2 / 2 = 11. With White first at move 1, one half-move still gives 1 and two give
    // 2.
    fmvn.numberOperands << QString::number(board->startFullMove +
                                           (static_cast<int>(board->histList.size()) + blackFirst) / 2);
    record.operations.push_back(fmvn);
    if (!hist.comment.empty()) {
        EPDOperation c0;
        c0.opcode = "c0";
        c0.stringOperands << QString::fromStdString(hist.comment);
        record.operations.push_back(c0);
    }
    return record;
}

void Builder::processPGNGameWithAThread_EPD(ThreadRecord* t, const PgnTags& tags, char* moveText)
{
    if (!isRunning) return;
    t->initForBoards(chessVariant);
    if (tags.empty()) {
        countError(t, "the game has no tags");
        return;
    }
    std::string fen;
    int whiteElo = 0, blackElo = 0;
    for (const auto& tag : tags) {
        if (!isRunning) return;
        const char* name = tag.first;
        const char* value = tag.second;
        if (std::strcmp(name, "Variant") == 0) {
            if (quorvel::string2ChessVariant(value) != chessVariant) {
                countError(t, "the game is of another variant");
                return;
            }
        } else if (std::strcmp(name, "FEN") == 0) {
            fen = value;
        } else if (std::strcmp(name, "WhiteElo") == 0) {
            whiteElo = std::atoi(value);
        } else if (std::strcmp(name, "BlackElo") == 0) {
            blackElo = std::atoi(value);
        } else if (std::strcmp(name, "PlyCount") == 0 && paraRecord.minGameLength != 0) {
            char* end = nullptr;
            const long n = std::strtol(value, &end, 10);
            // A low PlyCount saves parsing the moves. A missing or unreadable one decides nothing;
            // the counted half-moves are tested later.
            if (end != value && n < paraRecord.minGameLength) return;
        }
    }
    // Missing or non-numeric ratings are 0 here. Games failing a rating filter are dropped without
    // counting as errors.
    if (paraRecord.hasOption(opt_discardnoelo) && (whiteElo <= 0 || blackElo <= 0)) return;
    if (paraRecord.minElo > 0 && (whiteElo < paraRecord.minElo || blackElo < paraRecord.minElo)) return;

    quorvel::BoardCore* board = t->board;
    board->newGame(fen);
    quorvel::PgnRecord record;
    record.movesPtr = moveText;
    board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, quorvel::quickMake);
    // The positions are those of the main line; a side line's moves, walked
    // as if they followed it, broke the walk and lost the rest of the game.
    const size_t n = board->histList.size();
    size_t plies = 0;
    // With levels 0, 0, 1, 1, 0 the list holds five moves but plies is 3, which yields up to four
    // records, the start position included.
    for (const quorvel::Hist& hist : board->histList) plies += hist.vr.level == 0;
    if (static_cast<int>(plies) < paraRecord.minGameLength) return;
    if (plies < n) ++t->sideLineGames;
    if (board->moveErrorCount > 0)
        countError(t, board->moveErrorReason + ": the positions from there on were not kept");

    // A second board replays the moves, since each record needs the board as it stood after that
    // move, while the first has already run through the whole game.
    quorvel::BoardCore* walk = t->board2;
    walk->newGame(fen);
    std::vector<EPDRecord> records;
    records.reserve(plies + 1);
    quorvel::Hist opening;
    // The comment before the first move belongs to the start position.
    opening.comment = board->gameComment;
    EPDRecord first = process_addBoard_EPD(walk, opening);
    if (!first.epd.isEmpty()) records.push_back(std::move(first));
    for (size_t i = 0; i < n && isRunning; ++i) {
        const quorvel::Hist& hist = board->histList[i];
        if (hist.vr.level != 0) continue;
        if (!walk->_quickCheckMake(hist.move.from, hist.move.dest, hist.move.promotion, false)) break;
        EPDRecord r = process_addBoard_EPD(walk, hist);
        if (!r.epd.isEmpty()) records.push_back(std::move(r));
    }
    std::vector<EPDRecord> batch;
    {
        std::lock_guard<std::mutex> lock(epdRecordMutex);
        for (auto& r : records) pendingEpdRecords.push_back(std::move(r));
        // The whole list leaves once it exceeds 1024: 1000 waiting plus 41 new sends all 1041. The
        // swap keeps the lock short, and the writer is called after its release.
        if (pendingEpdRecords.size() > 1024) batch.swap(pendingEpdRecords);
        ++gameCnt;
    }
    if (!batch.empty()) writer.addEpdRecords(std::move(batch));
}

bool Builder::createDb_EPD()
{
    startTime = getNow();
    dbType = DbType::epdDb;
    chessVariant = paraRecord.chessVariant;
    clearRunState();
    createPool();
    if (paraRecord.outputPaths.isEmpty()) return false;
    const QString target = paraRecord.outputPaths.first();
    const bool memory = target == "file::memory:";
    // A file is built under a temporary name, so a failed build leaves the existing target alone.
    const QString buildPath = memory ? target : makeTemporaryPath(target);
    if (buildPath.isEmpty()) {
        showMessage("Fatal Error: Cannot create new database", MsgType::error);
        return false;
    }
    auto dropBuild = [&] {
        DbCore::closeDb();
        if (!memory) QFile::remove(buildPath);
    };
    DbCore::closeDb();
    if (!createDb_EPD(mDb, chessVariant, buildPath, paraRecord.encryptKey, paraRecord.desc)) {
        dropBuild();
        showMessage("Fatal Error: Cannot create new database", MsgType::error);
        return false;
    }
    dbPath = buildPath;
    dbKey = paraRecord.encryptKey;
    pendingEpdRecords.clear();
    epdGameKeySet.clear();
    epdKeySet.clear();
    processedGameCnt = 0;
    epdCnt = 0;
    fileCnt = 0;
    gameCnt = 0;
    writer.start(buildPath, dbKey, QStringList(), commitBatchSize);

    bool stopped = false;
    for (const QString& path : paraRecord.inputPaths) {
        const QString lower = path.toLower();
        if (lower.endsWith(".epd")) {
            ++fileCnt;
            processFile_Epd(path);
        } else if (lower.endsWith(".pgn")) {
            ++fileCnt;
            processFile_Pgn(path);
        } else {
            unreadFiles << path;
            continue;
        }
        if (!isRunning) {
            stopped = true;
            break;
        }
        // Workers may still be adding records of this file; draining before they finish would
        // leave some behind.
        waitForPool();
        std::vector<EPDRecord> rest;
        {
            std::lock_guard<std::mutex> lock(epdRecordMutex);
            rest.swap(pendingEpdRecords);
        }
        if (!rest.empty()) writer.addEpdRecords(std::move(rest));
        writer.sync();
    }
    waitForPool();
    if (!stopped) {
        auto* w = &writer;
        writer.run([w](QSqlDatabase& db) {
            // storedEpd is read when the closure runs, not when it is handed over, so rows stored
            // in between are counted.
            return saveToInfoTable(db, "EPDCount", static_cast<int>(w->storedEpd.load()));
        });
    }
    const bool written = writer.finish();
    epdCnt = static_cast<int32_t>(writer.storedEpd.load());
    if (!written) {
        const QString reason = writer.errorText();
        dropBuild();
        showMessage("Error: Cannot write the database: " + reason, MsgType::error);
        printStats(true);
        return false;
    }
    collectUnkeptTags();
    printStats(true);
    // The thread records hold tallies such as sideLineGames, so they are cleared last.
    clearThreadRecords();
    // The file is closed before it is moved. An in-memory database stays open, as it vanishes with
    // its last connection.
    if (!memory) {
        closeDb();
        if (replaceTarget(buildPath, target)) dbPath = target;
        else return false;
    }
    return !stopped;
}

}  // namespace kelbo
