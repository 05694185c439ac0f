// "New game" in the real main window: the dialog opens from the action,
// Stockfish plays White against a human at all moves in 1 min + 1 s in a
// tab of its own, and the Hash size it gets follows the overall options.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextStream>

#include "common/formchild.h"
#include "app/window/mainwindow.h"
#include "board/scene/metatypes.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "common/modalanswer.h"
#include "engine/config/config.h"
#include "engine/config/option.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "setup/game/gamesetupdialog.h"
#include "setup/game/playerselectionwidget.h"
#include "setup/game/timecontrolwidget.h"
#include "windowfixture.h"

using quorvel::Side;

namespace {

// Plays real games against Stockfish, started through the new game dialog, and checks them on the
// game object, on the shown board and in the engine log. SetUp registers an engine configuration
// with a Hash of 48; startStockfishGame opens the window, points the game manager at files in the
// fixture's directory, answers the dialog and returns the newest game. The tests then poll the
// move list or the log lines, as the engine answers in its own time. The game manager is global,
// so TearDown puts back the override values and time control record that SetUp saved.
class NewGameWindowTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        stockfish = qvgtest::findProgram("stockfish");
        // Skipping leaves SetUp here, so engine stays null and TearDown has to check it.
        if (stockfish.empty()) GTEST_SKIP() << "stockfish not installed";
        auto config = std::make_unique<quorvel::Config>();
        config->name = config->fullName = "Stockfish";
        config->protocol = quorvel::Protocol::uci;
        config->command = stockfish;
        config->detailsPending = false;
        quorvel::Option hash(quorvel::OptionType::spin, "Hash");
        // The default is 16 and the value set next is 48, so a 48 in the log proves that the
        // configured value was sent and not the default.
        hash.setDefaultValue(16, 1, 33554432);
        hash.setValue(48);
        config->optionList.push_back(hash);
        quorvel::configMng.insert(config.get(), false);
        // Moving the pointer keeps the same Config object alive, now owned by the fixture until
        // after TearDown has removed its name from the manager.
        engine = std::move(config);

        saved.overrides = {gameMng.overrideMode, gameMng.overrideMemory};
        saved.record = gameMng.timeControllerRecord;
    }

    // Set once the window's start-up work is done, which may load the
    // game manager's settings.
    void prepareManager(bool overrides, int memory)
    {
        // Sends the manager's settings file into the fixture's directory, so the test does not
        // work on the user's own.
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
        gameMng.logMode = true;
        gameMng.engineLogMode = true;
        gameMng.engineLogOneFile = true;
        gameMng.engineLogShowTime = false;
        // The tests read the engine traffic back from this file through logLines.
        gameMng.engineLogPath = dir.file("engines.log");
        gameMng.timeControllerRecord.multimode = quorvel::MultiType::single;
        setOverrides(overrides, memory);
    }

    void TearDown() override
    {
        // The window goes before the games, because the scenes in its tabs refer to them.
        main.reset();
        gameMng.removeAllGames();
        // The engine ends before its configuration goes with the fixture.
        EXPECT_TRUE(windowtest::waitFor([] { return windowtest::childProcesses().empty(); }, 15000));
        if (engine) quorvel::configMng.remove(engine->name);
        gameMng.logMode = gameMng.engineLogMode = false;
        {
            // The lock ends with this block, so updateOverrideOptions runs without it.
            std::lock_guard<std::mutex> guard(gameMng.overrideMutex);
            gameMng.overrideMode = saved.overrides.first;
            gameMng.overrideMemory = saved.overrides.second;
        }
        gameMng.updateOverrideOptions();
        gameMng.timeControllerRecord = saved.record;
        WindowFixture::TearDown();
    }

    void setOverrides(bool on, int memory)
    {
        {
            // Mode and memory change under one lock, so a reader that takes the same mutex cannot
            // see the new mode with the old memory.
            std::lock_guard<std::mutex> guard(gameMng.overrideMutex);
            gameMng.overrideMode = on;
            gameMng.overrideMemory = memory;
        }
        gameMng.updateOverrideOptions();
    }

    // Opens the window, answers the dialog with Stockfish against a human
    // at 1 min + 1 s and waits for the game's tab.
    quorvel::Game* startStockfishGame(bool overrides, int memory)
    {
        main = std::make_unique<MainWindow>();
        bool started = false;
        // Connected before show(), so that the signal cannot be missed.
        QObject::connect(main.get(), &MainWindow::signalStartupDone, [&started] { started = true; });
        main->show();
        EXPECT_TRUE(windowtest::waitFor([&started] { return started; }, 20000));
        main->waitForDataLoad();
        prepareManager(overrides, memory);
        // Starts out as a failure text that the callback clears, so a dialog that never appears
        // fails the check below as well as one with the wrong focus.
        QString problem = "dialog not shown";
        qvgtest::whenShown<GameSetupDialog>([&problem](GameSetupDialog* d) {
            problem.clear();
            // The focus is read before any control is touched, while it is still where the dialog
            // put it.
            if (d->focusWidget() != qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(*d, "m_whiteWidget"), "playerComboBox")) {
                problem = "focus is not on the white player box";
            }
            qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(*d, "m_whiteWidget"), "playerComboBox")->setCurrentText("Stockfish");
            qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(*d, "m_blackWidget"), "playerComboBox")->setCurrentIndex(0);
            TimeControlWidget* tc = qvgtest::formChild<TimeControlWidget>(*d, "timeControlWidget");
            qvgtest::formChild<QComboBox>(*tc, "m_tcComboBox")->setCurrentIndex(qvgtest::formChild<QComboBox>(*tc, "m_tcComboBox")->findText("All moves"));
            // With this unit a value of 1 gives the game 60 seconds, as the first test checks on
            // Black's clock.
            qvgtest::formChild<QComboBox>(*tc, "m_timeUnitComboBox")->setCurrentIndex(2);
            qvgtest::formChild<QSpinBox>(*tc, "timeSpinBox")->setValue(1);
            qvgtest::formChild<QDoubleSpinBox>(*tc, "m_incrementDoubleSpinBox")->setValue(1.0);
            qvgtest::formChild<QPushButton>(*d, "okBtn")->click();
        });
        windowtest::part(main, "actionSetupGame")->trigger();
        // The action returns after the dialog has been answered, so the result can be read without
        // waiting.
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        if (gameMng.gameList_size() < 1) return nullptr;
        // The new game is taken from the end of the list; an empty list gives null, which the
        // tests assert against.
        return gameMng.gameList_at(gameMng.gameList_size() - 1);
    }

    QStringList logLines() const
    {
        // The file is read afresh on each call, so repeated polling sees the lines added since. A
        // file that cannot be opened counts as an empty log.
        QFile file(QString::fromStdString(gameMng.engineLogPath));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QStringList linesWith(const QString& text) const
    {
        // Matches keep their order in the log, so first() is the earliest one.
        QStringList found;
        for (const QString& line : logLines()) {
            if (line.contains(text)) found << line;
        }
        return found;
    }

    std::string stockfish;
    std::unique_ptr<quorvel::Config> engine;
    std::unique_ptr<MainWindow> main;
    struct {
        std::pair<bool, int> overrides;
        quorvel::TimeControllerRecord record;
    } saved;
};

TEST_F(NewGameWindowTest, StockfishAgainstAHumanInItsOwnTab)
{
    const int tabsBefore = 1;
    quorvel::Game* game = startStockfishGame(false, 0);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getPlayer(Side::white)->getName(), "Stockfish");
    EXPECT_EQ(game->getPlayer(Side::black)->getName(), "hm::Human");
    // One minute is 60 seconds; the increment of 1 second is not part of the starting time.
    EXPECT_DOUBLE_EQ(game->getTimeLeft(Side::black), 60);

    // Its own tab, made current.
    auto page = qobject_cast<TabBoard*>(windowtest::part<QTabWidget>(main, "tabWidget")->currentWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->scene()->getGame(), game);
    EXPECT_GE(main->tabCount(), tabsBefore);

    ASSERT_TRUE(windowtest::waitFor([this] { return !linesWith("< go ").isEmpty(); }, 30000))
        << "state " << int(game->getState()) << "\n" << logLines().join("\n").toStdString();
    // The engine gets milliseconds: 1 min is 60000 and 1 s is 1000, the same for both sides. Only
    // the end of the line is compared, so a prefix written by the log does not matter.
    EXPECT_TRUE(linesWith("< go ").first().endsWith("< go wtime 60000 btime 60000 winc 1000 binc 1000"))
        << linesWith("< go ").first().toStdString();

    // The engine's move reaches the board; the human reply is answered.
    Scene* scene = page->scene();
    ASSERT_TRUE(windowtest::waitFor([scene] { return scene->getShowBoard()->histList.size() == 1; }, 30000));
    // Squares count from a8 as 0, row by row: e7 is 1 * 8 + 4 = 12 and e5 is 3 * 8 + 4 = 28. The
    // move is legal after any first move by White.
    scene->tryMove(nullptr, 12, 28);   // e7-e5
    // The first bestmove is White's opening move, so a second one shows that the human reply
    // reached the engine.
    ASSERT_TRUE(windowtest::waitFor([this] { return linesWith("> bestmove").size() >= 2; }, 30000))
        << logLines().join("\n").toStdString();

    // Hash went out once, as the configuration holds it.
    const QStringList hash = linesWith("setoption name Hash");
    ASSERT_EQ(hash.size(), 1) << hash.join("\n").toStdString();
    EXPECT_TRUE(hash.first().endsWith("setoption name Hash value 48"));
}

// On the human's turn the engine's reply and the human's move go back; the
// human moves again and the engine answers as before.
TEST_F(NewGameWindowTest, TakebackAgainstStockfishGoesBackToTheHumansTurn)
{
    quorvel::Game* game = startStockfishGame(false, 0);
    ASSERT_NE(game, nullptr);
    auto page = qobject_cast<TabBoard*>(windowtest::part<QTabWidget>(main, "tabWidget")->currentWidget());
    ASSERT_NE(page, nullptr);
    Scene* scene = page->scene();
    QAction* takeback = windowtest::part(main, "actionTakeback");
    // Reads the game's own board, while the waits below read the board that the scene shows; a
    // takeback has to shorten both.
    auto plies = [game] { return game->getBoard()->histList.size(); };

    ASSERT_TRUE(windowtest::waitFor([scene] { return scene->getShowBoard()->histList.size() == 1; }, 30000));
    scene->tryMove(nullptr, 12, 28);   // e7-e5
    // Three plies are the engine's opening, the human reply and the engine's answer.
    ASSERT_TRUE(windowtest::waitFor([scene] { return scene->getShowBoard()->histList.size() == 3; }, 30000));
    // Triggering a disabled action does nothing in Qt, so the test waits until the takeback is
    // offered.
    ASSERT_TRUE(windowtest::waitFor([takeback] { return takeback->isEnabled(); }, 5000));

    takeback->trigger();
    // Two of the three plies go back, which leaves the engine's opening move and Black, the human,
    // to move. The game changes at once; the shown board is polled.
    EXPECT_EQ(plies(), 1u);
    EXPECT_TRUE(windowtest::waitFor([scene] { return scene->getShowBoard()->histList.size() == 1; }, 5000));
    EXPECT_EQ(game->getState(), quorvel::GameState::playing);
    scene->tryMove(nullptr, 11, 27);   // d7-d5
    EXPECT_TRUE(windowtest::waitFor([scene] { return scene->getShowBoard()->histList.size() == 3; }, 30000));
}

TEST_F(NewGameWindowTest, OverallOptionsOverrideTheHash)
{
    quorvel::Game* game = startStockfishGame(true, 128);
    ASSERT_NE(game, nullptr);
    // The first go marks the end of the engine's set-up, so the option lines are in the log by
    // then.
    ASSERT_TRUE(windowtest::waitFor([this] { return !linesWith("< go ").isEmpty(); }, 30000));
    const QStringList hash = linesWith("setoption name Hash");
    // A single line shows that the override of 128 takes the place of the configured 48 and is not
    // sent after it.
    ASSERT_EQ(hash.size(), 1) << hash.join("\n").toStdString();
    EXPECT_TRUE(hash.first().endsWith("setoption name Hash value 128"));
}

}  // namespace
