// A combination of Stockfish and its copy, made in the combination dialog,
// plays a whole game through a game manager, and every engine process goes
// with it.
#include <dirent.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <set>

#include "common/formchild.h"
#include "enginesfixture.h"
#include "engine/pool/playermng.h"
#include "game/base/gametypes.h"
#include "game/mng/gamemng.h"
#include "setup/mix/mixenginedlg.h"
#include "setup/mix/mixenginewidget.h"
#include "uikit/events/customeventmng.h"

using namespace quorvel;

namespace {

bool waitUntil(const std::function<bool()>& done, int limitMs)
{
    return qvgtest::waitFor(done, limitMs);
}

// The fixture supplies the detected Stockfish and the engine list that the dialog and the game
// both use.
class MixGameTest : public qvgtest::EnginesFixture {};

TEST_F(MixGameTest, CombinationMadeInTheDialogPlaysAGameToItsEnd)
{
    // Declared first so that it outlives the dialog and the game manager, which are made later in
    // this scope.
    std::unique_ptr<CustomEventMng> bus;
    if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
    ASSERT_NE(stockfish(), nullptr) << "Stockfish was not detected";
    auto* twin = new Config(*stockfish());
    twin->name = twin->fullName = "Fish Twin";
    ASSERT_TRUE(configMng.insert(twin, true));
    {
        MixEngineDlg dlg(nullptr);
        qvgtest::formChild<QComboBox>(*qvgtest::formChild<MixEngineWidget>(dlg, "mixEngineWidget"), "typeComboBox")->setCurrentIndex(static_cast<int>(MixType::sequence));
        qvgtest::formChild<MixEngineWidget>(dlg, "mixEngineWidget")->addEngineList({ stockfish(), configMng.get("Fish Twin") });
        qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText("Fish Pair");
        qvgtest::formChild<QPushButton>(dlg, "createBtn")->click();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    ASSERT_NE(configMng.get("Fish Pair"), nullptr);

    GameMng mng;
    mng.gameConfig.mode = true;
    mng.gameConfig.tablebase = false;
    // A low length limit ends the game early even when neither side can win, so the wait below has
    // a bound to rely on.
    mng.gameConfig.drawIfGameLengthOver = 16;
    mng.gameConfig.scoreDrawMode = false;
    // Atomic because the game may report its end from another thread than the one that waits here.
    std::atomic<int> over{0};
    GameCallback extra;
    extra.addHapendedEvent(5, [&over](const Game*, GameEvent e, const MoveFull&) {
        if (e == GameEvent::gameOver) ++over;
    });
    TimeControllerRecord tc;
    // Depth 3 bounds each search by depth and not by the clock, so a slow machine does not lose on
    // time.
    tc.timeController.setup(TimeControlMode::depth, 3, 0, 0, 0.5);
    Game* game = mng.createMatch(ChessVariant::standard, GameType::demoTournament, 1, 1, Game::NewGameType::plain,
                                 "Fish Pair", stockfish()->name, 0, 0, "", {}, &extra, &tc);
    ASSERT_NE(game, nullptr);
    // Set before the start, so the finished game is already marked for removal. The manager
    // deletes it by itself, and the pointer must not be used after that.
    game->deleteCountdown = 3;
    game->kickStart();
    // The waits follow the teardown: game over, game deleted, players gone. The limits are only
    // upper bounds, so a fast run is not slowed down.
    EXPECT_TRUE(waitUntil([&over] { return over.load() == 1; }, 120000));
    EXPECT_TRUE(waitUntil([&mng] { return mng.getDeletedGameCount() == 1; }, 30000));
    EXPECT_TRUE(waitUntil([] { return playerMng.playerCount() == 0 && playerMng.hardPlayerCount() == 0; }, 30000))
        << playerMng.playerCount();
    mng.shutdown();
    // Engine processes can outlive their player objects for a moment, so the children are counted
    // after the shutdown and with a wait of their own.
    EXPECT_TRUE(waitUntil([] { return qvgtest::childProcesses() == 0; }, 10000));
}

}  // namespace
