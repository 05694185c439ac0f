// A file that takes another's place is on disk before the rename: the new
// file is synced, then renamed, then its folder synced. Seen by strace over
// a child run of this test binary, which saves a JSON file the program's
// way; and the helper's own failures leave every file where it was.
#include <cstdlib>
#include <fstream>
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
