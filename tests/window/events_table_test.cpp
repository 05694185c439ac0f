// The window's reactions to bus events: the base table, the tab window's
// additions, the deferred layout save of a resize burst, desktop notices and
// the tournament's notices arriving from another thread.
#include <QEventLoop>
#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

#include <thread>

#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "busrecorder.h"
#include "common/modalanswer.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"

namespace {

using windowtest::BusRecorder;
using windowtest::WindowFixture;
using windowtest::waitFor;

class EventsTest : public WindowFixture {
protected:
    // These two globals outlive the window, so a test that changed them would otherwise pass its
    // state on to the next one.
    void TearDown() override
    {
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        layoutSavePending = false;
        WindowFixture::TearDown();
    }
    // Calls the handler directly, past the event bus, so immediate effects can be checked on
    // return. Work that the window puts off has to be awaited with waitFor.
    void send(int type, int value = 0, const QString& text = QString())
    {
        window->onCustomEvent(CustomEvent{type, value, text});
    }
    QTabWidget* tabs() { return part<QTabWidget>("tabWidget"); }
    // The condition is never true, so the wait runs for its full time; its result means nothing
    // here and is dropped.
    void spin(int ms)
    {
        waitFor([] { return false; }, ms);
    }
};

TEST_F(EventsTest, VariantEventTicksTheVariantActions)
{
    open();
    const struct {
        quorvel::ChessVariant variant;
        const char* action;
    } rows[] = {
        {quorvel::ChessVariant::standard, "actionChess"},
        {quorvel::ChessVariant::chess960, "actionChess960"},
    };
    for (const auto& row : rows) {
        // The event carries no variant, so the global must be set before it is sent. In the
        // chess960 row only actionChess960 may be ticked; actionXiangqi must stay clear in both
        // rows.
        quorvel::chessVariant = row.variant;
        send(CustomEventType::variantChanged);
        for (QAction* action : {part("actionChess"), part("actionChess960"), part("actionXiangqi")}) {
            EXPECT_EQ(action->isChecked(), action == part(row.action)) << action->objectName().toStdString();
        }
    }
}

TEST_F(EventsTest, EventsThatTriggerActions)
{
    open();
    const struct {
        int type;
        const char* action;
    } rows[] = {
        {CustomEventType::addGameToBook, "actionAddGame2Book"},
        {CustomEventType::showCreateTourDialog, "actionCreateTour"},
    };
    for (const auto& row : rows) {
        QSignalSpy spy(part(row.action), &QAction::triggered);
        // A disabled QAction emits nothing when it is triggered, so the spy would count 0 if the
        // window had the action switched off.
        part(row.action)->setEnabled(true);
        // What the action opens (a message box without a game) is closed.
        qvgtest::whenShown<QDialog>([](QDialog* dialog) { dialog->reject(); }, 2000);
        send(row.type);
        EXPECT_EQ(spy.count(), 1) << row.type;
    }
}

TEST_F(EventsTest, TitleFollowsGameEvents)
{
    open();
    window->setWindowTitle("stale");
    // The test demands only that the title is built anew, not what it says.
    send(CustomEventType::playersChanged);
    EXPECT_NE(window->windowTitle(), QString("stale"));
}

TEST_F(EventsTest, QuitEventEndsTheEventLoop)
{
    open();
    QEventLoop loop;
    bool safety = false;
    // If the quit does not come, this timer ends the loop after 5 seconds, and the flag tells the
    // two endings apart. Without it a failure would hang the test.
    QTimer::singleShot(5000, &loop, [&]() {
        safety = true;
        loop.quit();
    });
    // Sent before the loop runs, so the request has to last until exec() begins.
    send(CustomEventType::quitApplication);
    loop.exec();
    EXPECT_FALSE(safety);
    windowtest::clearQuitRequest();
}

TEST_F(EventsTest, ResizeBurstGivesOneLayoutSave)
{
    open();
    const QString path = window->layoutPath(-1);
    QFile::remove(path);
    // Five events spread over about half a second. No file may exist after them, so the save has
    // to be put off for longer than the burst lasts.
    for (int i = 0; i < 5; i++) {
        send(CustomEventType::windowResized);
        spin(100);
    }
    EXPECT_TRUE(layoutSavePending);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }, 5000));
    EXPECT_FALSE(layoutSavePending);
    // No second save follows from the same burst.
    QFile::remove(path);
    // The test takes 1300 ms to be longer than a save is put off, so a second one would have shown
    // by then.
    spin(1300);
    EXPECT_FALSE(QFile::exists(path));

    // A resize after the save asks again.
    send(CustomEventType::windowResized);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(path); }, 5000));
}

TEST_F(EventsTest, ResizeSavesNothingInRecoverOrCrashMode)
{
    open();
    const QString path = window->layoutPath(-1);
    // One mode at a time: each flag is put back before the next is tried. The pending flag must
    // stay false as well, so the save is not even planned.
    for (bool* mode : {&recoverMode, &crashMode}) {
        QFile::remove(path);
        *mode = true;
        send(CustomEventType::windowResized);
        EXPECT_FALSE(layoutSavePending);
        spin(1300);
        EXPECT_FALSE(QFile::exists(path));
        *mode = false;
    }
}

TEST_F(EventsTest, ShowGameInTabOpensOnlyKnownGames)
{
    open();
    const int before = tabs()->count();
    // Neither number belongs to a game. The pause afterwards gives a wrongly opened tab time to
    // appear before the tabs are counted.
    send(CustomEventType::showGameInTab, -1);
    send(CustomEventType::showGameInTab, 987654321);
    spin(400);
    EXPECT_EQ(tabs()->count(), before);

    const int idx = BaseWindow::freeGameIndex();
    quorvel::Game* game = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::normal, idx, 5150,
                                              quorvel::Game::NewGameType::plain, quorvel::Human::humanName,
                                              quorvel::Human::humanName, std::string(), {}, nullptr);
    ASSERT_NE(game, nullptr);
    send(CustomEventType::showGameInTab, idx);
    ASSERT_TRUE(waitFor([&] { return window->mainGame() == game; }, 5000));
    EXPECT_EQ(tabs()->count(), before + 1);
    // Asked again, the same tab comes to the front.
    tabs()->setCurrentIndex(0);
    // Tab 0 was made current first, so the wait cannot pass on the state left by the first
    // request. The unchanged count shows that no second tab was opened for the same game.
    send(CustomEventType::showGameInTab, idx);
    ASSERT_TRUE(waitFor([&] { return window->mainGame() == game; }, 5000));
    EXPECT_EQ(tabs()->count(), before + 1);
}

TEST_F(EventsTest, CloseTabEventsByIdNumber)
{
    open();
    window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    ASSERT_EQ(tabs()->count(), 3);
    auto second = qobject_cast<TabBoard*>(tabs()->widget(1));
    auto third = qobject_cast<TabBoard*>(tabs()->widget(2));
    // The two events number different things: closeSceneTab takes the number of the scene,
    // onlineGameEnded the number of the game in the tab.
    send(CustomEventType::closeSceneTab, second->scene()->sceneIdNumber);
    ASSERT_TRUE(waitFor([&] { return tabs()->count() == 2; }, 5000));
    EXPECT_EQ(tabs()->widget(1), third);
    send(CustomEventType::onlineGameEnded, third->scene()->getGame()->getIdNumber());
    EXPECT_TRUE(waitFor([&] { return tabs()->count() == 1; }, 5000));
}

TEST_F(EventsTest, MainTabEventRefreshesTheRecentTabs)
{
    open();
    window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    for (QAction* action : window->recentTabActions) EXPECT_FALSE(action->isVisible());
    send(CustomEventType::mainTabChanged);
    EXPECT_TRUE(waitFor([&] { return window->recentTabActions.at(1)->isVisible(); }, 5000));
}

TEST_F(EventsTest, TournamentStartShowsItsDock)
{
    open();
    CustomDockWidget* dock = window->getDockWidget(DockWidgetType::tournament);
    ASSERT_NE(dock, nullptr);
    // isVisible() is true only when the parents are shown too, so the window has to be visible.
    // The dock is hidden first, so that its showing can be put down to the event.
    window->show();
    dock->hide();
    send(CustomEventType::tourStarted);
    EXPECT_TRUE(waitFor([&] { return dock->isVisible(); }, 5000));
}

TEST_F(EventsTest, NoTrayNoIcon)
{
    open();
    // The test means something only on a platform without a tray, so that is checked first. The
    // signal and the direct call are then both tried.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    emit window->signalShowDesktopNotification("Tournament finished");
    window->showDesktopNotification("again");
    spin(50);
    EXPECT_TRUE(window->findChildren<QSystemTrayIcon*>().isEmpty());
}

// The notices come from the tournament's thread; the window turns them into
// bus events on the GUI thread.
TEST_F(EventsTest, TournamentNoticesArePostedToTheGuiThread)
{
    open();
    BusRecorder bus;
    // Calling an empty std::function throws, and an exception leaving the thread below would end
    // the whole test program.
    ASSERT_TRUE(tourMng.tourEventFunc);
    const struct {
        quorvel::TourEvent notice;
        int event;
    } rows[] = {
        {quorvel::TourEvent::tourStarted, CustomEventType::tourStarted},
        {quorvel::TourEvent::matchEnded, CustomEventType::tourMatchCompleted},
        {quorvel::TourEvent::nextRoundCreated, CustomEventType::tourMatchListChanged},
        {quorvel::TourEvent::matchListLoaded, CustomEventType::tourMatchListLoaded},
        {quorvel::TourEvent::tourStopped, CustomEventType::tourStopped},
    };
    std::thread tick([&] {
        for (const auto& row : rows) tourMng.tourEventFunc(row.notice, -1);
    });
    // The GUI thread is blocked in join(), so tourEventFunc must return without waiting for it; a
    // blocking hand-over would deadlock here.
    tick.join();
    // Nothing is delivered before the GUI thread runs its events.
    EXPECT_TRUE(bus.events.empty());
    for (const auto& row : rows) {
        EXPECT_TRUE(waitFor([&] { return bus.count(row.event) == 1; }, 5000)) << row.event;
    }
    EXPECT_TRUE(bus.onGuiThread);
    // A stop with no records is no finished tournament: no shut-down request.
    EXPECT_EQ(bus.count(CustomEventType::shutdownComputer), 0);
}

}  // namespace
