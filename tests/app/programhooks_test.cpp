// The program's start-up hooks: every one is set by the one start-up
// function, a tournament manager started without a window or the console
// mode finds its players, and the libraries' messages reach the error list
// (or the console's streams while the console mode runs).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/console/console.h"
#include "app/entry/programhooks.h"
#include "book/base/book.h"
#include "book/manager/bookfactories.h"
#include "book/manager/bookmng.h"
#include "core/base/helpers.h"
#include "core/report/report.h"
#include "engine/configs/configmng.h"
#include "game/errors/errormanager.h"
#include "game/mng/gamemng.h"
#include "game/tour/tourhooks.h"
#include "game/tour/tourmngdata.h"
#include "game/tourmng/tourmng.h"
#include "tests/common/testdata.h"
#include "uikit/settings/settings.h"

namespace {

// Clears every hook the start-up fills, so the test sees what it sets.
void clearProgramHooks()
{
    quorvel::copyFile = nullptr;
    quorvel::createFolder = nullptr;
    quorvel::removeFile = nullptr;
    quorvel::renameFile = nullptr;
    Settings::defaultDbImportOptions.clear();
    quorvel::GameMng::append2DbFunc = nullptr;
    quorvel::BookMng::createBook = nullptr;
    quorvel::BookMng::createBookByPath = nullptr;
    quorvel::BookFactorySlots::online = nullptr;
    quorvel::BookFactorySlots::zlv = nullptr;
    quorvel::tourHooks() = quorvel::TourHooks();
    quorvel::Book::setGameAccess(nullptr);
    quorvel::setReportSink(nullptr);
}

// A library warning: a tournament without "players" in verbose mode.
void loadTournamentWithoutPlayers()
{
    quorvel::quorvelVerbose = true;
    Json::Value tour;
    tour["base"]["type"] = "roundrobin";
    quorvel::TourMngData data;
    data.loadJson(tour);
    quorvel::quorvelVerbose = false;
}

const char* const playersWarning =
    "Warning: missing parametter \"players\". Will use all players in configure instead.";

// Later tests of the suite print as a library without start-up does.
class ProgramHooks : public ::testing::Test {
protected:
    void TearDown() override { quorvel::setReportSink(nullptr); }
};

TEST_F(ProgramHooks, EveryHookIsSetAfterStartUp)
{
    clearProgramHooks();
    installProgramHooks();

    EXPECT_TRUE(quorvel::copyFile);
    EXPECT_TRUE(quorvel::createFolder);
    EXPECT_TRUE(quorvel::removeFile);
    EXPECT_TRUE(quorvel::renameFile);
    EXPECT_FALSE(Settings::defaultDbImportOptions.isEmpty());
    EXPECT_TRUE(quorvel::GameMng::append2DbFunc);
    EXPECT_TRUE(quorvel::BookMng::createBook);
    EXPECT_TRUE(quorvel::BookMng::createBookByPath);
    EXPECT_TRUE(quorvel::BookFactorySlots::online);
    EXPECT_TRUE(quorvel::BookFactorySlots::zlv);
    EXPECT_NE(quorvel::Book::gameAccess(), nullptr);

    const auto& hooks = quorvel::tourHooks();
    EXPECT_TRUE(hooks.verbose);
    // The start-up's sink replaced the printing default.
    EXPECT_TRUE(static_cast<bool>(quorvel::setReportSink(nullptr)));
    installProgramHooks();

    // The verbose hook follows the program's flag.
    quorvel::quorvelVerbose = true;
    EXPECT_TRUE(hooks.isVerbose());
    quorvel::quorvelVerbose = false;
    EXPECT_FALSE(hooks.isVerbose());
}

// The tournament manager as the window starts it: no console mode, only the
// start-up hooks.  Without them every player is refused as unknown.
TEST_F(ProgramHooks, WindowlessTournamentFindsItsPlayers)
{
    clearProgramHooks();
    installProgramHooks();

    qvgtest::TempDir dir;
    const std::string engines = dir.file("engines.json");
    std::ofstream(engines) << R"([{"app": {"name": "Hook One", "protocol": "uci", "command": "/bin/true"}},
                                  {"app": {"name": "Hook Two", "protocol": "uci", "command": "/bin/true"}}])";
    const std::string tour = dir.file("tour.json");
    std::ofstream(tour) << R"({"time control": {"mode": "movetime", "time": 2},
        "engine configurations": {"path": ")" << engines << R"("},
        "players": ["Hook One", "hook two", "rm:far away"], "base": {"type": "roundrobin"}})";

    quorvel::TourMng mng;
    ASSERT_FALSE(mng.consoleMode);
    ASSERT_TRUE(mng.loadFromJsonFile(tour, true));
    EXPECT_EQ(mng.participantList.size(), 3u);
    EXPECT_TRUE(mng.playerErrors.empty());
}

// Nobody reads the standard streams of a windowed program: after the
// start-up a library warning is in the error list and on neither stream.
TEST_F(ProgramHooks, WindowlessStartSendsLibraryMessagesToTheErrorList)
{
    clearProgramHooks();
    installProgramHooks();

    const int before = quorvel::errorMng.size();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    loadTournamentWithoutPlayers();
    quorvel::printText("a progress line");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
    ASSERT_EQ(quorvel::errorMng.size(), before + 2);
    const quorvel::ErrorRecord warning = quorvel::errorMng.at(before);
    EXPECT_EQ(warning.errorType, quorvel::ErrorType::warning);
    EXPECT_EQ(warning.message, playersWarning);
    const quorvel::ErrorRecord progress = quorvel::errorMng.at(before + 1);
    EXPECT_EQ(progress.errorType, quorvel::ErrorType::info);
    EXPECT_EQ(progress.message, "a progress line");
}

// The console mode prints what the libraries report, on the stream each
// kind has always used, and hands the channel back when it ends.
TEST_F(ProgramHooks, ConsoleModePrintsLibraryMessages)
{
    clearProgramHooks();
    installProgramHooks();

    ConsoleJobs jobs;
    jobs.runTournament = [](const std::string&, bool, bool) {
        loadTournamentWithoutPlayers();
        quorvel::printText("a progress line");
        return false;
    };
    std::istringstream in;
    std::ostringstream out, err;
    int exitCode = 0;
    const int before = quorvel::errorMng.size();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(playInConsole({"-t", "tour.json"}, in, out, err, exitCode, jobs));
    const std::string printedOut = testing::internal::GetCapturedStdout();
    const std::string printedErr = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(printedErr, std::string(playersWarning) + "\n");
    EXPECT_EQ(printedOut, "a progress line\n");
    EXPECT_EQ(quorvel::errorMng.size(), before);

    // After the console mode the start-up's sink is back.
    testing::internal::CaptureStderr();
    loadTournamentWithoutPlayers();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(quorvel::errorMng.size(), before + 1);
}

}  // namespace
