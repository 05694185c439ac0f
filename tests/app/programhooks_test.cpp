// The program's start-up hooks: every one is set by the one start-up
// function, and a tournament manager started without a window or the
// console mode finds its players through them.
#include <gtest/gtest.h>

#include <fstream>

#include "app/console/console.h"
#include "app/entry/programhooks.h"
#include "book/manager/bookfactories.h"
#include "book/manager/bookmng.h"
#include "core/base/helpers.h"
#include "engine/configs/configmng.h"
#include "game/mng/gamemng.h"
#include "game/tour/tourhooks.h"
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
    Settings::defaultDbImportOptions = nullptr;
    quorvel::GameMng::append2DbFunc = nullptr;
    quorvel::BookMng::createBook = nullptr;
    quorvel::BookMng::createBookByPath = nullptr;
    quorvel::BookFactorySlots::online = nullptr;
    quorvel::tourHooks() = quorvel::TourHooks();
}

TEST(ProgramHooks, EveryHookIsSetAfterStartUp)
{
    clearProgramHooks();
    installProgramHooks();

    EXPECT_TRUE(quorvel::copyFile);
    EXPECT_TRUE(quorvel::createFolder);
    EXPECT_TRUE(quorvel::removeFile);
    EXPECT_TRUE(quorvel::renameFile);
    EXPECT_TRUE(Settings::defaultDbImportOptions);
    EXPECT_TRUE(quorvel::GameMng::append2DbFunc);
    EXPECT_TRUE(quorvel::BookMng::createBook);
    EXPECT_TRUE(quorvel::BookMng::createBookByPath);
    EXPECT_TRUE(quorvel::BookFactorySlots::online);

    const auto& hooks = quorvel::tourHooks();
    EXPECT_TRUE(hooks.isNameExistent);
    EXPECT_TRUE(hooks.isRemoteName);
    EXPECT_TRUE(hooks.nameList);
    EXPECT_TRUE(hooks.getConfig);
    EXPECT_TRUE(hooks.verbose);

    // The verbose hook follows the program's flag.
    quorvel::quorvelVerbose = true;
    EXPECT_TRUE(hooks.isVerbose());
    quorvel::quorvelVerbose = false;
    EXPECT_FALSE(hooks.isVerbose());
}

// The tournament manager as the window starts it: no console mode, only the
// start-up hooks.  Without them every player is refused as unknown.
TEST(ProgramHooks, WindowlessTournamentFindsItsPlayers)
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

}  // namespace
