// Statements, values and the Qt SQL interface of the encrypted driver.
#include "cipherdb.h"
#include "common/testdata.h"
#include "gamedb/sqlcipher/cipherdriver.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlResult>

#include <fstream>
#include <limits>

using cipherdb::Connection;

namespace {

QString tempFile(const qvgtest::TempDir& dir, const char* name)
{
    return QString::fromStdString(dir.file(name));
}

}  // namespace

TEST(CipherDriver, InstallsOnceAndOpens)
{
    // Called twice in a row because each Connection calls it again in its constructor, so a repeat
    // has to succeed and leave the driver available.
    EXPECT_TRUE(kelbo::installCipherDriver());
    EXPECT_TRUE(kelbo::installCipherDriver());
    EXPECT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLCIPHER")));
    Connection c(QStringLiteral(":memory:"));
    ASSERT_TRUE(c.db().isOpen()) << c.lastError().toStdString();
    EXPECT_FALSE(c.scalar(QStringLiteral("PRAGMA cipher_version")).toString().isEmpty());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT sqlite_version()")).toString().left(2),
              QStringLiteral("3."));
}

TEST(CipherDriver, HandleIsTheSqliteConnection)
{
    Connection c(QStringLiteral(":memory:"));
    const QVariant handle = c.db().driver()->handle();
    ASSERT_TRUE(handle.isValid());
    // Code that takes the raw handle out of the variant recognises it by this type name, so the
    // spelling is part of the interface.
    EXPECT_STREQ(handle.typeName(), "sqlite3*");
    // constData() points at the pointer stored in the variant, hence the extra dereference to
    // reach the sqlite3* itself.
    EXPECT_NE(*static_cast<void* const*>(handle.constData()), nullptr);

    QSqlQuery query(c.db());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT 1")));
    // The statement handle comes from the result of the query, so a statement has to be run first.
    EXPECT_STREQ(query.result()->handle().typeName(), "sqlite3_stmt*");
}

TEST(CipherDriver, NeverLoadsAnotherSqlite)
{
    Connection c(QStringLiteral(":memory:"));
    // Using the database before the maps are read makes sure that the library is loaded by then.
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE t(x)")));
    // Linux lists the mapped regions of the process here, one per line, with the path of the file
    // behind each.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    bool sqlcipher = false;
    while (std::getline(maps, line)) {
        // SQLCipher offers the same sqlite3_ function names as SQLite, so a second library in the
        // process could answer calls meant for the first.
        EXPECT_EQ(line.find("libsqlite3"), std::string::npos) << line;
        EXPECT_EQ(line.find("libqsqlite"), std::string::npos) << line;
        // A library is mapped in several regions; one matching line is enough.
        sqlcipher = sqlcipher || line.find("libsqlcipher") != std::string::npos;
    }
    EXPECT_TRUE(sqlcipher);
}

TEST(CipherDriver, MissingFileReadOnlyFailsToOpen)
{
    qvgtest::TempDir dir;
    // Read-only matters here: with the default options SQLite would create the missing file and
    // the open would succeed.
    Connection c(tempFile(dir, "absent.db"), QStringLiteral("QSQLITE_OPEN_READONLY"));
    EXPECT_FALSE(c.db().isOpen());
    EXPECT_TRUE(c.db().isOpenError());
    EXPECT_FALSE(c.db().lastError().text().isEmpty());
    // The failed attempt must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(tempFile(dir, "absent.db")));
}

// One value written through a bound parameter and read back. When expected is null, the test
// checks for NULL and returns before it looks at type.
struct ValueCase {
    const char* name;
    const char* declaration;
    QVariant value;        // bound into the column
    QVariant expected;     // read back
    QMetaType::Type type;  // of the value read back
};

class ValueRoundTrip : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueRoundTrip, BindsAndReadsBack)
{
    const ValueCase& c = GetParam();
    Connection db(QStringLiteral(":memory:"));
    // The declared type gives the column its affinity, which may convert on insert: the text 12
    // bound into an INTEGER column is stored as the integer 12.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t(v %1)").arg(QLatin1String(c.declaration))));
    QSqlQuery insert(db.db());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO t(v) VALUES(?)")));
    insert.addBindValue(c.value);
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();

    QSqlQuery select(db.db());
    // typeof() reports how SQLite stored the value, independently of the variant the driver makes
    // of it.
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT v, typeof(v) FROM t")));
    ASSERT_TRUE(select.next());
    const QVariant read = select.value(0);
    // Empty text and an empty blob are not null variants, so they go on to the checks below; only
    // the null cases take this branch.
    if (c.expected.isNull()) {
        EXPECT_TRUE(select.isNull(0));
        EXPECT_TRUE(read.isNull());
        EXPECT_EQ(select.value(1).toString(), QStringLiteral("null"));
        return;
    }
    EXPECT_FALSE(select.isNull(0));
    // Checked apart from the value, because QVariant's comparison converts between number types:
    // an int 42 would equal the expected qlonglong 42.
    EXPECT_EQ(read.userType(), int(c.type)) << read.typeName();
    EXPECT_EQ(read, c.expected) << read.toString().toStdString();
    // The table holds one row, so a second next() has to report the end.
    EXPECT_FALSE(select.next());
}

// Integers and bool come back as qlonglong, so true reads as 1, and both ends of the 64-bit range
// are covered. The blob gives its length of 9 because it begins with a zero byte. A null QString
// is stored as NULL, unlike an empty one. The final function makes the name field the test's
// suffix, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, ValueRoundTrip,
    ::testing::Values(
        ValueCase{"int", "INTEGER", QVariant(42), QVariant(qlonglong(42)), QMetaType::LongLong},
        ValueCase{"negative", "INTEGER", QVariant(-7), QVariant(qlonglong(-7)), QMetaType::LongLong},
        ValueCase{"max64", "INTEGER", QVariant(std::numeric_limits<qlonglong>::max()),
                  QVariant(std::numeric_limits<qlonglong>::max()), QMetaType::LongLong},
        ValueCase{"min64", "INTEGER", QVariant(std::numeric_limits<qlonglong>::min()),
                  QVariant(std::numeric_limits<qlonglong>::min()), QMetaType::LongLong},
        ValueCase{"bool", "INTEGER", QVariant(true), QVariant(qlonglong(1)), QMetaType::LongLong},
        ValueCase{"double", "REAL", QVariant(2.5e-300), QVariant(2.5e-300), QMetaType::Double},
        ValueCase{"pi", "REAL", QVariant(3.141592653589793), QVariant(3.141592653589793),
                  QMetaType::Double},
        ValueCase{"text", "TEXT", QVariant(QStringLiteral("Nimzowitsch")),
                  QVariant(QStringLiteral("Nimzowitsch")), QMetaType::QString},
        ValueCase{"utf8", "TEXT", QVariant(QString::fromUtf8("Réti – Алехин 象棋 ♞")),
                  QVariant(QString::fromUtf8("Réti – Алехин 象棋 ♞")), QMetaType::QString},
        ValueCase{"emptytext", "TEXT", QVariant(QString(QLatin1String(""))),
                  QVariant(QString(QLatin1String(""))), QMetaType::QString},
        ValueCase{"quotes", "TEXT", QVariant(QStringLiteral("it's \"x\"; DROP TABLE t")),
                  QVariant(QStringLiteral("it's \"x\"; DROP TABLE t")), QMetaType::QString},
        ValueCase{"blob", "BLOB", QVariant(QByteArray("\x00\x01\xff\x80 zero", 9)),
                  QVariant(QByteArray("\x00\x01\xff\x80 zero", 9)), QMetaType::QByteArray},
        ValueCase{"emptyblob", "BLOB", QVariant(QByteArray("", 0)), QVariant(QByteArray("", 0)),
                  QMetaType::QByteArray},
        ValueCase{"null", "TEXT", QVariant(), QVariant(), QMetaType::UnknownType},
        ValueCase{"nullstring", "INTEGER", QVariant(QString()), QVariant(), QMetaType::UnknownType},
        ValueCase{"textinint", "INTEGER", QVariant(QStringLiteral("12")), QVariant(qlonglong(12)),
                  QMetaType::LongLong}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// One statement run against a fresh three-row table. For a failing statement rowsAffected is not
// looked at.
struct StatementCase {
    const char* name;
    const char* sql;
    bool ok;
    int rowsAffected;  // -2: not checked
};

class StatementTable : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementTable, RunsOrFailsCleanly)
{
    const StatementCase& c = GetParam();
    Connection db(QStringLiteral(":memory:"));
    // UNIQUE is there for the case that inserts 'a' a second time; the rows below get the ids 1 to
    // 3.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE g(id INTEGER PRIMARY KEY, name TEXT UNIQUE)")));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO g(name) VALUES('a'),('b'),('c')")));
    QSqlQuery query(db.db());
    EXPECT_EQ(query.exec(QString::fromUtf8(c.sql)), c.ok) << query.lastError().text().toStdString();
    if (!c.ok) {
        EXPECT_TRUE(query.lastError().isValid());
        EXPECT_FALSE(query.lastError().text().isEmpty());
        // A failed statement must not leave the query looking as if it had a result.
        EXPECT_FALSE(query.isActive());
    } else if (c.rowsAffected != -2) {
        EXPECT_EQ(query.numRowsAffected(), c.rowsAffected);
    }
    // The connection stays usable after every case.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT 1")).isValid());
}

// The update matches ids 2 and 3, hence 2 rows. CREATE TABLE must report 0, not the 3 rows of the
// INSERT that filled the table. A semicolon followed by blanks is still one statement, but text
// after it makes a second and the whole is refused. A lone comment holds no statement and counts
// as a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementTable,
    ::testing::Values(
        StatementCase{"update", "UPDATE g SET name = name || 'x' WHERE id > 1", true, 2},
        StatementCase{"delete", "DELETE FROM g", true, 3},
        StatementCase{"deletenone", "DELETE FROM g WHERE id > 99", true, 0},
        StatementCase{"insert", "INSERT INTO g(name) VALUES('d')", true, 1},
        StatementCase{"create", "CREATE TABLE h(x)", true, 0},
        StatementCase{"select", "SELECT * FROM g", true, -2},
        StatementCase{"comment", "SELECT 1 -- trailing comment", true, -2},
        StatementCase{"semicolon", "SELECT 1;  ", true, -2},
        StatementCase{"syntax", "SELEC 1", false, 0},
        StatementCase{"notable", "SELECT * FROM nothere", false, 0},
        StatementCase{"unique", "INSERT INTO g(name) VALUES('a')", false, 0},
        StatementCase{"twostatements", "DELETE FROM g; DROP TABLE g", false, 0},
        StatementCase{"onlycomment", "-- nothing", false, 0}),
    [](const ::testing::TestParamInfo<StatementCase>& info) { return std::string(info.param.name); });

TEST(CipherDriver, TwoStatementsRunNeither)
{
    Connection db(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE g(x)")));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO g VALUES(1)")));
    EXPECT_FALSE(db.exec(QStringLiteral("DELETE FROM g; DROP TABLE g")));
    // Had only the DELETE run, the count would be 0; had both run, the table would be gone. 1
    // means that neither did.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM g")).toInt(), 1);
}

TEST(CipherDriver, NamedAndPositionalBinding)
{
    Connection db(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE p(a TEXT, b INTEGER, c TEXT)")));
    QSqlQuery insert(db.db());
    // :a stands twice, and one bound value fills both places. The ':c' inside quotes is text and
    // no placeholder, so the first row's third column reads x:c.
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO p VALUES(:a, :b, :a || ':c')")));
    // Bound in another order than they appear in the statement, which shows that names and not
    // positions decide.
    insert.bindValue(QStringLiteral(":b"), 7);
    insert.bindValue(QStringLiteral(":a"), QStringLiteral("x"));
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    // The same statement again with new values.
    insert.bindValue(QStringLiteral(":a"), QStringLiteral("y"));
    insert.bindValue(QStringLiteral(":b"), 8);
    ASSERT_TRUE(insert.exec());

    QSqlQuery positional(db.db());
    ASSERT_TRUE(positional.prepare(QStringLiteral("INSERT INTO p VALUES(?, ?, ?)")));
    positional.addBindValue(QStringLiteral("z"));
    positional.addBindValue(9);
    // An invalid variant is bound as NULL, which the listing below prints as NULL.
    positional.addBindValue(QVariant());
    ASSERT_TRUE(positional.exec());
    // Binding by index replaces the values of the previous run; indices start at 0.
    positional.bindValue(0, QStringLiteral("w"));
    positional.bindValue(1, 10);
    positional.bindValue(2, QStringLiteral("end"));
    ASSERT_TRUE(positional.exec());

    QSqlQuery select(db.db());
    // Sorting by b, which takes the values 7 to 10, gives the joined string a fixed order.
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT a, b, c FROM p ORDER BY b")));
    QStringList seen;
    while (select.next())
        seen << QStringLiteral("%1/%2/%3").arg(select.value(0).toString())
                    .arg(select.value(1).toLongLong())
                    .arg(select.isNull(2) ? QStringLiteral("NULL") : select.value(2).toString());
    EXPECT_EQ(seen.join(QLatin1Char(' ')),
              QStringLiteral("x/7/x:c y/8/y:c z/9/NULL w/10/end"));

    QSqlQuery missing(db.db());
    ASSERT_TRUE(missing.prepare(QStringLiteral("SELECT ? + ?")));
    // One value for two placeholders: exec() has to fail rather than take the missing one as NULL.
    missing.addBindValue(1);
    EXPECT_FALSE(missing.exec());
}

TEST(CipherDriver, BatchExecution)
{
    Connection db(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE b(x INTEGER, y TEXT)")));
    QSqlQuery insert(db.db());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO b VALUES(?, ?)")));
    // Each list is one column and not one row, so the lists must have equal length. The rows
    // become (1, a), (2, b) and (3, NULL), which gives the single NULL and the sum of 6 checked
    // below.
    insert.addBindValue(QVariantList{1, 2, 3});
    insert.addBindValue(QVariantList{QStringLiteral("a"), QStringLiteral("b"), QVariant()});
    ASSERT_TRUE(insert.execBatch()) << insert.lastError().text().toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM b WHERE y IS NULL")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT sum(x) FROM b")).toInt(), 6);
}

TEST(CipherDriver, LastInsertIdAndRowsAffected)
{
    Connection db(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE a(id INTEGER PRIMARY KEY, n TEXT)")));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE b(id INTEGER PRIMARY KEY, n TEXT)")));
    QSqlQuery query(db.db());
    // 5000000000 does not fit in 32 bits, so an id cut short on its way through the driver would
    // show.
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO a(id, n) VALUES(5000000000, 'x')")));
    EXPECT_EQ(query.lastInsertId(), QVariant(qlonglong(5000000000LL)));
    EXPECT_EQ(query.numRowsAffected(), 1);
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO a(n) VALUES('y')")));
    // With no id given, SQLite takes the largest one plus 1.
    EXPECT_EQ(query.lastInsertId().toLongLong(), 5000000001LL);
    // A first row of another table has the rowid 1 too.
    QSqlQuery other(db.db());
    ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO b(n) VALUES('z')")));
    EXPECT_EQ(other.lastInsertId().toLongLong(), 1);
    // Each query keeps its own figures.
    EXPECT_EQ(query.lastInsertId().toLongLong(), 5000000001LL);
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE a SET n = 'w'")));
    // The table a holds the rows x and y, and an UPDATE without WHERE counts both.
    EXPECT_EQ(query.numRowsAffected(), 2);
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE INDEX ia ON a(n)")));
    // SQLite keeps its change count and last rowid for the whole connection, and CREATE INDEX
    // resets neither. The query therefore has to report 0 rows and no id, not the figures of
    // earlier statements.
    EXPECT_EQ(query.numRowsAffected(), 0);
    EXPECT_FALSE(query.lastInsertId().isValid());
}

TEST(CipherDriver, Transactions)
{
    // A file and not :memory:, because the reader at the end is a second connection that has to
    // see the same data.
    qvgtest::TempDir dir;
    const QString path = tempFile(dir, "tx.db");
    Connection db(path);
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t(x)")));
    ASSERT_TRUE(db.db().transaction());
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES(1)")));
    ASSERT_TRUE(db.db().rollback());
    // The table was created before the transaction began, so it survives the rollback and only the
    // row is gone.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    ASSERT_TRUE(db.db().transaction());
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES(%1)").arg(i)));
    ASSERT_TRUE(db.db().commit());
    EXPECT_FALSE(db.db().commit());  // none open
    EXPECT_TRUE(db.db().lastError().isValid());

    Connection reader(path);
    // Only the 100 committed rows: the row inserted before the rollback must not reappear.
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 100);
}

TEST(CipherDriver, ForwardOnlyAndScrollableResults)
{
    Connection db(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE n(i INTEGER)")));
    // The recursion starts at 0 and adds 1 while i is below 9, so the table holds 0 to 9, and each
    // value equals its row index below.
    ASSERT_TRUE(db.exec(QStringLiteral(
        "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 9) "
        "INSERT INTO n SELECT i FROM c")));

    QSqlQuery scroll(db.db());
    ASSERT_TRUE(scroll.exec(QStringLiteral("SELECT i FROM n ORDER BY i")));
    // SQLite finds rows by stepping and does not know their number in advance, so the size is
    // reported as -1.
    EXPECT_EQ(scroll.size(), -1);
    ASSERT_TRUE(scroll.seek(6));
    EXPECT_EQ(scroll.value(0).toInt(), 6);
    // SQLite steps forward only, so going back depends on rows kept from earlier steps; that is
    // what a scrollable result offers over a forward-only one.
    ASSERT_TRUE(scroll.previous());
    EXPECT_EQ(scroll.value(0).toInt(), 5);
    ASSERT_TRUE(scroll.first());
    EXPECT_EQ(scroll.value(0).toInt(), 0);
    ASSERT_TRUE(scroll.last());
    EXPECT_EQ(scroll.at(), 9);
    EXPECT_EQ(scroll.value(0).toInt(), 9);
    EXPECT_FALSE(scroll.next());
    // Moving past the end leaves a special position, not index 10, and the seek that follows has
    // to find its way back from there.
    EXPECT_EQ(scroll.at(), int(QSql::AfterLastRow));
    ASSERT_TRUE(scroll.seek(2));
    EXPECT_EQ(scroll.value(0).toInt(), 2);
    // Ten rows have the indices 0 to 9, so 10 is just outside.
    EXPECT_FALSE(scroll.seek(10));

    QSqlQuery forward(db.db());
    // Has to be set before exec(), as it decides how the result is fetched.
    forward.setForwardOnly(true);
    ASSERT_TRUE(forward.exec(QStringLiteral("SELECT i FROM n ORDER BY i")));
    int sum = 0, count = 0;
    while (forward.next()) {
        // count is raised only at the end of the round, so it matches the zero-based position
        // here.
        EXPECT_EQ(forward.at(), count);
        sum += forward.value(0).toInt();
        ++count;
    }
    EXPECT_EQ(count, 10);
    EXPECT_EQ(sum, 45);

    // Run again to get back before the first row, since this result cannot go backwards. Jumping
    // ahead is still allowed, both to a given row and to the last.
    ASSERT_TRUE(forward.exec(QStringLiteral("SELECT i FROM n ORDER BY i")));
    ASSERT_TRUE(forward.seek(4));
    EXPECT_EQ(forward.value(0).toInt(), 4);
    ASSERT_TRUE(forward.last());
    EXPECT_EQ(forward.value(0).toInt(), 9);

    QSqlQuery empty(db.db());
    ASSERT_TRUE(empty.exec(QStringLiteral("SELECT i FROM n WHERE i < 0")));
    // A SELECT without rows is still a SELECT; only moving to a row fails.
    EXPECT_TRUE(empty.isSelect());
    EXPECT_FALSE(empty.next());
    EXPECT_FALSE(empty.last());
}

TEST(CipherDriver, PrecisionPolicies)
{
    Connection db(QStringLiteral(":memory:"));
    QSqlQuery query(db.db());
    // Set before exec(), so that the policy already holds when the row is fetched.
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionInt32);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT 12, 2.75")));
    ASSERT_TRUE(query.next());
    // Without the policy an integer column reads as LongLong, as the table of value cases shows.
    EXPECT_EQ(query.value(0).userType(), int(QMetaType::Int));
    // The fraction is cut off, not rounded: 2.75 gives 2.
    EXPECT_EQ(query.value(1).toInt(), 2);
    QSqlQuery wide(db.db());
    wide.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // This is 2 to the power 53 plus 1, the first whole number a double cannot hold. Had the
    // integer column gone through a double, it would read 9007199254740992.
    ASSERT_TRUE(wide.exec(QStringLiteral("SELECT 9007199254740993, 2.75")));
    ASSERT_TRUE(wide.next());
    EXPECT_EQ(wide.value(0).toLongLong(), 9007199254740993LL);
    EXPECT_EQ(wide.value(1).toDouble(), 2.75);
}

TEST(CipherDriver, TablesRecordAndPrimaryIndex)
{
    Connection db(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.exec(QStringLiteral(
        "CREATE TABLE Games(ID INTEGER PRIMARY KEY, WhiteID INTEGER NOT NULL, "
        "Result TEXT DEFAULT '*', Moves2 BLOB, Score REAL, Flag BOOLEAN, x)")));
    ASSERT_TRUE(db.exec(QStringLiteral(
        "CREATE TABLE Pair(a TEXT, b TEXT, c INTEGER, PRIMARY KEY(b, a))")));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE VIEW V AS SELECT ID FROM Games")));
    // AUTOINCREMENT makes SQLite create the table sqlite_sequence, which the system table list has
    // to show.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE Seq(id INTEGER PRIMARY KEY AUTOINCREMENT)")));

    // The whole list is compared: neither the view nor SQLite's own tables may be in it.
    EXPECT_EQ(db.db().tables(), (QStringList{QStringLiteral("Games"), QStringLiteral("Pair"),
                                             QStringLiteral("Seq")}));
    EXPECT_EQ(db.db().tables(QSql::Views), QStringList{QStringLiteral("V")});
    const QStringList system = db.db().tables(QSql::SystemTables);
    EXPECT_TRUE(system.contains(QStringLiteral("sqlite_master")));
    EXPECT_TRUE(system.contains(QStringLiteral("sqlite_sequence")));

    const QSqlRecord games = db.db().record(QStringLiteral("Games"));
    ASSERT_EQ(games.count(), 7);
    EXPECT_EQ(games.fieldName(0), QStringLiteral("ID"));
    // An INTEGER PRIMARY KEY column stands for the rowid, so SQLite fills it in when no value is
    // given.
    EXPECT_TRUE(games.field(0).isAutoValue());
    // The field types follow the declared column types, since the table has no rows to judge by.
    EXPECT_EQ(games.field(1).type(), QVariant::LongLong);
    EXPECT_EQ(games.field(1).requiredStatus(), QSqlField::Required);
    EXPECT_EQ(games.field(2).type(), QVariant::String);
    // The default is kept as SQL text, quotes included, so it is three characters long.
    EXPECT_EQ(games.field(2).defaultValue().toString(), QStringLiteral("'*'"));
    EXPECT_EQ(games.field(3).type(), QVariant::ByteArray);
    EXPECT_EQ(games.field(4).type(), QVariant::Double);
    EXPECT_EQ(games.field(5).type(), QVariant::Bool);
    // A schema prefix is split off and must lead to the same table.
    EXPECT_EQ(db.db().record(QStringLiteral("main.Games")).count(), 7);
    EXPECT_TRUE(db.db().record(QStringLiteral("NoSuchTable")).isEmpty());

    const QSqlIndex key = db.db().primaryIndex(QStringLiteral("Games"));
    ASSERT_EQ(key.count(), 1);
    EXPECT_EQ(key.fieldName(0), QStringLiteral("ID"));
    const QSqlIndex pair = db.db().primaryIndex(QStringLiteral("Pair"));
    ASSERT_EQ(pair.count(), 2);
    // The index follows the order of PRIMARY KEY(b, a), not that of the columns, where a comes
    // first.
    EXPECT_EQ(pair.fieldName(0), QStringLiteral("b"));
    EXPECT_EQ(pair.fieldName(1), QStringLiteral("a"));
    // Being part of a key is not enough to be filled in by SQLite: this column is TEXT.
    EXPECT_FALSE(db.db().record(QStringLiteral("Pair")).field(0).isAutoValue());

    QSqlQuery query(db.db());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT ID AS GID, Result, 1 + 1 AS two FROM Games")));
    // The record comes from the statement itself and is there without a call to next(), although
    // Games is empty.
    const QSqlRecord result = query.record();
    ASSERT_EQ(result.count(), 3);
    // An aliased column goes by its alias, while the table name below is that of the source table.
    EXPECT_EQ(result.fieldName(0), QStringLiteral("GID"));
    EXPECT_EQ(result.indexOf(QStringLiteral("two")), 2);
    EXPECT_EQ(result.field(1).tableName(), QStringLiteral("Games"));

    // A quote inside the name is doubled and the whole put in quotes: a"b becomes "a""b".
    EXPECT_EQ(db.db().driver()->escapeIdentifier(QStringLiteral("a\"b"), QSqlDriver::FieldName),
              QStringLiteral("\"a\"\"b\""));
}

TEST(CipherDriver, QueryModelShowsATable)
{
    Connection db(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE Players(ID INTEGER PRIMARY KEY, Name TEXT)")));
    ASSERT_TRUE(db.db().transaction());
    QSqlQuery insert(db.db());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO Players(Name) VALUES(?)")));
    // QSqlQueryModel fetches 255 rows at a time when the driver reports no size, so 700 rows take
    // several rounds.
    for (int i = 0; i < 700; ++i) {
        insert.addBindValue(QStringLiteral("Player %1").arg(i));
        ASSERT_TRUE(insert.exec());
    }
    ASSERT_TRUE(db.db().commit());

    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT ID, Name FROM Players ORDER BY ID"), db.db());
    ASSERT_FALSE(model.lastError().isValid()) << model.lastError().text().toStdString();
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // Without this loop rowCount() would cover only the rows fetched so far.
    while (model.canFetchMore())
        model.fetchMore();
    ASSERT_EQ(model.rowCount(), 700);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Player 0"));
    // Ids start at 1 and model rows at 0, so row 699 has the id 700. The names count from 0 and
    // match the row number.
    EXPECT_EQ(model.data(model.index(699, 0)).toLongLong(), 700);
    EXPECT_EQ(model.data(model.index(350, 1)).toString(), QStringLiteral("Player 350"));
    EXPECT_EQ(model.record(12).value(QStringLiteral("Name")).toString(),
              QStringLiteral("Player 12"));
}

TEST(CipherDriver, ClosingKeepsQueriesSafe)
{
    Connection db(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t(x)")));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES(1),(2)")));
    QSqlQuery query(db.db());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT x FROM t")));
    // The query stands on the first of two rows, so an unread row is left when the connection
    // closes.
    ASSERT_TRUE(query.next());
    db.db().close();
    // Closing ends the statement: next() has to fail although a second row existed.
    EXPECT_FALSE(query.next());
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT 1")));
    // Reopening :memory: gives a new, empty database without the table t, which is why the next
    // statement reads from no table.
    ASSERT_TRUE(db.db().open());
    // The same query object works on the reopened connection.
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT 2")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 2);
}

TEST(CipherDriver, QueriesOutliveTheirConnection)
{
    // Declared outside the block so that it is destroyed after the connection it runs on.
    QSqlQuery query;
    {
        Connection db(QStringLiteral(":memory:"));
        // Binds the outer query to the connection. The Connection destructor then closes and
        // removes that connection while the query still has a row to read.
        query = QSqlQuery(db.db());
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT 1 UNION ALL SELECT 2")));
        ASSERT_TRUE(query.next());
    }
    // (QSqlQuery itself must not exec once its driver is gone.)
    EXPECT_FALSE(query.next());
    // The query must have noticed that its statement ended with the connection.
    EXPECT_FALSE(query.isActive());
}
