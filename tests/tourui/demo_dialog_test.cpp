// "Demo tournament": the button and error line follow the ticks and the
// running demo; starting hands names and time control to gameMng and asks
// for the first game, stopping asks the window to close the demo tabs.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

#include "app/windowdialogs/engineselectorwidget.h"
#include "common/formchild.h"
#include "createfixture.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "setup/game/timecontrolwidget.h"
#include "tourui/create/tourdemodlg.h"

using createtour::CreateFixture;

namespace {

class DemoDialogTest : public CreateFixture {
protected:
    void SetUp() override
    {
        CreateFixture::SetUp();
        // gameMng is global, so a demo left by an earlier test is ended before the known players
        // and time are set.
        gameMng.demoTour_stop();
        gameMng.demoTourPlayers = { "gamma" };
        // The 1.5 is the value the start test compares against: it must survive edits in the
        // dialog and change only on Start.
        gameMng.demoTourTimeControllerRecord.timeController.setup(quorvel::TimeControlMode::movetime, 0, 1.5, 0, 0);
        gameMng.setJsonPath(dir.file("main.json"));
        // Created last, so events sent during the set-up are not counted. It needs the event
        // manager that the base SetUp provides.
        events = std::make_unique<QSignalSpy>(CustomEventMng::instance, &CustomEventMng::signalCustomEvent);
    }
    void TearDown() override
    {
        // The spy goes first: the stop below may send events of its own, and the base TearDown can
        // destroy the object it listens to.
        events.reset();
        gameMng.demoTour_stop();
        CreateFixture::TearDown();
    }

    // Reduces the recorded signals to their type numbers in the order sent. Comparing the whole
    // list also proves that no other event was sent.
    std::vector<int> eventTypes() const
    {
        std::vector<int> types;
        for (const auto& args : *events) types.push_back(args.at(0).value<CustomEvent>().type);
        return types;
    }

    std::unique_ptr<QSignalSpy> events;
};

}  // namespace

TEST_F(DemoDialogTest, TicksFollowTheLastDemoAndTheButtonFollowsTheTicks)
{
    TourDemoDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString("Demo tournament"));
    // Only gamma is ticked because SetUp stored it as the last demo's player; alpha and Beta are
    // listed but unticked.
    EXPECT_EQ(dialog.selectionToList(true), std::vector<std::string>{ "gamma" });
    EXPECT_EQ(qvgtest::formChild<QPushButton>(dialog, "startBtn")->text(), QString("Start demo"));
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dialog, "startBtn")->property("playing").toBool());
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dialog, "startBtn")->isEnabled());
    // The dialog is never shown, so isVisible() would be false for every child. isHidden() tells
    // whether the label itself was hidden.
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "errorLabel")->isHidden());

    qvgtest::formChild<EngineSelectorWidget>(dialog, "engineSelectorWidget")->on_clearBtn_clicked();
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dialog, "startBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(dialog, "errorLabel")->isHidden());
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(), QString("At least one engine should be selected"));

    qvgtest::formChild<EngineSelectorWidget>(dialog, "engineSelectorWidget")->on_allBtn_clicked();
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dialog, "startBtn")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "errorLabel")->isHidden());
    // All three engines of the base fixture: alpha, Beta and gamma.
    EXPECT_EQ(dialog.selectionToList(true).size(), 3u);
}

TEST_F(DemoDialogTest, StartHandsOverNamesAndTheEditedControl)
{
    TourDemoDlg dialog(nullptr);
    qvgtest::formChild<EngineSelectorWidget>(dialog, "engineSelectorWidget")->setSelections({ "alpha", "Beta" });
    ASSERT_EQ(dialog.selectionToList(true).size(), 2u);
    // Edited in the dialog: the manager's copy stays until Start.
    ASSERT_NE(qvgtest::formChild<TimeControlWidget>(dialog, "timeControlWidget")->getCurrentTimeController(), nullptr);
    // The pointer leads to the control the widget is editing, so this write stands in for typing a
    // new time. The check below shows that it is a separate copy from the manager's.
    qvgtest::formChild<TimeControlWidget>(dialog, "timeControlWidget")->getCurrentTimeController()->time = 2.5;
    EXPECT_DOUBLE_EQ(gameMng.demoTourTimeControllerRecord.timeController.time, 1.5);
    qvgtest::formChild<QPushButton>(dialog, "startBtn")->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    std::vector<std::string> players = gameMng.demoTourPlayers;
    // Sorted so that the test does not depend on the order in which the selector lists the names.
    // The comparison goes by character code, which puts the capital of Beta before alpha.
    std::sort(players.begin(), players.end());
    EXPECT_EQ(players, (std::vector<std::string>{ "Beta", "alpha" }));
    EXPECT_FALSE(gameMng.demoTourPairs.empty());
    EXPECT_DOUBLE_EQ(gameMng.demoTourTimeControllerRecord.timeController.time, 2.5);
    // Start only asks for the first game through this one event; the test never creates a game
    // itself.
    EXPECT_EQ(eventTypes(), std::vector<int>{ CustomEventType::demoTourNextGame });
}

TEST_F(DemoDialogTest, SingleEngineStarts)
{
    TourDemoDlg dialog(nullptr);
    // The stored player gamma is already ticked, so the button works without any selection. One
    // engine is enough, matching the error text that asks for at least one.
    qvgtest::formChild<QPushButton>(dialog, "startBtn")->click();
    EXPECT_EQ(gameMng.demoTourPlayers, std::vector<std::string>{ "gamma" });
    EXPECT_EQ(eventTypes(), std::vector<int>{ CustomEventType::demoTourNextGame });
}

TEST_F(DemoDialogTest, WhileADemoPlaysOnlyStopIsOffered)
{
    // Human players on both sides let a demo game exist without starting an engine process. The
    // pairs are set up first, then a game of the demo type is added, and the two together make
    // demoTour_isPlaying() true.
    gameMng.demoTour_init({ "hm::Human" }, gameMng.demoTourTimeControllerRecord);
    quorvel::Game* game = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::demoTournament,
                                              987654, 987654, quorvel::Game::NewGameType::plain, "hm::Human",
                                              "hm::Human", 0, 0, "", {}, nullptr,
                                              &gameMng.demoTourTimeControllerRecord);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(gameMng.demoTour_isPlaying());
    {
        // The block destroys the dialog before the manager's state is checked and the games are
        // removed.
        TourDemoDlg dialog(nullptr);
        // With no demo running, an empty selection would disable the button and show the error.
        // Here neither may happen, since stopping needs no engines.
        qvgtest::formChild<EngineSelectorWidget>(dialog, "engineSelectorWidget")->on_clearBtn_clicked();
        EXPECT_EQ(qvgtest::formChild<QPushButton>(dialog, "startBtn")->text(), QString("Stop current demo"));
        EXPECT_TRUE(qvgtest::formChild<QPushButton>(dialog, "startBtn")->property("playing").toBool());
        // The frame is disabled while the button stays usable, so the choices cannot be edited
        // during a running demo.
        EXPECT_FALSE(qvgtest::formChild<QFrame>(dialog, "frame")->isEnabled());
        EXPECT_TRUE(qvgtest::formChild<QPushButton>(dialog, "startBtn")->isEnabled());
        EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "errorLabel")->isHidden());
        qvgtest::formChild<QPushButton>(dialog, "startBtn")->click();
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    EXPECT_TRUE(gameMng.demoTourPairs.empty());
    // Stopping empties the pairs at once but leaves the tabs to the window, so this event is the
    // only one expected.
    EXPECT_EQ(eventTypes(), std::vector<int>{ CustomEventType::closeDemoGameTabs });
    // The game made above is still held by the global manager and would otherwise reach the next
    // test.
    gameMng.removeAllGames();
}

TEST_F(DemoDialogTest, ClosingWithoutTheButtonChangesNothing)
{
    {
        TourDemoDlg dialog(nullptr);
        qvgtest::formChild<EngineSelectorWidget>(dialog, "engineSelectorWidget")->on_allBtn_clicked();
        // All three engines were ticked before this, so a dialog that stored its ticks on closing
        // would leave three players instead of gamma alone.
        dialog.reject();
    }
    EXPECT_EQ(gameMng.demoTourPlayers, std::vector<std::string>{ "gamma" });
    EXPECT_TRUE(gameMng.demoTourPairs.empty());
    EXPECT_TRUE(events->isEmpty());
}
