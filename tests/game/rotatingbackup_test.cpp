/*
 * Saves small JSON documents through a BackupMng into a temporary folder and checks which copies
 * are left and which save each came from. Every document carries a number in "v", so a file's
 * content tells its age. A save moves the previous main file into the numbered copies, shifts the
 * older ones up, and on the first save of a day also keeps a daily copy. The tests cover the
 * limits on both kinds of copy, other settings and paths, and a save that fails.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <json/reader.h>

#include "common/filehooks.h"
#include "common/testdata.h"
#include "core/base/helpers.h"
#include "game/files/backupmng.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

using qvgtest::installFileHooks;

std::string readBackupFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The "v" member of a saved document; -1 when the file is missing or broken.
int version(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return -1;
    Json::Value json;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &json, &errors)) return -1;
    return json["v"].asInt();
}

Json::Value doc(int v)
{
    Json::Value json;
    json["v"] = v;
    json["recordList"] = Json::arrayValue;
    return json;
}

// With the error_code form a folder that does not exist gives an empty set instead of an
// exception, so a test may ask before any backup was made.
std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

class RotatingBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFileHooks();
        folder = tmp.file("config");
        bkFolder = tmp.file("config/tourbk");
        // The 10 bounds the numbered copies as well as the daily ones, and true turns the daily
        // copy on. A test that needs other settings calls setupBackup again.
        mng.setupBackup("quorvelplaying", folder, bkFolder, 10, true);
    }
    std::string numbered(int k) const { return bkFolder + "/quorvelplaying.json.bk." + std::to_string(k); }
    // The date string brings its own ".day" in front, so it is joined to ".bk" without a
    // separator.
    std::string today() const { return bkFolder + "/quorvelplaying.json.bk" + mng.getDateString(); }

    qvgtest::TempDir tmp;
    std::string folder, bkFolder;
    BackupMng mng;
};

}  // namespace

TEST_F(RotatingBackup, NamesAndDate)
{
    EXPECT_EQ(mng.getMainJsonPath(), folder + "/quorvelplaying.json");
    EXPECT_EQ(mng.getPlainBackupPath(), bkFolder + "/quorvelplaying.json.bk");
    EXPECT_EQ(mng.getNumberedBackupPath(3), bkFolder + "/quorvelplaying.json.bk.3");
    // The date is year, month and day without separators, as in ".day20200103".
    EXPECT_TRUE(std::regex_match(mng.getDateString(), std::regex(R"(\.day20[0-9]{2}[01][0-9][0-3][0-9])")))
        << mng.getDateString();
    EXPECT_TRUE(mng.dailyBackup);
}

TEST_F(RotatingBackup, FirstSaveMakesNoCopy)
{
    // An empty path means the main JSON path. There is no earlier file yet, so nothing is copied.
    ASSERT_TRUE(mng.saveToJsonFile(doc(1), ""));
    EXPECT_EQ(version(mng.getMainJsonPath()), 1);
    EXPECT_TRUE(filesIn(bkFolder).empty());
    EXPECT_FALSE(fs::exists(mng.getMainJsonPath() + ".tmp"));
}

TEST_F(RotatingBackup, SecondSaveKeepsThePreviousVersion)
{
    ASSERT_TRUE(mng.saveToJsonFile(doc(1), ""));
    ASSERT_TRUE(mng.saveToJsonFile(doc(2), ""));
    EXPECT_EQ(version(mng.getMainJsonPath()), 2);
    // Version 1 now exists twice: as the newest numbered copy and as the copy of the day.
    EXPECT_EQ(version(numbered(1)), 1);
    EXPECT_EQ(version(today()), 1);
    EXPECT_FALSE(fs::exists(numbered(0)));
    EXPECT_EQ(filesIn(bkFolder).size(), 2u);
}

TEST_F(RotatingBackup, ElevenSavesOnOneDay)
{
    for (int v = 1; v <= 11; ++v) ASSERT_TRUE(mng.saveToJsonFile(doc(v), ""));
    EXPECT_EQ(version(mng.getMainJsonPath()), 11);
    // Number k holds the version k saves before the current one: .bk.1 is 10 and .bk.9 is 2. A
    // setting of 10 thus leaves nine numbered copies, and version 1 survives only as the daily
    // copy.
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(version(numbered(k)), 11 - k) << k;
    EXPECT_FALSE(fs::exists(numbered(0)));
    EXPECT_FALSE(fs::exists(numbered(10)));
    EXPECT_EQ(version(today()), 1);   // the file as it was before the day's first save
    EXPECT_EQ(filesIn(bkFolder).size(), 10u);
}

TEST_F(RotatingBackup, NewDayPrunesOldestDailyCopies)
{
    fs::create_directories(bkFolder);
    {
        // Written by hand, so that the save below finds a previous file but no copy for today.
        std::ofstream(mng.getMainJsonPath()) << "{\"v\":5}";
    }
    for (int d = 1; d <= 11; ++d) {
        char day[16];
        // Padding the day to two digits makes the order of names the order of dates.
        std::snprintf(day, sizeof(day), "202001%02d", d);
        std::ofstream(bkFolder + "/quorvelplaying.json.bk.day" + day) << "{\"v\":0}";
    }
    // Another file's daily copy in the same folder, whose name ends in ours.
    const std::string foreign = bkFolder + "/myquorvelplaying.json.bk.day20190101";
    std::ofstream(foreign) << "{\"v\":0}";

    // Eleven old daily copies and today's make twelve. Two have to go to get back to 10, and those
    // are the oldest, the 1st and the 2nd.
    ASSERT_TRUE(mng.saveToJsonFile(doc(6), ""));
    EXPECT_EQ(version(today()), 5);
    EXPECT_FALSE(fs::exists(bkFolder + "/quorvelplaying.json.bk.day20200101"));
    EXPECT_FALSE(fs::exists(bkFolder + "/quorvelplaying.json.bk.day20200102"));
    EXPECT_TRUE(fs::exists(bkFolder + "/quorvelplaying.json.bk.day20200103"));
    EXPECT_TRUE(fs::exists(foreign));
    int daily = 0;
    // rfind with position 0 matches only at the start of the name, which keeps the foreign file
    // out of the count.
    for (const auto& n : filesIn(bkFolder)) daily += n.rfind("quorvelplaying.json.bk.day", 0) == 0;
    EXPECT_EQ(daily, 10);

    // The day has its copy now: a later save leaves it alone.
    ASSERT_TRUE(mng.saveToJsonFile(doc(7), ""));
    EXPECT_EQ(version(today()), 5);
}

TEST_F(RotatingBackup, NoNumberedCopiesKeepsPlainBackup)
{
    // With neither numbered nor daily copies, the previous version goes to the plain .bk name.
    mng.setupBackup("trees", folder, bkFolder, 0, false);
    ASSERT_TRUE(mng.saveToJsonFile(doc(1), ""));
    ASSERT_TRUE(mng.saveToJsonFile(doc(2), ""));
    EXPECT_EQ(version(folder + "/trees.json"), 2);
    EXPECT_EQ(version(bkFolder + "/trees.json.bk"), 1);
    EXPECT_EQ(filesIn(bkFolder), (std::set<std::string>{"trees.json.bk"}));
    EXPECT_EQ(readBackupFile(folder + "/trees.json").find('\n'), std::string::npos);   // compact
}

TEST_F(RotatingBackup, OneCopyKeepsOnlyTheDailyCopy)
{
    // Numbered copies run up to one below the setting, so 1 leaves none. The second save stores
    // version 1 as the daily copy and the third does not replace it.
    mng.setupBackup("trees", folder, bkFolder, 1, true);
    for (int v = 1; v <= 3; ++v) ASSERT_TRUE(mng.saveToJsonFile(doc(v), ""));
    EXPECT_EQ(filesIn(bkFolder), (std::set<std::string>{"trees.json.bk" + mng.getDateString()}));
    EXPECT_EQ(version(bkFolder + "/trees.json.bk" + mng.getDateString()), 1);
}

TEST_F(RotatingBackup, ExplicitPathKeepsBackupNames)
{
    // The path given replaces the main file alone: the previous version is read from there, while
    // the copies keep the name and folder from setupBackup.
    const std::string other = tmp.file("elsewhere.json");
    ASSERT_TRUE(mng.saveToJsonFile(doc(1), other));
    ASSERT_TRUE(mng.saveToJsonFile(doc(2), other));
    EXPECT_EQ(version(other), 2);
    EXPECT_FALSE(fs::exists(mng.getMainJsonPath()));
    EXPECT_EQ(version(numbered(1)), 1);
    EXPECT_NE(readBackupFile(other).find("\n  "), std::string::npos);   // indented
}

TEST_F(RotatingBackup, FailedWriteKeepsThePreviousFile)
{
    ASSERT_TRUE(mng.saveToJsonFile(doc(1), ""));
    ASSERT_TRUE(mng.saveToJsonFile(doc(2), ""));
    const auto before = filesIn(bkFolder);

    // A folder in the way of the temporary file: the write cannot start.
    fs::create_directory(mng.getMainJsonPath() + ".tmp");
    EXPECT_FALSE(mng.saveToJsonFile(doc(3), ""));

    // A failed save must not have rotated anything, or .bk.1 would hold version 2 here and the
    // main file could be gone.
    EXPECT_EQ(version(mng.getMainJsonPath()), 2);
    EXPECT_EQ(version(numbered(1)), 1);
    EXPECT_FALSE(fs::exists(numbered(0)));
    EXPECT_FALSE(fs::exists(numbered(2)));
    EXPECT_EQ(filesIn(bkFolder), before);

    // Once the way is clear the rotation goes on from the kept file.
    fs::remove(mng.getMainJsonPath() + ".tmp");
    ASSERT_TRUE(mng.saveToJsonFile(doc(3), ""));
    EXPECT_EQ(version(mng.getMainJsonPath()), 3);
    // Versions 2 and 1 in a row show that the failed attempt used up no number.
    EXPECT_EQ(version(numbered(1)), 2);
    EXPECT_EQ(version(numbered(2)), 1);
}
