#include "gamedb/sqlcipher/ciphersqlresult.h"

#include "gamedb/sqlcipher/ciphersqldriver.h"
#include "gamedb/sqlcipher/sqltext.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>

#include <limits>
#include <sqlite3.h>

Q_DECLARE_OPAQUE_POINTER(sqlite3_stmt*)
Q_DECLARE_METATYPE(sqlite3_stmt*)

namespace kelbo {

namespace {

// Needs an open connection, and has to run before the statement is reset or finalized, as those
// calls can replace the message.
QSqlError statementError(sqlite3* db, const QString& driverText)
{
    return QSqlError(driverText, QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(sqlite3_extended_errcode(db)));
}

QSqlError plainError(const QString& driverText, const QString& databaseText)
{
    return QSqlError(driverText, databaseText, QSqlError::StatementError);
}

// Gives the type of an actual value, for columns such as count(*) that have no declared one. NULL
// tells nothing and stays invalid.
QVariant::Type storedType(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return QVariant::LongLong;
    case SQLITE_FLOAT:
        return QVariant::Double;
    case SQLITE_BLOB:
        return QVariant::ByteArray;
    case SQLITE_TEXT:
        return QVariant::String;
    default:
        return QVariant::Invalid;
    }
}

}  // namespace

CipherSqlResult::CipherSqlResult(const CipherSqlDriver* driver) : QSqlResult(driver)
{
    // Lets the driver reach this result when it closes, so that no statement outlives its
    // connection unnoticed.
    driver->attachResult(this);
}

CipherSqlResult::~CipherSqlResult()
{
    finalize();
    forgetKey();
    // The driver can be destroyed before its results; owner() is null then and there is no list to
    // leave.
    if (CipherSqlDriver* driver = owner())
        driver->detachResult(this);
}

CipherSqlDriver* CipherSqlResult::owner() const
{
    // QSqlResult tracks its driver's lifetime.
    return static_cast<CipherSqlDriver*>(const_cast<QSqlDriver*>(driver()));
}

QVariant CipherSqlResult::handle() const
{
    return QVariant::fromValue(stmt);
}

// Called by the driver while it closes. The object stays usable for Qt, but without a statement,
// and exec() then reports that the database is not open.
void CipherSqlResult::releaseStatement()
{
    finalize();
    forgetKey();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
}

void CipherSqlResult::forgetKey()
{
    pendingKey = KeyStatement();
}

// Goes back to the state without a statement and can be repeated, as `stmt` is cleared. The
// pending key is not touched: callers that want it gone also call forgetKey().
void CipherSqlResult::finalize()
{
    if (stmt) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    columns.clear();
    finished = true;
    haveLookahead = false;
    lookahead.clear();
    current.clear();
    rows.clear();
    rowsAffected = -1;
    insertId = QVariant();
}

bool CipherSqlResult::reset(const QString& query)
{
    finalize();
    forgetKey();
    // The text is examined before Qt gets to store it, so for a key statement the base class sees
    // hiddenText alone. The parsed key is dropped right after use, whether it was accepted or not.
    const KeyStatement key = parseKeyStatement(query.toUtf8());
    if (key.kind != KeyStatement::none) {
        setQuery(QString::fromLatin1(KeyStatement::hiddenText));
        pendingKey = key;
        const bool ok = runKeyStatement();
        forgetKey();
        return ok;
    }
    return compile(query) && run();
}

bool CipherSqlResult::savePrepare(const QString& query)
{
    finalize();
    forgetKey();
    const KeyStatement key = parseKeyStatement(query.toUtf8());
    if (key.kind == KeyStatement::none)
        return QSqlResult::savePrepare(query);
    // The base class keeps the text it is given: let it keep no key.
    pendingKey = key;
    // The base class stores this text and calls prepare() in turn, so pendingKey has to be set
    // before.
    return QSqlResult::savePrepare(QString::fromLatin1(KeyStatement::hiddenText));
}

bool CipherSqlResult::prepare(const QString& query)
{
    if (pendingKey.kind != KeyStatement::none)
        return true;
    finalize();
    return compile(query);
}

bool CipherSqlResult::exec()
{
    // The key is kept after this, so a prepared key statement can be executed again until the
    // query is replaced or released.
    if (pendingKey.kind != KeyStatement::none)
        return runKeyStatement();
    if (!owner() || !owner()->connection()) {
        setLastError(plainError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("the database is not open")));
        return false;
    }
    if (!stmt) {
        setLastError(plainError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("no statement is prepared")));
        return false;
    }
    // SQLite refuses to bind values to a statement that is still being stepped, so the reset comes
    // first. It leaves the old values in place, which is why they are cleared separately.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return bindValues() && run();
}

bool CipherSqlResult::runKeyStatement()
{
    setSelect(false);
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (!owner()) {
        setLastError(plainError(QStringLiteral("Unable to apply the key"),
                                QStringLiteral("the database is not open")));
        return false;
    }
    QSqlError error;
    if (!owner()->runKeyStatement(pendingKey, error)) {
        setLastError(error);
        return false;
    }
    // To Qt a key statement looks like a command that succeeded and changed no rows.
    rowsAffected = 0;
    setLastError(QSqlError());
    setActive(true);
    return true;
}

// Turns the text into `stmt` and describes its columns, without running it. On failure the last
// error is set and no statement is left behind.
bool CipherSqlResult::compile(const QString& query)
{
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    sqlite3* db = owner() ? owner()->connection() : nullptr;
    if (!db) {
        setLastError(plainError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("the database is not open")));
        return false;
    }
    // Has to come before the compile step, which reads the schema and so needs the key to be in
    // place.
    owner()->beforeStatement();
    const QByteArray text = query.toUtf8();
    const char* tail = nullptr;
    KeyGuard& guard = owner()->keyGuard();
    const int rc = guard.prepare(db, text, &stmt, &tail);
    if (rc != SQLITE_OK) {
        // When the guard turned the statement down, SQLite's own message would only say that it is
        // not authorized, so the guard's reason is shown instead.
        setLastError(rc == SQLITE_AUTH && !guard.refusal().isEmpty()
                         ? plainError(QStringLiteral("Unable to execute statement"), guard.refusal())
                         : statementError(db, QStringLiteral("Unable to execute statement")));
        finalize();
        return false;
    }
    // Text that is empty or just a comment compiles without an error but yields no statement.
    if (!stmt) {
        setLastError(plainError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("the query holds no statement")));
        return false;
    }
    const char* end = text.constData() + text.size();
    // SQLite compiles the first statement and points `tail` at the rest, inside `text`. "SELECT 1;
    // " passes, since blanks alone follow; "SELECT 1; SELECT 2" is refused instead of dropping the
    // second part silently.
    if (tail && skipSqlBlanks(tail, end) != end) {
        setLastError(plainError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("Unable to execute multiple statements at a time")));
        finalize();
        return false;
    }
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        // Expressions have no declared type: for SELECT count(*) the field starts as invalid, and
        // run() makes it LongLong from the first row.
        const char* declared = sqlite3_column_decltype(stmt, i);
        const QVariant::Type type =
            declared ? columnTypeOf(QString::fromUtf8(declared)) : QVariant::Invalid;
        const char* table = sqlite3_column_table_name(stmt, i);
        QSqlField field(QString::fromUtf8(sqlite3_column_name(stmt, i)), type,
                        table ? QString::fromUtf8(table) : QString());
        columns.append(field);
    }
    setSelect(count > 0);
    return true;
}

bool CipherSqlResult::bindValues()
{
    const QVector<QVariant>& values = boundValues();
    const int wanted = sqlite3_bind_parameter_count(stmt);
    // SQLite would treat a parameter without a value as NULL, so a wrong count is reported
    // instead.
    if (values.size() != wanted) {
        setLastError(plainError(QStringLiteral("Unable to bind parameters"),
                                QStringLiteral("Parameter count mismatch")));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        // SQLite counts parameters from 1, Qt's list from 0.
        const int index = i + 1;
        int rc = SQLITE_OK;
        // A null QString or QByteArray is stored as NULL, while an empty one that is not null goes
        // on as an empty text or blob.
        if (value.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            switch (value.userType()) {
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. It is needed
                // because `bytes` is gone before the statement runs.
                rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Bool:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong: {
                const qulonglong number = value.toULongLong();
                // SQLite's integers are signed with 64 bits. 9223372036854775807 still fits;
                // 9223372036854775808 is bound as a floating-point number, which keeps the size
                // but not every digit.
                if (number <= qulonglong(std::numeric_limits<qint64>::max()))
                    rc = sqlite3_bind_int64(stmt, index, qint64(number));
                else
                    rc = sqlite3_bind_double(stmt, index, double(number));
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, value.toDouble());
                break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_text64(stmt, index,
                    value.toDateTime().toString(Qt::ISODateWithMs).toUtf8().constData(), -1,
                    SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            case QMetaType::QTime:
                rc = sqlite3_bind_text64(stmt, index,
                    value.toTime().toString(Qt::ISODateWithMs).toUtf8().constData(), -1,
                    SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setLastError(statementError(owner()->connection(),
                                        QStringLiteral("Unable to bind parameters")));
            return false;
        }
    }
    return true;
}

// Starts the statement with one step, at execution and not at the first fetch. Commands do their
// work in that step, and a failure shows up as a failed exec(). The row it may deliver is kept for
// nextRow().
bool CipherSqlResult::run()
{
    sqlite3* db = owner()->connection();
    rows.clear();
    current.clear();
    lookahead.clear();
    haveLookahead = false;
    finished = false;
    rowsAffected = -1;
    insertId = QVariant();
    setAt(QSql::BeforeFirstRow);

    const int changesBefore = sqlite3_total_changes(db);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        readRow(lookahead);
        haveLookahead = true;
        // Columns without a declared type take the type of their first value.
        for (int i = 0; i < columns.count(); ++i) {
            // The type stays with the field for later executions of the same statement, since
            // compile() alone rebuilds the columns. If the first value is NULL, the next execution
            // tries again.
            if (columns.field(i).type() == QVariant::Invalid) {
                QSqlField field = columns.field(i);
                field.setType(storedType(sqlite3_column_type(stmt, i)));
                columns.replace(i, field);
            }
        }
    } else if (rc == SQLITE_DONE) {
        // A query without rows also ends here: nothing is in `lookahead`, so the first fetch fails
        // at once.
        finished = true;
        sqlite3_reset(stmt);
    } else {
        // The error is taken before the reset.
        setLastError(statementError(db, QStringLiteral("Unable to fetch row")));
        sqlite3_reset(stmt);
        finished = true;
        setActive(false);
        return false;
    }
    if (sqlite3_column_count(stmt) == 0) {
        // sqlite3_changes() and the last rowid keep their values from earlier statements. The
        // running total shows whether this one changed anything: after an INSERT of 3 rows, a
        // CREATE TABLE reports 0 and not 3.
        const bool changed = sqlite3_total_changes(db) != changesBefore;
        rowsAffected = changed ? sqlite3_changes(db) : 0;
        const sqlite3_int64 rowid = sqlite3_last_insert_rowid(db);
        if (changed && rowid != 0)
            insertId = static_cast<qlonglong>(rowid);
    }
    setSelect(sqlite3_column_count(stmt) > 0);
    setLastError(QSqlError());
    setActive(true);
    return true;
}

// Copies the row out of SQLite, whose buffers are valid only until the next step or reset. Values
// are read in their stored type, so no conversion disturbs the type that run() asks for
// afterwards.
void CipherSqlResult::readRow(Row& row)
{
    const int count = sqlite3_column_count(stmt);
    row.resize(count);
    for (int i = 0; i < count; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            row[i] = static_cast<qlonglong>(sqlite3_column_int64(stmt, i));
            break;
        case SQLITE_FLOAT:
            row[i] = sqlite3_column_double(stmt, i);
            break;
        case SQLITE_BLOB: {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            const int size = sqlite3_column_bytes(stmt, i);
            // An empty BLOB stays distinct from NULL.
            row[i] = bytes ? QByteArray(bytes, size) : QByteArray("", 0);
            break;
        }
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            // Asked for after the text, so that it is the length in bytes of that UTF-8 form.
            const int size = sqlite3_column_bytes(stmt, i);
            QString value = QString::fromUtf8(text, size);
            // Keeps an empty text apart from NULL, which isNull() would otherwise report.
            row[i] = value.isNull() ? QString(QLatin1String("")) : value;
            break;
        }
        default:
            // A NULL still carries the column's type, where it is known.
            row[i] = QVariant(columns.field(i).type());
            break;
        }
    }
}

// The one place where rows after the first come from. At the end or on an error it returns false
// and leaves `row` alone; an error is told apart by the last error.
bool CipherSqlResult::nextRow(Row& row)
{
    if (haveLookahead) {
        row = std::move(lookahead);
        lookahead.clear();
        haveLookahead = false;
        return true;
    }
    // `finished` must be tested, because stepping a statement that was reset would run the query
    // again from its first row.
    if (finished || !stmt)
        return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        readRow(row);
        return true;
    }
    finished = true;
    if (rc != SQLITE_DONE)
        setLastError(statementError(owner()->connection(), QStringLiteral("Unable to fetch row")));
    // Ends the statement's read transaction.
    sqlite3_reset(stmt);
    return false;
}

bool CipherSqlResult::fetch(int row)
{
    if (!isActive() || !isSelect() || row < 0)
        return false;
    if (isForwardOnly()) {
        // Rows already passed are gone, so a target behind the cursor fails. Asking for the
        // current row again succeeds without a step.
        if (at() == QSql::AfterLastRow || (at() >= 0 && row < at()))
            return false;
        // BeforeFirstRow is -1, so fetch(0) reads one row. From row 2, fetch(5) reads rows 3, 4
        // and 5, each overwriting `current`.
        int position = at();
        while (position < row) {
            if (!nextRow(current)) {
                current.clear();
                setAt(QSql::AfterLastRow);
                return false;
            }
            ++position;
        }
        setAt(row);
        return true;
    }
    // Reads just as far as needed: with 2 rows stored, fetch(4) reads three more. Rows stored
    // before a failed fetch are kept, so the cursor can still go back to them.
    while (rows.size() <= row) {
        Row next;
        if (!nextRow(next)) {
            setAt(QSql::AfterLastRow);
            return false;
        }
        rows.append(std::move(next));
    }
    setAt(row);
    return true;
}

bool CipherSqlResult::fetchNext()
{
    // Both positions outside the rows are negative.
    return fetch(at() < 0 ? 0 : at() + 1);
}

bool CipherSqlResult::fetchPrevious()
{
    if (isForwardOnly() || at() <= 0)
        return false;
    return fetch(at() - 1);
}

bool CipherSqlResult::fetchFirst()
{
    // On row 0 the call still succeeds, as that row is the one in `current`.
    if (isForwardOnly() && at() > 0)
        return false;
    return fetch(0);
}

bool CipherSqlResult::fetchLast()
{
    if (!isActive() || !isSelect())
        return false;
    if (isForwardOnly()) {
        if (at() == QSql::AfterLastRow)
            return false;
        Row next;
        // Counts on from the cursor: from -1, three rows end at position 2. If the cursor already
        // stands on the last row, nothing moves and the call still succeeds.
        int position = at();
        bool moved = false;
        while (nextRow(next)) {
            current = std::move(next);
            ++position;
            moved = true;
        }
        if (!moved && position < 0)
            return false;
        setAt(position);
        return true;
    }
    Row next;
    // The number of rows is not known in advance, so the whole rest of the result is read into
    // memory to find the last one.
    while (nextRow(next))
        rows.append(std::move(next));
    if (rows.isEmpty())
        return false;
    setAt(rows.size() - 1);
    return true;
}

const CipherSqlResult::Row* CipherSqlResult::currentRow() const
{
    // Covers the positions before the first and after the last row. The returned pointer holds
    // only until the next fetch or run.
    if (at() < 0)
        return nullptr;
    if (isForwardOnly())
        return &current;
    return at() < rows.size() ? &rows[at()] : nullptr;
}

QVariant CipherSqlResult::data(int field)
{
    const Row* row = currentRow();
    if (!row || field < 0 || field >= row->size())
        return QVariant();
    const QVariant& value = row->at(field);
    if (value.isNull())
        return value;
    const QSql::NumericalPrecisionPolicy policy = numericalPrecisionPolicy();
    switch (value.userType()) {
    case QMetaType::LongLong:
        // Integers are exact in every policy but the 32-bit one.
        if (policy == QSql::LowPrecisionInt32)
            return value.toInt();
        return value;
    case QMetaType::Double:
        // The integer policies drop the fraction.
        if (policy == QSql::LowPrecisionInt32)
            return int(value.toDouble());
        // For example, 2.9 becomes 2 here, while an integer column stays an integer even under the
        // floating-point policy.
        if (policy == QSql::LowPrecisionInt64)
            return qlonglong(value.toDouble());
        return value;
    default:
        return value;
    }
}

bool CipherSqlResult::isNull(int field)
{
    const Row* row = currentRow();
    // A missing row or field counts as NULL, just as data() gives an invalid value for it.
    return !row || field < 0 || field >= row->size() || row->at(field).isNull();
}

int CipherSqlResult::size()
{
    // Means unknown: SQLite finds rows while stepping and has no count beforehand.
    return -1;
}

int CipherSqlResult::numRowsAffected()
{
    // For a query this is -1, as run() sets a count just for statements without columns.
    return rowsAffected;
}

QVariant CipherSqlResult::lastInsertId() const
{
    return insertId;
}

QSqlRecord CipherSqlResult::record() const
{
    return isActive() && isSelect() ? columns : QSqlRecord();
}

// Stops a query early but keeps it compiled, so exec() can run it again. The reset frees its read
// lock, and `finished` keeps nextRow() from starting the statement over.
void CipherSqlResult::detachFromResultSet()
{
    if (stmt)
        sqlite3_reset(stmt);
    finished = true;
    haveLookahead = false;
    lookahead.clear();
}

}  // namespace kelbo
