// The checksum pass over the registry's tables: the shared real tables,
// synthetic good and damaged files, folders searched in order, blocks and
// hashing threads, files too large for the chunk-hash buffer, little memory
// left, files changed under the check and a stop in the middle of a file.
#include <QSignalSpy>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <system_error>

#include "book/syzygy/cityhash.h"
#include "book/syzygy/syzygytablebase.h"
#include "common/guiapp.h"
#include "common/testdata.h"
#include "prefs/syzygy/egtbfiletablemodel.h"
#include "prefs/syzygy/syzygyinfothread.h"
#include "syzygy_tables.h"

namespace {

using TB = Tablebase::SyzygyTablebase;
using syzygyfiles::chunkBytes;
using syzygyfiles::flagsOf;
using syzygyfiles::writeTable;

constexpr int32_t wdlGood = 0x6, wdlFailed = 0xA, dtzGood = 0x60000, dtzFailed = 0xA0000;

// Each test registers its own folders and leaves no registration behind;
// the block size and the thread starter come back as they were.
class SyzygyChecksum : public testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        TB::tb_init("<empty>");
        savedStarter = SyzygyInfoThread::threadStarter;
        savedChunksPerBlock = SyzygyInfoThread::chunksPerBlock;
    }
    void TearDown() override
    {
        SyzygyInfoThread::threadStarter = savedStarter;
        SyzygyInfoThread::chunksPerBlock = savedChunksPerBlock;
        TB::tb_free();
    }

    // One pass on its own thread, waited for.
    static void runPass(int threads)
    {
        SyzygyInfoThread pass(threads);
        pass.running = true;
        pass.start();
        ASSERT_TRUE(pass.waitForPass(120000));
    }

    // Counts the hashing threads started.
    void countStarts()
    {
        starts = 0;
        SyzygyInfoThread::threadStarter = [this](std::function<void()> work) {
            starts++;
            return std::thread(std::move(work));
        };
    }

    SyzygyInfoThread::ThreadStarter savedStarter;
    int32_t savedChunksPerBlock = 100;
    std::atomic<int> starts{0};
    qvgtest::TempDir a, b;
};

TEST_F(SyzygyChecksum, SharedTablesAreAllGood)
{
    QVG_REQUIRE_DATA("syzygy", folder);
    TB::tb_init(folder);
    runPass(2);
    EXPECT_EQ(SyzygyInfoThread::filesChecked, 70);
    EXPECT_EQ(SyzygyInfoThread::filesGood, 70);
    EXPECT_EQ(SyzygyInfoThread::filesFailed, 0);
    int good = 0;
    std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyInfoVec) {
        if ((info.flags & 0x10001) != 0x10001) continue;
        good++;
        EXPECT_EQ(EgtbFileTableModel::checksumText(info.flags), "Good") << info.name;
        for (const char* suffix : {".rtbw", ".rtbz"}) {
            EXPECT_EQ(Tablebase::syzygyVerifyFile(folder + "/" + info.name + suffix), 1) << info.name << suffix;
        }
    }
    EXPECT_EQ(good, 35);
}

// Good, damaged, unreadable sizes, a DTZ file in the second folder and a
// file in both folders (checked once, in the first).
TEST_F(SyzygyChecksum, SyntheticFilesAndFolderOrder)
{
    ASSERT_TRUE(writeTable(a.file("KQvK.rtbw"), 64 * 5));
    ASSERT_TRUE(writeTable(a.file("KQvK.rtbz"), 64 * 9));
    ASSERT_TRUE(syzygyfiles::flipByte(a.file("KQvK.rtbz"), 100));
    ASSERT_TRUE(syzygyfiles::writeZeros(a.file("KRvK.rtbw"), 1000));
    ASSERT_TRUE(writeTable(a.file("KBvK.rtbw"), 0));   // 16 bytes: the checksum of nothing
    ASSERT_TRUE(writeTable(b.file("KBvK.rtbz"), 128));
    ASSERT_TRUE(writeTable(a.file("KNvK.rtbw"), 64));
    ASSERT_TRUE(writeTable(b.file("KNvK.rtbw"), 64, false));
    ASSERT_TRUE(writeTable(a.file("KPvK.rtbw"), 64, false));
    TB::tb_init(a.path() + ":" + b.path());

    runPass(2);
    const struct {
        const char* name;
        int32_t verdicts;
    } cases[] = {
        {"KQvK", wdlGood | dtzFailed}, {"KRvK", wdlFailed},  {"KBvK", wdlGood | dtzGood},
        {"KNvK", wdlGood},             {"KPvK", wdlFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flagsOf(c.name) & 0xFEFEFE, c.verdicts);
    }
    EXPECT_EQ(SyzygyInfoThread::filesChecked, 7);
    EXPECT_EQ(SyzygyInfoThread::filesGood, 4);
    EXPECT_EQ(SyzygyInfoThread::filesFailed, 3);
    // The verifier of the registry agrees on every file checked.
    EXPECT_EQ(Tablebase::syzygyVerifyFile(a.file("KQvK.rtbw")), 1);
    EXPECT_EQ(Tablebase::syzygyVerifyFile(a.file("KQvK.rtbz")), 0);
    EXPECT_EQ(Tablebase::syzygyVerifyFile(a.file("KBvK.rtbw")), 1);
}

TEST_F(SyzygyChecksum, EmptyRegistryEndsAtOnce)
{
    SyzygyInfoThread pass(2);
    QSignalSpy files(&pass, &SyzygyInfoThread::signalCompleteOneFile);
    QSignalSpy finished(&pass, &SyzygyInfoThread::signalFinished);
    pass.running = true;
    pass.run();
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(SyzygyInfoThread::filesChecked, 0);
}

// Two chunks hashed on 1, 3 and 600 threads (clamped to 512; a thread
// starts only for a share that holds chunks); a table whose chunks are out
// of order fails.
TEST_F(SyzygyChecksum, MultiChunkTableOnOneThreeAndSixHundredThreads)
{
    const uint64_t data = chunkBytes + 64;
    ASSERT_TRUE(writeTable(a.file("KQvK.rtbw"), data));
    ASSERT_TRUE(writeTable(a.file("KRvK.rtbw"), data, true, 8));
    // KRvK's chunks exchange their markers: the same bytes in another order.
    {
        std::fstream f(a.file("KRvK.rtbw"), std::ios::in | std::ios::out | std::ios::binary);
        char m0[8], m1[8];
        f.read(m0, 8);
        f.seekg(std::streamoff(chunkBytes));
        f.read(m1, 8);
        f.seekp(0);
        f.write(m1, 8);
        f.seekp(std::streamoff(chunkBytes));
        f.write(m0, 8);
    }
    TB::tb_init(a.path());
    const struct {
        int threads;
        int used;
        int started;   // over both files
    } cases[] = {{1, 1, 0}, {3, 3, 2}, {600, 512, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threads);
        countStarts();
        SyzygyInfoThread pass(c.threads);
        pass.running = true;
        pass.start();
        ASSERT_TRUE(pass.waitForPass(60000));
        EXPECT_EQ(pass.threadCnt, c.used);
        EXPECT_EQ(starts.load(), c.started);
        EXPECT_EQ(flagsOf("KQvK") & 0xE, wdlGood);
        EXPECT_EQ(flagsOf("KRvK") & 0xE, wdlFailed);
    }
}

// With one chunk per block, a file of one chunk and 64 bytes has two blocks
// read from the file; a byte changed in the second block is found.
TEST_F(SyzygyChecksum, TwoBlocksReadOneAtATime)
{
    SyzygyInfoThread::chunksPerBlock = 1;
    ASSERT_TRUE(writeTable(a.file("KQvK.rtbw"), chunkBytes + 64));
    ASSERT_TRUE(writeTable(a.file("KRvK.rtbw"), chunkBytes + 64));
    ASSERT_TRUE(syzygyfiles::flipByte(a.file("KRvK.rtbw"), chunkBytes + 10));
    ASSERT_TRUE(writeTable(a.file("KBvK.rtbw"), chunkBytes));   // one whole block, read from the file
    TB::tb_init(a.path());
    runPass(3);
    EXPECT_EQ(flagsOf("KQvK") & 0xE, wdlGood);
    EXPECT_EQ(flagsOf("KRvK") & 0xE, wdlFailed);
    EXPECT_EQ(flagsOf("KBvK") & 0xE, wdlGood);
}

// Hashing threads that cannot start leave their chunks to the pass.
TEST_F(SyzygyChecksum, RefusedThreadsHashOnThePassThread)
{
    ASSERT_TRUE(writeTable(a.file("KQvK.rtbw"), 3 * chunkBytes + 64));
    TB::tb_init(a.path());
    SyzygyInfoThread::threadStarter = [this](std::function<void()> work) -> std::thread {
        if (starts++ % 2 == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(work));
    };
    runPass(4);
    EXPECT_EQ(starts.load(), 3);   // four chunks, four shares
    EXPECT_EQ(flagsOf("KQvK") & 0xE, wdlGood);
    EXPECT_EQ(SyzygyInfoThread::filesGood, 1);
}

// Over 32,768 chunks there is no room for the chunk hashes: the file
// counts failed without being read (a sparse file of over 512 GiB).
TEST_F(SyzygyChecksum, FileOverTheChunkBufferFailsUnread)
{
    const uint64_t data = uint64_t(SyzygyInfoThread::maxChunks) * chunkBytes + 64;
    if (!syzygyfiles::writeZeros(a.file("KQvK.rtbw"), data + 16)) GTEST_SKIP() << "no sparse file of 512 GiB here";
    ASSERT_TRUE(writeTable(a.file("KQvK.rtbz"), 64));
    TB::tb_init(a.path());
    SyzygyInfoThread pass(2);
    QSignalSpy hashing(&pass, &SyzygyInfoThread::signalPathChanged);
    pass.running = true;
    pass.run();
    EXPECT_EQ(flagsOf("KQvK") & 0xFEFEFE, wdlFailed | dtzGood);
    EXPECT_EQ(SyzygyInfoThread::filesFailed, 1);
    EXPECT_EQ(hashing.count(), 1);   // the DTZ file's alone
}

// The pass holds no file in memory, only a small read buffer per thread:
// with far less address space left than the table's size it is checked
// good.
TEST_F(SyzygyChecksum, LittleMemoryLeft)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
    ASSERT_TRUE(writeTable(a.file("KQvK.rtbw"), 8 * chunkBytes));   // 128 MiB, good
    ASSERT_TRUE(writeTable(a.file("KRvK.rtbw"), 64));
    TB::tb_init(a.path());

    // Room for the pass's small buffers, a quarter of the file's size.
    long pages = 0;
    {
        std::ifstream statm("/proc/self/statm");
        statm >> pages;
    }
    ASSERT_GT(pages, 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(32) << 20);
    if (saved.rlim_cur != RLIM_INFINITY && low.rlim_cur > saved.rlim_cur) GTEST_SKIP() << "address space too small";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &low), 0);
    SyzygyInfoThread pass(1);
    pass.running = true;
    pass.run();   // on this thread: no thread stack needed
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_EQ(flagsOf("KQvK") & 0xE, wdlGood);
    EXPECT_EQ(flagsOf("KRvK") & 0xE, wdlGood);
    EXPECT_EQ(SyzygyInfoThread::filesGood, 2);
}

// A file that vanishes or shrinks while it is checked counts failed: its
// hashing threads read their chunks themselves, after the size was taken.
TEST_F(SyzygyChecksum, FileChangedDuringTheCheckFails)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"removed", [](const std::string& path) { ::unlink(path.c_str()); }},
        {"shortened", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), off_t(chunkBytes + 16)), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeTable(a.file("KQvK.rtbw"), 3 * chunkBytes));
        ASSERT_TRUE(writeTable(a.file("KRvK.rtbw"), chunkBytes));
        TB::tb_init(a.path());
        // The change comes when the first hashing thread starts: the file's
        // size is taken, no chunk is read yet.
        const std::string path = a.file("KQvK.rtbw");
        std::atomic<bool> changed{false};
        SyzygyInfoThread::threadStarter = [&](std::function<void()> work) {
            if (!changed.exchange(true)) c.change(path);
            return std::thread(std::move(work));
        };
        runPass(2);
        EXPECT_TRUE(changed);
        EXPECT_EQ(flagsOf("KQvK") & 0xE, wdlFailed);
        EXPECT_EQ(flagsOf("KRvK") & 0xE, wdlGood);
        EXPECT_EQ(SyzygyInfoThread::filesFailed, 1);
        EXPECT_EQ(SyzygyInfoThread::filesGood, 1);
    }
}

// A stop asked for while a file is hashed lets that file finish and count;
// no further file is checked.
TEST_F(SyzygyChecksum, StopMidFileRecordsThatFile)
{
    for (const char* name : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw"}) ASSERT_TRUE(writeTable(a.file(name), 2 * chunkBytes));
    TB::tb_init(a.path());
    SyzygyInfoThread pass(2);
    QObject::connect(
        &pass, &SyzygyInfoThread::signalPathChanged, &pass, [&pass] { pass.running = false; }, Qt::DirectConnection);
    pass.running = true;
    pass.start();
    ASSERT_TRUE(pass.waitForPass(60000));
    EXPECT_EQ(SyzygyInfoThread::filesChecked, 1);
    EXPECT_EQ(flagsOf("KQvK") & 0xFEFEFE, wdlGood);
    EXPECT_EQ(flagsOf("KRvK") & 0xE, 0);
}

// 1600 MiB + 80 bytes: above the block, so read in two blocks, the second
// one chunk of 64 bytes. Slow: set QVG_SLOW_TESTS=1.
TEST_F(SyzygyChecksum, SlowSparseFileOfTwoFullSizeBlocks)
{
    if (!std::getenv("QVG_SLOW_TESTS")) GTEST_SKIP() << "slow: set QVG_SLOW_TESTS=1";
    const uint64_t data = 100 * chunkBytes + 64;
    ASSERT_TRUE(writeTable(a.file("KQvK.rtbw"), data));
    TB::tb_init(a.path());
    runPass(4);
    EXPECT_EQ(flagsOf("KQvK") & 0xE, wdlGood);
    EXPECT_EQ(Tablebase::syzygyVerifyFile(a.file("KQvK.rtbw")), 1);
}

}  // namespace
