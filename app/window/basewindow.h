#pragma once
// The main window's base: the form and its actions, menus, tool bars, docks,
// layouts, the coarse 100 ms timer and the background loader of books and
// tablebases.  TourWindow adds the board tabs, MainWindow the application's
// own start-up work.
#include <QColor>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QTranslator>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "app/window/theme.h"
#include "app/window/toolbarstate.h"
#include "core/base/enums.h"
#include "core/base/move.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/jobthread.h"

class CustomDockWidget;
class DatabaseSaver;
class DbBuilderDlg;
class DbViewer;
class QAction;
class QPixmap;
class QMenu;
class Scene;
class QSystemTrayIcon;
class SceneBasic;
class TabBoard;

namespace quorvel {
class BoardCore;
class Game;
class Player;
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
    // A tab for the game, or for a new game of the variant when there is
    // none; null when it could not be shown.
    virtual Scene* _tabNew(quorvel::ChessVariant variant, quorvel::Game* game, bool makeCurrent) = 0;
    // Wires the current tab's scene to the panels.
    virtual void tabChanged() = 0;

    SceneBasic* mainScene();
    const SceneBasic* mainScene() const;
    quorvel::Game* mainGame();
    const quorvel::Game* mainGame() const;
    quorvel::BoardCore* mainShowBoard();
    // A new board the caller owns; null without a main scene.
    quorvel::BoardCore* cloneMainBoard() const;

    // The form's actions in creation order.
    QList<QAction*> formActions() const;

    // ---- start-up data (the loader runs one load at a time) ----
    void initData();
    // flags: StartupData::Flag bits.  A request while a load runs is kept
    // and runs once that load has finished.
    void reloadData(int flags);
    bool isLoadingData() const { return loadingFlags != 0; }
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
    // An action created disabled for want of a handler has one now: the
    // refresh of the tool bars enables it from here on.
    static void setActionConnected(QAction* action);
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
    // The title of a dock type in the current language.
    QString dockTitle(int type) const;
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
    // The dock areas keep the sizes they have now, whatever their panels ask for later.
    void keepDockSizes();
    // No layout kept from an earlier run, or a start that reads none.
    bool isFirstLayout() const;
    // A first layout on a small screen: the bottom docks give up height
    // until the main board's squares have ClockAndBoard::roomyBoardEdge,
    // with the tab bar a game's own tab brings shown.
    void giveTheBoardRoom();
    void removeLayout(int slot);
    QList<int> availableLayoutList() const;

    // ---- themes ----
    void createThemeActions();
    void setTheme(Theme theme);
    // The dark or light application palette, as the dark flag says.
    void setThemeDark();
    void setMenuTheme(MenuTheme menuTheme);
    void updateMenuTheme();
    QString getMenuThemeStyleSheetString() const;
    void saveCustomTheme(int n);
    void loadCustomTheme(int n);
    void removeTheme(int n);
    QList<int> availableThemeList() const;
    void openSaveThemeLayoutDialog();
    static const QColor defaultPanelColor;

    // ---- interface languages ----
    struct LanguageRecord {
        QAction* action = nullptr;
        QString code;
        QString country;
        QString path;
    };
    void detectAllLanguages();
    void createLanguageMenu();
    void loadLanguage(const QString& code);
    void loadCurrentLanguage();
    // A new system language with a translation becomes the current one.
    void systemLocaleChanged();
    // The numbered "Custom" entries and the dock titles, which the form does not know.
    void retranslateCustomEntries();
    // Empty in the program; a test points the detection at its own folder.
    static QString testLanguageFolder;
    QString appFolder;
    QString languageFolder;
    QMap<QString, LanguageRecord> languageMap;
    QString currentLanguage;
    // ---- game, board and file commands ----
    // True when the player takes part in the main game and that game can
    // still be played.
    bool isValidPlayer(const quorvel::Player* player) const;
    void copyString(const QString& text);
    void copyPgn(const quorvel::Game* game);
    // Asks for a PNG file and writes the picture, scaled down to height when
    // that is 0 or more and smaller than the picture.
    void saveImage(const QPixmap* pixmap, int height);
    void saveImage(QWidget* widget);
    void updateAfterGameChanged();
    // problem, when given, says why a file could not be read.
    bool openGame(const QString& path, bool skipParse, bool forceNewTab, bool addToRecent,
                  QString* problem = nullptr);
    // openGame with addToRecent; a file that does not open is told of.
    bool openGameOrTell(const QString& path, bool forceNewTab);
    void recentFile_add(const QString& path);
    void recentFile_update();
    // Writes the main game (EPD for ".epd", else PGN); false when nothing
    // was written.
    bool saveGame(const QString& path);
    // A PGN game, a FEN or a UCI position command into a board tab: the
    // scene that received it, or null.
    SceneBasic* newGameWithContent(quorvel::ChessVariant variant, QString text, int idNumber, bool showErrors);
    // Whether the main tab's game may give way to another game: a game in
    // progress against an engine, or with moves made since it was opened or
    // saved, is given up only after Save / Discard / Cancel; false for
    // Cancel, or for Save when nothing was saved. On closing only a game in
    // progress is asked about (the auto-saved game keeps the moves).
    bool mayGiveUpMainGame(bool closing = false);
    // Whether mayGiveUpMainGame would ask about this game.
    bool isGameToAskAbout(const quorvel::Game* game, bool closing) const;
    // On closing the window: the games of the tabs but the current one (no
    // auto-save keeps them) are asked about; false when the user cancels.
    virtual bool mayGiveUpOtherTabs() { return true; }
    // The main game as it stands now counts as kept (just opened or saved).
    void markMainGameKept();
    // The auto-saved game goes back on the board once per process, after the
    // first load of books and tablebases.
    void reopenAutoSavedGame();
    static bool autoGameOpened;
    // A game index that neither game manager holds (draw: the candidates,
    // random numbers when empty).
    static int freeGameIndex(const std::function<int()>& draw = {});
    QList<QAction*> recentFileActions;

    QMap<int, CustomDockWidget*> dockWidgetMap;
    CustomDockWidget* evalDockWidget = nullptr;
    CustomDockWidget* tourDockWidget = nullptr;
    CustomDockWidget* dbDockWidget = nullptr;
    // The database window, as a dialog or inside dbDockWidget, and the
    // database builder; each cleared when it goes.
    QPointer<DbViewer> dbViewer;
    QPointer<DbBuilderDlg> dbBuilderDlg;

    // ---- downloads ----
    // The download dialog and the game downloader, one of each at a time.
    void showDownloadDialog();
    void showGameDownloader();
    // The network file dialog for the engine when its default network is
    // not in its folder.
    void checkDownloadEvalFile(const QString& engineName);
    // ---- end of downloads ----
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
    void signalShowDb(const QString& pathOrContent, bool isPath);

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
    void switchLanguage(QAction* action);

    // ---- game, board and file commands ----
    bool setChess();
    bool setChess960();
    bool setNoCastling();
    bool setXiangqi();
    bool setJeiqi();
    void resetGame();
    void newHumanGame();
    void goFirst();
    void goPrev();
    void goNext();
    void goLast();
    void goAutoNext();
    void goMoveAtPly(int ply);
    void flipBoard();
    void swapPlayers();
    void showComment();
    void showMoveStats();
    void analyseOnTheFly();
    void analyseGame();
    // Stops the analyses of every tab; the tab window knows them.
    virtual void analyseGameStop() {}
    void analyseCurrentPosition() {}
    void addCurrentGameToBook();
    // Takes the last move back in the main board's game.
    void takeBack();
    // Replays the games of a chosen database on the main board, and stops it.
    void slot_demoDatabase(bool);
    void slot_demoDatabase_stop(bool);
    bool open();
    bool save();
    // The main game into the database of the settings, on a job thread.
    bool save2Database();
    bool saveAs();
    void recentFile_clear();
    // A game database file (listMode: the path joins the recent game
    // databases; empty: the list's current entry) or PGN text with several
    // games (listMode off), in the database window. By the "dlgmode"
    // setting a dialog or the Database dock; in the dock a path or a text
    // is shown, only an empty path flips the dock.
    virtual void showDb(const QString& pathOrContent, bool listMode);
    void showDb(const QString& path) { showDb(path, true); }
    void showDb() { showDb(QString(), true); }
    // Stops both game managers and ends the event loop.
    virtual bool quiting();
    void shutdownComputer();
    void showDesktopNotification(const QString& text);
    // One box, not modal, for the configuration files found damaged since
    // the last one; nothing when there are none.
    void showDamagedFileNotes();

protected:
    // The form: every action, the board tabs, the menus, tool bars and status
    // bar (app/window/mainwindowform.h), built by buildForm() with the
    // object names tests find them by; languageChange() sets its texts.
    struct Form;
    void buildForm();
    void languageChange();

    // Hooks of the chess-server events 18 and 19; empty in every window.
    virtual void serverSelectedHook() {}
    virtual void serverModeChangedHook() {}
    virtual void timerEvent_0_5() {}
    virtual void timerEvent_1_0() {}

    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The reactions of the base window to the event bus.
    void _onCustomEvent(const CustomEvent& event);
    // The answer of a store by save2Database.
    void showDatabaseSaved(bool stored, const QString& path, const QString& message);

    Form* ui = nullptr;
    int tickCount = 0;
    int coarseTimerId = -1;
    int lastClockPosition = -1;
    std::mutex layoutMutex;
    JobThread dataLoad;
    int loadingFlags = 0;   // of the running load; 0 when idle
    DatabaseSaver* databaseSaver = nullptr;
    // By game id number: plies and last position key when it was last opened or saved.
    std::map<int, std::pair<size_t, uint64_t>> keptGames;
    int pendingLoadFlags = 0;
    QTranslator translator;
    bool windowNotMinimized = true;
    QSystemTrayIcon* trayIcon = nullptr;
    bool shutdownCountdownOpen = false;
    bool shownOnce = false;

private:
    void connectGameCommands();
    bool setVariant(int variant);
    void connectCloseActions();
    // The database window, the database builder, the key manager and the
    // tournament's database.
    void connectDatabaseActions();
    // The match-list editor, the backups and the saved tournaments.
    void connectTourEditingActions();
    // Tools > Compute Opening Book: one window at a time.
    void connectComputingBookAction();
    // Tools > Download and Game Download, and the installer of downloads.
    void connectDownloadActions();
    void exportPlayedGames();
    // The deferred layout save of a resize; one per burst.
    void requestLayoutSave();
    void dataLoadFinished();
    void putOnClipboard(const QString& text);
    // The box of a pasted FEN that makes no game, with the reason when known.
    void showFenProblem(const std::string& problem);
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

// A picture of the widget at that ratio, on white; the caller owns it.
QPixmap* renderImage(QWidget* widget);
