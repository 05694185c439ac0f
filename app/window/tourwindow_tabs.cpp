// Opening, closing and recycling the board tabs, the "Windows" menu entry of
// each tab, and the tabs of tournament and demo games.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <random>

#include "app/window/mainwindowform.h"
#include "app/window/tourwindow.h"
#include "board/clock/clockbriefwidget.h"
#include "board/clock/clockwidget.h"
#include "board/scene/scene.h"
#include "board/view/graphicsview.h"
#include "board/view/tabboard.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "panels/eval/evalwidget.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"
#include "uikit/jobs/guithread.h"

namespace {

// With 12 tabs open only the first 10 get an entry; the other two are reached through the tab bar.
constexpr int recentTabActionCount = 10;

// The window that takes the tournament's notices; set and read on the GUI
// thread only.
TourWindow* noticeReceiver = nullptr;

bool isHuman(const quorvel::Player* player)
{
    return player && player->getType() == quorvel::PlayerType::human;
}

// The game must not be null. A side without a player counts as not human.
bool hasHuman(const quorvel::Game* game)
{
    return isHuman(game->getPlayer(quorvel::Side::white)) || isHuman(game->getPlayer(quorvel::Side::black));
}

bool tourPlaying()
{
    return tourMng.tourState.load() == static_cast<int32_t>(quorvel::TourMng::TourState::playing);
}

// With 0, tournament games get a tab only if a human plays in them; any other value shows the
// games between engines too, and 2 may also bring one of those to the front. Without settings the
// mode is 0.
int showGameMode()
{
    return Settings::instance ? Settings::instance->tour_showGameMode : 0;
}

// The mask keeps the low 31 bits, so the result is never negative: 0xffffffff becomes 2147483647.
// The generator is seeded once, on the first call.
int randomNumber()
{
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<int>(generator() & 0x7fffffff);
}

}  // namespace

// Meant to run once, from the constructor: a second call would double the connections and append
// ten more menu entries.
void TourWindow::setupTabs()
{
    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, [this](int index) {
        // Asked before the lock: the question runs the event loop.
        QWidget* page = ui->tabWidget->widget(index);
        // tabMutex is not recursive, so a slot that ran during the question and locked it on this
        // same thread would hang the window if the lock were already held.
        if (!mayCloseTab(index)) return;
        QMutexLocker lock(&tabMutex);
        // Other tabs may have closed while the question was open. If the page was at 3 and tab 1
        // has gone, it is now at 2; -1 means the page itself has already left.
        const int at = ui->tabWidget->indexOf(page);
        if (at >= 0) _tabClose(at, true);
    });
    connect(ui->actionCloseTab, &QAction::triggered, this, &TourWindow::tabCloseCurrentTab);
    // Queued, so an emit returns at once and the slot runs later from the event loop, after the
    // emitting code has released what it holds.
    connect(this, &TourWindow::signalShowAllTourGames, this, &TourWindow::tab_showAllTourGames,
            Qt::QueuedConnection);
    connect(this, &TourWindow::signalCloseCompletedGames, this, [this](int delay) {
        // A request whose work another call has done in the meantime finds the flag cleared and
        // starts no timer.
        if (!closeCompletedPending) return;
        // Delays from 2000 ms on accept the 5% tolerance of a coarse timer, which is 100 ms at
        // 2000. With the window as context, the timer does not fire after the window is destroyed.
        QTimer::singleShot(delay, delay >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer, this,
                           [this]() { tab_closeCompletedGames(); });
    });
    connect(this, &BaseWindow::signalShowDesktopNotification, this, &BaseWindow::showDesktopNotification,
            Qt::QueuedConnection);

    for (int i = 0; i < recentTabActionCount; i++) {
        auto action = new QAction(this);
        action->setObjectName(QStringLiteral("actionRecentTab%1").arg(i));
        action->setCheckable(true);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &TourWindow::openTabAction);
        ui->menuWindows->addAction(action);
        recentTabActions << action;
    }
    tournamentInit();
}

// A notice already posted to the GUI thread finds a null receiver and does nothing. The comparison
// leaves the receiver alone if another window has taken over since. Stored pages have no parent,
// so nothing else would delete them.
TourWindow::~TourWindow()
{
    if (noticeReceiver == this) noticeReceiver = nullptr;
    deleteStoredTabs();
}

// The callback captures no window and looks noticeReceiver up only when the notice is handled, so
// it cannot keep a pointer to a window that has been destroyed.
void TourWindow::tournamentInit()
{
    noticeReceiver = this;
    // Called on the tournament's timer thread, maybe while it holds the
    // records lock: it only posts the notice to the GUI thread.
    tourMng.tourEventFunc = [](quorvel::TourEvent notice, int value) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        postToGui(app, [notice, value]() {
            if (noticeReceiver) noticeReceiver->onTourNotice(static_cast<int>(notice), value);
        });
    };
}

// The list is emptied under the lock but the pages are deleted after it, so their destructors run
// without storeMutex held.
void TourWindow::deleteStoredTabs()
{
    QList<TabBoard*> pages;
    {
        QMutexLocker lock(&storeMutex);
        pages.swap(storedTabBoards);
    }
    qDeleteAll(pages);
}

// Passes the manager's notices on as custom events and adds what the tabs need. Only matchStarted
// uses the value, as the id number of the game.
void TourWindow::onTourNotice(int notice, int value)
{
    using quorvel::TourEvent;
    switch (static_cast<TourEvent>(notice)) {
    case TourEvent::tourStarted:
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourStarted, 0);
        break;
    case TourEvent::tourStopped: {
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourStopped, 0);
        // Once stopped the tick leaves the records alone.
        if (tourPlaying()) break;
        // The notice arrives late, so a new tournament may be playing by now; the test above then
        // keeps the stored pages for it.
        deleteStoredTabs();
        // Stopped between two rounds of a knockout or Swiss is not finished.
        if (tourMng.getMatchRecordListSize() > 0 && !tourMng.hasGamesToPlay()) {
            emit signalShowDesktopNotification(tr("Tournament finished"));
            if (shutdownComputerAfterTournament) {
                CustomEventMng::doEmitCustomEvent(CustomEventType::shutdownComputer, 0);
            }
        }
        break;
    }
    case TourEvent::matchStarted: {
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchStarted, 0);
        // Outside mode 0 every started game is to be shown, so there is no need to find out who
        // plays.
        if (showGameMode() != 0) {
            emit signalShowAllTourGames();
            break;
        }
        const quorvel::Game* game = tourMng.getGameWithIdNumber(value);
        // In mode 0 a game between two engines runs without a tab, and the user is not told about
        // it.
        if (game && !hasHuman(game)) break;
        emit signalShowDesktopNotification(tr("You need to play a game in the tournament"));
        emit signalShowAllTourGames();
        break;
    }
    case TourEvent::matchEnded:
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchCompleted, 0);
        break;
    case TourEvent::nextRoundCreated:
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListChanged, 0);
        break;
    case TourEvent::matchListLoaded:
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListLoaded, 0);
        break;
    }
}

int TourWindow::tabCount() const
{
    return ui->tabWidget->count();
}

int TourWindow::storedTabCount()
{
    QMutexLocker lock(&storeMutex);
    return storedTabBoards.size();
}

// Takes a page in this order: a tab whose scene has no game, the page stored last, a new one. A
// page that is not yet a tab is added only after its game is set, so that title and colour fit the
// game. It must not lock tabMutex, because tab_openIfNotExisted() and tab_showAllTourGames() call
// it with that lock held.
Scene* TourWindow::_tabNew(quorvel::ChessVariant variant, quorvel::Game* game, bool makeCurrent)
{
    TabBoard* page = nullptr;
    bool toAdd = false;
    for (int i = 0; i < ui->tabWidget->count(); i++) {
        auto candidate = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (candidate && candidate->scene() && !candidate->scene()->getGame()) {
            page = candidate;
            break;
        }
    }
    if (!page) {
        {
            QMutexLocker lock(&storeMutex);
            if (!storedTabBoards.isEmpty()) page = storedTabBoards.takeLast();
        }
        if (!page) page = new TabBoard();
        toAdd = true;
    }

    Scene* scene = page->scene();
    if (game) {
        scene->createWithGame(game);
        // The scene may have ended up without the game, or the game may have stopped by now;
        // neither is worth a tab. A reused page must first leave the tab widget, since tabStore()
        // may delete it.
        if (!scene->getGame() || game->getState() >= quorvel::GameState::stopped) {
            if (!toAdd) ui->tabWidget->removeTab(ui->tabWidget->indexOf(page));
            tabStore(page);
            return nullptr;
        }
    } else {
        scene->createGame(variant, SceneBasic::createWithSamePlayers, QString(), quorvel::GameType::normal, -1);
    }
    // The page keeps its own copy of the id, which the menu entries and openTabAction() use to
    // find it.
    if (const quorvel::Game* shown = scene->getGame()) page->gameIdNumber = shown->getIdNumber();

    if (toAdd) {
        const int index = _tabAdd(page);
        if (makeCurrent) ui->tabWidget->setCurrentIndex(index);
    } else if (makeCurrent) {
        ui->tabWidget->setCurrentWidget(page);
    }
    return scene;
}

// QTabWidget makes the first page current by itself. With the signals blocked this does not start
// tabChanged() in the middle of adding; callers run it when they are done. The former block state
// is put back, so a block set by the caller survives.
int TourWindow::_tabAdd(TabBoard* page)
{
    const bool blocked = ui->tabWidget->blockSignals(true);
    const int index = ui->tabWidget->addTab(page, page->tabTitle());
    ui->tabWidget->tabBar()->setTabTextColor(index, page->tabColor());
    ui->tabWidget->blockSignals(blocked);
    return index;
}

void TourWindow::tabUpdateTitles()
{
    for (int i = 0; i < ui->tabWidget->count(); i++) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (!page) continue;
        ui->tabWidget->setTabText(i, page->tabTitle());
        ui->tabWidget->tabBar()->setTabTextColor(i, page->tabColor());
    }
}

// The page may be deleted by the time this returns, so callers must not use it or its scene
// afterwards. An index out of range is ignored, for example 3 with three tabs open.
void TourWindow::_tabClose(int index, bool stopDemo)
{
    if (index < 0 || index >= ui->tabWidget->count()) return;
    auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(index));
    if (!page) return;
    if (stopDemo) {
        const quorvel::Game* game = page->scene() ? page->scene()->getGame() : nullptr;
        // The tab's close button passes true for stopDemo. closeDemoGameTabs() passes false and so
        // removes the tabs without this call.
        if (game && game->getGameType() == quorvel::GameType::demoTournament) gameMng.demoTour_stop();
    }
    // The page is not deleted by this. Removing the current tab emits currentChanged, which runs
    // tabChanged() while the caller holds tabMutex, so tabChanged() must never lock it.
    ui->tabWidget->removeTab(index);
    if (ui->tabWidget->count() == 0) ui->tabWidget->setCurrentIndex(-1);
    tabStore(page);
}

// The page must already be out of the tab widget. Its connections are cut while it still exists,
// and after that it is either deleted at once or owned by the stored list.
void TourWindow::tabStore(TabBoard* page)
{
    if (!page) return;
    // Every page that leaves the tabs passes here, closed or not: the dock clock
    // must not keep reading a scene that may be deleted next.
    if (CustomDockWidget* dock = getDockWidget(DockWidgetType::clock)) {
        auto brief = qobject_cast<ClockBriefWidget*>(dock->widget());
        if (brief && brief->getClockWidget()->graphicsView() == page->graphicsView())
            brief->getClockWidget()->setGraphicsView(nullptr);
    }
    tabDisconnect(page);
    // After removeTab() the page is still a child of the tab widget's inner stack, which would
    // delete a stored page along with itself.
    page->setParent(nullptr);
    if (page->scene()) page->scene()->setupViewState(SceneBasic::viewStateNone);
    // The delete is immediate, so this must not be reached from a signal handler of the page
    // itself.
    if (!tourPlaying()) {
        delete page;
        return;
    }
    QMutexLocker lock(&storeMutex);
    storedTabBoards.append(page);
}

// Null for signal and slot works as a wildcard, so every connection from the scene to the window
// or to a dock's widget goes. A connection to any other receiver would remain.
void TourWindow::tabDisconnect(TabBoard* page)
{
    if (!page || !page->scene()) return;
    Scene* scene = page->scene();
    disconnect(scene, nullptr, this, nullptr);
    for (CustomDockWidget* dock : dockWidgetMap) {
        if (dock->widget()) disconnect(scene, nullptr, dock->widget(), nullptr);
    }
    const bool wasConnected = scene->connected;
    scene->connected = false;
    // Only the scene that was wired to the panels may empty the evaluation panel; for the others
    // there is nothing of theirs to remove.
    if (!wasConnected) return;
    if (CustomDockWidget* dock = getDockWidget(DockWidgetType::engineInfo)) {
        if (auto eval = qobject_cast<EvalWidget*>(dock->widget())) {
            eval->removePlayers();
            eval->clear();
        }
    }
}

void TourWindow::tabCloseCurrentTab()
{
    if (ui->tabWidget->count() == 0) return;
    // The page is remembered instead of the index, because the question that follows may let tabs
    // come and go.
    QWidget* page = ui->tabWidget->currentWidget();
    if (!mayCloseTab(ui->tabWidget->currentIndex())) return;
    QMutexLocker lock(&tabMutex);
    const int at = ui->tabWidget->indexOf(page);
    if (at >= 0) _tabClose(at, false);
}

// False means the tab has to stay. A tab without a game, or with one not worth asking about, may
// close without a question and without being brought to the front.
bool TourWindow::mayCloseTab(int index)
{
    auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(index));
    const quorvel::Game* game = page && page->scene() ? page->scene()->getGame() : nullptr;
    if (!isGameToAskAbout(game, false)) return true;
    // The question is about the game on the board, and Save saves that one.
    ui->tabWidget->setCurrentIndex(index);
    // The question works on the main board only. If the switch did not make this game the main
    // one, nothing is asked and the tab may close.
    return mainGame() != game || mayGiveUpMainGame(false);
}

// Asking switches tabs. The first refusal ends the loop and leaves that game in front; only when
// no tab objects is the former current tab shown again.
bool TourWindow::mayGiveUpOtherTabs()
{
    QWidget* current = ui->tabWidget->currentWidget();
    for (int i = 0; i < ui->tabWidget->count(); i++) {
        if (ui->tabWidget->widget(i) != current && !mayCloseTab(i)) return false;
    }
    // The current game is the one auto-saved on closing.
    const int at = ui->tabWidget->indexOf(current);
    if (at >= 0) ui->tabWidget->setCurrentIndex(at);
    return true;
}

void TourWindow::tabClose(int index, bool stopDemo)
{
    QMutexLocker lock(&tabMutex);
    _tabClose(index, stopDemo);
}

void TourWindow::tabCloseWithScenceIdNumber(int idNumber)
{
    QMutexLocker lock(&tabMutex);
    for (int i = ui->tabWidget->count() - 1; i >= 0; i--) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (page && page->scene() && page->scene()->sceneIdNumber == idNumber) {
            // Closing changes the tab count and may delete the page, so the loop ends here.
            _tabClose(i, false);
            return;
        }
    }
}

void TourWindow::tabCloseWithGameIdNumber(int idNumber)
{
    QMutexLocker lock(&tabMutex);
    for (int i = ui->tabWidget->count() - 1; i >= 0; i--) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        const quorvel::Game* game = page && page->scene() ? page->scene()->getGame() : nullptr;
        if (game && game->getIdNumber() == idNumber) {
            _tabClose(i, false);
            return;
        }
    }
}

// With one tab or none, shown stays 0 and the last loop hides all entries. With 3 tabs, entries 0
// to 2 are filled and 3 to 9 are hidden.
void TourWindow::updateRecentTabActions()
{
    const int count = ui->tabWidget->count();
    int shown = 0;
    if (count > 1) {
        const int current = ui->tabWidget->currentIndex();
        for (; shown < std::min(count, recentTabActionCount); shown++) {
            QAction* action = recentTabActions.at(shown);
            auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(shown));
            if (!page) {
                action->setVisible(false);
                continue;
            }
            action->setText(ui->tabWidget->tabText(shown));
            // The entry stores the game's id and not the index, because indexes shift when a tab
            // closes.
            action->setData(page->gameIdNumber);
            action->setVisible(true);
            action->setChecked(shown == current);
        }
    }
    for (int i = shown; i < recentTabActions.size(); i++) recentTabActions.at(i)->setVisible(false);
}

// Nothing happens when this is called directly, as sender() is then null, or when no open tab has
// the stored id any more.
void TourWindow::openTabAction()
{
    auto action = qobject_cast<QAction*>(sender());
    if (!action) return;
    const int idNumber = action->data().toInt();
    for (int i = 0; i < ui->tabWidget->count(); i++) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (page && page->gameIdNumber == idNumber) {
            ui->tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

// True only when a tab was asked for through _tabNew(). False covers a null or finished game, and
// also a game that already has a tab, even if that tab is brought to the front here.
bool TourWindow::tab_openIfNotExisted(quorvel::Game* game, bool makeCurrent)
{
    if (!game || game->getState() > quorvel::GameState::playing) return false;
    {
        QMutexLocker lock(&tabMutex);
        for (int i = 0; i < ui->tabWidget->count(); i++) {
            auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
            const quorvel::Game* shown = page && page->scene() ? page->scene()->getGame() : nullptr;
            if (shown && shown->getIdNumber() == game->getIdNumber()) {
                if (makeCurrent) ui->tabWidget->setCurrentIndex(i);
                return false;
            }
        }
        _tabNew(quorvel::chessVariant, game, makeCurrent);
    }
    // _tabAdd() adds silently, so the menu entries and the wiring are brought up to date here,
    // after tabMutex has been released.
    updateRecentTabActions();
    tabChanged();
    return true;
}

void TourWindow::tab_showAllTourGames()
{
    if (!tourPlaying()) return;
    // Waiting could hang the window: the holder may be further up the call stack of this same
    // thread. Instead the work is put off by 200 ms, and calls that come while that is pending
    // start no further timer.
    if (!tabMutex.tryLock()) {
        if (!showAllPending) {
            showAllPending = true;
            QTimer::singleShot(200, Qt::PreciseTimer, this, [this]() { emit signalShowAllTourGames(); });
        }
        return;
    }
    showAllPending = false;

    const int mode = showGameMode();
    const quorvel::Game* main = mainGame();
    // In mode 2 one game may be brought to the front without a human in it, provided the main
    // board does not already show a tournament game. The first switch uses this up; games with a
    // human are brought to the front regardless.
    bool switchArmed = mode == 2 && !(main && main->getGameType() == quorvel::GameType::tournament);

    QList<quorvel::Game*> collected;
    QList<bool> toFront;
    for (int i = 0; i < tourMng.gameList_size(); i++) {
        quorvel::Game* game = tourMng.gameList_at(i);
        if (!game || game->getState() > quorvel::GameState::playing) continue;
        const quorvel::GameType type = game->getGameType();
        if (type != quorvel::GameType::tournament && type != quorvel::GameType::onlineBot) continue;
        const bool human = hasHuman(game);
        if (!human && mode == 0 && type == quorvel::GameType::tournament) continue;

        int tabIndex = -1;
        for (int t = 0; t < ui->tabWidget->count() && tabIndex < 0; t++) {
            auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(t));
            const quorvel::Game* shown = page && page->scene() ? page->scene()->getGame() : nullptr;
            if (shown && shown->getIdNumber() == game->getIdNumber()) tabIndex = t;
        }
        if (tabIndex >= 0) {
            if (human || switchArmed) {
                ui->tabWidget->setCurrentIndex(tabIndex);
                switchArmed = false;
            }
            continue;
        }
        // Games are only collected here and opened after the loop, so opening a tab cannot disturb
        // the walk through the manager's list.
        collected << game;
        toFront << human;
    }
    for (int i = 0; i < collected.size(); i++) {
        quorvel::Game* game = collected.at(i);
        if (game->getState() > quorvel::GameState::stopped) continue;
        _tabNew(quorvel::chessVariant, game, switchArmed || toFront.at(i));
        switchArmed = false;
    }
    // Released by hand to match tryLock(). An early return added between the two would leave
    // tabMutex locked for good.
    tabMutex.unlock();
    updateRecentTabActions();
    tabChanged();
}

void TourWindow::tab_closeCompletedGames()
{
    // As in tab_showAllTourGames(), a busy lock is not waited for; the work is put off by 400 ms.
    if (!tabMutex.tryLock()) {
        if (!closeCompletedPending) {
            closeCompletedPending = true;
            emit signalCloseCompletedGames(400);
        }
        return;
    }
    closeCompletedPending = false;
    // Each removal may change the current tab. Blocking the signals replaces a rewiring for every
    // step with the one call of tabChanged() at the end.
    const bool blocked = ui->tabWidget->blockSignals(true);

    auto gameAt = [this](int i) -> const quorvel::Game* {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        return page && page->scene() ? page->scene()->getGame() : nullptr;
    };

    int n = 0;
    // Runs backwards so that removing tab i does not shift those still to be visited.
    for (int i = ui->tabWidget->count() - 1; i >= 0; i--) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (!page) {
            ui->tabWidget->removeTab(i);
            continue;
        }
        const quorvel::Game* game = gameAt(i);
        if (!game || game->getGameType() == quorvel::GameType::tournament) n++;
    }
    int limit = tourPlaying() && showGameMode() != 0 ? n - tourMng.concurrency : 1000;

    int closed = 0;
    for (int i = ui->tabWidget->count() - 1; i >= 0; i--) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (!page) {
            ui->tabWidget->removeTab(i);
            continue;
        }
        const quorvel::Game* game = gameAt(i);
        if (!game) {
            // An empty page left behind: it goes to the store like any other.
            ui->tabWidget->removeTab(i);
            tabStore(page);
            closed++;
            continue;
        }
        // Normal and demo games keep their tabs whatever their state, and so does a tournament
        // game that has not yet stopped.
        if (game->getGameType() != quorvel::GameType::tournament || game->getState() < quorvel::GameState::stopped) {
            continue;
        }
        if (limit >= 0) {
            _tabClose(i, false);
            limit--;
        } else {
            // Past the keep limit the page still goes to the store (or is
            // deleted) instead of living on outside the tab widget.
            ui->tabWidget->removeTab(i);
            tabStore(page);
        }
        closed++;
    }
    if (ui->tabWidget->count() == 0) ui->tabWidget->setCurrentIndex(-1);

    // Signals and lock are both restored before tabChanged(), which would otherwise run with
    // tabMutex held.
    ui->tabWidget->blockSignals(blocked);
    tabMutex.unlock();
    if (closed) tabChanged();
}

// With play false the panel is only shown. Otherwise signalPlayTournament follows 800 ms later,
// and the connection made in tabChanged() turns it into the actual start.
void TourWindow::slot_startTournament(bool play)
{
    showTourDockWidget(true);
    CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListChanged, 0);
    if (play) QTimer::singleShot(800, Qt::PreciseTimer, this, [this]() { emit signalPlayTournament(); });
}

// Null when no tab matches. The scene belongs to its page, so the pointer must not be kept beyond
// the closing of the tab.
Scene* TourWindow::sceneWithSceneIdNumber(int idNumber)
{
    for (int i = ui->tabWidget->count() - 1; i >= 0; i--) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (page && page->scene() && page->scene()->sceneIdNumber == idNumber) return page->scene();
    }
    return nullptr;
}

// Searches the open tabs only: a game that is running without a tab gives null.
Scene* TourWindow::sceneWithGameIdNumber(int idNumber)
{
    for (int i = ui->tabWidget->count() - 1; i >= 0; i--) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        const quorvel::Game* game = page && page->scene() ? page->scene()->getGame() : nullptr;
        if (game && game->getIdNumber() == idNumber) return page->scene();
    }
    return nullptr;
}

void TourWindow::demoTour_createGame()
{
    const auto names = gameMng.demoTour_nextGamePlayers();
    // An empty name on either side means there is no next pair, and no game is made.
    if (names.first.empty() || names.second.empty()) return;
    quorvel::Game* game =
        gameMng.createMatch(quorvel::chessVariant, quorvel::GameType::demoTournament, freeGameIndex(), randomNumber(),
                            quorvel::Game::NewGameType::plain, names.first, names.second, 0, 0, std::string(), {},
                            nullptr, &gameMng.demoTourTimeControllerRecord);
    if (!game) return;
    game->kickStart();
    // This method opens no tab itself; it announces the started game by getIdx(), which is not the
    // id number that the tab searches compare.
    CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, game->getIdx());
}

// Uses _tabClose() because tabClose() would lock tabMutex a second time and hang.
void TourWindow::closeDemoGameTabs()
{
    QMutexLocker lock(&tabMutex);
    for (int i = ui->tabWidget->count() - 1; i >= 0; i--) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        const quorvel::Game* game = page && page->scene() ? page->scene()->getGame() : nullptr;
        if (game && game->getGameType() == quorvel::GameType::demoTournament) _tabClose(i, false);
    }
}

// The player has to take part in the game on the main board, so a player of a game in another tab
// is refused, as is any player once the game is past stopped.
bool TourWindow::isValid(const quorvel::Player* player)
{
    const quorvel::Game* game = mainGame();
    return player && player->isValid() && game && game->getState() <= quorvel::GameState::stopped &&
           game->hasPlayer(player);
}

// Reaches the scenes of all open tabs, not just the main one; stored pages are left out.
void TourWindow::analyseGameStop()
{
    QMutexLocker lock(&tabMutex);
    for (int i = 0; i < ui->tabWidget->count(); i++) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (page && page->scene()) page->scene()->analyseGameStop();
    }
}
