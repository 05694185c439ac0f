/*
 * Makes the encrypting driver known to Qt, provided that the SQLite in use is built for threads
 * and reports a cipher version on a throwaway memory database.
 */
#include "gamedb/sqlcipher/cipherdriver.h"

#include "gamedb/sqlcipher/ciphersqldriver.h"

#include <QSqlDatabase>
#include <QSqlDriverCreator>

#include <sqlite3.h>

namespace kelbo {

namespace {

// True when the SQLite this program runs on encrypts (SQLCipher) and may be
// used from several threads.
bool sqliteEncrypts()
{
    if (!sqlite3_threadsafe())
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle, which has to be closed.
        sqlite3_close(db);
        return false;
    }
    bool encrypts = false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK)
        encrypts = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_bytes(stmt, 0) > 0;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return encrypts;
}

}  // namespace

bool installCipherDriver()
{
    // The static is initialized once, even with concurrent callers, and a negative answer is kept
    // too.
    static const bool available = [] {
        if (!sqliteEncrypts())
            return false;
        QSqlDatabase::registerSqlDriver(QStringLiteral("QSQLCIPHER"),
                                        new QSqlDriverCreator<CipherSqlDriver>);
        return true;
    }();
    return available;
}

}  // namespace kelbo
