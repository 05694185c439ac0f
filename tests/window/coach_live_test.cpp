// The Coach dock of the real main window, on auto with Stockfish, in the
// start-up game between two humans: 1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6?? 4.Qxf7#
// shows the red ball and "Blunder move detected!" at 3...Nf6.
#include <QLabel>

#include <memory>

#include "app/window/mainwindow.h"
#include "board/scene/scene.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "tools/coach/coachwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"

namespace {

// Owns the window, the engine configuration and, if needed, the event bus. Their teardown order
// matters, so TearDown releases the window and the bus explicitly instead of leaving it to the
// destructors.
class CoachLiveTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        const std::string stockfish = qvgtest::findProgram("stockfish");
        if (stockfish.empty()) GTEST_SKIP() << "stockfish not installed";
        // A bus is created only if none exists yet; in that case the fixture owns it and releases
        // it last.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        engine = std::make_unique<quorvel::Config>();
        engine->name = engine->fullName = "qvgcoach-live-stockfish";
        engine->protocol = quorvel::Protocol::uci;
        engine->command = stockfish;
        engine->detailsPending = false;
        quorvel::configMng.insert(engine.get(), false);
    }
    void TearDown() override
    {
        // After a skip TearDown runs as well, with main and engine still null, hence the two
        // checks. Loading must be over before the window is destroyed.
        if (main) main->waitForDataLoad();
        main.reset();
        gameMng.removeAllGames();
        // The window and the games are gone by now, so any engine process still alive after 15
        // seconds is a leftover and fails the test.
        EXPECT_TRUE(windowtest::waitFor([] { return windowtest::childProcesses().empty(); }, 15000));
        // The fixture keeps ownership of the configuration, so it is taken out of the global list
        // before the unique_ptr frees it.
        if (engine) quorvel::configMng.remove(engine->name);
        WindowFixture::TearDown();
        bus.reset();
    }

    std::unique_ptr<MainWindow> main;
    std::unique_ptr<quorvel::Config> engine;
    std::unique_ptr<CustomEventMng> bus;
};

}  // namespace

TEST_F(CoachLiveTest, AutoCoachFlagsTheBlunderOfTheScholarsMate)
{
    // The coach settings are filled in before the window is built, so its dock finds them from the
    // start.
    settings->coach_mode = true;
    settings->coach_player = 0;
    settings->coach_engine = QString::fromStdString(engine->name);
    settings->coach_book_info = false;
    quorvel::TimeControllerRecord depth;
    // A limit by depth, here 10, ends each search at the same depth on fast and slow machines
    // alike.
    depth.timeController.setup(quorvel::TimeControlMode::depth, 10, 0, 0, 0);
    settings->coach_timer = QString::fromStdString(depth.saveToJsonString());

    main = std::make_unique<MainWindow>();
    main->show();
    main->waitForDataLoad();
    ASSERT_TRUE(windowtest::waitFor([this] { return main->mainScene() != nullptr; }, 10000));
    CustomDockWidget* dock = main->dockWidgetMap.value(DockWidgetType::coach);
    ASSERT_NE(dock, nullptr);
    auto panel = qobject_cast<CoachWidget*>(dock->widget());
    ASSERT_NE(panel, nullptr) << "the Coach dock holds no coach panel";
    dock->show();
    ASSERT_TRUE(windowtest::waitFor([panel] { return panel->coachInit() == 1; }, 30000)) << "the engine did not start";

    auto scene = dynamic_cast<Scene*>(main->mainScene());
    ASSERT_NE(scene, nullptr);
    quorvel::Game* game = scene->getGame();
    ASSERT_NE(game, nullptr);
    auto label = panel->findChild<QLabel*>("infoLabel");
    // Squares from a8 = 0: each move waits for the coach, which ignores a
    // move made while it is busy.
    const int moves[][2] = {{52, 36}, {12, 28}, {59, 31}, {1, 18}, {61, 34}, {6, 21}, {31, 13}};
    int ply = 0;
    for (const auto& m : moves) {
        // The scene takes a move once it shows the last one.
        ASSERT_TRUE(windowtest::waitFor([&] { return quorvel::plyCount(scene->getShowBoard()) == ply; }, 10000));
        // A square is row * 8 + column, counted from a8. The first move, 52 to 36, goes from row
        // 6, column 4 (e2) to row 4, column 4 (e4); the sixth, 6 to 21, is g8 to f6.
        scene->tryMove(nullptr, m[0], m[1]);
        ++ply;
        ASSERT_TRUE(windowtest::waitFor([&] { return quorvel::plyCount(game->getBoard()) == ply; }, 10000))
            << "move " << ply << " not made";
        // History entries count from 0, so the move just made as ply n is entry n - 1. Only a
        // verdict above 1 counts as coached, and the next move is held back until then.
        ASSERT_TRUE(windowtest::waitFor([&] { return game->getBoard()->getHistAt(ply - 1).coachVerdict > 1; }, 60000))
            << "ply " << ply << " not coached: " << label->text().toStdString() << " verdict "
            << game->getBoard()->getHistAt(ply - 1).coachVerdict << " plies " << game->getBoard()->histList.size();
        if (ply == 6) {
            // The result of this wait is not checked: if the label never changes, the next line
            // fails and prints what it shows instead.
            windowtest::waitFor([&] { return label->text().contains("#ply 6"); }, 5000);
            EXPECT_TRUE(label->text().startsWith("Blunder move detected! #ply 6")) << label->text().toStdString();
            EXPECT_TRUE(panel->findChild<QLabel*>("iconLabel")->isVisible());
        }
    }
    // Entry 5 is ply 6, the move 3...Nf6. Checked after the mate as well, so coaching the last
    // move must not have altered the earlier verdict.
    EXPECT_EQ(game->getBoard()->getHistAt(5).coachVerdict, 5);
}
