// The job base, the task pool and the job parameters.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "gamedb/core.h"
#include "gamedb/pararecord.h"
#include "gamedb/threadpool.h"

using namespace kelbo;

TEST(DbType, ByExtension)
{
    // Only the end of the path decides, in any letter case: "dir.pgn/x.kelbo.db3" is kelbo despite
    // the folder's name. A bare ".db3" names no kind of database and gives none.
    struct Case { const char* path; DbType type; } cases[] = {
        {"A.PGN", DbType::pgn},          {"x.db3", DbType::none},         {"x.kelbo.db3", DbType::kelbo},
        {"x.EPD.DB3", DbType::epdDb},    {"b.zlv.db3", DbType::zlv},      {"t.epd", DbType::epdText},
        {"notes.txt", DbType::none},     {"dir.pgn/x.kelbo.db3", DbType::kelbo}};
    for (const auto& c : cases) EXPECT_EQ(Core::getDbType(c.path), c.type) << c.path;
}

TEST(DbType, EnforceFileExtension)
{
    // The bool is the expected return value: whether the path was altered. A bare ".db3" is
    // replaced, so "data.DB3" becomes "data.kelbo.db3" and not "data.DB3.kelbo.db3"; an ending
    // that already fits keeps its letter case, as "list.EPD" does.
    struct Case { const char* path; DbType type; const char* result; bool changed; } cases[] = {
        {"data.DB3", DbType::kelbo, "data.kelbo.db3", true},
        {"data.kelbo.db3", DbType::kelbo, "data.kelbo.db3", false},
        {"games", DbType::kelbo, "games.kelbo.db3", true},
        {"list", DbType::epdText, "list.epd", true},
        {"list.EPD", DbType::epdText, "list.EPD", false},
        {"pos.db3", DbType::epdDb, "pos.epd.db3", true},
        {"x.pgn", DbType::pgn, "x.pgn", false},
        {"any.thing", DbType::none, "any.thing", false}};
    for (const auto& c : cases) {
        // The path is edited in place, so each case needs its own QString.
        QString p = c.path;
        EXPECT_EQ(Core::enforceFileExtension(p, c.type), c.changed) << c.path;
        EXPECT_EQ(p, QString(c.result)) << c.path;
    }
}

TEST(ThreadPool, ZeroThreadsIsHardwareCount)
{
    thread_pool pool(0);
    EXPECT_EQ(pool.get_thread_count(), thread_pool::availableThreads());
    pool.wait_for_tasks();   // idle: returns at once
}

// Pinned to one core (taskset, a cpuset), a build makes one worker, not one
// for every core of the machine that would take turns with its writer.
TEST(ThreadPool, AThreadHeldToOneCoreGetsOneWorker)
{
    uint32_t counted = 0, poolThreads = 0, jobThreads = 0;
    bool pinned = false;
    // Affinity set with pid 0 applies to the calling thread, so a thread of its own keeps the
    // narrowing away from the tests that run later. Threads started from it inherit the mask.
    std::thread pinnedThread([&] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        // Leaves pinned false, which fails the test after the join.
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return;
        // Core 0 may be outside the allowed set, and pinning to a core that is not allowed fails;
        // hence the search for the first allowed one.
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        pinned = sched_setaffinity(0, sizeof(one), &one) == 0;
        counted = thread_pool::availableThreads();
        thread_pool pool(0);
        poolThreads = pool.get_thread_count();
        struct Job : Core {} job;
        job.paraRecord.cpu = -1;
        job.createPool();
        jobThreads = job.pool() ? job.pool()->get_thread_count() : 0;
    });
    // The results are plain variables, so they may be read only after the join.
    pinnedThread.join();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(poolThreads, 1u);
    EXPECT_EQ(jobThreads, 1u);
}

TEST(ThreadPool, DestructorRunsEveryQueuedTask)
{
    std::atomic<int> ran{0};
    {
        // Nothing waits for the tasks here: the count reaches 10000 only if the destructor drains
        // the queue. The counter is declared outside the block so that it outlives the pool.
        thread_pool pool(2);
        for (int i = 0; i < 10000; ++i) pool.push_task([&ran] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 10000);
}

TEST(ThreadPool, ThrowingTaskKeepsWorker)
{
    // With a single worker, the second task can run only if that thread survived the exception of
    // the first.
    thread_pool pool(1);
    auto failed = pool.submit([] { throw std::runtime_error("boom"); });
    std::atomic<int> ran{0};
    auto ok = pool.submit([&ran](int n) { ran += n; }, 5);
    pool.wait_for_tasks();
    // The exception travels through the future and is rethrown here; a task without a return value
    // yields true instead.
    EXPECT_THROW(failed.get(), std::runtime_error);
    EXPECT_TRUE(ok.get());
    EXPECT_EQ(ran.load(), 5);
}

namespace {
struct Job : Core {};
}  // namespace

TEST(CorePool, SameCountKeepsPoolAndZeroMeansHardware)
{
    {
        Job a;
        a.paraRecord.cpu = 3;
        a.createPool();
        auto first = Core::sharedPool();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->get_thread_count(), 3u);
        // Asking again for the same count must also print nothing.
        testing::internal::CaptureStdout();
        a.createPool();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(Core::sharedPool(), first);
    }

    // Job a is gone by now, so its pool of three threads can give way to one of another size.
    Job b;
    b.paraRecord.cpu = 0;
    b.createPool();
    Job c;
    c.paraRecord.cpu = -1;
    c.createPool();
    EXPECT_EQ(b.pool(), c.pool());
    EXPECT_EQ(c.pool()->get_thread_count(), thread_pool::availableThreads());
}

TEST(CorePool, PoolInUseIsNotReplaced)
{
    Job a;
    a.paraRecord.cpu = 2;
    a.createPool();
    Job b;
    b.paraRecord.cpu = 2;
    b.createPool();
    ASSERT_EQ(a.pool(), b.pool());
    std::atomic<int> ran{0};
    a.isRunning = true;
    b.isRunning = true;
    for (int i = 0; i < 2000; ++i) {
        a.pool()->push_task([&ran] { ++ran; });
        b.pool()->push_task([&ran] { ++ran; });
    }
    // Another count while both jobs hold the pool: it stays.
    Job c;
    c.paraRecord.cpu = 5;
    c.createPool();
    EXPECT_EQ(c.pool(), a.pool());
    // The wait covers the whole shared pool, the tasks pushed through b included: 2000 + 2000.
    a.waitForPool();
    EXPECT_EQ(ran.load(), 4000);
}

TEST(CorePool, ThreadRecordPerThread)
{
    Job job;
    ThreadRecord* r1 = job.getThreadRecord();
    EXPECT_EQ(job.getThreadRecord(), r1);
    ThreadRecord* r2 = nullptr;
    // Joined at once, so r2 is set before the comparison.
    std::thread([&] { r2 = job.getThreadRecord(); }).join();
    EXPECT_NE(r1, r2);
}

TEST(CorePool, DestroyingJobWaitsForItsTasks)
{
    std::atomic<int> ran{0};
    {
        Job job;
        job.paraRecord.cpu = 2;
        job.createPool();
        for (int i = 0; i < 500; ++i)
            job.pool()->push_task([&ran, &job] {
                // The tasks read the job itself, so it must outlive them. Its running flag is
                // never set here, so each of the 500 tasks gets to the increment.
                if (job.isRunning) return;
                ++ran;
            });
    }
    EXPECT_EQ(ran.load(), 500);
}

TEST(ParaRecord, DefaultSettingsString)
{
    ParaRecord r;
    EXPECT_EQ(r.toSettingsString(),
              QString("flag:4;cpu:-1;elo:0;len:0;games:281474976710655;r:281474976710655;fields:Event, Site, Date, "
                      "Round, White, WhiteElo, Black, BlackElo, Result, TimeControl, ECO, PlyCount;inputlimit:0"));
    ParaRecord back;
    // Values other than the defaults, so that the equality below shows they were really read back.
    back.optionFlag = 0;
    back.gameNumberLimit = 1;
    back.resultNumberLimit = 2;
    back.setupFromSettingsString(r.toSettingsString());
    EXPECT_EQ(back.toSettingsString(), r.toSettingsString());
    EXPECT_EQ(back.gameNumberLimit, 281474976710655LL);
}

TEST(ParaRecord, ReadingSettingsString)
{
    // Parts without a colon and unknown names are skipped, and names are case-sensitive, so
    // "Flag:9" leaves 4. A number that cannot be read gives 0, not the default; of a repeated name
    // the last one wins. The game limits exceed 32 bits. Null fields are not compared.
    struct Case { const char* text; int flag; int cpu; long long games; const char* fields; } cases[] = {
        {"flag:5;cpu:3;bogus;x:1:2", 5, 3, 281474976710655LL, nullptr},
        {"flag:abc;cpu:7;cpu:8", 0, 8, 281474976710655LL, nullptr},
        {"games:1099511627776;fields:Event,Site", 4, -1, 1099511627776LL, "Event,Site"},
        {"", 4, -1, 281474976710655LL, nullptr},
        {"Flag:9", 4, -1, 281474976710655LL, nullptr}};
    for (const auto& c : cases) {
        ParaRecord r;
        r.setupFromSettingsString(c.text);
        EXPECT_EQ(r.optionFlag, c.flag) << c.text;
        EXPECT_EQ(r.cpu, c.cpu) << c.text;
        EXPECT_EQ(r.gameNumberLimit, c.games) << c.text;
        if (c.fields) {
            EXPECT_EQ(r.fields, QString(c.fields));
        }
    }
}

TEST(ParaRecord, FieldLists)
{
    // Spaces and commas both separate names, empty ones vanish, FEN is dropped and ID moves to the
    // front. The way back leaves out ID and FEN.
    EXPECT_EQ(ParaRecord::fields2List("Event Site,,FEN, ID,White"), QStringList({"ID", "Event", "Site", "White"}));
    EXPECT_EQ(ParaRecord::list2fields2({"ID", "Event", "FEN", "Site"}), QString("Event, Site"));
    ParaRecord r;
    // Semicolons and colons delimit the settings string itself, so they are removed from the field
    // names when it is written.
    r.fields = "Event;Site";
    EXPECT_TRUE(r.toSettingsString().contains("fields:EventSite;"));
    r.fields = "Ev:ent";
    EXPECT_TRUE(r.toSettingsString().contains("fields:Event;"));
}
