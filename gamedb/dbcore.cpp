/*
 * Opens, names, keys and closes Qt connections to SQLite files, and turns what a file says of
 * itself into job state. openDB makes sure that SQLite is configured and the driver looked for
 * before a connection is made, then applies the key. queryInfoTable fills the counters and the
 * variant from Info; extractGameTableInfo derives the move column and the joined select from the
 * columns of Games. A connection stays registered under its name until it is removed, and handles
 * and queries on it must be gone first.
 */
#include "gamedb/dbcore.h"

#include <atomic>
#include <mutex>

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>

#ifdef QVG_HAVE_CIPHER_DRIVER
#include "core/report/report.h"
#include "gamedb/sqlcipher/cipherdriver.h"
#endif

namespace kelbo {

const char* const DbCore::driverName = "QSQLCIPHER";

namespace {
bool driverReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // SQLite is set up before the driver goes in, since sqlite3_config is refused once the
        // library runs. Threads arriving meanwhile wait in call_once, so none sees a half-made
        // setup.
        DbCore::startSqlite();
#ifdef QVG_HAVE_CIPHER_DRIVER
        installCipherDriver();
#endif
    });
    return QSqlDatabase::isDriverAvailable(DbCore::driverName);
}
}  // namespace

// A connection left registered would keep its file's shared cache alive,
// and later opens of that path would see the old file.
DbCore::~DbCore()
{
    DbCore::closeDb();
}

void DbCore::startSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Without it every allocation and free of every connection passes one
        // process-wide mutex: a connection freeing a large sort held a build
        // on another thread to its pace.  Refused once the library runs.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
    });
}

bool DbCore::isMissingFile(const QString& path)
{
    if (path.isEmpty() || path == QLatin1String(":memory:")) return false;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return false;
    return !QFileInfo::exists(path);
}

DbCore::FileTrouble DbCore::fileTroubleOf(const QString& sqliteError)
{
    const QString lower = sqliteError.toLower();
    // Matched on SQLite's English message text, in any letter case: "database is locked" gives
    // busy, "database disk image is malformed" gives damaged.
    if (lower.contains("malformed") || lower.contains("corrupt")) return FileTrouble::damaged;
    if (lower.contains("locked") || lower.contains("busy")) return FileTrouble::busy;
    return FileTrouble::none;
}

QString DbCore::uniqueConnectionName(const QString& prefix)
{
    static std::atomic<uint64_t> serial{0};
    // The atomic counter keeps names apart across threads: prefix "a" gives "a#1" on the first
    // call and "a#2" on the next. addDatabase would replace a connection already registered under
    // the same name.
    return prefix + "#" + QString::number(++serial);
}

QString DbCore::quotedKey(const QString& key)
{
    QString k = key;
    // Doubling the quote keeps it inside the literal: it's becomes 'it''s'.
    k.replace("'", "''");
    return "'" + k + "'";
}

bool DbCore::isSafeIdentifier(const QString& name)
{
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        const ushort u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')) return false;
    }
    return true;
}

QString DbCore::quoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace("\"", "\"\"");
    return "\"" + n + "\"";
}

QSqlDatabase DbCore::openDB(const QString& connectionName, const QString& path, const QString& key)
{
    if (!driverReady()) {
        quorvel::report(quorvel::ReportKind::error,
                        "Error: SQLite driver not found for " + QString(driverName).toStdString());
        return QSqlDatabase();
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName, connectionName);
    // Connections to a file path keep caches of their own: in a shared cache
    // one connection's long step (a sort of a million rows) holds every other
    // connection of the file, opening one included.  A URI keeps the shared
    // cache: a memory database ("file::memory:") is reached by the other
    // connections only through it.
    const bool uri = path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    db.setConnectOptions(uri ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_ENABLE_SHARED_CACHE")
                                : QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(path);
    // The key has to come before any statement that reads the file. The result may be a closed
    // connection that is still registered, so isOpen has to be tested and the name still removed.
    if (db.open() && !key.isEmpty()) {
        QSqlQuery q(db);
        // A refused key (the file is open with another) leaves it closed.
        if (!q.exec("PRAGMA key = " + quotedKey(key))) {
            q = QSqlQuery();
            db.close();
        }
    }
    return db;
}

sqlite3* DbCore::getHandle(QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver()) return nullptr;
    QVariant v = db.driver()->handle();
    // The variant holds a pointer to the handle, so its type name is checked before the cast; a
    // driver of another kind gives null.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

bool DbCore::sendTransaction(QSqlDatabase& db, bool begin)
{
    if (!db.isOpen()) return false;
    QSqlQuery q(db);
    return q.exec(begin ? "BEGIN" : "COMMIT");
}

quorvel::ChessVariant DbCore::detectVariant(const QString& path, const QString& key)
{
    quorvel::ChessVariant variant = quorvel::chessVariant;
    if (isMissingFile(path)) return variant;
    const QString name = uniqueConnectionName("detectVariant::" + path);
    {
        // The inner block ends the life of db and q before removeDatabase, which needs that no
        // handle or query still uses the connection.
        QSqlDatabase db = openDB(name, path, key);
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (q.exec("SELECT * FROM Info")) {
                while (q.next()) {
                    if (q.value(0).toString() == "Variant") {
                        variant = quorvel::string2ChessVariant(q.value(1).toString().toStdString());
                        break;
                    }
                }
            }
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return variant;
}

void DbCore::cloneData(DbCore* other, const QString& connectionName)
{
    if (!other || other == this) return;
    cloneState(other);
    // The other's old connection goes first, or its name would stay registered once mDb is
    // overwritten.
    other->closeDb();
    other->mDb = QSqlDatabase::cloneDatabase(mDb, uniqueConnectionName(connectionName));
    other->mDb.open();
}

void DbCore::cloneState(DbCore* other)
{
    if (!other || other == this) return;
    Core::cloneData(other);
    other->dataState = dataState;
    other->searchField = searchField;
    other->queryString = queryString;
    other->dbType = dbType;
}

void DbCore::closeDb()
{
    // The name is read while mDb still knows it, and mDb is emptied before the removal, so that it
    // does not count as a use of the connection.
    const QString name = mDb.connectionName();
    mDb.close();
    mDb = QSqlDatabase();
    if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
}

QString DbCore::getDatabaseName() const
{
    return mDb.isOpen() ? mDb.databaseName() : QString();
}

void DbCore::queryInfoTable()
{
    resetCnts();
    // -1 stands for a count not known: it stays if Info has no such row, while resetCnts leaves
    // the other counts at 0.
    gameCnt = playerCnt = epdCnt = -1;
    chessVariant = quorvel::chessVariant;
    if (!mDb.isOpen()) return;
    QSqlQuery q(mDb);
    if (q.exec("SELECT * FROM Info")) {
        while (q.next()) {
            const QString name = q.value(0).toString();
            const QString value = q.value(1).toString();
            auto number = [&value] {
                bool ok = false;
                int n = value.toInt(&ok);
                return ok ? n : 0;
            };
            if (name == "GameCount") gameCnt = number();
            else if (name == "PlayerCount") playerCnt = number();
            else if (name == "EventCount") eventCnt = number();
            else if (name == "SiteCount") siteCnt = number();
            else if (name == "CommentCount") commentCnt = number();
            else if (name == "EPDCount") epdCnt = number();
            else if (name == "Variant") chessVariant = quorvel::string2ChessVariant(value.toStdString());
        }
    }
    switch (dbType) {
    // Counts that do not apply to the database type are set to 0, over -1 and over whatever Info
    // held.
    case DbType::kelbo: epdCnt = 0; break;
    case DbType::epdDb: gameCnt = playerCnt = 0; break;
    case DbType::zlv: epdCnt = gameCnt = playerCnt = 0; break;
    default: break;
    }
}

void DbCore::extractGameTableInfo(QSqlDatabase& db)
{
    searchField = SearchField::none;
    QSqlQuery q(db);
    if (q.exec("PRAGMA table_info(Games)")) {
        while (q.next()) {
            const QString name = q.value(1).toString();
            // Names are only added, so a caller moving to another file clears fieldSet first.
            fieldSet.insert(name);
            // Moves2 beats Moves1 and Moves1 beats Moves, in whatever order the columns stand:
            // Moves2 followed by Moves1 stays moves2.
            if (name == "Moves2") searchField = SearchField::moves2;
            else if (name == "Moves1" && searchField != SearchField::moves2) searchField = SearchField::moves1;
            else if (name == "Moves" && searchField == SearchField::none) searchField = SearchField::moves;
        }
    }
    // Left joins: a game whose name row is missing (a NULL ID, a name deleted
    // by hand) is still shown and exported, with that name empty.
    QString select = "SELECT g.ID GID,";
    QString joins;
    if (fieldSet.contains("EventID")) {
        select += " e.Name Event,";
        joins += "LEFT JOIN Events e ON EventID = e.ID\n";
    }
    if (fieldSet.contains("SiteID")) {
        select += " s.Name Site,";
        joins += "LEFT JOIN Sites s ON SiteID = s.ID\n";
    }
    if (fieldSet.contains("WhiteID")) {
        select += " w.Name White,";
        joins += "LEFT JOIN Players w ON WhiteID = w.ID\n";
    }
    if (fieldSet.contains("BlackID")) {
        select += " b.Name Black,";
        joins += "LEFT JOIN Players b ON BlackID = b.ID\n";
    }
    // Each name piece ends in a comma, which g.* closes. With EventID alone the select reads
    // "SELECT g.ID GID, e.Name Event, g.*"; GID gives the game's ID a name of its own beside the
    // ID in g.*.
    queryString = select + " g.*\nFROM Games g\n" + joins;
}

}  // namespace kelbo
