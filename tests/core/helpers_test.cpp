/*
 * Pins the behaviour of the free helper functions for text, times, scores, paths, files and facts
 * about the host. Most tests run a table of inputs and expected results through one or two helpers
 * and print the input when a row fails. The file tests build what they need in a temporary folder
 * through writeFile. Two tests change environment variables, which act on the whole process, so
 * their setting has to come before the calls that depend on it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/testdata.h"
#include "core/base/helpers.h"

using namespace quorvel;

namespace {

// Binary mode keeps \r\n as written, which the size and line tests count on. The file is closed on
// return, so it can be read at once. Existing content is replaced.
void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

}  // namespace

TEST(Helpers, Trim)
{
    struct Case { std::string in, trimmed, rtrimmed; };
    // Form feed and vertical tab count as white space. The literal is split into "\x01" "a"
    // because "\x01a" would be read as the single byte 0x1a.
    const Case cases[] = {
        {"\t a b \r\n", "a b", "\t a b"},
        {"\fx\v", "x", "\fx"},
        {" \t\r\n", "", ""},
        {"", "", ""},
        {"\x01" "a\x01", "\x01" "a\x01", "\x01" "a\x01"},  // byte 1 is no white space here
    };
    for (const auto& c : cases) {
        std::string a = c.in, b = c.in;
        EXPECT_EQ(trim(a), c.trimmed) << c.in;
        EXPECT_EQ(rtrim(b), c.rtrimmed) << c.in;
    }

    char buf[] = "\x01\t  hello world \x1f\n";
    // The char* version also strips control bytes such as 1 and 0x1f, which the std::string
    // version keeps.
    EXPECT_STREQ(trim(buf), "hello world");
    EXPECT_EQ(trim(static_cast<char*>(nullptr)), nullptr);
}

TEST(Helpers, SplitAndReplace)
{
    // Splitting at a character trims the pieces and drops the empty ones.
    EXPECT_EQ(splitString("a, ,b,", ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(splitString(" x ;y", ';'), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(splitString("", ',').empty());

    // Splitting at a text keeps blanks and empty pieces, so a delimiter at the end adds an empty
    // one and an empty input gives one piece instead of none.
    EXPECT_EQ(splitString("a///b///", "///"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(splitString("", "///"), (std::vector<std::string>{""}));
    EXPECT_EQ(splitString(" a //////b", "///"), (std::vector<std::string>{" a ", "", "b"}));

    // Inserted text is not searched again; otherwise replacing a by aa would never end.
    EXPECT_EQ(replaceString("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replaceString("x.y.z", ".", " "), "x y z");
    EXPECT_EQ(replaceString("a\r\nb\r\n", "\r\n", "\n"), "a\nb\n");
    EXPECT_EQ(replaceString("abc", "z", "y"), "abc");

    EXPECT_TRUE(startsWith("hm::Tom", "hm::"));
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_FALSE(startsWith("ab", "abc"));
    EXPECT_TRUE(endsWith("game.pgn", ".pgn"));
    EXPECT_FALSE(endsWith("pgn", ".pgn"));
}

TEST(Helpers, SplitStringEdgeCases)
{
    struct Case {
        std::string in;
        char sep;
        std::vector<std::string> pieces;
    };
    // Space, tab and line ends are trimmed at the edges of a piece, whatever the separator is, so
    // "a\t\tb" stays whole. The strings holding a NUL give their length, because the literal alone
    // would stop at it.
    const std::vector<Case> byChar = {
        {"", ' ', {}},
        {" ", ' ', {}},
        {"   ", ' ', {}},
        {"e2e4", ' ', {"e2e4"}},
        {" e2e4 e7e5 ", ' ', {"e2e4", "e7e5"}},
        {"e2e4   e7e5", ' ', {"e2e4", "e7e5"}},
        {"\te2e4\r e7e5\r\n", ' ', {"e2e4", "e7e5"}},
        {"a\t\tb", ' ', {"a\t\tb"}},
        {"\t \r", ' ', {}},
        {";;a;;b;;", ';', {"a", "b"}},
        {" x ; \t ; y\v;\f", ';', {"x", "y"}},
        {"a b;c d", ';', {"a b", "c d"}},
        {"1::30", ':', {"1", "30"}},
        {"line one\r\nline two\r\n\r\n", '\n', {"line one", "line two"}},
        {"\n\n", '\n', {}},
        {std::string("a\0b", 3), ' ', {std::string("a\0b", 3)}},
        {std::string("a\0b", 3), '\0', {"a", "b"}},
        {"[FEN \"8/8 w - - 0 1\"]", '"', {"[FEN", "8/8 w - - 0 1", "]"}},
    };
    for (const auto& c : byChar) EXPECT_EQ(splitString(c.in, c.sep), c.pieces) << "[" << c.in << "]";

    struct DelimCase {
        std::string in, delim;
        std::vector<std::string> pieces;
    };
    // The delimiter is matched from left to right without overlap, and n matches give n + 1
    // pieces. "aaaa" holds "aa" twice and gives three empty pieces; "////a" matches at the start
    // and leaves "/a".
    const std::vector<DelimCase> byText = {
        {"", "///", {""}},
        {"///", "///", {"", ""}},
        {"a", "///", {"a"}},
        {"//a//", "///", {"//a//"}},
        {"////a", "///", {"", "/a"}},
        {"a/////b", "///", {"a", "//b"}},
        {"a//////b", "///", {"a", "", "b"}},
        {"aaaa", "aa", {"", "", ""}},
        {"aaa", "aa", {"", "a"}},
        {" a \t///\rb ", "///", {" a \t", "\rb "}},
        {"x;y", ";", {"x", "y"}},
    };
    for (const auto& c : byText) EXPECT_EQ(splitString(c.in, c.delim), c.pieces) << "[" << c.in << "]";
}

TEST(Helpers, ClockAndPeriodTexts)
{
    // Hours appear once they are not zero, and the leading unit has no padding: 3725 is 3600 + 2 *
    // 60 + 5 and gives 1:02:05. A negative time has one sign in front.
    const std::pair<int, const char*> clocks[] = {
        {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {65, "1:05"}, {600, "10:00"},
        {3600, "1:00:00"}, {3725, "1:02:05"}, {36000, "10:00:00"}, {-65, "-1:05"},
        {-3725, "-1:02:05"},
    };
    for (const auto& [seconds, text] : clocks) {
        EXPECT_EQ(secondToClockString(seconds, ":"), text) << seconds;
    }

    // Whole days go in front and the rest is written like a clock: 2 * 86400 + 125 gives "2d
    // 2:05".
    const std::pair<int, const char*> periods[] = {
        {0, "0:00"}, {5, "0:05"}, {65, "1:05"}, {3605, "1:00:05"}, {86399, "23:59:59"},
        {86400, "1d 0:00"}, {86400 + 3600 + 60 + 1, "1d 1:01:01"}, {2 * 86400 + 125, "2d 2:05"},
    };
    for (const auto& [seconds, text] : periods) {
        EXPECT_EQ(formatPeriod(seconds), text) << seconds;
    }
}

TEST(Helpers, LocalTime)
{
    setenv("TZ", "UTC", 1);
    // The C library keeps the zone it has read, so tzset must follow setenv. Both run before the
    // threads start, as changing the environment is not thread-safe.
    tzset();
    const struct tm t = localtime_xp(86400 + 3661);
    EXPECT_EQ(t.tm_year, 70);
    EXPECT_EQ(t.tm_mday, 2);
    EXPECT_EQ(t.tm_hour, 1);
    EXPECT_EQ(tmTime2String(86400 + 3661), "1970.01.02 01:01:01");

    // Many threads converting at once all get whole, consistent records.
    std::vector<std::thread> threads;
    // Sized before the threads start, and thread i writes element i alone, so the vector needs no
    // lock.
    std::vector<std::string> texts(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&texts, i] {
            for (int k = 0; k < 200; ++k) texts[i] = tmTime2String(i * 86400);
        });
    }
    // Joining first makes the texts complete before one is read.
    for (auto& th : threads) th.join();
    EXPECT_EQ(texts[3], "1970.01.04 00:00:00");
}

TEST(Helpers, ScoreTexts)
{
    // An int counts centipawns and a floating value counts pawns. With true the text is in pawns
    // with a sign, even for 0. With false it is in centipawns, cut off rather than rounded: -1.257
    // is -125.7 and gives -125.
    EXPECT_EQ(score2String(25, true, 2), "+0.25");
    EXPECT_EQ(score2String(-150, true, 1), "-1.5");
    EXPECT_EQ(score2String(0, true, 2), "+0.00");
    EXPECT_EQ(score2String(25, false, 2), "25");
    EXPECT_EQ(score2String(-1.257, false, 2), "-125");
    EXPECT_EQ(score2String(1.5, true, 0), "+2");
}

TEST(Helpers, PathPieces)
{
    struct Case { const char* path; const char* nameExt; const char* name; const char* folder; };
    const Case cases[] = {
        {"/x/y/game.final.pgn", "game.final.pgn", "game.final", "/x/y"},
        {"file.pgn", "file.pgn", "file", ""},
        {"C:\\db\\games.kelbo.db3", "games.kelbo.db3", "games.kelbo", "C:\\db"},
        {"/x/.hidden", ".hidden", "", "/x"},
        {"/x/y/", "", "", "/x/y"},
        {"mixed/a\\b.txt", "b.txt", "b", "mixed/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getFileNameAndExt(c.path), c.nameExt) << c.path;
        EXPECT_EQ(getFileName(c.path), c.name) << c.path;
        EXPECT_EQ(getFolder(c.path), c.folder) << c.path;
    }
}

TEST(Helpers, FilesAndFolders)
{
    qvgtest::TempDir tmp;
    writeFile(tmp.file("a.pgn"), "one\r\n\ntwo");
    writeFile(tmp.file(".hidden"), "x");
    ASSERT_EQ(mkdir(tmp.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp.file(".git").c_str(), 0755), 0);
    writeFile(tmp.file("sub/b.pgn"), "");
    writeFile(tmp.file(".git/c.pgn"), "");

    auto files = listdir(tmp.path());
    // The order of directory entries is not fixed, so sort before comparing.
    std::sort(files.begin(), files.end());
    // Subfolders are searched, while hidden files and the contents of hidden folders are left out.
    EXPECT_EQ(files, (std::vector<std::string>{tmp.file("a.pgn"), tmp.file("sub/b.pgn")}));
    EXPECT_TRUE(listdir(tmp.file("missing")).empty());

    // Lines are cut at \n alone, so \r stays; the empty line counts, and the last line needs no
    // line break.
    EXPECT_EQ(readTextFileToArray(tmp.file("a.pgn")), (std::vector<std::string>{"one\r", "", "two"}));
    EXPECT_TRUE(readTextFileToArray(tmp.file("missing")).empty());

    EXPECT_EQ(getFileSize(tmp.file("a.pgn")), 9);
    EXPECT_EQ(getFileSize(tmp.file("missing")), 0);
    EXPECT_GT(getFileLastWriteTime(tmp.file("a.pgn")), 0);
    // A missing file has size 0 but time -1.
    EXPECT_EQ(getFileLastWriteTime(tmp.file("missing")), -1);

    EXPECT_TRUE(isExecutable("/bin/sh"));
    writeFile(tmp.file("tool"), "#!/bin/sh\n");
    // The permission bits decide, not the content: the same script is refused with 0644 and
    // accepted with 0755.
    chmod(tmp.file("tool").c_str(), 0644);
    EXPECT_FALSE(isExecutable(tmp.file("tool")));
    chmod(tmp.file("tool").c_str(), 0755);
    EXPECT_TRUE(isExecutable(tmp.file("tool")));

    {
        // The inner scope closes the stream, so "first" is on disk before the file is opened
        // again. The second opening appends.
        auto out = openOfstream2write(tmp.file("log.txt"));
        out << "first\n";
    }
    {
        auto out = openOfstream2write(tmp.file("log.txt"));
        out << "second\n";
    }
    EXPECT_EQ(readTextFileToArray(tmp.file("log.txt")), (std::vector<std::string>{"first", "second"}));
}

TEST(Helpers, FullPathAndWorkingFolder)
{
    qvgtest::TempDir tmp;
    writeFile(tmp.file("x"), "");
    ASSERT_EQ(mkdir(tmp.file("sub").c_str(), 0755), 0);
    // The temporary folder may itself lie behind a symbolic link, so the expected paths start from
    // its resolved form.
    const std::string real = getFullPath(tmp.path().c_str());
    EXPECT_EQ(real[0], '/');
    EXPECT_EQ(getFullPath((tmp.path() + "/sub/../x").c_str()), real + "/x");
    EXPECT_EQ(getFullPath((tmp.path() + "/./x").c_str()), real + "/x");
    EXPECT_EQ(getFullPath("/no/such/thing"), "/no/such/thing");

    const char* oldHome = getenv("HOME");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards oldHome just tells
    // whether HOME was set.
    const std::string saved = oldHome ? oldHome : "";
    setenv("HOME", tmp.path().c_str(), 1);
    EXPECT_EQ(getFullPath("~/x"), real + "/x");
    // A path that does not exist comes back as given, with the ~ unexpanded.
    EXPECT_EQ(getFullPath("~/missing"), "~/missing");
    if (oldHome) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");

    EXPECT_FALSE(currentWorkingFolder().empty());
    EXPECT_EQ(currentWorkingFolder(), getFullPath("."));
}

TEST(Helpers, Sqlite3Files)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir tmp;
    const std::string db = tmp.file("games.db3");
    // Single quotes keep the shell from splitting the paths, as long as these hold no single quote
    // themselves.
    const std::string cmd = "'" + sqlite3 + "' '" + db + "' 'CREATE TABLE t(x); INSERT INTO t VALUES(1);'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Made read-only, so the check has to manage with read access.
    chmod(db.c_str(), 0444);

    EXPECT_TRUE(isSqlite3File(db));
    writeFile(tmp.file("empty.db3"), "");
    EXPECT_FALSE(isSqlite3File(tmp.file("empty.db3")));
    writeFile(tmp.file("game.pgn"), "[Event \"x\"]\n\n1. e4 *\n");
    EXPECT_FALSE(isSqlite3File(tmp.file("game.pgn")));
    writeFile(tmp.file("short"), "SQLite format");
    EXPECT_FALSE(isSqlite3File(tmp.file("short")));
    // The 15 visible characters of the header are enough, without the NUL that ends it in a real
    // database. The 13 characters above are too few.
    writeFile(tmp.file("header"), "SQLite format 3");
    EXPECT_TRUE(isSqlite3File(tmp.file("header")));
    EXPECT_FALSE(isSqlite3File(tmp.file("missing")));
}

TEST(Helpers, SystemFacts)
{
    EXPECT_GE(getNumberOfCores(), 1);
    EXPECT_EQ(getNumberOfCores(), static_cast<int>(std::thread::hardware_concurrency()));
    EXPECT_GT(getMemorySize(), 64ull * 1024 * 1024);
    EXPECT_EQ(getAppName(), "QuorvelGUI");

    EXPECT_TRUE(isRunning(getpid()));
    // For kill, 0 and -1 address groups of processes and not a single one, so a plain probe with
    // them could succeed; the helper has to say no.
    EXPECT_FALSE(isRunning(0));
    EXPECT_FALSE(isRunning(-1));
    // Far above 4194304, the highest limit Linux allows for process ids.
    EXPECT_FALSE(isRunning(0x3ffffff0));
}
