// Closing the window: the first request is refused and starts the ordered
// end, the second closes; the layout is saved unless in recover or crash
// mode; with a game against Stockfish no engine process is left.
#include <QFile>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "board/scene/scene.h"
#include "busrecorder.h"
#include "common/testdata.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "windowfixture.h"

namespace {

using windowtest::BusRecorder;
using windowtest::WindowFixture;
using windowtest::waitFor;

// closingStarted is a global that the first close sets, so it is cleared on both sides of each
// test. The quit request that closing leaves behind is cleared last, after the base has taken the
// window down.
class CloseTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        closingStarted = false;
    }
    void TearDown() override
    {
        closingStarted = false;
        WindowFixture::TearDown();
        windowtest::clearQuitRequest();
    }
};


TEST_F(CloseTest, FirstCloseIsRefusedAndStartsTheSequenceSecondCloses)
{
    open();
    window->show();
    BusRecorder bus;
    // Removed first, so the file found after the close must have been written by it.
    QFile::remove(window->layoutPath(-1));

    // close() returns false when the close event is refused. The window then stays visible but
    // disabled while the end runs.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(closingStarted);
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QFile::exists(window->layoutPath(-1)));
    EXPECT_EQ(bus.count(CustomEventType::windowClosing), 1);

    // Half a second later the bus is shut down and the managers stopped.
    ASSERT_TRUE(waitFor([] { return CustomEventMng::instance == nullptr; }, 5000));
    ASSERT_TRUE(waitFor([&] { return window->dockWidgetMap.isEmpty(); }, 5000));
    // With the bus instance gone an emit must reach nobody, so the recorder still counts 0.
    CustomEventMng::doEmitCustomEvent(CustomEventType::windowResized, 0);
    EXPECT_EQ(bus.count(CustomEventType::windowResized), 0);

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(CloseTest, RecoverAndCrashModeWriteNoLayout)
{
    // Walks over the addresses of the two global flags, so each round sets one, closes a fresh
    // window and clears the flag again.
    for (bool* mode : {&recoverMode, &crashMode}) {
        open();
        BusRecorder bus;
        // The previous round's close left this set, and a close with it set would not count as a
        // first request.
        closingStarted = false;
        QFile::remove(window->layoutPath(-1));
        *mode = true;
        EXPECT_FALSE(window->close());
        EXPECT_FALSE(QFile::exists(window->layoutPath(-1)));
        EXPECT_EQ(bus.count(CustomEventType::windowClosing), 1);
        ASSERT_TRUE(waitFor([] { return CustomEventMng::instance == nullptr; }, 5000));
        *mode = false;
        window->waitForDataLoad();
        // Only the first close was made in this round, so the window is destroyed here before
        // open() makes the next one.
        window.reset();
    }
}

class CloseEngines : public CloseTest {
protected:
    void SetUp() override
    {
        CloseTest::SetUp();
        stockfish = qvgtest::findProgram("stockfish");
        // TearDown still runs after a skip, so it also calls remove for a name that was never
        // inserted.
        if (stockfish.empty()) GTEST_SKIP() << "stockfish missing";
        auto config = new quorvel::Config();
        config->name = config->fullName = "close-sf";
        config->protocol = quorvel::Protocol::uci;
        config->command = stockfish;
        config->detailsPending = false;
        ASSERT_TRUE(quorvel::configMng.insert(config, true));
    }
    void TearDown() override
    {
        quorvel::configMng.remove("close-sf");
        CloseTest::TearDown();
    }
    std::string stockfish;
};

TEST_F(CloseEngines, ClosingWithAGameAgainstStockfishLeavesNoEngine)
{
    open();
    BusRecorder bus;
    Scene* scene = window->_tabNew(quorvel::ChessVariant::standard, nullptr, true);
    ASSERT_NE(scene, nullptr);
    // Both players bear the name of the configuration inserted in SetUp, so the engine plays both
    // sides. The "*" marks the game as unfinished.
    scene->createGame(quorvel::ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"close-sf\"]\n[Black \"close-sf\"]\n\n*\n", quorvel::GameType::normal, -1);
    quorvel::Game* game = scene->getGame();
    ASSERT_NE(game, nullptr);
    game->kickStart();
    // An engine must be seen running before the close; otherwise the final check for no child
    // processes would prove nothing.
    ASSERT_TRUE(waitFor([] { return !windowtest::childProcesses().empty(); }, 20000)) << "Stockfish did not start";

    EXPECT_FALSE(window->close());
    ASSERT_TRUE(waitFor([&] { return window->dockWidgetMap.isEmpty(); }, 10000));
    EXPECT_TRUE(waitFor([] { return windowtest::childProcesses().empty(); }, 10000));
}

}  // namespace
