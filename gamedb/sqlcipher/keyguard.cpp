/*
 * Refuses, while SQLite compiles a statement, the ones that would touch keys or damage the file.
 * KeyGuard::prepare() points compiling at the text, SQLite calls authorize() back from inside the
 * compile, and a denial leaves its reason in refused. Handles marked defensive sit in one
 * process-wide set under a mutex, apart from the guard objects, so setDefensive() needs only the
 * handle. install() has to run first, because it registers the callback and stores the handle that
 * authorize() looks up.
 */
#include "gamedb/sqlcipher/keyguard.h"

#include "gamedb/sqlcipher/sqltext.h"

#include <sqlite3.h>

#include <mutex>
#include <set>

namespace kelbo {

namespace {

// Counts $ and the bytes of multi-byte UTF-8 as part of a word, so that KEY inside a longer name
// such as key$1 is not taken for the keyword.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Past the quoted token at p (closing byte `close`, doubled inside); `end` when unclosed.
const char* skipQuoted(const char* p, const char* end, char close)
{
    for (++p; p < end; ++p) {
        if (*p != close) continue;
        // A doubled closing byte stands for itself: in 'it''s' the scan steps over the middle pair
        // and stops past the last quote. Brackets have no such escape, so the first ] ends the
        // token.
        if (close != ']' && p + 1 < end && p[1] == close) ++p;
        else return p + 1;
    }
    return end;
}

std::mutex& defensiveMutex()
{
    static std::mutex m;
    return m;
}

std::set<sqlite3*>& defensiveHandles()
{
    static std::set<sqlite3*> handles;
    return handles;
}

bool isDefensive(sqlite3* db)
{
    std::lock_guard<std::mutex> lock(defensiveMutex());
    return defensiveHandles().count(db) > 0;
}

// Why a pragma is refused on a defensive connection; empty when it is not.
QString damagingPragma(const QByteArray& name, const char* value)
{
    const QByteArray lower = name.toLower();
    if (!value) return QString();
    if (lower == "writable_schema" || lower == "schema_version")
        return QStringLiteral("PRAGMA %1 is refused: it can damage the database file").arg(QString::fromLatin1(lower));
    if (lower == "journal_mode" && QByteArray(value).toLower() == "off")
        return QStringLiteral("PRAGMA journal_mode=OFF is refused: a failed statement could then damage the database file");
    return QString();
}

}  // namespace

// The set is keyed by address, so a handle has to be switched off when it closes; otherwise a
// later connection at the same address would count as defensive.
void KeyGuard::setDefensive(sqlite3* db, bool on)
{
    if (!db) return;
    std::lock_guard<std::mutex> lock(defensiveMutex());
    if (on) defensiveHandles().insert(db);
    else defensiveHandles().erase(db);
}

bool isKeyPragmaName(const QByteArray& name)
{
    const QByteArray lower = name.toLower();
    return lower == "key" || lower == "rekey" || lower == "hexkey" || lower == "hexrekey" || lower == "textkey" ||
           lower == "textrekey";
}

bool attachNamesKey(const QByteArray& sql)
{
    const char* p = sql.constData();
    const char* const end = p + sql.size();
    // In ATTACH 'key.db' AS k KEY 'x' the quoted file name is skipped whole, k is too short to
    // match, and the bare KEY gives true.
    while ((p = skipSqlBlanks(p, end)) < end) {
        const char c = *p;
        if (c == '\'' || c == '"' || c == '`') {
            p = skipQuoted(p, end, c);
        } else if (c == '[') {
            p = skipQuoted(p, end, ']');
        } else if (isWordByte(c)) {
            const char* start = p;
            while (p < end && isWordByte(*p)) ++p;
            if (p - start == 3 && QByteArray(start, 3).toLower() == "key") return true;
        } else {
            ++p;
        }
    }
    return false;
}

void KeyGuard::install(sqlite3* db)
{
    handle = db;
    // SQLite keeps this pointer for later callbacks, so the guard must not move or die while the
    // connection still compiles statements.
    sqlite3_set_authorizer(db, &KeyGuard::authorize, this);
}

int KeyGuard::prepare(sqlite3* db, const QByteArray& sql, sqlite3_stmt** stmt, const char** tail)
{
    refused.clear();
    // The authorizer runs within this call, so the pointer to the caller's text is needed no
    // longer than that.
    compiling = &sql;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), sql.size(), stmt, tail);
    compiling = nullptr;
    return rc;
}

int KeyGuard::authorize(void* self, int action, const char* first, const char* second, const char* database,
                        const char* trigger)
{
    (void)database;
    (void)trigger;
    auto* guard = static_cast<KeyGuard*>(self);
    if (action == SQLITE_PRAGMA && first && isKeyPragmaName(QByteArray(first))) {
        guard->refused = QStringLiteral(
                             "PRAGMA %1 is refused: keys are set and changed only by "
                             "the program's key management")
                             .arg(QString::fromUtf8(first).toLower());
        return SQLITE_DENY;
    }
    if (action == SQLITE_PRAGMA && first && isDefensive(guard->handle)) {
        const QString why = damagingPragma(QByteArray(first), second);
        if (!why.isEmpty()) {
            guard->refused = why;
            return SQLITE_DENY;
        }
    }
    // The program's own statements (no text under compilation) attach no key.
    if (action == SQLITE_ATTACH && guard->compiling && attachNamesKey(*guard->compiling)) {
        guard->refused = QStringLiteral(
            "ATTACH with KEY is refused: keys are set and changed only "
            "by the program's key management");
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

}  // namespace kelbo
