/*
 * Holds one SQLite connection for Qt and serves transactions, schema lookups and encryption keys
 * on it. open() reads the options, installs the key guard and, if other connections could reach
 * the same database, enters this one in the KeyRegistry. From then on beforeStatement() runs ahead
 * of the driver's own SQL and of what its results compile, so that a fresh connection gets the
 * file's key in time. Key statements take their own way through runKeyStatement(). close() makes
 * the attached results drop their statements before the connection goes, and leaves the driver
 * ready for another open().
 */
#include "gamedb/sqlcipher/ciphersqldriver.h"

#include "gamedb/sqlcipher/ciphersqlresult.h"

#include <QFileInfo>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <sqlite3.h>

// sqlite3 is an incomplete type here, and Qt's metatype system takes a pointer to such a type only
// when it is declared opaque. handle() needs this to put the connection in a QVariant.
Q_DECLARE_OPAQUE_POINTER(sqlite3*)
Q_DECLARE_METATYPE(sqlite3*)

namespace kelbo {

namespace {

constexpr int defaultBusyTimeoutMs = 5000;

// Has to be called before any other SQLite call on the connection, because SQLite keeps just the
// latest error. A null handle, which an open without memory can leave, gives the general error
// code and no text.
QSqlError sqliteError(sqlite3* db, const QString& driverText, QSqlError::ErrorType type)
{
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    return QSqlError(driverText, text, type, QString::number(code));
}

// The canonical path of the file SQLite opened, also when it is new.
QString canonicalFile(const QString& name)
{
    const QFileInfo info(name);
    // canonicalFilePath() is empty for a file that does not exist. Then the folder is resolved
    // instead and the name added: with /data/link pointing to /data/real, "/data/link/new.db3"
    // becomes "/data/real/new.db3". Two spellings of one file thus end in the same path.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// The name under which SQLite shares a memory database between connections.
QString memoryName(const QString& dbName)
{
    QString name = dbName;
    if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        name = name.mid(5);
    // Without a question mark indexOf() gives -1, and left(-1) keeps the whole name.
    // "file:games?mode=memory&cache=shared" yields "games", while "file:?cache=shared" leaves
    // nothing and so yields ":memory:".
    name = name.left(name.indexOf(QLatin1Char('?')));
    return name.isEmpty() ? QStringLiteral(":memory:") : name;
}

QString refusalText(KeyRegistry::Verdict verdict)
{
    switch (verdict) {
    case KeyRegistry::Verdict::otherKey:
        return QStringLiteral("the database is already open with another key");
    case KeyRegistry::Verdict::openWithoutKey:
        return QStringLiteral("the database is already open without a key");
    case KeyRegistry::Verdict::afterUse:
        return QStringLiteral("the key must be given before the first statement");
    // Accepted and failed have no text here; runKeyStatement() deals with both before it asks for
    // one.
    default:
        return QString();
    }
}

}  // namespace

// The order of the tests decides when several words match: "INT" comes before the text types, so
// "CHARINT" is an integer, and so is "FLOATING POINT" because of the "INT" in "POINT". "BOOLEAN"
// is caught first of all. Declarations that match nothing, such as "DECIMAL(10,2)" or "DATE",
// count as strings.
QVariant::Type columnTypeOf(const QString& declaration)
{
    const QString type = declaration.toUpper();
    if (type.isEmpty())
        return QVariant::String;
    if (type.startsWith(QLatin1String("BOOL")))
        return QVariant::Bool;
    if (type.contains(QLatin1String("INT")))
        return QVariant::LongLong;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT")))
        return QVariant::String;
    if (type.contains(QLatin1String("BLOB")))
        return QVariant::ByteArray;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
        || type.contains(QLatin1String("DOUB")))
        return QVariant::Double;
    return QVariant::String;
}

CipherSqlDriver::CipherSqlDriver(QObject* parent) : QSqlDriver(parent) {}

CipherSqlDriver::~CipherSqlDriver()
{
    close();
}

bool CipherSqlDriver::hasFeature(DriverFeature feature) const
{
    // Qt adapts to what is reported here. Named placeholders are not listed, so Qt rewrites them
    // to question marks before a result compiles the text. Query size is not listed either, in
    // line with CipherSqlResult::size().
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case SimpleLocking:
    case LastInsertId:
    case LowPrecisionNumbers:
    case FinishQuery:
        return true;
    default:
        return false;
    }
}

bool CipherSqlDriver::open(const QString& dbName, const QString&, const QString&, const QString&,
                           int, const QString& connectOptions)
{
    // Opening again first closes the old connection, which also takes it out of use for the
    // results still attached to it.
    if (isOpen())
        close();

    int busyTimeout = defaultBusyTimeoutMs;
    bool readOnly = false, uri = false, sharedCache = false;
    for (const QString& raw : connectOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString option = raw.trimmed();
        if (option.startsWith(QLatin1String("QSQLITE_BUSY_TIMEOUT"))) {
            // "QSQLITE_BUSY_TIMEOUT=2000" gives 2000 ms. A value that is not an integer leaves the
            // default of 5000, and options not known here are skipped without an error.
            const QString value = option.mid(option.indexOf(QLatin1Char('=')) + 1).trimmed();
            bool ok = false;
            const int ms = value.toInt(&ok);
            if (ok && option.contains(QLatin1Char('=')))
                busyTimeout = ms;
        } else if (option == QLatin1String("QSQLITE_OPEN_READONLY")) {
            readOnly = true;
        } else if (option == QLatin1String("QSQLITE_OPEN_URI")) {
            uri = true;
        } else if (option == QLatin1String("QSQLITE_ENABLE_SHARED_CACHE")) {
            sharedCache = true;
        }
    }

    // A read-only open fails on a missing file, while the other mode creates it.
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (uri)
        flags |= SQLITE_OPEN_URI;
    flags |= sharedCache ? SQLITE_OPEN_SHAREDCACHE : SQLITE_OPEN_PRIVATECACHE;

    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(dbName.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The error is read before the handle is closed, since it lives in the handle. SQLite
        // usually supplies a handle even when opening fails, so it has to be closed here as well.
        setLastError(sqliteError(handle, QStringLiteral("Error opening database"),
                                 QSqlError::ConnectionError));
        sqlite3_close(handle);
        setOpenError(true);
        return false;
    }
    guard.install(handle);
    sqlite3_busy_timeout(handle, busyTimeout);
    sqlite3_extended_result_codes(handle, 1);
    db = handle;

    member = KeyRegistry::Member();
    member.db = db;
    // A "cache=" parameter of a URI overrides the option.
    const QString lowerName = dbName.toLower();
    // With the shared cache option set, "file:a.db3?cache=private" still gives false here. Without
    // the URI option SQLite takes the name literally, so the parameter has no say then.
    member.sharedCache = uri && lowerName.startsWith(QLatin1String("file:"))
            && lowerName.contains(QLatin1String("cache="))
        ? lowerName.contains(QLatin1String("cache=shared"))
        : sharedCache;
    // SQLite returns an empty name for memory and temporary databases. Such a connection keeps an
    // empty member.path, the mark by which the other methods leave the registry out, unless the
    // branch below gives it a name.
    const char* file = sqlite3_db_filename(db, "main");
    if (file && *file) {
        member.path = canonicalFile(QString::fromUtf8(file));
        member.pager = QByteArray(file);
    } else if (member.sharedCache && uri && !dbName.isEmpty()) {
        // A memory database that other connections of the process can reach
        // by its name ("file::memory:"): its key is shared like a file's.
        member.path = QStringLiteral("memory:") + memoryName(dbName);
        member.pager = member.path.toUtf8();
    }
    if (!member.path.isEmpty())
        KeyRegistry::instance().attach(member);

    setOpen(true);
    setOpenError(false);
    return true;
}

void CipherSqlDriver::close()
{
    if (!db)
        return;
    // Finalizing comes first, because SQLite keeps a closed connection alive as long as a
    // statement on it exists. releaseStatement() does not take the result out of the list, so the
    // list does not change under the loop.
    for (CipherSqlResult* result : results)
        result->releaseStatement();
    // Statements the program made on the handle itself may still be alive:
    // sqlite3_close_v2 then frees the connection with the last of them.
    if (member.path.isEmpty())
        sqlite3_close_v2(db);
    else
        KeyRegistry::instance().close(member);
    db = nullptr;
    // Forgets the old path and use state, so that nothing of this connection carries over into the
    // next open().
    member = KeyRegistry::Member();
    setOpen(false);
    setOpenError(false);
}

QSqlResult* CipherSqlDriver::createResult() const
{
    return new CipherSqlResult(this);
}

void CipherSqlDriver::attachResult(CipherSqlResult* result) const
{
    // The list is mutable because Qt creates results through a const driver. It does not own them:
    // a result takes itself out in its destructor.
    results.append(result);
}

void CipherSqlDriver::detachResult(CipherSqlResult* result) const
{
    results.removeAll(result);
}

// Has to run before anything is compiled or executed, as compiling may already read the schema
// from the encrypted file. The registry is asked only while the connection is marked fresh, so
// later statements cost one comparison; databases with an empty path are never looked up.
void CipherSqlDriver::beforeStatement() const
{
    if (member.use == KeyRegistry::Use::fresh && !member.path.isEmpty())
        KeyRegistry::instance().firstUse(member);
}

// Applies a key to this connection, or explains the refusal in `error` without touching the
// driver's last error. A database that others can reach gets its key through the registry, which
// can turn it down because of the connections already open.
bool CipherSqlDriver::runKeyStatement(const KeyStatement& statement, QSqlError& error)
{
    const QString failure = QStringLiteral("Unable to apply the key");
    if (!db) {
        error = QSqlError(failure, QStringLiteral("the database is not open"),
                          QSqlError::StatementError);
        return false;
    }
    if (statement.kind != KeyStatement::key) {
        error = QSqlError(failure, QStringLiteral("this key statement is refused: a key is set only by PRAGMA key = '...'"),
                          QSqlError::StatementError);
        return false;
    }
    if (member.path.isEmpty()) {
        // Private memory and temporary databases: no other connection
        // reaches them, so there is nothing to share.
        if (sqlite3_key_v2(db, "main", statement.keyText.constData(), statement.keyText.size())
            == SQLITE_OK)
            return true;
        error = sqliteError(db, failure, QSqlError::StatementError);
        return false;
    }
    const KeyRegistry::Verdict verdict = KeyRegistry::instance().offer(member, statement.keyText);
    switch (verdict) {
    case KeyRegistry::Verdict::accepted:
        return true;
    case KeyRegistry::Verdict::failed:
        error = sqliteError(db, failure, QSqlError::StatementError);
        return false;
    // Only the refusals arrive here. SQLite itself reported no error for them, so the text comes
    // from refusalText().
    default:
        error = QSqlError(failure, refusalText(verdict), QSqlError::StatementError);
        return false;
    }
}

// Runs a fixed statement without creating a result. On a closed connection it returns false and
// leaves the last error as it was.
bool CipherSqlDriver::execSimple(const char* sql, const QString& failure)
{
    if (!db)
        return false;
    beforeStatement();
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    setLastError(sqliteError(db, failure, QSqlError::TransactionError));
    return false;
}

bool CipherSqlDriver::beginTransaction()
{
    return execSimple("BEGIN", QStringLiteral("Unable to begin transaction"));
}

bool CipherSqlDriver::commitTransaction()
{
    return execSimple("COMMIT", QStringLiteral("Unable to commit transaction"));
}

bool CipherSqlDriver::rollbackTransaction()
{
    return execSimple("ROLLBACK", QStringLiteral("Unable to rollback transaction"));
}

// Reads a whole result into memory. A closed connection, a statement that does not compile and an
// empty result all give an empty list, so callers cannot tell them apart.
QVector<QVector<QVariant>> CipherSqlDriver::rowsOf(const QString& sql) const
{
    QVector<QVector<QVariant>> rows;
    if (!db)
        return rows;
    beforeStatement();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), text.size(), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rows;
    }
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            // The QVariant stays invalid, and toString() or toLongLong() on it give an empty
            // string or 0.
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                row[i] = static_cast<qlonglong>(sqlite3_column_int64(stmt, i));
                break;
            // Text, floating-point numbers and blobs are all read as text, which is enough for
            // names and declarations.
            default:
                row[i] = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                    sqlite3_column_bytes(stmt, i));
                break;
            }
        }
        rows.append(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

QStringList CipherSqlDriver::tables(QSql::TableType type) const
{
    QStringList names;
    QStringList kinds;
    // In LIKE an underscore matches any character, so it is escaped: otherwise a table named
    // "sqlite3games" would be taken for one of SQLite's own. Names that begin with "sqlite_" are
    // reserved by SQLite.
    if (type & QSql::Tables)
        kinds << QStringLiteral("type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    if (type & QSql::Views)
        kinds << QStringLiteral("type = 'view'");
    if (type & QSql::SystemTables) {
        // The schema table does not list itself, so it is added by hand. On a closed connection it
        // is the one name that can be returned.
        names << QStringLiteral("sqlite_master");
        kinds << QStringLiteral("type = 'table' AND name LIKE 'sqlite\\_%' ESCAPE '\\'");
    }
    if (kinds.isEmpty() || !db)
        return names;
    // Tables and views together give WHERE (type = 'table' AND ...) OR (type = 'view'); the
    // brackets keep each AND within its own kind. Ordering by rowid follows the schema table.
    const QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE (")
        + kinds.join(QStringLiteral(") OR (")) + QStringLiteral(") ORDER BY rowid");
    for (const QVector<QVariant>& row : rowsOf(sql))
        names << row.value(0).toString();
    return names;
}

QVector<QVector<QVariant>> CipherSqlDriver::tableInfo(const QString& tableName) const
{
    QString schema, table = tableName;
    if (!isIdentifierEscaped(table, TableName)) {
        const int dot = table.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            schema = table.left(dot);
            table = table.mid(dot + 1);
        }
    }
    QString sql = QStringLiteral("PRAGMA ");
    if (!schema.isEmpty())
        sql += escapeIdentifier(schema, TableName) + QLatin1Char('.');
    sql += QStringLiteral("table_info(") + escapeIdentifier(table, TableName) + QLatin1Char(')');
    // Columns: cid, name, type, notnull, dflt_value, pk.
    return rowsOf(sql);
}

QSqlRecord CipherSqlDriver::record(const QString& tableName) const
{
    QSqlRecord record;
    const QVector<QVector<QVariant>> columns = tableInfo(tableName);
    // The pk value is a column's place in the primary key, counted from 1, and 0 outside it. A key
    // over two columns gives a count of 2, and then neither column is marked as filled
    // automatically.
    const int keyColumns = int(std::count_if(columns.begin(), columns.end(),
        [](const QVector<QVariant>& c) { return c.value(5).toLongLong() > 0; }));
    for (const QVector<QVariant>& column : columns) {
        const QString declared = column.value(2).toString();
        QSqlField field(column.value(1).toString(), columnTypeOf(declared), tableName);
        field.setRequired(column.value(3).toLongLong() != 0);
        field.setDefaultValue(column.value(4));
        // A lone INTEGER PRIMARY KEY is the rowid: SQLite fills it.
        field.setAutoValue(keyColumns == 1 && column.value(5).toLongLong() > 0
                           && declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0);
        record.append(field);
    }
    return record;
}

// Lists the key columns in key order, not table order. For columns a, b with PRIMARY KEY (b, a)
// the pairs are {2, 0} and {1, 1}; sorted by position, they give b, then a. The second number
// indexes `fields`, which record() builds from the same rows in the same order.
QSqlIndex CipherSqlDriver::primaryIndex(const QString& tableName) const
{
    QSqlIndex index(tableName);
    const QSqlRecord fields = record(tableName);
    QVector<QPair<qlonglong, int>> keyColumns;
    const QVector<QVector<QVariant>> columns = tableInfo(tableName);
    for (int i = 0; i < columns.size(); ++i) {
        const qlonglong position = columns[i].value(5).toLongLong();
        if (position > 0)
            keyColumns.append({position, i});
    }
    std::sort(keyColumns.begin(), keyColumns.end());
    for (const auto& column : keyColumns)
        index.append(fields.field(column.second));
    return index;
}

QString CipherSqlDriver::escapeIdentifier(const QString& identifier, IdentifierType type) const
{
    if (identifier.isEmpty() || isIdentifierEscaped(identifier, type))
        return identifier;
    QString escaped = identifier;
    // Quotes are doubled before the dots are replaced, as the replacement brings in quotes of its
    // own that must stay single. So main.games becomes "main"."games", and a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    escaped.replace(QLatin1Char('.'), QLatin1String("\".\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QVariant CipherSqlDriver::handle() const
{
    return QVariant::fromValue(db);
}

}  // namespace kelbo
