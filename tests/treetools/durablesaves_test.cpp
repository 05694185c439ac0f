// The tree file, an EPD export and a tree export take their targets' places
// durably: each new file synced, renamed, then its folder synced.  Seen by
// strace over a child run of this test binary, which writes all three the
// program's way.
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "../analysistree/treetesthelper.h"
#include "analysistree/dialogs/epdfile.h"
#include "analysistree/dialogs/replacefile.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treerecord.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "game/tourmng/tourfilemng.h"

namespace {

// Proves the order of system calls behind three kinds of save by running this same test again as a
// child under strace and reading the log. The child, known by an environment variable, only writes
// the files; the parent starts it, then turns the log into a list of steps per target and compares
// that with the one order allowed. The parent looks for the child's files in the folder it passed
// down, so both sides must use the same file names.
std::string selfPath()
{
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length; a
    // failure gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The child's three saves into folder.
void saveAll(const std::string& folder)
{
    qvgtest::installFileHooks();
    quorvel::tourFileMng.folder = folder + "/";
    auto record = qvgtree::makeRecord();
    record->dataPath = folder + "/tree.json";
    dpa::Tree tree(record.get());
    tree.kickStart();
    tree.tickWork();
    ASSERT_TRUE(tree.save());
    ASSERT_TRUE(dpaepd::writeEpdFile(folder + "/tree.epd", {{7, "8/8/8/8/8/8/8/k6K w - - hk 7; asc 12;"}},
                                     dpaepd::EpdFile()));
    ASSERT_TRUE(dpaexport::replaceFile(folder + "/tree.pgn", [](std::ostream& out) { out << "1. e4 *\n"; }));
}

}  // namespace

TEST(TreeDurableSaves, EachFileIsSyncedRenamedAndItsFolderSynced)
{
    // The child enters the same test, so this branch must come first: without it the child would
    // start strace again, and so on without end.
    if (const char* child = std::getenv("QVG_TREE_DURABLE_CHILD")) {
        saveAll(child);
        return;
    }
    QVG_REQUIRE_PROGRAM("strace", strace);
    qvgtest::TempDir dir;
    const std::string log = dir.file("trace.log");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The filter is built from the running test's own names, so a renamed test still finds itself.
    // The -f option follows threads and child processes too, as a save may not run on the main
    // thread.
    const std::string command = "QVG_TREE_DURABLE_CHILD='" + dir.path() + "' '" + strace +
                                "' -f -qq -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o '" + log +
                                "' '" + selfPath() + "' --gtest_filter=" + test->test_suite_name() + "." +
                                test->name() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // Per new file: the syncs of its descriptor, its rename, and the next
    // sync of the folder after that rename.
    std::map<std::string, std::vector<std::string>> steps;
    const std::vector<std::string> targets = {dir.file("tree.json"), dir.file("tree.epd"), dir.file("tree.pgn")};
    // Maps a descriptor to the path last opened on it. Numbers are reused after a close, so a
    // later openat simply overwrites the entry.
    std::vector<std::string> fdPaths(1024);
    std::string renamedLast;
    // Only calls that succeeded match: a failed openat returns -1, which is not all digits, and a
    // sync must return 0. For example, an openat of "tree.epd.tmp" that returns 5 sets fdPaths[5],
    // and a later "fsync(5) = 0" then counts as that file's sync.
    const std::regex openat(R"re(openat\([^,]+, "([^"]+)", [^)]*\) = (\d+))re");
    const std::regex sync(R"re((?:fsync|fdatasync)\((\d+)\) += 0)re");
    std::smatch m;
    std::istringstream lines(qvgtree::readFile(log));
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, m, openat)) {
            const size_t fd = std::stoul(m[2]);
            if (fd < fdPaths.size()) fdPaths[fd] = m[1];
            continue;
        }
        if (std::regex_search(line, m, sync)) {
            const size_t fd = std::stoul(m[1]);
            if (fd >= fdPaths.size()) continue;
            for (const std::string& t : targets) {
                if (fdPaths[fd] == t + ".tmp") steps[t].push_back("sync file");
            }
            // A folder sync counts for the latest rename only and just once. One made before any
            // rename proves nothing about the new name, so it is passed over.
            if (fdPaths[fd] == dir.path() && !renamedLast.empty()) {
                steps[renamedLast].push_back("sync folder");
                renamedLast.clear();
            }
            continue;
        }
        if (line.find("rename") == std::string::npos) continue;
        for (const std::string& t : targets) {
            // The comma after the closing quote picks the path as the source of the rename, not as
            // its destination.
            if (line.find("\"" + t + ".tmp\", ") != std::string::npos) {
                steps[t].push_back("rename");
                renamedLast = t;
            }
        }
    }
    for (const std::string& t : targets) {
        // The whole list is compared, so a missing step, a repeated file sync or a rename before
        // the sync all fail.
        EXPECT_EQ(steps[t], (std::vector<std::string>{"sync file", "rename", "sync folder"})) << t << "\n"
                                                                                              << qvgtree::readFile(log);
        EXPECT_GT(quorvel::getFileSize(t), 0) << t;
    }
}
