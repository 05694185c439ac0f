// A file that takes another's place is on disk before the rename: the new
// file is synced, then renamed, then its folder synced. Seen by strace over
// a child run of this test binary, which saves a JSON file the program's
// way; and the helper's own failures leave every file where it was.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/durabletrace.h"
#include "common/testdata.h"
#include "core/base/durablefile.h"
#include "core/base/jsonsavable.h"

using namespace quorvel;
using qvgtest::readWholeText;

TEST(DurableFile, AJsonSaveSyncsTheNewFileBeforeTheRenameAndTheFolderAfter)
{
    if (const char* child = std::getenv("QVG_DURABLE_CHILD")) {
        Json::Value value;
        value["games"] = 3;
        ASSERT_TRUE(JsonSavable::saveToJsonFile(std::string(child) + "/saved.json", "", value, true));
        return;
    }
    QVG_REQUIRE_PROGRAM("strace", strace);
    qvgtest::TempDir dir;
    const std::string log = dir.file("trace.log");
    ASSERT_TRUE(qvgtest::traceCurrentTestInChild(strace, "QVG_DURABLE_CHILD", dir.path(), log));
    ASSERT_NE(readWholeText(dir.file("saved.json")).find("games"), std::string::npos);
    EXPECT_EQ(qvgtest::durableSteps(readWholeText(log), dir.file("saved.json")),
              (std::vector<std::string>{"sync file", "rename", "sync folder"}))
        << readWholeText(log);
}

TEST(DurableFile, AFailureLeavesEveryFileWhereItWas)
{
    qvgtest::TempDir dir;
    const std::string from = dir.file("new.txt");
    const std::string to = dir.file("old.txt");
    std::ofstream(from) << "new";
    std::ofstream(to) << "old";
    // No such source: nothing changes.
    EXPECT_FALSE(replaceFileDurably(dir.file("missing.txt"), to));
    EXPECT_EQ(readWholeText(to), "old");
    // A target in a folder that does not exist: the new file stays.
    EXPECT_FALSE(replaceFileDurably(from, dir.file("no/such/folder.txt")));
    EXPECT_EQ(readWholeText(from), "new");
    // The replacement itself.
    EXPECT_TRUE(replaceFileDurably(from, to));
    EXPECT_EQ(readWholeText(to), "new");
    EXPECT_NE(::access(from.c_str(), F_OK), 0);
}

namespace {

// Waits, at most ms, until a file holds a text; false when it does not.
bool waitForText(const std::string& path, const std::string& text, int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (readWholeText(path).find(text) != std::string::npos) return true;
        ::usleep(10 * 1000);
    }
    return false;
}

}  // namespace

// A file being built has its pages sent to the disk at most once per 4 MiB
// it grew, not at every poke, and the bytes written stay as they were.
TEST(DurableFile, EarlyWritebackStartsOncePerStretchAndLeavesTheBytes)
{
    if (const char* child = std::getenv("QVG_WRITEBACK_CHILD")) {
        const std::string path = std::string(child) + "/built.db3";
        std::ofstream out(path, std::ios::binary);
        EarlyWriteback writeback(path);
        const std::string mib(1 << 20, 'q');
        for (int i = 0; i < 10; ++i) {
            out << mib << std::flush;
            writeback.poke();
            writeback.poke();
            // Past the first stretch the writes have started before the file
            // goes on (seen in the trace): pokes the thread had not yet taken
            // up when the file was closed start nothing, which is right, but
            // would leave this test nothing to count.
            if (i == 4) waitForText(std::string(child) + "/trace.log", "sync_file_range(", 20000);
        }
        EarlyWriteback missing(std::string(child) + "/missing/none.db3");
        missing.poke();
        return;
    }
    QVG_REQUIRE_PROGRAM("strace", strace);
    qvgtest::TempDir dir;
    const std::string log = dir.file("trace.log");
    ASSERT_TRUE(qvgtest::traceCurrentTestInChild(strace, "QVG_WRITEBACK_CHILD", dir.path(), log, "sync_file_range"));
    const std::string built = readWholeText(dir.file("built.db3"));
    EXPECT_EQ(built.size(), 10u << 20);
    EXPECT_EQ(built.find_first_not_of('q'), std::string::npos);
    std::istringstream calls(readWholeText(log));
    int starts = 0;
    for (std::string line; std::getline(calls, line);) {
        if (line.find("sync_file_range(") == std::string::npos) continue;
        ++starts;
        EXPECT_NE(line.find("SYNC_FILE_RANGE_WRITE) = 0"), std::string::npos) << line;
    }
    // At 4 and 8 MiB, or once for both when the pokes came faster than the
    // writes started.
    EXPECT_GE(starts, 1);
    EXPECT_LE(starts, 2);
}
