// The writer thread of a database being built, fed by many workers at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QSqlDatabase>

#include <sqlite3.h>

#include "gamedb/dbcore.h"
#include "gamedb/dbwriter.h"
#include "gamedbtest.h"

using namespace gamedbtest;

namespace {

// A new game database with the columns ID and Moves, closed again.
bool makeEmptyDatabase(const QString& path)
{
    bool made = false;
    {
        QSqlDatabase db;
        made = kelbo::Builder::createDb_KELBO(db, quorvel::ChessVariant::standard, path, QString(), {"ID", "Moves"},
                                              QString());
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return made;
}

// The writer started on a new such database in dir; its file, or "" when it could not be made.
std::string startOnEmptyDatabase(kelbo::DbWriter& writer, qvgtest::TempDir& dir, const std::string& name)
{
    const std::string file = dir.file(name);
    const QString path = QString::fromStdString(file);
    if (!makeEmptyDatabase(path)) return {};
    writer.start(path, QString(), {"ID", "Moves"}, 1000);
    return file;
}

// A game of the columns ID and Moves with one comment.
void fillRow(kelbo::GameRow& row, const std::string& moves, const std::string& comment)
{
    row.idColumn = 0;
    row.values.resize(2);
    row.values[1].kind = kelbo::WriteValue::text;
    row.values[1].bytes = moves;
    row.addComment(1, comment.data(), comment.size());
}

}  // namespace

// Workers that find the queue full wait for room; whatever order they wake
// in, the writer stays until it is stopped and stores every row.  The rows
// are written, and numbered, in the order of their places in the input,
// whatever order the workers hand them in; a skipped place holds up nothing.
TEST(DbWriter, FullQueueWithManyWorkersStoresEveryRowInInputOrder)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const int workers = 8, rowsEach = 3000;
    for (size_t queued : {size_t(1), size_t(3)}) {
        SCOPED_TRACE(queued);
        kelbo::DbWriter writer;
        writer.maxQueued = queued;
        const std::string file = startOnEmptyDatabase(writer, dir, "rows" + std::to_string(queued) + ".kelbo.db3");
        ASSERT_FALSE(file.empty());
        std::atomic<uint64_t> nextOrder{0};
        std::mutex mutex;
        std::condition_variable allDone;
        int done = 0;
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back([&] {
                for (int i = 0; i < rowsEach; ++i) {
                    std::shared_ptr<kelbo::GameRow> held = writer.takeRow();
                    kelbo::GameRow& row = *held;
                    const uint64_t order = nextOrder++;
                    row.idColumn = 0;
                    row.values.resize(2);
                    row.values[1].kind = kelbo::WriteValue::text;
                    row.values[1].bytes = std::to_string(order);
                    if (order % 10 == 3) writer.skipGame(order, std::move(held));
                    else writer.addGame(order, std::move(held));
                }
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
                allDone.notify_all();
            });
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!allDone.wait_for(lock, std::chrono::minutes(2), [&] { return done == workers; })) {
                // The workers wait for a writer that has gone: nothing to join.
                std::fprintf(stderr, "the workers still wait for room after 2 minutes\n");
                std::abort();
            }
        }
        for (auto& t : threads) t.join();
        EXPECT_TRUE(writer.finish());
        const int kept = workers * rowsEach / 10 * 9;
        EXPECT_EQ(writer.storedGames.load(), kept);
        EXPECT_EQ(sqlite3Shell(shell, file, "SELECT count(*) FROM Games"), QString::number(kept));
        // Row ID n holds the nth place that was not skipped.
        EXPECT_EQ(sqlite3Shell(shell, file, "SELECT count(*) FROM Games WHERE CAST(Moves AS INTEGER) != "
                                            "(ID - 1) / 9 * 10 + (ID - 1) % 9 + ((ID - 1) % 9 >= 3)"),
                  "0");
    }
}

// A row longer than SQLite takes is skipped alone, counted, its ID and its
// comments going with it; the rows around it are stored as they are.
TEST(DbWriter, ARowTooLongForSqliteIsSkippedAloneWithItsComments)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    kelbo::DbWriter writer;
    const std::string file = startOnEmptyDatabase(writer, dir, "long.kelbo.db3");
    ASSERT_FALSE(file.empty());
    // The length limit of the writer's own connection, lowered for the test.
    writer.run([](QSqlDatabase& db) {
        sqlite3* handle = kelbo::DbCore::getHandle(db);
        return handle && sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 1000) >= 0;
    });
    const size_t lengths[] = {10, 2000, 20};
    for (uint64_t order = 0; order < 3; ++order) {
        std::shared_ptr<kelbo::GameRow> row = writer.takeRow();
        fillRow(*row, std::string(lengths[order], 'a' + static_cast<char>(order)), "note " + std::to_string(order));
        writer.addGame(order, std::move(row));
    }
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(writer.failedRows.load(), 1);
    EXPECT_EQ(writer.storedGames.load(), 2);
    EXPECT_EQ(writer.storedComments.load(), 2);
    EXPECT_EQ(sqlite3Shell(shell, file, "SELECT group_concat(ID || ':' || length(Moves)) FROM Games"), "1:10,3:20");
    EXPECT_EQ(sqlite3Shell(shell, file, "SELECT group_concat(GameID || ':' || Comment) FROM Comments"),
              "1:note 0,3:note 2");
}

// Rows go round between the writer and the workers: a row taken again holds
// nothing of the game it held before, whether that game was stored or its
// place was skipped with the row filled.
TEST(DbWriter, ARowTakenAgainHoldsNothingOfItsLastGame)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    kelbo::DbWriter writer;
    const std::string file = startOnEmptyDatabase(writer, dir, "reused.kelbo.db3");
    ASSERT_FALSE(file.empty());
    const uint64_t skipped = 101, stored = 1000;
    for (uint64_t order = 0; order < skipped; ++order) {
        std::shared_ptr<kelbo::GameRow> row = writer.takeRow();
        fillRow(*row, "junk", "junk");
        writer.skipGame(order, std::move(row));
    }
    // Every other game has no moves and no comment: whatever a reused row
    // held would show there.
    for (uint64_t order = skipped; order < skipped + stored; ++order) {
        std::shared_ptr<kelbo::GameRow> row = writer.takeRow();
        if (order % 2 == 0) {
            fillRow(*row, "m" + std::to_string(order), "m" + std::to_string(order));
        } else {
            row->idColumn = 0;
            row->values.resize(2);
        }
        writer.addGame(order, std::move(row));
        if (order % 300 == 0) {
            ASSERT_TRUE(writer.sync());
        }
    }
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(writer.storedGames.load(), static_cast<int64_t>(stored));
    EXPECT_EQ(writer.storedComments.load(), static_cast<int64_t>(stored / 2));
    // ID n is the game at place n + 100.
    EXPECT_EQ(sqlite3Shell(shell, file,
                           "SELECT count(*) FROM Games WHERE CASE WHEN (ID + 100) % 2 = 0 "
                           "THEN Moves IS NOT 'm' || (ID + 100) ELSE Moves IS NOT NULL END"),
              "0");
    EXPECT_EQ(sqlite3Shell(shell, file,
                           "SELECT count(*) FROM Comments JOIN Games ON Games.ID = Comments.GameID "
                           "WHERE Comment IS NOT Games.Moves"),
              "0");
    EXPECT_EQ(sqlite3Shell(shell, file, "SELECT count(*) FROM Comments"), QString::number(stored / 2));
}
