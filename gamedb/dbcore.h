#pragma once
// The connection layer of the database jobs: opens databases through the
// "QSQLCIPHER" driver with their key, reads Info into the job's counters,
// learns the Games columns and builds the standard joined games query.
#include <cstdint>

#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include "gamedb/core.h"

struct sqlite3;

namespace kelbo {

enum class SearchField : int32_t { none = 0, moves = 1, moves1 = 2, moves2 = 3 };

class DbCore : virtual public Core {
public:
    DbCore() = default;
    ~DbCore() override;

    static const char* const driverName;

    // Sets SQLite up for this program's many threads and starts it; only
    // the first call acts.  Before any other use of SQLite.
    static void startSqlite();
    // A connection of the driver under connectionName, opened on path, keyed
    // when key is not empty.  Invalid when the driver is missing.
    static QSqlDatabase openDB(const QString& connectionName, const QString& path, const QString& key);
    // A file path (no URI, no memory database) with no file behind it:
    // opening it would leave an empty database in its place.
    static bool isMissingFile(const QString& path);
    // What an SQLite error says of its file: in use by another program,
    // damaged, or neither.
    enum class FileTrouble { none, busy, damaged };
    static FileTrouble fileTroubleOf(const QString& sqliteError);
    // A connection name no other connection of the process has used.
    static QString uniqueConnectionName(const QString& prefix);
    // The key as an SQL string literal.
    static QString quotedKey(const QString& key);
    // Letters, digits and '_' only: the names that may be spliced into SQL.
    static bool isSafeIdentifier(const QString& name);
    // name as a double-quoted SQL identifier.
    static QString quoteIdentifier(const QString& name);
    static sqlite3* getHandle(QSqlDatabase& db);
    static bool sendTransaction(QSqlDatabase& db, bool begin);
    static quorvel::ChessVariant detectVariant(const QString& path, const QString& key);

    // Copies the state and opens a clone of the connection (this thread).
    void cloneData(DbCore* other, const QString& connectionName);
    // The state alone, for a connection the other opens on its own thread.
    void cloneState(DbCore* other);
    virtual void closeDb();
    virtual void queryInfoTable();
    QString getDatabaseName() const;
    void extractGameTableInfo(QSqlDatabase& db);

    QSqlDatabase mDb;
    QString dbPath;
    QString dbKey;
    QSet<QString> fieldSet;
    int32_t dataState = 0;
    QString queryString;
    DbType dbType = DbType::none;
    SearchField searchField = SearchField::none;
};

}  // namespace kelbo
