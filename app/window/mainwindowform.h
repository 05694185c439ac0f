/*
 * Holds the pointers to the main window's actions, menus, tool bars, status bar and tab widget in
 * one struct, nested in BaseWindow but defined outside it. Code that includes only basewindow.h
 * sees an incomplete type, so it cannot reach a member. Every widget and action pointer starts as
 * null and the struct has no code of its own: the objects must be created and assigned before a
 * window connects to them. TourWindow then works through its ui pointer, for example to connect
 * actionNewTab and to fill tabWidget with boards.
 */
#pragma once
// The main window's form: every action, the central board tab widget, the
// menu bar with its fifteen menus, the three tool bars and the status bar.
// Only the window's own files include it. Texts go through translation in
// the context "MainWindow" and are all set in BaseWindow::languageChange().
#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/window/basewindow.h"
#include "panels/tableview/customtoolbar.h"

// Destroying the form deletes none of the objects it points to, as the members are plain pointers.
// Their lifetime has to be settled elsewhere, as Qt does through parents, and a copy of the struct
// would share the same widgets.
struct BaseWindow::Form {
    // A row of the action table: the member, its object name and texts.
    struct ActionRow;
    // The array has no bound and ActionRow is only declared, which C++ allows for a declaration.
    // Code that includes this header cannot index the table or take its size unless ActionRow is
    // defined first.
    static const ActionRow actionRows[];

    // Every action in creation order.
    QList<QAction*> actions;

    // A connect() made before these are assigned would get a null sender; Qt then prints a warning
    // at run time and makes no connection.
    QAction* actionReset = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionExit = nullptr;
    QAction* actionCopyPGN = nullptr;
    QAction* actionCopyFEN = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionCopyImage = nullptr;
    QAction* actionDatabase = nullptr;
    QAction* actionOpening = nullptr;
    QAction* actionEdit = nullptr;
    QAction* actionSave = nullptr;
    QAction* actionGoFirst = nullptr;
    QAction* actionGoPrev = nullptr;
    QAction* actionGoNext = nullptr;
    QAction* actionGoLast = nullptr;
    QAction* actionRotate = nullptr;
    QAction* actionAutoNext = nullptr;
    QAction* actionSettings = nullptr;
    QAction* actionCreateTour = nullptr;
    QAction* actionThemeLayoutSave = nullptr;
    QAction* actionAnalysisOnTheFly = nullptr;
    QAction* actionAnalysisStop = nullptr;
    QAction* actionOpenURL = nullptr;
    QAction* actionAlwaysOnTop = nullptr;
    QAction* actionSaveAs = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionExclusiveMoves = nullptr;
    QAction* actionMoveNow = nullptr;
    QAction* actionPlay = nullptr;
    QAction* actionTakeback = nullptr;
    QAction* actionSetupGame = nullptr;
    QAction* actionCreateDatabase = nullptr;
    QAction* actionCreateOpening = nullptr;
    QAction* actionViewBook = nullptr;
    QAction* actionAddGame2Book = nullptr;
    QAction* actionAddGame2Db = nullptr;
    QAction* actionXiangqi = nullptr;
    QAction* actionJeiqi = nullptr;
    QAction* actionChess = nullptr;
    QAction* actionChess960 = nullptr;
    QAction* actionServerCXQ = nullptr;
    QAction* actionServerGameVH = nullptr;
    QAction* actionServerMoveSky = nullptr;
    QAction* actionServerThienThienTuongKy = nullptr;
    QAction* actionServerKydao = nullptr;
    QAction* actionServerReserve1 = nullptr;
    QAction* actionServerReserve2 = nullptr;
    QAction* actionServerReserve3 = nullptr;
    QAction* actionClearRecentFiles = nullptr;
    QAction* actionBenchmark = nullptr;
    QAction* actionServerConnect = nullptr;
    QAction* actionServerModeIdle = nullptr;
    QAction* actionServerModeAnalyse = nullptr;
    QAction* actionServerModePlayOneSide = nullptr;
    QAction* actionSwapPlayers = nullptr;
    QAction* actionDownload = nullptr;
    // Leads to _tabNew() with a null game, which first fills a tab whose scene has no game before
    // it takes or makes another page.
    QAction* actionNewTab = nullptr;
    QAction* actionCopyEPD = nullptr;
    QAction* actionFlipAllDocks = nullptr;
    // Goes through tabCloseCurrentTab(), so the user may be asked about the game and the tab may
    // stay open.
    QAction* actionCloseTab = nullptr;
    // The theme actions are not in the order of enum Theme in theme.h, and Wood and Marble have no
    // value there. An action can therefore not be mapped to a preset by its position.
    QAction* actionThemeColor = nullptr;
    QAction* actionThemeWood = nullptr;
    QAction* actionThemeMarble = nullptr;
    QAction* actionThemeGreen = nullptr;
    QAction* actionThemeOccean = nullptr;
    QAction* actionThemeTalkchess = nullptr;
    QAction* actionThemeLightMarble = nullptr;
    QAction* actionThemeNature = nullptr;
    QAction* actionThemeRed = nullptr;
    QAction* actionMenuThemeDefault = nullptr;
    QAction* actionMenuThemeLight = nullptr;
    QAction* actionMenuThemeDark = nullptr;
    QAction* actionActiveGames = nullptr;
    QAction* actionTourneyMng = nullptr;
    QAction* actionDraw = nullptr;
    QAction* actionResign = nullptr;
    QAction* actionDump = nullptr;
    QAction* actionPerft = nullptr;
    QAction* actionCopyUCIPosition = nullptr;
    QAction* actionComputingBook = nullptr;
    QAction* actionThemeStone = nullptr;
    QAction* actionThemeMetallic = nullptr;
    QAction* actionThemeGold = nullptr;
    QAction* actionDemo = nullptr;
    QAction* actionNewHumanGame = nullptr;
    QAction* actionThemeDark = nullptr;
    QAction* actionThemeOldMagazines = nullptr;
    QAction* actionThemeOldPaper = nullptr;
    QAction* actionAnalysis = nullptr;
    QAction* actionShowTitleBar = nullptr;
    QAction* actionTournBkMng = nullptr;
    QAction* actionCopyEPDGame = nullptr;
    QAction* actionTestSuite = nullptr;
    QAction* actionTestJournal = nullptr;
    QAction* actionTourDeleteAllGames = nullptr;
    QAction* actionTourResetAllGamesToReuse = nullptr;
    QAction* actionTourShuffleAllGames = nullptr;
    QAction* actionTourEditJSONFile = nullptr;
    QAction* actionTourExportToPGN = nullptr;
    QAction* actionTourCopyPGN = nullptr;
    QAction* actionRemoveMoveInfo = nullptr;
    QAction* actionNoCastling = nullptr;
    QAction* actionEditTournament = nullptr;
    QAction* actionNewHumanVsHuman = nullptr;
    QAction* actionSaveBoardImageAs = nullptr;
    QAction* actionSaveAnimatedGIF = nullptr;
    QAction* actionSave2Database = nullptr;
    QAction* actionViewTournamentDB = nullptr;
    QAction* actionGameDownload = nullptr;
    QAction* actionSyzygyInfo = nullptr;
    QAction* actionPuzzleGenerator = nullptr;
    QAction* actionEBoard = nullptr;
    QAction* actionDemoDatabase = nullptr;
    QAction* actionDemoDatabaseStop = nullptr;
    QAction* actionEncryptMng = nullptr;
    QAction* actionAddNewVariation = nullptr;
    QAction* actionStopEditingNewVaration = nullptr;
    QAction* actionEditPGNTags = nullptr;

    QWidget* centralWidget = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    // The pages are TabBoard widgets. Its currentChanged signal drives TourWindow::tabChanged().
    // An index is valid only until a tab is removed, so code that runs the event loop must keep
    // the page pointer and look the index up again.
    QTabWidget* tabWidget = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuTheme = nullptr;
    QMenu* colorMenu = nullptr;
    QMenu* menuCustom = nullptr;
    QMenu* menuRecentFiles = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuTools = nullptr;
    // TourWindow::setupTabs() appends its checkable tab entries here while the window is
    // constructed, so entries added earlier stand above them and later ones below.
    QMenu* menuWindows = nullptr;
    QMenu* menuToolbars = nullptr;
    QMenu* menuDocks = nullptr;
    QMenu* menuLanguages = nullptr;
    QMenu* menuConnect = nullptr;
    QMenu* menuTournaments = nullptr;
    QMenu* menuActions = nullptr;
    QMenu* menuAnalysis = nullptr;
    // Icon size, button style and background follow the tool bar settings.
    CustomToolBar* inoutToolBar = nullptr;
    CustomToolBar* controlToolBar = nullptr;
    CustomToolBar* toolToolBar = nullptr;
    QStatusBar* statusBar = nullptr;
};
