#pragma once
// Keeps the SQL a connection is given from setting or changing keys behind
// the key registry's back: SQLite's authorizer refuses the key pragmas in
// any spelling SQLite itself accepts, and an ATTACH that names a KEY.
// A connection made defensive (the user's SQL runs on it) also refuses the
// pragmas that let a statement damage the file on purpose, as SQLite's own
// defensive mode does in the versions that have it.
#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace kelbo {

class KeyGuard {
public:
    // Installs the guard on a new connection (before its first statement).
    void install(sqlite3* db);

    // Compiles the first statement of `sql` (UTF-8) as sqlite3_prepare_v2
    // does; a refused statement gives SQLITE_AUTH and refusal() the reason.
    int prepare(sqlite3* db, const QByteArray& sql, sqlite3_stmt** stmt, const char** tail);
    const QString& refusal() const { return refused; }

    // The connection's guard refuses writable_schema, schema_version and
    // journal_mode=OFF while on. Any thread; the handle is the driver's.
    static void setDefensive(sqlite3* db, bool on);

private:
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);

    const QByteArray* compiling = nullptr;  // the text prepare() compiles now
    sqlite3* handle = nullptr;
    QString refused;
};

// True when ATTACH text carries the word KEY outside strings, quoted names and comments.
bool attachNamesKey(const QByteArray& sql);

// True for the names of the pragmas that set or change a key (any case).
bool isKeyPragmaName(const QByteArray& name);

}  // namespace kelbo
