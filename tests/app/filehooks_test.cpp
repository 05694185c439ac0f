// The core's file hooks as the program installs them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "app/entry/filehooks.h"
#include "common/testdata.h"
#include "core/base/helpers.h"

namespace {

std::string content(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(FileHooks, BehaveAsTheCoreExpects)
{
    installFileHooks();
    qvgtest::TempDir dir;
    std::ofstream(dir.file("a.txt")) << "first";
    std::ofstream(dir.file("b.txt")) << "second";
    const std::string utf8 = dir.file("\xc3\xa9t\xc3\xa9.txt");

    // Copying never overwrites; names are UTF-8.
    quorvel::copyFile(dir.file("a.txt"), dir.file("b.txt"));
    EXPECT_EQ(content(dir.file("b.txt")), "second");
    quorvel::copyFile(dir.file("a.txt"), utf8);
    EXPECT_EQ(content(utf8), "first");

    // Renaming fails onto an existing file and works onto a free name.
    quorvel::renameFile(dir.file("a.txt"), dir.file("b.txt"));
    EXPECT_TRUE(exists(dir.file("a.txt")));
    EXPECT_EQ(content(dir.file("b.txt")), "second");
    quorvel::renameFile(dir.file("a.txt"), dir.file("c.txt"));
    EXPECT_FALSE(exists(dir.file("a.txt")));
    EXPECT_EQ(content(dir.file("c.txt")), "first");

    // One folder level only; removing a missing file is no error.
    quorvel::createFolder(dir.file("x/y"));
    EXPECT_FALSE(exists(dir.file("x")));
    quorvel::createFolder(dir.file("x"));
    EXPECT_TRUE(exists(dir.file("x")));
    quorvel::removeFile(dir.file("c.txt"));
    EXPECT_FALSE(exists(dir.file("c.txt")));
    quorvel::removeFile(dir.file("c.txt"));
}

}  // namespace
