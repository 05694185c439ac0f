// Connections on many threads at once: one connection per thread, one file key.
#include "cipherdb.h"
#include "common/testdata.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <thread>
#include <vector>

using cipherdb::Connection;

namespace {

// The last loop tries each file with the key of the next thread, so this must stay above one; with
// a single thread the wrong key would be the right one.
constexpr int threadCount = 8;
// Elo runs from 1 to this number, so the row count and the largest Elo both equal it.
constexpr int gameRows = 400;

// Sum of 1 to gameRows: 400 * 401 / 2 = 80200. The cast comes before the multiplication so that
// the product is computed in 64 bits.
qlonglong expectedSum()
{
    return qlonglong(gameRows) * (gameRows + 1) / 2;
}

}  // namespace

TEST(CipherThreads, ConnectionPerThreadOnOneKeyedFile)
{
    qvgtest::TempDir dir;
    const QString shared = QString::fromStdString(dir.file("shared.db"));
    {
        Connection c(shared);
        // The apostrophe is deliberate test data: placed in SQL text without escaping, it would
        // end the string literal early.
        ASSERT_TRUE(c.setKey(QStringLiteral("it's")));
        ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE Games(ID INTEGER PRIMARY KEY, Elo INTEGER)")));
        // The recursion emits 1 first and adds a row while i < 400, so the last value is 400
        // itself.
        ASSERT_TRUE(c.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Games(Elo) SELECT i FROM n").arg(gameRows)));
    }

    // The job's own connection stays open and reads while the workers run.
    Connection main(shared);
    ASSERT_TRUE(main.setKey(QStringLiteral("it's")));
    ASSERT_EQ(main.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), gameRows);

    // Workers report only through these counters, and the totals are compared after the joins,
    // when no thread can still change them.
    std::atomic<int> goodReads{0}, badReads{0}, refusedKeys{0}, ownFiles{0};
    // Start gate: workers spin on it until all threads exist, so that their connections really
    // overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The loop variable is captured by value because it changes while threads start. All else
        // is by reference and outlives the threads, which are joined before the locals go away.
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            // A worker's connection: the same path, the same key.
            Connection worker(shared);
            // A refused key ends the worker, which then also misses its 20 good reads and its own
            // file, so several totals fail together.
            if (!worker.setKey(QStringLiteral("it's"))) {
                ++badReads;
                return;
            }
            for (int round = 0; round < 20; ++round) {
                QSqlQuery query(worker.db());
                query.setForwardOnly(true);
                if (!query.exec(QStringLiteral("SELECT Elo FROM Games ORDER BY ID"))) {
                    ++badReads;
                    continue;
                }
                // Count and sum are both checked: the count catches missing rows, the sum catches
                // wrong values.
                qlonglong sum = 0;
                int rows = 0;
                while (query.next()) {
                    sum += query.value(0).toLongLong();
                    ++rows;
                }
                (rows == gameRows && sum == expectedSum() ? goodReads : badReads)++;

                // Short-lived connections come and go beside it.
                Connection passer(shared);
                // No setKey here, yet the read must succeed: a new connection to a path already
                // keyed by open connections is expected to work with that key. A failure adds a
                // bad read even if the round also counted a good one.
                if (passer.scalar(QStringLiteral("SELECT max(Elo) FROM Games")).toInt() != gameRows)
                    ++badReads;
                // True for rounds 0, 5, 10 and 15, so four refusals per thread. Here setKey itself
                // must fail, while main and worker hold the file open under the right key.
                if (round % 5 == 0) {
                    Connection intruder(shared);
                    if (!intruder.setKey(QStringLiteral("other")))
                        ++refusedKeys;
                }
            }
            // And a keyed file of the thread's own.
            const QString own = QString::fromStdString(dir.file("own" + std::to_string(t) + ".db"));
            {
                Connection writer(own);
                // The && chain stops at the first failure, and ok then skips the inserts and the
                // commit. One transaction around all 200 inserts saves a commit per row.
                bool ok = writer.setKey(QStringLiteral("key %1").arg(t))
                    && writer.exec(QStringLiteral("CREATE TABLE t(x)")) && writer.db().transaction();
                for (int i = 0; ok && i < 200; ++i)
                    ok = writer.exec(QStringLiteral("INSERT INTO t VALUES(%1)").arg(i));
                ok = ok && writer.db().commit();
                // Opened without a key while writer is still open, and after the commit, so it
                // must see all 200 rows.
                Connection reader(own);
                if (ok && reader.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt() == 200
                    && reader.scalar(QStringLiteral("PRAGMA integrity_check")).toString()
                           == QLatin1String("ok"))
                    ++ownFiles;
            }
        });
    }
    go = true;
    // EXPECT, not ASSERT: an early return here would destroy joinable threads, which ends the
    // whole program.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(main.scalar(QStringLiteral("SELECT sum(Elo) FROM Games")).toLongLong(),
                  expectedSum());
    for (std::thread& thread : threads)
        thread.join();

    // 8 threads with 20 rounds give 160 good reads; the refusals below come to 8 * 4 = 32.
    EXPECT_EQ(goodReads.load(), threadCount * 20);
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(refusedKeys.load(), threadCount * 4);
    EXPECT_EQ(ownFiles.load(), threadCount);
    EXPECT_EQ(main.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    for (int t = 0; t < threadCount; ++t) {
        Connection wrong(QString::fromStdString(dir.file("own" + std::to_string(t) + ".db")));
        // Thread 7's file is tried with key 0. With the workers' connections closed, setKey
        // accepts a wrong key, unlike the intruder above; the mismatch shows only in the read that
        // follows.
        ASSERT_TRUE(wrong.setKey(QStringLiteral("key %1").arg((t + 1) % threadCount)));
        EXPECT_FALSE(wrong.scalar(QStringLiteral("SELECT count(*) FROM t")).isValid());
    }
}

TEST(CipherThreads, WorkersKeyTheSharedMemoryDatabase)
{
    // A build into memory whose workers open it with the job's key.
    const QString memory = QStringLiteral("file::memory:");
    // An in-memory database lives only while a connection to it is open, so this one must stay
    // open until the end; workers that came later would otherwise find no Games table.
    Connection main(memory);
    ASSERT_TRUE(main.setKey(QStringLiteral("it's")));
    ASSERT_TRUE(main.exec(QStringLiteral("CREATE TABLE Games(ID INTEGER PRIMARY KEY, Elo INTEGER)")));
    ASSERT_TRUE(main.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Games(Elo) SELECT i FROM n").arg(gameRows)));

    std::atomic<int> goodReads{0}, badReads{0}, refusedKeys{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 10; ++round) {
                // Worker and intruder are opened and closed anew in each round, so connections
                // constantly join and leave the one database.
                Connection worker(memory);
                if (!worker.setKey(QStringLiteral("it's"))) {
                    ++badReads;
                    continue;
                }
                const bool good =
                    worker.scalar(QStringLiteral("SELECT sum(Elo) FROM Games")).toLongLong()
                    == expectedSum();
                (good ? goodReads : badReads)++;
                // Refused in every round rather than every fifth, hence 8 * 10 = 80 refusals, the
                // same total as the good reads.
                Connection intruder(memory);
                if (!intruder.setKey(QStringLiteral("other")))
                    ++refusedKeys;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(goodReads.load(), threadCount * 10);
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(refusedKeys.load(), threadCount * 10);
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT count(*) FROM Games")).toInt(), gameRows);
}
