// The windowed start-up in processes of its own: files written to a fresh
// configuration folder, what recover mode leaves out, "-h".
#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../app/childprocess.h"
#include "common/testdata.h"

namespace {

// The tests start programs as child processes with a temporary home and judge them by exit status,
// printed lines and the files left behind. Calls of the fixture's start() within one test share a
// configuration folder, so they act as successive starts of one installation, while another test
// gets a fixture and folder of its own. The help test runs the program itself. The parameterised
// test forks it by hand, because it has to look into the folder while the process is still running
// and then kill it.
const std::string helper = qvgtest::builtFile(QVG_WINDOW_HELPER);
const std::string program = qvgtest::builtFile(QVG_APP_BINARY);

class StartupTest : public ::testing::Test {
protected:
    // The caller's arguments follow the folder. The offscreen platform needs no display, and the
    // two home variables keep the child away from the real user's settings.
    apptest::ChildResult start(std::vector<std::string> args)
    {
        std::vector<std::string> all = {"-configpath", config};
        all.insert(all.end(), args.begin(), args.end());
        return apptest::runChild(helper, all, "",
                                 {{"QT_QPA_PLATFORM", "offscreen"}, {"HOME", home.path()},
                                  {"XDG_CONFIG_HOME", home.file("cfg")}},
                                 60000);
    }
    bool exists(const std::string& name) const { return QFile::exists(QString::fromStdString(config + name)); }

    // Declared before config, whose initialiser uses it. The slash at the end of config lets file
    // names be appended directly.
    qvgtest::TempDir home;
    std::string config = home.file("conf") + "/";
};

TEST_F(StartupTest, FreshFolderGetsTheSettingsFileAndTheData)
{
    const auto r = start({});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("adjudication: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dbhook: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("done\n"), std::string::npos);
    EXPECT_TRUE(exists("QuorvelGUI.ini"));
    // The folder is expected without the slash it was passed with; the line break in the pattern
    // makes the match end there.
    EXPECT_NE(r.out.find("tourfolder: " + home.file("conf") + "\n"), std::string::npos) << r.out;
}

TEST_F(StartupTest, DamagedFilesAreKeptBesideThemselvesAndToldOnce)
{
    // An output stream creates a file but no folder, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(config)));
    // The length is given because the text holds two zero bytes, at the first of which a plain
    // conversion would stop: 8 + 2 + 13 + 10 + 12 = 45.
    const std::map<std::string, std::string> damaged = {
        {"QuorvelGUI.ini", std::string("\x89PNG\r\n\x1a\n\0\0garbage line\n[General]\nlanguage=fr\n", 45)},
        {"quorvellayout.dat", "not a layout at all"},
        {"quorvelengines.json", "[{\"name\": 5, \"command\": true, \"protocol\": []}]"},
    };
    // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of the
    // statement, before the program starts.
    for (const auto& [name, bytes] : damaged) std::ofstream(config + name, std::ios::binary) << bytes;

    auto r = start({});
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t at = r.out.find("damaged: shown free ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Cuts out the one line. If no line break followed, the count would be larger than the rest
    // and substr would take everything to the end.
    const std::string told = r.out.substr(at, r.out.find('\n', at) - at);
    for (const auto& [name, bytes] : damaged) {
        // The pattern stops after the dot, since the rest of the copy's name differs from run to
        // run.
        EXPECT_NE(told.find(config + name + " could not be read; a copy of it is kept as " + config + name + "."),
                  std::string::npos)
            << name << "\n" << told;
        // The copy holds what the user had.
        QStringList copies = QDir(QString::fromStdString(config))
                                 .entryList({QString::fromStdString(name) + ".*.bk"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << name;
        std::ifstream in(config + copies.first().toStdString(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << name;
    }
    EXPECT_NE(told.find("Of its settings, "), std::string::npos) << told;
    EXPECT_NE(told.find("No engine configuration could be read from it"), std::string::npos) << told;
    EXPECT_NE(told.find("The window keeps the layout it had"), std::string::npos) << told;

    // Written over by now: the next start has nothing to tell.
    r = start({});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("damaged: none free \n"), std::string::npos) << r.out;
}

TEST_F(StartupTest, RecoverModeLoadsNoDataReadsNoLayoutAndInstallsNoHooks)
{
    // A first run stores a layout of its own size.
    auto r = start({"-resize", "777", "555"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(exists("quorvellayout.dat"));

    // A normal start restores it.
    r = start({});
    // Shows that the layout is really restored; without this step a missing 777x555 in recover
    // mode would prove nothing.
    EXPECT_NE(r.out.find("size: 777x555\n"), std::string::npos) << r.out;

    r = start({"-r"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("adjudication: 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dbhook: 0\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("size: 777x555\n"), std::string::npos) << r.out;
    // The line break straight after the blank means an empty folder name.
    EXPECT_NE(r.out.find("tourfolder: \n"), std::string::npos) << r.out;
}

TEST_F(StartupTest, HelpPrintsTheUsageAndWritesNoSettings)
{
    // The folder is passed too, so a settings file written by mistake would land where exists()
    // looks.
    const auto r = apptest::runChild(program, {"-h", "-configpath", config}, "",
                                     {{"HOME", home.path()}, {"XDG_CONFIG_HOME", home.file("cfg")}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << r.out;
    EXPECT_FALSE(exists("QuorvelGUI.ini"));
}

// Arguments without a tournament leave the console mode to the window: the
// program keeps running and writes its settings file.
class WindowArguments : public StartupTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WindowArguments, StartTheWindow)
{
    std::vector<std::string> args = GetParam();
    args.push_back("-configpath");
    args.push_back(config);
    const pid_t pid = fork();
    if (pid == 0) {
        // Child and parent both set the group, so it exists before the kill below, whichever of
        // them runs first.
        setpgid(0, 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", home.path().c_str(), 1);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv failed. _exit keeps the forked copy from running on through the
        // tests and their exit handlers.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    setpgid(pid, pid);
    bool written = false, ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Asked before the file is looked for, so a program that writes its settings and then ends
        // counts as ended.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (exists("QuorvelGUI.ini")) {
            written = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The negative number reaches the whole group, including processes the program started. The
    // child is waited for afterwards unless the loop has already collected it.
    kill(-pid, SIGKILL);
    if (!ended) waitpid(pid, nullptr, 0);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(written);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, WindowArguments,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-u", "-d", "engines"},
                      std::vector<std::string>{"-profile", "-yes", "-no", "-c", "3", "-v", "on"},
                      std::vector<std::string>{"-r"}));

}  // namespace
