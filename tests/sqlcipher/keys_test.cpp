// Keyed files: one key per open file, handed to every later connection.
#include "cipherdb.h"
#include "common/testdata.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

using cipherdb::Connection;

namespace {

// The explicit length keeps the closing NUL, which is the last of the header's 16 bytes; a length
// taken from the string would stop at 15.
const QByteArray plainHeader("SQLite format 3\0", 16);

// Makes a keyed file with a table of `rows` rows.
void makeKeyedFile(const QString& path, const QString& key, int rows = 50)
{
    // The key goes in before CREATE TABLE, so the file is keyed from its first page. The
    // connection closes on return, which lets callers take a checksum of a finished file and open
    // it again with no key remembered.
    Connection c(path);
    ASSERT_TRUE(c.db().isOpen()) << c.lastError().toStdString();
    ASSERT_TRUE(c.setKey(key)) << c.lastError().toStdString();
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE Games(ID INTEGER PRIMARY KEY, White TEXT)")));
    // One transaction around the loop spares a commit to disk for each row.
    ASSERT_TRUE(c.db().transaction());
    QSqlQuery insert(c.db());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO Games(White) VALUES(?)")));
    for (int i = 0; i < rows; ++i) {
        // Each exec() starts the positions over, so this binds the single placeholder again on
        // every round.
        insert.addBindValue(QStringLiteral("Player %1").arg(i));
        ASSERT_TRUE(insert.exec());
    }
    ASSERT_TRUE(c.db().commit());
}

std::string shellKey(const std::string& key)
{
    std::string quoted;
    for (char ch : key) {
        quoted += ch;
        if (ch == '\'')
            quoted += ch;
    }
    return "PRAGMA key = '" + quoted + "';";
}

}  // namespace

TEST(CipherKeys, KeyedFileHasNoPlainHeaderAndNeedsItsKey)
{
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("keyed.db"));
    // The quote in the key also exercises the doubling in setKey.
    makeKeyedFile(path, QStringLiteral("it's"));
    const QByteArray head = cipherdb::fileHead(dir.file("keyed.db"), 16);
    ASSERT_EQ(head.size(), 16);
    EXPECT_NE(head, plainHeader);
    const QByteArray before = cipherdb::fileChecksum(dir.file("keyed.db"));

    {
        // The block closes this connection before a wrong key is tried. While it stayed open, the
        // file's key would be remembered and setKey itself would refuse another one, instead of
        // accepting it and failing on the first read.
        Connection right(path);
        ASSERT_TRUE(right.setKey(QStringLiteral("it's")));
        EXPECT_EQ(right.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 50);
        EXPECT_EQ(right.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                  QStringLiteral("ok"));
    }
    // Near misses of it's: the quote dropped, the quote doubled as if the escaping had been kept
    // as part of the key, and the letter case changed.
    for (const QString& wrong : {QStringLiteral("its"), QStringLiteral("it''s"),
                                 QStringLiteral("IT'S")}) {
        Connection c(path);
        ASSERT_TRUE(c.db().isOpen());
        EXPECT_TRUE(c.setKey(wrong));  // a key is only known wrong when the file is read
        QSqlQuery query(c.db());
        EXPECT_FALSE(query.exec(QStringLiteral("SELECT count(*) FROM Games")));
        EXPECT_TRUE(query.lastError().isValid());
    }
    {
        // No key statement at all: the connection opens, but the first read fails and scalar()
        // gives an invalid value.
        Connection none(path);
        EXPECT_FALSE(none.scalar(QStringLiteral("SELECT count(*) FROM Games")).isValid());
    }
    // Neither reading with the right key nor failing with a wrong one may write to the file.
    EXPECT_EQ(cipherdb::fileChecksum(dir.file("keyed.db")), before);
}

TEST(CipherKeys, KeyedFileOpensInTheSqlcipherShell)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", sqlcipher);
    qvgtest::TempDir dir;
    const std::string file = dir.file("shell.db");
    makeKeyedFile(QString::fromStdString(file), QStringLiteral("it's"), 12);
    bool ok = false;
    const std::string out = cipherdb::runShell(
        sqlcipher, file,
        shellKey("it's") + "SELECT count(*), max(White) FROM Games; PRAGMA integrity_check;", &ok);
    EXPECT_TRUE(ok) << out;
    // max(White) compares text, so among Player 0 to Player 11 the greatest is Player 9, because
    // '9' sorts after '1'.
    EXPECT_EQ(out, "12|Player 9\nok\n");

    const std::string wrong = cipherdb::runShell(
        sqlcipher, file, shellKey("its") + "SELECT count(*) FROM Games;", &ok);
    // The shell's message can be searched for here because runShell merges standard error into the
    // returned output.
    EXPECT_NE(wrong.find("not a database"), std::string::npos) << wrong;

    // A key beyond ASCII is its UTF-8 bytes on both sides.
    const std::string utf8File = dir.file("utf8.db");
    makeKeyedFile(QString::fromStdString(utf8File), QString::fromUtf8("clé ♞ 'x'"), 3);
    const std::string utf8 = cipherdb::runShell(
        sqlcipher, utf8File, shellKey("clé ♞ 'x'") + "SELECT count(*) FROM Games;", &ok);
    EXPECT_EQ(utf8, "3\n");

    // And what the shell writes with a key, the driver reads with it.
    const std::string shellFile = dir.file("fromshell.db");
    // The file does not exist yet; the shell creates it, keyed from its first page.
    cipherdb::runShell(sqlcipher, shellFile,
                       shellKey("k") + "CREATE TABLE t(x); INSERT INTO t VALUES('from shell');",
                       &ok);
    ASSERT_TRUE(ok);
    Connection c(QString::fromStdString(shellFile));
    ASSERT_TRUE(c.setKey(QStringLiteral("k")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT x FROM t")).toString(), QStringLiteral("from shell"));
}

TEST(CipherKeys, UnkeyedFileIsPlainSqlite)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    const std::string file = dir.file("plain.db");
    {
        Connection c(QString::fromStdString(file));
        ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE t(x)")));
        // One row holds a blob with a zero byte and the other a letter beyond ASCII; the shell
        // counts both below.
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t VALUES(x'00ff'), ('é')")));
    }
    // Read after the block has closed the connection. The plain header is the opposite of what the
    // keyed file shows in the first test.
    EXPECT_EQ(cipherdb::fileHead(file, 16), plainHeader);
    bool ok = false;
    const std::string out =
        cipherdb::runShell(sqlite3, file, "PRAGMA integrity_check; SELECT count(*) FROM t;", &ok);
    EXPECT_TRUE(ok) << out;
    EXPECT_EQ(out, "ok\n2\n");
}

TEST(CipherKeys, LaterConnectionsGetTheKey)
{
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("clones.db"));
    makeKeyedFile(path, QStringLiteral("it's"), 30);

    // Stays open to the end of the test, because the key is remembered only while some connection
    // has the file open.
    Connection main(path);
    ASSERT_TRUE(main.setKey(QStringLiteral("it's")));
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 30);

    // A clone runs no key statement of its own.
    const QString cloneName = cipherdb::uniqueName();
    {
        // The clone copies the settings of main but opens a connection of its own, so the key has
        // to reach it through the driver.
        QSqlDatabase clone = QSqlDatabase::cloneDatabase(main.db(), cloneName);
        ASSERT_TRUE(clone.open());
        QSqlQuery query(clone);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM Games")))
            << query.lastError().text().toStdString();
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 30);
        // A clone writes under the file's key as well.
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Games(White) VALUES('clone')")));
    }
    // The braces have already destroyed the clone and its query; removeDatabase would otherwise
    // warn that the connection is still in use.
    QSqlDatabase::removeDatabase(cloneName);

    // A worker that repeats the key, and one without the shared cache.
    Connection worker(path);
    EXPECT_TRUE(worker.setKey(QStringLiteral("it's")));
    // The 30 rows of makeKeyedFile plus the one the clone inserted.
    EXPECT_EQ(worker.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 31);
    // Empty options drop QSQLITE_ENABLE_SHARED_CACHE, so this connection cannot borrow pages that
    // main has already decrypted: it reads the file itself and needs the key for that.
    Connection privateCache(path, QString());
    EXPECT_EQ(privateCache.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 31);

    // Opened when the key was not set yet: it gets it before its first statement.
    Connection early(path);
    Connection late(path);
    EXPECT_EQ(late.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 31);
}

TEST(CipherKeys, SecondKeyIsRefusedAndTheFileStaysIntact)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", sqlcipher);
    qvgtest::TempDir dir;
    const std::string file = dir.file("second.db");
    const QString path = QString::fromStdString(file);
    makeKeyedFile(path, QStringLiteral("first"), 20);
    const QByteArray before = cipherdb::fileChecksum(file);
    {
        Connection owner(path);
        ASSERT_TRUE(owner.setKey(QStringLiteral("first")));
        ASSERT_EQ(owner.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 20);

        Connection intruder(path);
        QSqlQuery query(intruder.db());
        // The literal is written out instead of going through setKey, so that the query object is
        // at hand for the checks on its error and its text.
        EXPECT_FALSE(query.exec(QStringLiteral("PRAGMA key = 'second'")));
        const QString error = query.lastError().text();
        EXPECT_TRUE(error.contains(QStringLiteral("another key"))) << error.toStdString();
        // Neither the offered key nor the one in force may appear in the error, and the query text
        // kept by QSqlQuery must not hold the offered one either.
        EXPECT_FALSE(error.contains(QStringLiteral("second")));
        EXPECT_FALSE(error.contains(QStringLiteral("first")));
        EXPECT_FALSE(query.lastQuery().contains(QStringLiteral("second")));

        // Its statements still run under the file's own key, and the owner's too.
        EXPECT_EQ(intruder.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 20);
        EXPECT_EQ(owner.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 20);

        // The same refusal for a prepared key statement, an empty key and the owner itself.
        QSqlQuery prepared(intruder.db());
        // prepare() takes this spelling, with its schema prefix and double quotes; the refusal
        // comes at exec(), when the statement would take effect.
        ASSERT_TRUE(prepared.prepare(QStringLiteral("PRAGMA main.key = \"second\"")));
        EXPECT_FALSE(prepared.exec());
        EXPECT_FALSE(prepared.executedQuery().contains(QStringLiteral("second")));
        // An empty key is a different key for a keyed file. On a file in use without one it is
        // accepted, as KeyAfterPlainUseIsRefused shows.
        EXPECT_FALSE(intruder.setKey(QString()));
        EXPECT_FALSE(owner.setKey(QStringLiteral("second")));
        // Repeating the key already in force is no change and succeeds, even right after a
        // refusal.
        EXPECT_TRUE(owner.setKey(QStringLiteral("first")));
    }
    // Taken after the block has closed both connections, so anything they would still write on
    // closing is included.
    EXPECT_EQ(cipherdb::fileChecksum(file), before);
    bool ok = false;
    const std::string out = cipherdb::runShell(
        sqlcipher, file, "PRAGMA key = 'first'; SELECT count(*) FROM Games; PRAGMA integrity_check;",
        &ok);
    // The shell opening the file with 'first' shows that the pages are still under the old key,
    // independently of the driver.
    EXPECT_EQ(out, "20\nok\n");
}

TEST(CipherKeys, KeyAfterPlainUseIsRefused)
{
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("plainfirst.db"));
    {
        Connection c(path);
        ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE t(x)")));
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t VALUES(1)")));
        // Encrypting pages of a plain file already in use would mix the two.
        EXPECT_FALSE(c.setKey(QStringLiteral("late")));
        EXPECT_TRUE(c.lastError().contains(QStringLiteral("before the first statement")));

        // This connection has run no statement of its own, so its refusal has another reason than
        // the one above: the file is already in use without a key.
        Connection other(path);
        EXPECT_FALSE(other.setKey(QStringLiteral("late")));
        EXPECT_TRUE(other.lastError().contains(QStringLiteral("without a key")));
        // An empty key agrees with the unkeyed state of the file, so it is accepted and changes
        // nothing.
        EXPECT_TRUE(other.setKey(QString()));
        EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    }
    EXPECT_EQ(cipherdb::fileHead(dir.file("plainfirst.db"), 16), plainHeader);
}

TEST(CipherKeys, OtherKeyStatementFormsAreRefused)
{
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("forms.db"));
    makeKeyedFile(path, QStringLiteral("k"), 3);
    const QByteArray before = cipherdb::fileChecksum(dir.file("forms.db"));
    {
        Connection c(path);
        // These change a key, give it in another form, name another schema, leave the value
        // unquoted or unterminated, or add a second statement. The count of 3 further down also
        // shows that the DROP TABLE did not run.
        for (const char* sql : {"PRAGMA rekey = 'x'", "pragma REKEY('x')", "PRAGMA hexkey = '00'",
                                "PRAGMA aux.key = 'k'", "PRAGMA key = k",
                                "PRAGMA key = 'k'; DROP TABLE Games", "/* c */ PRAGMA key = 'k"}) {
            // A fresh query for each statement, so that a recorded error can only belong to the
            // statement just run.
            QSqlQuery query(c.db());
            EXPECT_FALSE(query.exec(QString::fromLatin1(sql))) << sql;
            EXPECT_TRUE(query.lastError().isValid()) << sql;
        }
        // Accepted spellings of the one key statement.
        for (const char* sql : {"PRAGMA key = 'k'", " pragma KEY=\"k\"; ", "PRAGMA main.key('k')",
                                "-- key\nPRAGMA key = 'k' -- done"}) {
            // From the second spelling on, this repeats a key that c already holds. The first one
            // also shows that the refused statements before it did not count as use of the file,
            // since a key after such use would be refused.
            QSqlQuery query(c.db());
            EXPECT_TRUE(query.exec(QString::fromLatin1(sql)))
                << sql << ": " << query.lastError().text().toStdString();
        }
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 3);
    }
    EXPECT_EQ(cipherdb::fileChecksum(dir.file("forms.db")), before);
}

TEST(CipherKeys, KeyIsForgottenWhenTheLastConnectionCloses)
{
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("reopen.db"));
    makeKeyedFile(path, QStringLiteral("one"), 4);
    {
        Connection c(path);
        ASSERT_TRUE(c.setKey(QStringLiteral("one")));
        // Changing the key is refused even to a connection that has given the right one.
        ASSERT_TRUE(c.exec(QStringLiteral("PRAGMA rekey = 'x'")) == false);
    }
    Connection wrong(path);
    // Were 'one' still remembered, this call would fail as in
    // SecondKeyIsRefusedAndTheFileStaysIntact. It succeeds, and the mistake shows only when the
    // file is read.
    EXPECT_TRUE(wrong.setKey(QStringLiteral("two")));
    EXPECT_FALSE(wrong.scalar(QStringLiteral("SELECT count(*) FROM Games")).isValid());
}

TEST(CipherKeys, SharedMemoryDatabaseIsSeenByEveryConnection)
{
    // A URI name, so it needs QSQLITE_OPEN_URI, and connections meet in one database only with the
    // shared cache; the default sharedOptions carry both.
    const QString memory = QStringLiteral("file::memory:");
    // Has to outlive the others: a shared memory database disappears when its last connection
    // closes.
    Connection first(memory);
    ASSERT_TRUE(first.exec(QStringLiteral("CREATE TABLE Info(Name TEXT, Value TEXT)")));
    ASSERT_TRUE(first.exec(QStringLiteral("INSERT INTO Info VALUES('GameCount', '3')")));
    {
        Connection second(memory);
        EXPECT_EQ(second.scalar(QStringLiteral("SELECT Value FROM Info")).toString(),
                  QStringLiteral("3"));
        ASSERT_TRUE(second.exec(QStringLiteral("INSERT INTO Info VALUES('EPDCount', '0')")));
        const QString cloneName = cipherdb::uniqueName();
        {
            QSqlDatabase clone = QSqlDatabase::cloneDatabase(second.db(), cloneName);
            ASSERT_TRUE(clone.open());
            QSqlQuery query(clone);
            ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM Info")));
            ASSERT_TRUE(query.next());
            EXPECT_EQ(query.value(0).toInt(), 2);
        }
        QSqlDatabase::removeDatabase(cloneName);
    }
    // The row written by second is still there after second has closed, so both inserts count.
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT count(*) FROM Info")).toInt(), 2);

    // Without the shared cache each connection has its own memory database.
    Connection separate(memory, QStringLiteral("QSQLITE_OPEN_URI"));
    // The table does not exist in this database, so the statement fails and scalar() returns an
    // invalid value.
    EXPECT_FALSE(separate.scalar(QStringLiteral("SELECT count(*) FROM Info")).isValid());
    // This name is no URI, so the database stays private even though the default options ask for
    // the shared cache.
    Connection plainMemory(QStringLiteral(":memory:"));
    EXPECT_FALSE(plainMemory.scalar(QStringLiteral("SELECT count(*) FROM Info")).isValid());
}

TEST(CipherKeys, SameFileUnderAnotherPathSharesTheKey)
{
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("alias.db"));
    makeKeyedFile(path, QStringLiteral("k"), 5);
    ASSERT_EQ(::symlink(dir.file("alias.db").c_str(), dir.file("link.db").c_str()), 0);
    Connection owner(path);
    ASSERT_TRUE(owner.setKey(QStringLiteral("k")));
    // Differs from path twice, by the symbolic link and by the extra "/./", so comparing path
    // strings would not match the two.
    Connection viaLink(QString::fromStdString(dir.path()) + QStringLiteral("/./link.db"));
    // Refused at once, which shows that the file was recognised: for a file with no key in force,
    // a wrong key is accepted until the first read.
    EXPECT_FALSE(viaLink.setKey(QStringLiteral("other")));
    EXPECT_EQ(viaLink.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 5);
}

// Statements a user may type in any spelling SQLite takes: none sets or
// changes a key, with the file open twice, and the file stays as it was.
TEST(CipherKeys, KeyChangesInUserStatementsAreRefusedInEverySpelling)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", sqlcipher);
    qvgtest::TempDir dir;
    const std::string file = dir.file("guarded.db");
    const QString path = QString::fromStdString(file);
    const QString other = QString::fromStdString(dir.file("other.db"));
    makeKeyedFile(path, QStringLiteral("k"), 7);
    const QByteArray before = cipherdb::fileChecksum(file);
    struct Case {
        QString sql;
        bool guarded;  // refused by the guard, with its reason
    };
    // The spellings mix letter case, comments, EXPLAIN and the quoting styles SQLite takes for a
    // name: 'x', "x", `x` and [x]. ATTACH with a KEY clause is refused even for an empty key. The
    // entries marked false hold two statements; for them only the failure is checked, not its
    // wording.
    const Case refused[] = {
        {"PRAGMA 'rekey' = 'x'", true},
        {"PRAGMA main.\"hexrekey\" = '00'", true},
        {"  /* a */ PrAgMa\n`REKEY`('x')", true},
        {"EXPLAIN PRAGMA rekey = 'x'", true},
        {"PRAGMA [textrekey] = 'x'", true},
        {"PRAGMA 'key' = 'x'", true},
        {"ATTACH '" + other + "' AS o KEY 'x'", true},
        {"attach database '" + other + "' as o\n-- c\n key ''", true},
        {"ATTACH '" + other + "' AS o /* k */ KeY x'00'", true},
        {"SELECT 1; PRAGMA rekey = 'x'", false},
        {"PRAGMA key = 'k'; ATTACH '" + other + "' AS o KEY 'x'", false},
    };
    {
        Connection first(path);
        ASSERT_TRUE(first.setKey(QStringLiteral("k")));
        Connection second(path);
        for (const Case& c : refused) {
            // first has set the key itself and second has only received it; the refusal must not
            // depend on that.
            for (Connection* connection : {&first, &second}) {
                QSqlQuery query(connection->db());
                EXPECT_FALSE(query.exec(c.sql)) << c.sql.toStdString();
                const QString error = query.lastError().text();
                EXPECT_TRUE(query.lastError().isValid()) << c.sql.toStdString();
                if (c.guarded) {
                    EXPECT_TRUE(error.contains(QStringLiteral("is refused"))) << error.toStdString();
                }
                QSqlQuery prepared(connection->db());
                // The refusal may come from prepare() or from exec(). The && accepts either and
                // skips exec() when prepare() has failed.
                EXPECT_FALSE(prepared.prepare(c.sql) && prepared.exec()) << c.sql.toStdString();
            }
            EXPECT_EQ(first.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 7);
            EXPECT_EQ(second.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), 7);
        }
        // ATTACH without a key, and names that only look like the word, still run.
        EXPECT_TRUE(first.exec(QStringLiteral("ATTACH ':memory:' AS \"key\"")));
        // Here key is a quoted schema name and not the KEY clause, so the statement has to pass.
        EXPECT_TRUE(first.exec(QStringLiteral("DETACH \"key\"")));
        EXPECT_TRUE(first.exec(QStringLiteral("ATTACH ':memory:' AS keys")));
        EXPECT_EQ(first.scalar(QStringLiteral("SELECT count(*) FROM keys.sqlite_master")).toInt(), 0);
        EXPECT_TRUE(first.exec(QStringLiteral("DETACH keys")));
    }
    // A file here would mean that one of the refused ATTACH statements had reached SQLite.
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(cipherdb::fileChecksum(file), before);
    bool ok = false;
    EXPECT_EQ(cipherdb::runShell(sqlcipher, file,
                                 "PRAGMA key = 'k'; SELECT count(*) FROM Games; PRAGMA integrity_check;", &ok),
              "7\nok\n");
    EXPECT_TRUE(ok);
}
