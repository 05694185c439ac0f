// The configuration folder rules, each run in a fresh process with its own
// HOME and XDG_CONFIG_HOME (Qt settles its settings paths once per process).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <sstream>

#include "childprocess.h"
#include "common/testdata.h"

namespace {

bool isDir(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class ConfigPathTest : public ::testing::Test {
protected:
    qvgtest::TempDir home;
    std::string xdg() const { return home.file("xdg"); }
    // The folder of the default store under this HOME.
    std::string storeDir() const { return xdg() + "/QuorvelGUI"; }

    std::map<std::string, std::string> run(const std::vector<std::string>& args)
    {
        const auto r = apptest::runChild(qvgtest::builtFile(QVG_CONFIG_HELPER), args, "",
                                         {{"HOME", home.path()}, {"XDG_CONFIG_HOME", xdg()}});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::map<std::string, std::string> values;
        std::istringstream in(r.out);
        std::string line;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }
};

TEST_F(ConfigPathTest, DefaultIsTheStoreFolderAndNamesEveryFile)
{
    ASSERT_FALSE(isDir(storeDir()));
    auto v = run({});
    const std::string folder = storeDir() + "/";
    EXPECT_EQ(v["folder"], folder);
    EXPECT_EQ(v["global"], folder);
    EXPECT_TRUE(isDir(storeDir()));
    // The settings file is the very file that holds the key.
    EXPECT_EQ(v["purpose1"], v["store"]);

    const std::map<int, std::string> names = {
        {1, "QuorvelGUI.ini"},         {2, "quorvellayout.dat"},   {3, "quorvelautogame.pgn"},
        {4, "quorvelmain.json"},       {5, "quorvelengines.json"}, {6, "quorveltour.json"},
        {7, "quorvelplaying.json"},    {8, "quorveldllist.json"},  {9, "quorvelbots.json"},
        {10, "quorvelsyzygydownload.json"}, {11, "qvgjournal.db3"},
    };
    for (const auto& [purpose, name] : names) {
        EXPECT_EQ(v["purpose" + std::to_string(purpose)], folder + name);
    }
    for (const char* key : {"purpose0", "purpose12", "purpose-1"}) {
        EXPECT_EQ(v[key], folder) << key;
    }
}

TEST_F(ConfigPathTest, CommandLineFolderWinsAndIsCreated)
{
    const std::string stored = home.file("stored");
    run({"--store", stored, "--cli", home.file("none")});   // store the key once
    const struct {
        std::string cli;
        std::string folder;
    } cases[] = {
        {home.file("a/b/c/"), home.file("a/b/c/")},
        {home.file("d/e"), home.file("d/e/")},
    };
    for (const auto& c : cases) {
        auto v = run({"--cli", c.cli});
        EXPECT_EQ(v["folder"], c.folder);
        EXPECT_EQ(v["purpose11"], c.folder + "qvgjournal.db3");
        EXPECT_TRUE(isDir(c.folder));
    }
    // The stored key was never read.
    EXPECT_FALSE(isDir(stored));
}

TEST_F(ConfigPathTest, StoredKeyNamesTheFolderAndCreatesIt)
{
    const std::string stored = home.file("my config/deep");
    auto v = run({"--store", stored});
    EXPECT_EQ(v["folder"], stored + "/");
    EXPECT_TRUE(isDir(stored));
    EXPECT_EQ(v["purpose1"], stored + "/QuorvelGUI.ini");
    // And it is read again on the next start.
    v = run({});
    EXPECT_EQ(v["folder"], stored + "/");
}

}  // namespace
