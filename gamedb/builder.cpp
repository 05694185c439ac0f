/*
 * Builds a game database from PGN files. The no-argument createDb_KELBO drives a run: it makes the
 * schema in a temporary file, starts the writer, feeds each input through the pool, writes the
 * counts and then renames the result over the target. Workers turn one game at a time into a
 * GameRow and hand it to the writer under the game's order number. They share the field table,
 * replaced whole under a mutex, while tallies of their own sit in ThreadRecord and are merged
 * after the pool is idle. Counters and lists of the last run must be cleared before a new one.
 */
#include "gamedb/builder.h"
#include "gamedb/buildleftovers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <iostream>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QVariant>

#include "core/base/durablefile.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/text/pgnreader.h"
#include "game/errors/errormanager.h"
#include "gamedb/textcodec.h"

namespace kelbo {

namespace {

// Handling numbers below this are indexes into knownPgnTagVec and select the cases of the tag
// switch. Other fields are numbered from here up and so reach its default case, which stores plain
// text. A new special case needs this number, the tag list and the switch changed together.
constexpr int kKnownTags = 14;

// A worker's list is short (the few tags a file has beyond the columns):
// looked through, not hashed, on every game.
void noteUnkeptTag(std::vector<std::string>& names, const char* name)
{
    // Bounds both the memory and the linear search when a file carries endless made-up tag names:
    // the 65th distinct name is dropped without notice.
    constexpr size_t kept = 64;
    for (const std::string& n : names) {
        if (n == name) return;
    }
    if (names.size() < kept) names.emplace_back(name);
}

// True when the game in hand gave column another value before: one value
// is all a column keeps.
bool noteRepeatedTag(ThreadRecord* t, int column, const char* value)
{
    // Only the hash of the first value is remembered, so no text is copied for each tag. A tag
    // repeated with the same value is not reported: Round "1" then "1" gives false, "1" then "2"
    // gives true. The list covers one game and is cleared before its tags are read.
    const size_t hash = std::hash<std::string_view>()(value);
    for (const auto& [c, h] : t->gameColumns) {
        if (c == column) return h != hash;
    }
    t->gameColumns.emplace_back(column, hash);
    return false;
}

bool isKnownTag(const QString& name, int& index)
{
    // index becomes -1 for an unknown name, so it may be used only when the function returns true.
    index = knownPgnTagVec.indexOf(name);
    return index >= 0;
}

// Whether a Variant tag's value names the variant: a name read as none of
// ours (Crazyhouse, Atomic, Three-check) is another variant, not chess.
bool namesVariant(const char* value, quorvel::ChessVariant variant)
{
    std::string text(value);
    quorvel::toLower(text);
    quorvel::trim(text);
    // The text is already lower-cased and trimmed here, so "From Position" matches the list below.
    // Only the standard variant needs that second look; for the others the match of the enum is
    // enough.
    if (quorvel::string2ChessVariant(text) != variant) return false;
    if (variant != quorvel::ChessVariant::standard) return true;
    for (const char* name : {"", "standard", "chess", "normal", "from position"})
        if (text == name) return true;
    return false;
}

// Bytes 1-32 at the front are skipped.
char* skipBlank(char* s)
{
    while (*s > 0 && static_cast<unsigned char>(*s) <= 32) ++s;
    return s;
}

// The text as UTF-8 into out, whose buffer is kept: kept when it is valid
// UTF-8, else read as Latin-1.
void utf8Into(std::string& out, const char* s, size_t n)
{
    if (isValidUtf8(s, n)) {
        out.assign(s, n);
        return;
    }
    out.clear();
    // Each Latin-1 byte becomes at most two UTF-8 bytes, so this one reservation covers the worst
    // case.
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The top two bits go into the lead byte and the low six into the next: 0xE9 becomes
            // 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}
std::string utf8Of(const char* s, size_t n)
{
    std::string out;
    utf8Into(out, s, n);
    return out;
}
std::string utf8Of(const char* s)
{
    return utf8Of(s, std::strlen(s));
}
std::string utf8Of(const std::string& s)
{
    return utf8Of(s.data(), s.size());
}

// Valid UTF-8 goes into the row's comment buffer as it is, with no copy of its own.
void addCommentUtf8(GameRow& row, int ply, const std::string& text)
{
    if (isValidUtf8(text.data(), text.size())) {
        row.addComment(ply, text.data(), text.size());
        return;
    }
    const std::string utf8 = utf8Of(text);
    row.addComment(ply, utf8.data(), utf8.size());
}

// utf8 lower-cased into out, whose buffer is kept.
void lowerKeyInto(std::string& out, const std::string& utf8)
{
    // Plain ASCII, checked first, is lowered byte by byte without a QString. One byte above 0x7F
    // sends the whole text through Qt, because letters of several bytes cannot be lowered one byte
    // at a time.
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        out = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())).toLower().toStdString();
        return;
    }
    out.assign(utf8);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string lowerKey(const std::string& utf8)
{
    std::string out;
    lowerKeyInto(out, utf8);
    return out;
}

// A name for the writer to resolve: trimmed in place; empty, "*" or "?"
// first is the name of ID 1.
void setGameName(GameName& out, int column, char* name, int elo)
{
    out.column = column;
    out.elo = elo;
    // The buffers may still hold the name of an earlier game, so both are emptied before any early
    // return. An empty text and key is what marks the nameless entry.
    out.text.clear();
    out.key.clear();
    if (!name) return;
    name = quorvel::trim(name);
    if (!*name || *name == '*' || *name == '?') return;
    utf8Into(out.text, name, std::strlen(name));
    // Names that differ only in case get the same key, while text keeps the spelling of this game.
    lowerKeyInto(out.key, out.text);
}

// "." becomes "-"; anything but three parts becomes empty.  "?" stays.
void normaliseDate(char* value)
{
    int separators = 0;
    for (char* p = value; *p; ++p) {
        if (*p == '.') *p = '-';
        if (*p == '-') ++separators;
    }
    if (separators != 2) *value = 0;
}

int readNumber(const char* s)
{
    return static_cast<int>(std::strtol(s, nullptr, 10));
}

QString columnOf(const QString& field)
{
    // These four fields hold a row ID of a name table instead of text, so their columns are called
    // EventID, SiteID, WhiteID and BlackID. Duplicate checks compare this column name, not the tag
    // name.
    return (field == "Event" || field == "Site" || field == "White" || field == "Black") ? field + "ID" : field;
}

QStringList columnsOf(const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields) out << columnOf(f);
    return out;
}

bool execAll(QSqlDatabase& db, const QStringList& statements)
{
    bool ok = true;
    QSqlQuery q(db);
    // The exec stands before "&& ok" so that every statement runs even after one has failed; the
    // other way round the first failure would skip the rest.
    for (const QString& s : statements) ok = q.exec(s) && ok;
    return ok;
}

}  // namespace

Builder::Builder()
{
    startSqlite();
}

Builder::~Builder()
{
    // The order matters: workers see the flag and stop taking games, the pool drains, and only
    // then is the writer finished, since workers hand it rows. The thread records go last because
    // running workers still use them.
    isRunning = false;
    waitForPool();
    writer.finish();
    clearThreadRecords();
}

void Builder::closeDb()
{
    clearThreadRecords();
    DbCore::closeDb();
}

int64_t Builder::errorCount() const
{
    // The sum of two separate sources: errors counted by the workers and rows the writer could not
    // store. The latter add nothing to errorGameList here, so this total can exceed the number of
    // listed games.
    return droppedErrors.load() + writer.failedRows.load();
}

std::vector<Builder::ErrorGame> Builder::errorGames() const
{
    // The caller gets a copy, so it can read the list at leisure while workers go on adding to the
    // original.
    std::lock_guard<std::mutex> lock(errorGameMutex);
    std::vector<ErrorGame> games = errorGameList;
    // Workers finish out of order: the list reads in file order.
    std::sort(games.begin(), games.end(), [](const ErrorGame& a, const ErrorGame& b) { return a.game < b.game; });
    return games;
}

QString Builder::errorSummary() const
{
    QStringList parts;
    const int64_t count = errorCount();
    if (count > 0) {
        const std::vector<ErrorGame> games = errorGames();
        QString text = QStringLiteral("errors: %1").arg(count);
        if (!games.empty()) {
            constexpr size_t shown = 10;
            QStringList numbers;
            for (size_t i = 0; i < games.size() && i < shown; ++i) numbers << QString::number(games[i].game);
            // Compared with the total, not with the list's size, so the dots appear whether
            // numbers were cut at ten, beyond kErrorGamesKept, or missing because the writer
            // failed the row. With 12 errors the text shows ten numbers and then "...".
            if (static_cast<int64_t>(numbers.size()) < count) numbers << QStringLiteral("...");
            text += QStringLiteral(" (game%1 %2)").arg(games.size() > 1 ? "s" : "", numbers.join(", "));
        }
        parts << text;
    }
    if (!unreadFiles.isEmpty()) {
        QStringList names;
        for (const QString& path : unreadFiles) names << QFileInfo(path).fileName();
        parts << QStringLiteral("files not read: ") + names.join(", ");
    }
    return parts.join(", ");
}

QStringList Builder::unkeptTags() const
{
    return unkeptTagNames;
}

QString Builder::unkeptTagSummary() const
{
    if (unkeptTagNames.isEmpty()) return QString();
    return QStringLiteral("tags not kept: ") + unkeptTagNames.join(", ");
}

QString Builder::unkeptSummary() const
{
    QStringList parts;
    if (!unkeptTagNames.isEmpty()) parts << unkeptTagSummary();
    if (!repeatedTagNames.isEmpty())
        parts << QStringLiteral("tags given twice in a game, one value kept: ") + repeatedTagNames.join(", ");
    auto games = [](int64_t n) { return n == 1 ? QStringLiteral("1 game") : QStringLiteral("%1 games").arg(n); };
    if (sideLineGames > 0) parts << QStringLiteral("side lines not kept (%1)").arg(games(sideLineGames));
    if (symbolGames > 0) parts << QStringLiteral("annotation symbols not kept (%1)").arg(games(symbolGames));
    return parts.join(", ");
}

void Builder::collectUnkeptTags()
{
    // Sets merge the lists of all workers, as several of them may have met the same tag. The mutex
    // guards the map of records, but workers write the record contents without taking it, so this
    // has to run once the pool is idle and before the records are cleared.
    QSet<QString> names, repeated;
    sideLineGames = symbolGames = 0;
    {
        std::lock_guard<std::mutex> lock(threadRecordMutex);
        for (const auto& [key, record] : threadRecordMap) {
            for (const std::string& name : record->unkeptTags) names.insert(QString::fromStdString(name));
            for (const std::string& name : record->repeatedTags) repeated.insert(QString::fromStdString(name));
            sideLineGames += record->sideLineGames;
            symbolGames += record->symbolGames;
        }
    }
    unkeptTagNames = names.values();
    // A QSet has no fixed order; sorting makes the summary the same from run to run.
    unkeptTagNames.sort();
    repeatedTagNames = repeated.values();
    repeatedTagNames.sort();
}

void Builder::countError(ThreadRecord* t, const std::string& why)
{
    // The total always rises, while the list stops growing at kErrorGamesKept. gameOrder counts
    // from 0 and people count from 1, so order 0 is listed as game 1. Counting an error does not
    // reject the game; the caller decides that.
    ++t->errCnt;
    ++droppedErrors;
    std::lock_guard<std::mutex> lock(errorGameMutex);
    if (errorGameList.size() < kErrorGamesKept) errorGameList.push_back({t->gameOrder + 1, why});
}

void Builder::reportErrors() const
{
    constexpr size_t listed = 100;
    const std::vector<ErrorGame> games = errorGames();
    for (size_t i = 0; i < games.size() && i < listed; ++i) {
        quorvel::errorMng.add(quorvel::ErrorType::warning,
                              "Database build: game " + std::to_string(games[i].game) + ": " + games[i].why);
    }
    // The remainder is taken from the full count. With 250 errors and 120 of them listed, 100 are
    // reported singly and the last message says 150 more.
    const int64_t more = errorCount() - static_cast<int64_t>(std::min(games.size(), listed));
    if (more > 0) {
        quorvel::errorMng.add(quorvel::ErrorType::warning,
                              "Database build: " + std::to_string(more) + " more errors");
    }
}

void Builder::clearRunState()
{
    // Everything a run adds up is reset here, since the same Builder can build again and would
    // otherwise report the previous run's errors and tags.
    clearThreadRecords();
    restartGameOrder();
    droppedErrors = 0;
    {
        std::lock_guard<std::mutex> lock(errorGameMutex);
        errorGameList.clear();
    }
    unreadFiles.clear();
    unkeptTagNames.clear();
    repeatedTagNames.clear();
    sideLineGames = symbolGames = 0;
    transactionCnt = 0;
}

void Builder::setupTagVec(const QStringList& fieldsIn, int32_t optionFlag)
{
    // Only names that are safe as SQL identifiers, each once whatever its
    // case (SQLite compares column names without case).
    fieldList.clear();
    fieldMap.clear();
    QSet<QString> seen;
    for (const QString& f : fieldsIn) {
        // Duplicates are found by column name in lower case: "Event" and "eventid" both give
        // "eventid", so the second is dropped. The move columns are skipped next because the
        // option bits alone decide about them, at the end of the list.
        if (!DbCore::isSafeIdentifier(f) || seen.contains(columnOf(f).toLower())) continue;
        if (f == "Moves" || f == "Moves1" || f == "Moves2") continue;
        seen.insert(columnOf(f).toLower());
        fieldList << f;
    }
    if (!fieldList.contains("ID")) fieldList.prepend("ID");
    for (const QString& f : fieldList) {
        int index;
        if (isKnownTag(f, index)) fieldMap[f] = index;
    }
    // A FEN column is always present, asked for or not: a game that starts from a set position
    // cannot be replayed from its moves alone. 13 is the number the tag switch handles as FEN.
    if (!fieldList.contains("FEN")) {
        fieldList << "FEN";
        fieldMap["FEN"] = 13;
    }
    // Fields without special handling are numbered in list order: the first gets 14, the next 15.
    int next = kKnownTags;
    for (const QString& f : fieldList) {
        int index;
        if (!isKnownTag(f, index)) fieldMap[f] = next++;
    }
    // Added after the numbering, so the move columns have no fieldMap entry and a PGN tag of that
    // name cannot write into them. When both binary forms are asked for, Moves2 wins and Moves1 is
    // left out.
    if (optionFlag & opt_moves) fieldList << "Moves";
    if (optionFlag & opt_moves2) fieldList << "Moves2";
    else if (optionFlag & opt_moves1) fieldList << "Moves1";
    rebuildFieldTable();
}

void Builder::rebuildFieldTable()
{
    auto table = std::make_shared<FieldTable>();
    // The map below keys on string_views into these strings, so names is filled completely before
    // the first view is taken. Adding a name later would move the strings and leave the keys
    // dangling; a change therefore always makes a new table.
    table->names.reserve(static_cast<size_t>(fieldList.size()));
    for (const QString& f : fieldList) table->names.push_back(f.toStdString());
    for (size_t i = 0; i < table->names.size(); ++i) {
        const QString name = fieldList[static_cast<int>(i)];
        // Both spellings are recorded, "eventid" and "event", so a new tag can clash with neither
        // the column nor the field behind it.
        table->lowerNames.insert(columnOf(name).toLower().toStdString());
        table->lowerNames.insert(name.toLower().toStdString());
        if (name == "Moves") table->movesColumn = static_cast<int>(i);
        else if (name == "Moves2" || name == "Moves1") {
            table->binaryColumn = static_cast<int>(i);
            table->binaryIsMoves2 = name == "Moves2";
        } else if (fieldMap.contains(name)) {
            table->map.emplace(std::string_view(table->names[i]), FieldInfo{fieldMap.value(name), static_cast<int>(i)});
        }
        if (name == "Source") table->sourceColumn = static_cast<int>(i);
    }
    // Only the pointer is exchanged under the lock. A worker that holds the previous table goes on
    // reading it unchanged until it asks again, and the shared_ptr frees it after the last user.
    std::lock_guard<std::mutex> lock(fieldTableMutex);
    fields = std::move(table);
}

std::shared_ptr<const Builder::FieldTable> Builder::fieldTable() const
{
    std::lock_guard<std::mutex> lock(fieldTableMutex);
    return fields;
}

bool Builder::createDb_KELBO(QSqlDatabase& db, quorvel::ChessVariant variant, const QString& path, const QString& key,
                             const QStringList& fieldNames, const QString& description)
{
    db = openDB(uniqueConnectionName("create::" + path), path, key);
    if (!db.isOpen()) return false;
    QString games = "CREATE TABLE Games (ID INTEGER PRIMARY KEY AUTOINCREMENT";
    QString keys;
    // ID is already in the statement as the primary key, so it counts as seen in any spelling.
    QSet<QString> seen{"id"};
    for (const QString& f : fieldNames) {
        if (f == "ID" || !isSafeIdentifier(f)) continue;
        const QString column = columnOf(f);
        if (seen.contains(column.toLower())) continue;
        seen.insert(column.toLower());
        QString type = "TEXT";
        // The column name differs from the field only for the four name fields, which makes this
        // the test for a reference to a name table.
        if (column != f) {
            type = "INTEGER";
            const char* table = f == "Event" ? "Events" : f == "Site" ? "Sites" : "Players";
            // Collected apart because SQL wants table constraints after the last column; they are
            // appended once the loop is done.
            keys += QString(", FOREIGN KEY(%1) REFERENCES %2").arg(column, table);
        } else if (f == "WhiteElo" || f == "BlackElo" || f == "PlyCount") {
            type = "INTEGER";
        } else if (f == "Moves1" || f == "Moves2") {
            type = "BLOB DEFAULT NULL";
        }
        games += ", " + quoteIdentifier(column) + " " + type;
    }
    games += keys + ")";
    QSqlQuery q(db);
    // A new file has nothing to keep safe: no journal and no syncs while the
    // schema is made, in one transaction; the connection's own sync level
    // comes back after.
    QString synchronous = "2";
    // If the level cannot be read, 2 is used, which is SQLite's FULL.
    if (q.exec("PRAGMA synchronous") && q.next()) synchronous = q.value(0).toString();
    q.exec("PRAGMA journal_mode=OFF");
    q.exec("PRAGMA synchronous=OFF");
    // 16 KB pages, four times SQLite's default: a quarter of the page splits
    // and writes for the one writer (a build with a comment on every move runs
    // an eighth faster), and in memory, where every page is an allocation that
    // grows the writer's heap by a system call, a quarter of those.  A copy
    // saved from memory keeps them.  Only a new, empty file takes the size; a
    // keyed file keeps the cipher's own page size, which its key opens with.
    if (key.isEmpty()) q.exec("PRAGMA page_size=16384");
    bool ok = q.exec("BEGIN");
    ok = q.exec("DROP TABLE IF EXISTS Info") && ok;
    ok = q.exec("CREATE TABLE Info (Name TEXT UNIQUE NOT NULL, Value TEXT)") && ok;
    ok = q.exec("INSERT INTO Info (Name, Value) VALUES ('Data Structure Version', '0.6')") && ok;
    ok = q.exec("INSERT INTO Info (Name, Value) VALUES ('Type', 'KELBO')") && ok;
    ok = q.exec("INSERT INTO Info (Name, Value) VALUES ('Version', '0.1')") && ok;
    q.prepare("INSERT INTO Info (Name, Value) VALUES ('Variant', ?)");
    q.addBindValue(QString::fromStdString(quorvel::chessVariant2String(variant)));
    ok = q.exec() && ok;
    ok = q.exec("INSERT INTO Info (Name, Value) VALUES ('License', 'free')") && ok;
    q.prepare("INSERT INTO Info (Name, Value) VALUES ('Description', ?)");
    // Qt binds a null QString as SQL NULL; the empty string keeps the value a text.
    q.addBindValue(description.isNull() ? QString("") : description);
    ok = q.exec() && ok;
    // The empty name goes into each name table first and so gets ID 1, the ID a game without a
    // usable event, site or player refers to. Every statement has to stay inside the transaction
    // opened above.
    ok = execAll(db, {"DROP TABLE IF EXISTS Events", "CREATE TABLE Events (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT UNIQUE)",
                      "INSERT INTO Events (Name) VALUES ('')", "DROP TABLE IF EXISTS Sites",
                      "CREATE TABLE Sites (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT UNIQUE)",
                      "INSERT INTO Sites (Name) VALUES ('')", "DROP TABLE IF EXISTS Players",
                      "CREATE TABLE Players (ID INTEGER PRIMARY KEY, Name TEXT UNIQUE, Elo INTEGER)",
                      "INSERT INTO Players (ID, Name) VALUES (1, '')", "DROP TABLE IF EXISTS Games", games,
                      "DROP TABLE IF EXISTS Comments",
                      "CREATE TABLE Comments (ID INTEGER PRIMARY KEY AUTOINCREMENT, GameID INTEGER, Ply INTEGER, Comment TEXT)",
                      "DROP TABLE IF EXISTS Tree"}) && ok;
    ok = q.exec("COMMIT") && ok;
    // Put back only after COMMIT, since SQLite refuses to change this level inside a transaction.
    q.exec("PRAGMA synchronous=" + synchronous);
    return ok;
}

bool Builder::createDb_KELBO(const QString& path, const QString& key)
{
    dbType = DbType::kelbo;
    chessVariant = paraRecord.chessVariant;
    gameCnt = 0;
    commentCnt = 0;
    // The name counts start at 1 because the schema already puts the empty name into each of the
    // three tables; games and comments start at 0.
    eventCnt = playerCnt = siteCnt = 1;
    processedGameCnt = 0;
    foundCnt = 0;
    // Has to come before the schema is made: it fills fieldList, from which the columns of Games
    // are created.
    setupTagVec(paraRecord.fields2List(), paraRecord.optionFlag);
    DbCore::closeDb();
    const bool ok = createDb_KELBO(mDb, chessVariant, path, key, fieldList, paraRecord.desc);
    dbPath = path;
    dbKey = key;
    return ok && mDb.isOpen();
}

bool Builder::writeInfoCounts(QSqlDatabase& db, int64_t games, int64_t players, int64_t events, int64_t sites,
                              int64_t comments, QString* error)
{
    if (!db.isOpen()) return false;
    QSqlQuery q(db);
    auto run = [&q, error](const QString& sql) {
        if (q.exec(sql)) return true;
        // Only the first failure is kept, as later ones are often just its consequences. The
        // remaining statements still run.
        if (error && error->isEmpty()) *error = q.lastError().text();
        return false;
    };
    // Name is UNIQUE in Info, so the old rows must go before new ones are inserted; that lets the
    // counts be written any number of times.
    bool ok = run("DELETE FROM Info WHERE Name='GameCount' OR Name='PlayerCount' OR Name='EventCount' OR "
                  "Name='SiteCount' OR Name='CommentCount'");
    const std::pair<const char*, int64_t> rows[] = {
        {"GameCount", games}, {"PlayerCount", players}, {"EventCount", events}, {"SiteCount", sites},
        {"CommentCount", comments}};
    for (const auto& r : rows) {
        ok = run(QString("INSERT INTO Info (Name, Value) VALUES ('%1', '%2')").arg(r.first).arg(r.second)) && ok;
    }
    return ok;
}

void Builder::updateInfoTable_KELBO()
{
    writeInfoCounts(mDb, gameCnt, playerCnt, eventCnt, siteCnt, commentCnt);
}

bool Builder::saveToInfoTable(QSqlDatabase& db, const QString& name, int value)
{
    if (!db.isOpen()) return false;
    QSqlQuery q(db);
    q.prepare("DELETE FROM Info WHERE Name=?");
    q.addBindValue(name);
    q.exec();
    q.prepare("INSERT INTO Info (Name, Value) VALUES (?, ?)");
    q.addBindValue(name);
    q.addBindValue(QString::number(value));
    q.exec();
    return true;
}

bool Builder::addNewField(const QString& name)
{
    // Held through the whole method, so two workers that meet the same new tag at once do not both
    // add it: the second finds it in fieldMap and gets true. False means the name is no plain
    // identifier or clashes with a column in another case.
    std::lock_guard<std::mutex> lock(fieldMutex);
    if (fieldMap.contains(name)) return true;
    if (!isSafeIdentifier(name)) return false;
    for (const QString& f : fieldList)
        if (f.compare(name, Qt::CaseInsensitive) == 0 || columnOf(f).compare(name, Qt::CaseInsensitive) == 0)
            return false;
    int next = kKnownTags;
    // One above the highest number in use and never below 14, so a field added during the run is
    // stored as plain text.
    for (int n : fieldMap) next = std::max(next, n + 1);
    fieldMap[name] = next;
    // Always appended, never inserted: column indexes in tables and rows already in use by other
    // workers stay valid.
    fieldList << name;
    // Queued while the lock is held: no worker can use the column before
    // the writer has added it.
    writer.addColumn(name);
    rebuildFieldTable();
    return true;
}

void Builder::countKeptGame()
{
    std::lock_guard<std::mutex> lock(gameIdMutex);
    ++gameCnt;
}

void Builder::processPGNGameWithAThread(ThreadRecord* t, const PgnTags& tags, char* moveText)
{
    // A failed writer cannot store anything more, so the first worker to notice clears isRunning
    // and the others give up at their next check.
    if (!isRunning) return;
    if (writer.failed()) {
        isRunning = false;
        return;
    }
    if (dbType == DbType::epdDb) {
        processPGNGameWithAThread_EPD(t, tags, moveText);
        return;
    }
    std::shared_ptr<GameRow> row = writer.takeRow();
    // A rejected game is passed on too, with its order number, so the writer hears about every
    // number it is due and gets the row back.
    if (processPGNGameWithAThread_KELBO(t, tags, moveText, *row)) writer.addGame(t->gameOrder, std::move(row));
    else writer.skipGame(t->gameOrder, std::move(row));
}

bool Builder::processPGNGameWithAThread_KELBO(ThreadRecord* t, const PgnTags& tags, char* moveText, GameRow& row)
{
    t->initForBoards(chessVariant);
    if (tags.empty()) {
        countError(t, "the game has no tags");
        return false;
    }
    const int32_t options = paraRecord.optionFlag;
    // A snapshot for this game. It has to be fetched again after addNewField, since the new column
    // exists only in the newer table.
    auto table = fieldTable();
    row.values.resize(table->names.size());
    auto setText = [&row](int column, std::string&& text) {
        if (column < 0) return;
        WriteValue& v = row.at(column);
        v.kind = WriteValue::text;
        v.bytes = std::move(text);
    };
    auto setInt = [&row](int column, int64_t n) { row.setInt(column, n); };
    auto columnOfName = [&table](const char* name) {
        auto it = table->map.find(std::string_view(name));
        return it == table->map.end() ? -1 : it->second.column;
    };
    // The size is checked because a column added during this game lies beyond the values the row
    // was sized for.
    auto isSet = [&row](int column) {
        return column >= 0 && static_cast<size_t>(column) < row.values.size() &&
               row.values[static_cast<size_t>(column)].kind != WriteValue::null;
    };

    char* eventName = nullptr;
    char* siteName = nullptr;
    char* whiteName = nullptr;
    char* blackName = nullptr;
    int whiteElo = 0, blackElo = 0, plyCount = 0;
    // Moves kept only as text are not counted: without a PlyCount tag the count is not known.
    bool plyCountKnown = false;
    std::string fen, eco;
    int botTitles = 0;
    char* utcDate = nullptr;
    char* utcTime = nullptr;
    bool resultTag = false;
    t->gameColumns.clear();

    for (const auto& tag : tags) {
        if (!isRunning) return false;
        const char* name = tag.first;
        char* value = tag.second;
        if (std::strcmp(name, "Variant") == 0) {
            if (!namesVariant(value, chessVariant)) {
                countError(t, "the game is of another variant");
                return false;
            }
            continue;
        }
        if (std::strcmp(name, "SetUp") == 0) continue;
        if (std::strcmp(name, "Result") == 0 && *skipBlank(value)) resultTag = true;
        if ((std::strcmp(name, "WhiteTitle") == 0 || std::strcmp(name, "BlackTitle") == 0) &&
            std::strcmp(value, "BOT") == 0) {
            if (options & opt_nobot) return false;
            ++botTitles;
        }
        auto found = table->map.find(std::string_view(name));
        if (found == table->map.end()) {
            // A new column is made only when the option allows it and no column has the name in
            // another case: "whiteelo" beside WhiteElo is noted as not kept instead.
            if ((options & opt_acceptnewtags) && !table->lowerNames.count(lowerKey(name)) &&
                DbCore::isSafeIdentifier(QString::fromLatin1(name)) && addNewField(QString::fromLatin1(name))) {
                table = fieldTable();
                found = table->map.find(std::string_view(name));
            }
            if (found == table->map.end()) {
                if (std::strstr(name, "UTCTime")) utcTime = value;
                else if (std::strstr(name, "UTCDate")) utcDate = value;
                else noteUnkeptTag(t->unkeptTags, name);
                continue;
            }
        }
        // Copied, not referenced: the Site case may replace table, which can free the one that
        // found points into.
        const FieldInfo info = found->second;
        value = skipBlank(value);
        if (noteRepeatedTag(t, info.column, value)) noteUnkeptTag(t->repeatedTags, name);
        switch (info.handling) {
        case 1: eventName = value; break;
        case 2:
            // A site that starts with the game address prefix and has at least 26 characters is
            // not treated as a place name. It goes to the Source column with opt_keepsite, made on
            // first need, and is dropped otherwise. Shorter values stay ordinary site names.
            if (std::strncmp(value, sitePrefix.c_str(), sitePrefix.size()) == 0 &&
                std::strlen(value) >= 26) {
                if (options & opt_keepsite) {
                    if (table->sourceColumn < 0 && addNewField("Source")) table = fieldTable();
                    setText(table->sourceColumn, utf8Of(value));
                }
            } else {
                siteName = value;
            }
            break;
        case 5: whiteName = value; break;
        case 6:
            whiteElo = readNumber(value);
            if (whiteElo > 0) setInt(info.column, whiteElo);
            break;
        case 7: blackName = value; break;
        case 8:
            blackElo = readNumber(value);
            if (blackElo > 0) setInt(info.column, blackElo);
            break;
        case 12:
            plyCount = readNumber(value);
            plyCountKnown = true;
            // A quick way out before any move is parsed. It trusts the tag; when a binary column
            // is filled, the length is tested again on the moves really read.
            if (plyCount < paraRecord.minGameLength) return false;
            break;
        case 13:
            if (options & opt_discardfen) return false;
            fen = value;
            setText(info.column, std::string(value));
            break;
        default:
            if (info.handling == 11) eco = value;
            // Unknown values leave the column NULL instead of storing the placeholder.
            if (!*value || *value == '*' || *value == '?') break;
            if (std::strstr(name, "Date")) normaliseDate(value);
            setText(info.column, utf8Of(value));
            break;
        }
    }
    // The UTC tags only fill gaps. They are looked at after the loop because a Time or Date tag
    // may come later in the game than its UTC twin, and must win.
    if (utcTime) {
        const int column = columnOfName("Time");
        if (column >= 0 && !isSet(column)) setText(column, utf8Of(skipBlank(utcTime)));
    }
    if (utcDate) {
        const int column = columnOfName("Date");
        char* value = skipBlank(utcDate);
        if (column >= 0 && !isSet(column) && *value && *value != '*' && *value != '?') {
            normaliseDate(value);
            setText(column, utf8Of(value));
        }
    }

    if (!resultTag) {
        // Without a Result tag the result the moves end with is the game's.
        const int column = columnOfName("Result");
        std::string result = quorvel::moveTextResult(moveText, std::strlen(moveText));
        if (column >= 0 && !result.empty() && result != "*") setText(column, std::move(result));
    }

    // The rating tests wait until all tags are read, as the two ratings can come in any order. A
    // missing or unreadable rating counts as 0, so any minElo of 1 or more rejects it.
    if ((options & opt_discardnoelo) && (whiteElo <= 0 || blackElo <= 0)) return false;
    if (paraRecord.minElo >= 1 && (whiteElo < paraRecord.minElo || blackElo < paraRecord.minElo)) return false;
    if ((options & opt_bot) && botTitles == 0) return false;
    // A FEN needs at least 12 characters, so "8/8/8 w" with 7 fails. No FEN at all is accepted
    // except in chess960, where the start position is not the same for every game.
    if (!(fen.size() > 11 || (fen.empty() && chessVariant != quorvel::ChessVariant::chess960))) {
        countError(t, fen.empty() ? "the game has no FEN tag" : "the FEN tag cannot be read");
        return false;
    }
    // The Part stores the text as read; a NUL byte in it cut a tag value or the moves.
    if (t->gameHasNul) countError(t, "a NUL byte cut a tag value or the move text");

    if (table->movesColumn >= 0) {
        const char* m = moveText;
        while (*m > 0 && static_cast<unsigned char>(*m) < '!') ++m;
        // The blank lines after a game part it from the next: not its text
        // (an export adds its own, and they grew on every round).
        size_t n = std::strlen(m);
        while (n > 0 && m[n - 1] > 0 && static_cast<unsigned char>(m[n - 1]) < '!') --n;
        WriteValue& v = row.at(table->movesColumn);
        v.kind = WriteValue::text;
        utf8Into(v.bytes, m, n);
    }
    // Without a binary column the moves are never parsed, and this stays the PlyCount tag's
    // number, or 0 without one.
    int plies = plyCount;
    if (table->binaryColumn >= 0) {
        quorvel::BoardCore* board = t->board;
        board->newGame(fen);
        // A position no game can reach cannot be replayed: no moves would be stored.
        // A FEN that does not read as written (castling files of chess960 in
        // a database of chess) would store moves that no export can replay.
        if (!fen.empty() && (!board->isValid() || board->isIncheck(quorvel::xSide(board->side)) ||
                             !board->fenTextError(fen).empty() || !board->positionError().empty())) {
            countError(t, "the FEN tag holds an impossible position");
            return false;
        }
        quorvel::PgnRecord record;
        record.movesPtr = moveText;
        int flags = quorvel::quickMake;
        if (options & opt_discardcomments) flags |= quorvel::discardComments;
        if (options & opt_special) flags |= quorvel::smartComments;
        board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, flags);
        // The codes are replayed from the start position one after another:
        // only the main line can be stored, side lines would break it.
        const std::vector<quorvel::Hist>& history = board->histList;
        // Only entries of level 0 belong to the main line; the history also holds side lines. This
        // count replaces the one from the tag.
        plies = 0;
        for (const quorvel::Hist& hist : history) plies += hist.vr.level == 0;
        plyCountKnown = true;
        // With a minimum of 20, a tag that claims 80 plies does not save a game whose main line
        // has 12.
        if (plies < paraRecord.minGameLength) return false;
        // A game whose moves break off at ply 31 keeps the 30 before it, unless opt_discarderr
        // drops it whole. With a text column nothing is lost, so that case is not counted as an
        // error.
        if (board->moveErrorCount > 0) {
            if (options & opt_discarderr) {
                countError(t, "the moves cannot be read");
                return false;
            }
            // Kept as far as it could be read; without the text the rest is lost.
            if (table->movesColumn < 0 && !t->gameHasNul)
                countError(t, board->moveErrorReason + ": the moves from there on were not kept");
        }
        WriteValue& codes = row.values[static_cast<size_t>(table->binaryColumn)];
        // A game without moves leaves the column NULL. The check also guarantees a buffer that is
        // not empty for the pointer taken below.
        if (plies >= 1) {
            codes.kind = WriteValue::blob;
            // At most two bytes a ply, written in place and cut to size after.
            codes.bytes.resize(static_cast<size_t>(plies) * 2);
            char* out = &codes.bytes[0];
            // Counts main-line plies from 0 and is the number a comment is stored under. Side
            // lines skip the increment, and their comments are skipped with them.
            int i = 0;
            // Without the text column the codes are all the database keeps of the moves.
            const bool codesOnly = table->movesColumn < 0;
            bool sideLines = false, symbols = false;
            for (const quorvel::Hist& hist : history) {
                if (!isRunning) break;
                if (hist.vr.level != 0) {
                    sideLines = true;
                    continue;
                }
                symbols = symbols || hist.mes != quorvel::MoveEvaluationSymbol::none || !hist.nags.empty();
                if (table->binaryIsMoves2) {
                    // Low byte first, and always two bytes a ply, so a reader can find any ply by
                    // its index.
                    const uint16_t code = board->encode2Bytes(hist);
                    *out++ = static_cast<char>(code & 0xff);
                    *out++ = static_cast<char>(code >> 8);
                } else {
                    const auto code = board->encode1Byte(hist.move);
                    *out++ = static_cast<char>(code.first & 0xff);
                    // The one-byte form grows to two for moves that need it, so its length says
                    // nothing exact about the number of plies.
                    if (code.second > 1) *out++ = static_cast<char>((code.first >> 8) & 0xff);
                }
                if (!hist.comment.empty()) {
                    // Engine games comment every move, each much like the first:
                    // room for the rest at once (a long first note in a human
                    // game does not make it a huge one).
                    if (row.comments.empty()) {
                        const size_t rest = static_cast<size_t>(plies - i);
                        row.comments.reserve(rest);
                        // With 80 plies left and a first comment of 20 bytes this reserves 80 * 24
                        // = 1920 bytes; the cap is 65536. It is only a hint, and longer comments
                        // still fit.
                        row.commentText.reserve(std::min<size_t>(rest * (hist.comment.size() + 4), 1 << 16));
                    }
                    addCommentUtf8(row, i, hist.comment);
                }
                ++i;
            }
            // 40 plies with three two-byte codes start from 80 bytes and end at 43.
            codes.bytes.resize(static_cast<size_t>(out - codes.bytes.data()));
            if (codesOnly) {
                t->sideLineGames += sideLines;
                t->symbolGames += symbols;
            }
            // The opening found from the moves fills in for a missing ECO tag, or replaces the tag
            // with opt_reseteco. Nothing is overwritten when the board knows no code.
            if (eco.empty() || (options & opt_reseteco)) {
                const std::string last = board->getLastEcoString();
                if (!last.empty()) setText(columnOfName("ECO"), std::string(last));
            }
        }
        // Ply -1 marks the comment on the game as a whole, apart from ply 0, the first move.
        if (!board->gameComment.empty()) addCommentUtf8(row, -1, board->gameComment);
    }
    // No rejection follows from here on, so the totals count kept games only. A new test that
    // returns false belongs above this point.
    t->plyCnt += plies;
    ++t->gameCnt;
    if (plyCountKnown) setInt(columnOfName("PlyCount"), plies);
    // The names are only prepared here; the writer turns them into IDs. A field the database lacks
    // gives column -1.
    setGameName(row.names[GameRow::event], columnOfName("Event"), eventName, 0);
    setGameName(row.names[GameRow::site], columnOfName("Site"), siteName, 0);
    setGameName(row.names[GameRow::white], columnOfName("White"), whiteName, whiteElo);
    setGameName(row.names[GameRow::black], columnOfName("Black"), blackName, blackElo);
    if (!row.comments.empty()) {
        std::lock_guard<std::mutex> lock(commentMutex);
        commentCnt += static_cast<int32_t>(row.comments.size());
    }
    row.idColumn = columnOfName("ID");
    countKeptGame();
    return true;
}

QString Builder::makeTemporaryPath(const QString& target)
{
    // Leftovers of earlier builds for this target go first, before this build's own file exists.
    removeBuildLeftovers(target);
    QTemporaryFile file(target + ".XXXXXX.tmp");
    // The file must outlive this object, which only serves to claim a unique name. It lies beside
    // the target because a rename works only within one file system.
    file.setAutoRemove(false);
    if (!file.open()) return QString();
    const QString path = file.fileName();
    file.close();
    return path;
}

bool Builder::replaceTarget(const QString& temp, const QString& target)
{
    // rename(2) replaces the old file in one step: it is never missing;
    // the build ran without syncs, so the data is synced first.
    if (!quorvel::replaceFileDurably(QFile::encodeName(temp).toStdString(), QFile::encodeName(target).toStdString())) {
        // The old target is still in place after a failed rename; only the new build is thrown
        // away.
        QFile::remove(temp);
        showMessage("Error: Cannot replace " + target, MsgType::error);
        return false;
    }
    return true;
}

void Builder::createDb_KELBO()
{
    startTime = getNow();
    fileCnt = 0;
    chessVariant = paraRecord.chessVariant;
    dbType = DbType::kelbo;
    sitePrefix = gameAddressPrefix.toStdString();
    clearRunState();
    createPool();

    // Reports and brings the progress to its end but does not leave the function, so each call is
    // followed by a return.
    auto fatal = [this](const QString& text) {
        printStats(true);
        showProgress(0, 100, true);
        showMessage(text, MsgType::error);
    };
    if (paraRecord.outputPaths.isEmpty()) {
        fatal("Fatal Error: Cannot create new database");
        return;
    }
    const QString target = paraRecord.outputPaths.first();
    const bool memory = target == "file::memory:";

    // Odd choices of move columns only cause a warning and the build goes on: without any, games
    // are stored with tags alone.
    const int32_t moveOptions = paraRecord.optionFlag & (opt_moves | opt_moves1 | opt_moves2);
    if (moveOptions == 0) {
        std::cout << "WARNING: there is not any column for storing moves" << std::endl;
    } else if (moveOptions != opt_moves && moveOptions != opt_moves1 && moveOptions != opt_moves2) {
        std::cout << "WARNING: redundant! There are more than one column for storing moves" << std::endl;
        if ((moveOptions & opt_moves1) && (moveOptions & opt_moves2))
            std::cout << "WARNING: redundant! There are two binary columns for storing moves. Use Moves2, discard Move1"
                      << std::endl;
    }

    // A file is built beside the target and replaces it only when done.
    const QString buildPath = memory ? target : makeTemporaryPath(target);
    if (buildPath.isEmpty()) {
        fatal("Fatal Error: Cannot create new database");
        return;
    }
    // The connection is closed before the file is removed, as some platforms refuse to delete an
    // open file.
    auto dropBuild = [&] {
        DbCore::closeDb();
        if (!memory) QFile::remove(buildPath);
    };
    if (!createDb_KELBO(buildPath, paraRecord.encryptKey) || !mDb.isOpen() ||
        (!memory && !QFile::exists(buildPath))) {
        dropBuild();
        fatal("Fatal Error: Cannot create new database");
        return;
    }
    // The columns are passed in the order of fieldList, and workers fill a row by the same
    // indexes. Columns added later are appended on both sides, which keeps them matched.
    writer.start(buildPath, dbKey, columnsOf(fieldList), commitBatchSize);

    transactionCnt = 0;
    for (const QString& path : paraRecord.inputPaths) {
        if (!isRunning) break;
        ++fileCnt;
        processFile_Pgn(path);
        if (!isRunning) break;
        writer.sync();
    }
    // All workers must be done before the counts are written, or late games would be missing from
    // them. The counts are read inside the queued job, not when it is queued.
    waitForPool();
    writer.sync();
    auto* w = &writer;
    writer.run([w](QSqlDatabase& db) {
        return writeInfoCounts(db, w->storedGames.load(), w->nameCount[DbWriter::players].load(),
                               w->nameCount[DbWriter::events].load(), w->nameCount[DbWriter::sites].load(),
                               w->storedComments.load());
    });
    const bool written = writer.finish();
    // On failure the existing target has not been touched, since all work went into the temporary
    // file.
    if (!written) {
        const QString reason = writer.errorText();
        dropBuild();
        fatal("Error: Cannot write the database: " + reason);
        return;
    }
    // Workers counted the games they handed over; the writer knows what was really stored, so its
    // numbers replace theirs.
    gameCnt = static_cast<int32_t>(writer.storedGames.load());
    commentCnt = static_cast<int32_t>(writer.storedComments.load());
    playerCnt = static_cast<int32_t>(writer.nameCount[DbWriter::players].load());
    eventCnt = static_cast<int32_t>(writer.nameCount[DbWriter::events].load());
    siteCnt = static_cast<int32_t>(writer.nameCount[DbWriter::sites].load());
    fieldSet.clear();
    extractGameTableInfo(mDb);
    showProgress(100, 100, true);
    // The order is fixed: the tags are collected from the thread records, the statistics and
    // errors are reported, and only then are the records cleared.
    collectUnkeptTags();
    printStats(true);
    reportErrors();
    clearThreadRecords();
    // A database in memory lives only as long as a connection to it, so it stays open. A file is
    // closed before the rename, and dbPath changes from the temporary name to the target only when
    // that succeeds.
    if (!memory) {
        closeDb();
        if (replaceTarget(buildPath, target)) dbPath = target;
    }
}

}  // namespace kelbo
