#pragma once
// The main window's base: the form and its actions, menus, tool bars, docks,
// layouts, the coarse 100 ms timer and the background loader of books and
// tablebases.  TourWindow adds the board tabs, MainWindow the application's
// own start-up work.
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QTranslator>

#include <mutex>

#include "app/window/toolbarstate.h"
#include "core/base/move.h"
#include "uikit/events/customeventmng.h"

class CustomDockWidget;
class LoadDataThread;
class QAction;
class QMenu;
class QSystemTrayIcon;
class SceneBasic;
class TabBoard;

namespace Ui {
class MainWindow;
}

namespace quorvel {
class BoardCore;
class Game;
}  // namespace quorvel

class BaseWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit BaseWindow(QWidget* parent = nullptr);
    ~BaseWindow() override;

    // The page of the current main board tab; null when there is none.
    virtual TabBoard* mainTabBoard() = 0;
    virtual const TabBoard* mainTabBoard() const = 0;
    virtual void connectToDockWidgets() = 0;
    virtual void updateWindowTitle() = 0;
    // Wires the current tab's scene to the panels.
    virtual void tabChanged() = 0;

    SceneBasic* mainScene();
    const SceneBasic* mainScene() const;
    quorvel::Game* mainGame();
    const quorvel::Game* mainGame() const;
    quorvel::BoardCore* mainShowBoard();
    // A new board the caller owns; null without a main scene.
    quorvel::BoardCore* cloneMainBoard() const;

    Ui::MainWindow* form() const { return ui; }

    // ---- start-up data (the loader runs one load at a time) ----
    void initData();
    // flags: LoadDataThread::Flag bits.  A request while a load runs is kept
    // and runs once that load has finished.
    void reloadData(int flags);
    bool isLoadingData() const { return loadDataThread != nullptr; }
    // Blocks until a running load has ended; no later load starts.
    void waitForDataLoad();

    // ---- always on top ----
    bool isALwaysOnTop() const;
    void setALwaysOnTop(bool on);

    void setupForNewChessType();
    void hidePanels();
    void loadBackgroundImage();

    // ---- actions, menus, tool bars ----
    void createActions();
    void createMenus();
    void createToolbars();
    void createHotKeys();
    static void addKeyboard2ToolTip(QAction* action);
    QAction* createCustomeAction(int idx, bool isLayout);
    // The refresh of the game-related actions for a state of the main board.
    void applyToolbarState(const ToolbarState& state);

    // ---- docks ----
    CustomDockWidget* createDockWidget(int type, QWidget* panel, const QString& title, QMenu* menu,
                                       Qt::DockWidgetArea area, bool visible);
    void createDockWidgets();
    void createChartDockWidgets();
    CustomDockWidget* createImageViewerDockWidget(int index);
    CustomDockWidget* getDockWidget(int type);
    const CustomDockWidget* getDockWidget(int type) const;
    void removeDockWidget(int type);
    void removeDockWidget(CustomDockWidget* dock);
    void removeAllDockWidgets();
    void updateShowingTitleBars();
    void setupDockingStyle();
    void showAllDocks(bool show);
    void updateShowingClock(bool force);
    void showTourDockWidget(bool show);

    // ---- layouts ----
    QString layoutPath(int slot) const;
    void saveLayout(int slot);
    void _saveLayout(int slot);
    void loadLayout(int slot);
    void removeLayout(int slot);
    QList<int> availableLayoutList() const;

    QMap<int, CustomDockWidget*> dockWidgetMap;
    CustomDockWidget* evalDockWidget = nullptr;
    CustomDockWidget* tourDockWidget = nullptr;
    CustomDockWidget* dbDockWidget = nullptr;
    QList<QAction*> layoutActions;
    QList<QAction*> themeActions;
    QIcon playIcon;
    QIcon playingIcon;

    // ---- closing, the computer's shut-down, tournament records ----
    enum TourAction : int {
        tourResetAll = 0,
        tourResetTimeout = 1,
        tourResetCrash = 2,
        tourDeleteAll = 3,
        tourShuffle = 4,
        tourEditJson = 5,
        tourExportPgn = 6,
        tourCopyPgn = 7,
    };
    // True, after a warning, while a tournament plays.
    bool tourMng_checkPlaying();
    void editJsonPlaying();
    void tourAction(TourAction action);

signals:
    void signalLoadlayout();
    void signalStartTournament(bool play);
    void signalPlayTournament();
    void signalShowDesktopNotification(const QString& text);
    void signalActionDraw();
    void signalActionResign();
    // Emitted when a load of books and tablebases has finished (after events
    // 33 and 35).
    void signalDataLoaded(int flags);

public slots:
    virtual void onMoveMade(int, const quorvel::MoveFull&);
    void updateToolbarButtons();
    virtual void flipConnect() {}
    void copyFen();
    void copyEpdPosition();
    void copyEpdGame();
    void copyUciPosition();
    void moveNow();
    void copyImage();
    // Stops both game managers and ends the event loop.
    virtual bool quiting();
    void shutdownComputer();
    void showDesktopNotification(const QString& text);

protected:
    // Hooks of the chess-server events 18 and 19; empty in every window.
    virtual void serverSelectedHook() {}
    virtual void serverModeChangedHook() {}
    virtual void timerEvent_0_5() {}
    virtual void timerEvent_1_0() {}

    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The reactions of the base window to the event bus.
    void _onCustomEvent(const CustomEvent& event);

    Ui::MainWindow* ui = nullptr;
    int tickCount = 0;
    int coarseTimerId = -1;
    int lastClockPosition = -1;
    std::mutex layoutMutex;
    LoadDataThread* loadDataThread = nullptr;
    int pendingLoadFlags = 0;
    QTranslator translator;
    bool windowNotMinimized = true;
    QSystemTrayIcon* trayIcon = nullptr;
    bool shutdownCountdownOpen = false;

private:
    void connectCloseActions();
    void exportPlayedGames();
    // The deferred layout save of a resize; one per burst.
    void requestLayoutSave();
    void dataLoadFinished();
    void putOnClipboard(const QString& text);
};

// Set by the first close request of the main window.
extern bool closingStarted;
// Set from the tournament creation dialog, never stored: a completed
// tournament then asks to shut the computer down.
extern bool shutdownComputerAfterTournament;
// A layout save asked for by a resize is waiting.
extern bool layoutSavePending;

// The device pixel ratio of the first screen, set by the window's constructor.
extern qreal screenPixelRatio;
