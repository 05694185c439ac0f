#include "app/window/mainwindowform.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMetaObject>

#include "uikit/icons/iconlookup.h"

namespace Ui {

namespace {

struct ActionRow {
    QAction* MainWindow::*member;
    const char* name;
    const char* text;
    const char* toolTip;    // null: none
    const char* icon;       // resource name; null: none
    const char* shortcut;   // null: none
    const char* iconText;   // null: the text
    bool checkable;
};

#define ROW(m, text, tip, icon, key, itext, check) {&MainWindow::m, #m, text, tip, icon, key, itext, check}

// Creation order is the order of the table.
const ActionRow actionRows[] = {
    ROW(actionReset, "Reset", nullptr, ":/new@2x.png", "Ctrl+N", nullptr, false),
    ROW(actionOpen, "Open", nullptr, ":/open.png", "Ctrl+O", nullptr, false),
    ROW(actionExit, "Exit", nullptr, nullptr, "Ctrl+Q", nullptr, false),
    ROW(actionCopyPGN, "Copy PGN", nullptr, ":/copy@2x.png", "Ctrl+C", nullptr, false),
    ROW(actionCopyFEN, "Copy FEN", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionPaste, "Paste", nullptr, ":/paste@2x.png", "Ctrl+V", nullptr, false),
    ROW(actionCopyImage, "Copy Image", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionDatabase, "Database/Book", "View databases, opening books", ":/dbviewer.png", nullptr, nullptr, false),
    ROW(actionOpening, "Opening", "View Opening Book", ":/book@2x.png", nullptr, nullptr, false),
    ROW(actionEdit, "Edit Board", "Edit board", ":/edit@2x.png", nullptr, nullptr, false),
    ROW(actionSave, "Save", nullptr, ":/save.png", "Ctrl+S", nullptr, false),
    ROW(actionGoFirst, "Go first", "go first", ":/begin@2x.png", "Ctrl+Home", nullptr, false),
    ROW(actionGoPrev, "Go previous", "go previous", ":/prev@2x.png", "Ctrl+Left", nullptr, false),
    ROW(actionGoNext, "Go next", "go next", ":/next@2x.png", "Ctrl+Right", nullptr, false),
    ROW(actionGoLast, "Go last", "go last", ":/end@2x.png", "Ctrl+End", nullptr, false),
    ROW(actionRotate, "Rotate", "rotate board", ":/flip@2x.png", "Ctrl+R", nullptr, false),
    ROW(actionAutoNext, "Auto Play", "auto play", ":/replayd@2x.png", "Ctrl+P", nullptr, true),
    ROW(actionSettings, "Settings", "settings", ":/setting@2x.png", "Ctrl+,", nullptr, false),
    // Ctrl+T belongs to New Tab: two actions on one key would both stay silent.
    ROW(actionCreateTour, "New Tour", "Create tournament", ":/tour@2x.png", nullptr, "New Tournament", false),
    ROW(actionThemeLayoutSave, "Save Theme && Layout", "Save theme and layout", nullptr, nullptr, nullptr, false),
    ROW(actionAnalysisOnTheFly, "Analysis On The Fly", "Analyse on the fly. Hold the shift key when clicking to setup",
        ":/analysis@2x.png", nullptr, nullptr, false),
    ROW(actionAnalysisStop, "Stop Analysis", "Stop Analysis", ":/analysisstop@2x.png", nullptr, nullptr, false),
    ROW(actionOpenURL, "Open PGN from URL", "Open PGN from URL", nullptr, nullptr, nullptr, false),
    ROW(actionAlwaysOnTop, "Always On Top", "Always On Top", ":/pin@2x.png", nullptr, nullptr, true),
    ROW(actionSaveAs, "Save As", "Save As", nullptr, nullptr, nullptr, false),
    ROW(actionAbout, "About", "About", nullptr, nullptr, nullptr, false),
    ROW(actionExclusiveMoves, "Exclusive Moves", "Exclusive Moves", ":/exclusive@2x.png", nullptr, nullptr, false),
    ROW(actionMoveNow, "Move Now", "Move Now", ":/movenow@2x.png", nullptr, nullptr, false),
    ROW(actionPlay, "Play", "Play", ":/play@2x.png", nullptr, nullptr, false),
    ROW(actionTakeback, "Takeback", "Takeback", ":/takeback@2x.png", nullptr, nullptr, false),
    ROW(actionSetupGame, "New game", "Create a new game", ":/newgame@2x.png", "Ctrl+/", "New game", false),
    ROW(actionCreateDatabase, "Create Database", "Create Database", ":/createdb@2x.png", nullptr, nullptr, false),
    ROW(actionCreateOpening, "Book tools", "Create Opening books, tools", ":/createbook@2x.png", nullptr, nullptr, false),
    ROW(actionViewBook, "View Book", "View opening book", ":/book@2x.png", nullptr, nullptr, false),
    ROW(actionAddGame2Book, "Add game", "Add current game to an opening book", ":/add2book@2x.png", nullptr, nullptr,
        false),
    ROW(actionAddGame2Db, "Add game", "Add current game to a database", ":/add2db@2x.png", nullptr, nullptr, false),
    ROW(actionXiangqi, "Xiangqi", "Xiangqi", ":/xqking.png", nullptr, nullptr, true),
    ROW(actionJeiqi, "Jeiqi", "Jeiqi", ":/pbkwood3@2x.png", nullptr, nullptr, true),
    ROW(actionChess, "Chess", "Chess", ":/king.png", nullptr, nullptr, true),
    ROW(actionChess960, "Chess960", nullptr, ":/960@2x.png", nullptr, nullptr, true),
    ROW(actionServerCXQ, "CXQ", "Club Xiangqi", nullptr, nullptr, nullptr, true),
    ROW(actionServerGameVH, "GameVH", "Game VH", nullptr, nullptr, nullptr, true),
    ROW(actionServerMoveSky, "MoveSky", "MoveSky", nullptr, nullptr, nullptr, true),
    ROW(actionServerThienThienTuongKy, "Thien thien tuong ky", nullptr, nullptr, nullptr, nullptr, true),
    ROW(actionServerKydao, "Kydao", nullptr, nullptr, nullptr, nullptr, true),
    ROW(actionServerReserve1, "Reserve1", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionServerReserve2, "ServerReserve2", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionServerReserve3, "ServerReserve3", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionClearRecentFiles, "Clear Menu", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionBenchmark, "Benchmark/Cmd", "Benchmark or command", ":/benchmark.png", nullptr, nullptr, false),
    ROW(actionServerConnect, "Connect", "ServerConnect", ":/connected@2x.png", nullptr, nullptr, true),
    ROW(actionServerModeIdle, "Idle", nullptr, nullptr, nullptr, nullptr, true),
    ROW(actionServerModeAnalyse, "Analyse", "Analyse", nullptr, nullptr, nullptr, true),
    ROW(actionServerModePlayOneSide, "Play for one side", "Play for one side", nullptr, nullptr, nullptr, true),
    ROW(actionSwapPlayers, "Swap players", "Swap players", ":/swapH@2x.png", nullptr, nullptr, false),
    ROW(actionDownload, "Download", "Download engines, data", ":/connect@2x.png", nullptr, nullptr, false),
    ROW(actionNewTab, "New Tab", "New Game Tab", ":/tab@2x.png", nullptr, nullptr, false),
    ROW(actionCopyEPD, "Copy EPD position", "Copy the current position as EPD to clipboard", nullptr, nullptr, nullptr,
        false),
    ROW(actionFlipAllDocks, "Flip On/Off All Docks", "Show/hide all docks", nullptr, nullptr, nullptr, false),
    ROW(actionCloseTab, "Close Tab", "Close current tab", nullptr, nullptr, nullptr, false),
    ROW(actionThemeColor, "Plain Color", "Theme Color", nullptr, nullptr, nullptr, false),
    ROW(actionThemeWood, "Wood", "Theme Wood", nullptr, nullptr, nullptr, false),
    ROW(actionThemeMarble, "Marble", "Theme Marble", nullptr, nullptr, nullptr, false),
    ROW(actionThemeGreen, "Light Green", "Theme Green", nullptr, nullptr, nullptr, false),
    ROW(actionThemeOccean, "Ocean", "Theme Ocean", nullptr, nullptr, nullptr, false),
    ROW(actionThemeTalkchess, "Talkchess Workbench", "Theme Talkchess Workbench", nullptr, nullptr, nullptr, false),
    ROW(actionThemeLightMarble, "Light Marble", "Theme Marble", nullptr, nullptr, nullptr, false),
    ROW(actionThemeNature, "Nature", "Theme Nature", nullptr, nullptr, nullptr, false),
    ROW(actionThemeRed, "Light Red", "Theme Light Red", nullptr, nullptr, nullptr, false),
    ROW(actionMenuThemeDefault, "Default", "Default menu color", nullptr, nullptr, nullptr, true),
    ROW(actionMenuThemeLight, "Light", "Light menu color", nullptr, nullptr, nullptr, true),
    ROW(actionMenuThemeDark, "Dark", "Dark menu color", nullptr, nullptr, nullptr, true),
    ROW(actionActiveGames, "Playing games", "Show all playing games", ":/active@2x.png", nullptr, nullptr, false),
    ROW(actionTourneyMng, "Recent Tournaments", "Load, save, delete tournaments", nullptr, nullptr, nullptr, false),
    ROW(actionDraw, "Draw", "Draw/offer draw", ":/draw@2x.png", nullptr, nullptr, false),
    ROW(actionResign, "Resign", "Resign/Abort", ":/resign@2x.png", nullptr, nullptr, false),
    ROW(actionDump, "Dump", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionPerft, "Perft", "Computing perft", nullptr, nullptr, nullptr, false),
    ROW(actionCopyUCIPosition, "Copy UCI position", "Copy board as a UCI position", nullptr, nullptr, nullptr, false),
    ROW(actionComputingBook, "Compute Opening Book", "create opening book by computing", nullptr, nullptr, nullptr,
        false),
    ROW(actionThemeStone, "Stone", "Theme stone", nullptr, nullptr, nullptr, false),
    ROW(actionThemeMetallic, "Metallic", "Theme Metallic", nullptr, nullptr, nullptr, false),
    ROW(actionThemeGold, "Gold", "Theme Gold", nullptr, nullptr, nullptr, false),
    ROW(actionDemo, "Demo", "Create a simple, infinite tournament", ":/demo.png", nullptr, nullptr, false),
    ROW(actionNewHumanGame, "New Human Game", "New human-human game", nullptr, nullptr, nullptr, false),
    ROW(actionThemeDark, "Dark", "Theme Dark", nullptr, nullptr, nullptr, false),
    ROW(actionThemeOldMagazines, "Old Magazines", "Theme Old Magazines", nullptr, nullptr, nullptr, false),
    ROW(actionThemeOldPaper, "Old Paper", "Theme Old Paper", nullptr, nullptr, nullptr, false),
    ROW(actionAnalysis, "Analyse/Analyse On The Fly", "Analyse and Analyse On The Fly", ":/analysis@2x.png", nullptr,
        nullptr, false),
    ROW(actionShowTitleBar, "Show All Panel Title Bars", "On/Off title bars of all panel", nullptr, nullptr, nullptr,
        true),
    ROW(actionTournBkMng, "Backup files", "A dialog box to view, load backup files of tournaments", nullptr, nullptr,
        nullptr, false),
    ROW(actionCopyEPDGame, "Copy EPD game",
        "Copy all positions as a list of EPD from the current game to clipboard", nullptr, nullptr, nullptr, false),
    ROW(actionTestSuite, "Test positions", "Test positions/suite with an EPD file", ":/test.png", nullptr, nullptr,
        false),
    ROW(actionTestJournal, "Results journal", "The saved runs of Test positions, to load one again", nullptr, nullptr,
        nullptr, false),
    ROW(actionTourDeleteAllGames, "Delete All Games", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionTourResetAllGamesToReuse, "Reset All Games To Reuse", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionTourShuffleAllGames, "Shuffle All Games", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionTourEditJSONFile, "Edit JSON File", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionTourExportToPGN, "Export All Played Games to PGN", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionTourCopyPGN, "Copy PGN of all Played Games", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionRemoveMoveInfo, "Remove moves' info", "Remove computer info, comments of all moves", nullptr, nullptr,
        nullptr, false),
    ROW(actionNoCastling, "No Castling", "No Castling chess", ":/nocastling.png", nullptr, nullptr, true),
    ROW(actionEditTournament, "Edit current tournament", nullptr, ":/edit@2x.png", nullptr, nullptr, false),
    ROW(actionNewHumanVsHuman, "New human vs human", "Create new tab and game of human vs human", nullptr, nullptr,
        nullptr, false),
    ROW(actionSaveBoardImageAs, "Save Board Image As", "Save Board Image to PNG file", ":/img.png", nullptr, nullptr,
        false),
    ROW(actionSaveAnimatedGIF, "Save Game As Animated GIF", nullptr, nullptr, nullptr, nullptr, false),
    ROW(actionSave2Database, "Save To Database", "Save to database, create if it is not exist", ":/add2db@2x.png",
        nullptr, nullptr, false),
    ROW(actionViewTournamentDB, "View Tournament Database", "View tournament database", ":/db@2x.png", nullptr,
        nullptr, false),
    ROW(actionGameDownload, "Game Download", "Download games from Lichess", nullptr, nullptr, nullptr, false),
    ROW(actionSyzygyInfo, "Syzygy Info", "Show info of Syzygy files", ":/syzygy.png", nullptr, nullptr, false),
    ROW(actionPuzzleGenerator, "Puzzle Generator", "Puzzle Generator", nullptr, nullptr, nullptr, false),
    ROW(actionEBoard, "Electronic board...", "Find and connect an electronic board over Bluetooth", nullptr,
        nullptr, nullptr, false),
    ROW(actionDemoDatabase, "Demo Database", "Auto run game by game from a database", ":/demodb.png", nullptr, nullptr,
        false),
    ROW(actionDemoDatabaseStop, "Stop Demo Database", "Stop running demo with a database", ":/demodbstop.png", nullptr,
        nullptr, false),
    ROW(actionEncryptMng, "Encrypt Key Management", nullptr, ":/encryption.png", nullptr, nullptr, false),
    ROW(actionAddNewVariation, "Add/Edit Variations",
        "Add or edit variations. The game must be human-human and not empty", ":/variation.png", nullptr, nullptr,
        false),
    ROW(actionStopEditingNewVaration, "Stop Editing Variations", "Stop Editing Variations", ":/variationstop.png",
        nullptr, nullptr, false),
    ROW(actionEditPGNTags, "Edit PGN tags", "Edit PGN tags", nullptr, nullptr, nullptr, false),
};

#undef ROW

QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QMenu* newMenu(QWidget* parent, const char* name)
{
    auto menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

CustomToolBar* newToolBar(QMainWindow* window, const char* name)
{
    auto bar = new CustomToolBar(window, true);
    bar->setObjectName(QString::fromLatin1(name));
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

}  // namespace

void MainWindow::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1410, 691);
    window->setAcceptDrops(true);
    window->setDockNestingEnabled(true);

    actions.clear();
    for (const ActionRow& row : actionRows) {
        auto action = new QAction(window);
        action->setObjectName(QString::fromLatin1(row.name));
        if (row.checkable) action->setCheckable(true);
        if (row.icon) action->setIcon(IconLookup::icon(QString::fromLatin1(row.icon)));
        this->*row.member = action;
        actions << action;
    }

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout_6 = new QVBoxLayout(centralWidget);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setSpacing(4);
    verticalLayout_6->setContentsMargins(4, 4, 4, 4);
    tabWidget = new QTabWidget(centralWidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setIconSize(QSize(12, 12));
    tabWidget->setUsesScrollButtons(true);
    tabWidget->setDocumentMode(true);
    tabWidget->setTabsClosable(true);
    tabWidget->setMovable(true);
    tabWidget->setTabBarAutoHide(true);
    verticalLayout_6->addWidget(tabWidget);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuFile = newMenu(menuBar, "menuFile");
    menuTheme = newMenu(menuFile, "menuTheme");
    menuTheme->setIcon(IconLookup::icon(QStringLiteral(":/theme@2x.png")));
    colorMenu = newMenu(menuFile, "colorMenu");
    menuCustom = newMenu(menuFile, "menuCustom");
    menuRecentFiles = newMenu(menuFile, "menuRecentFiles");
    menuEdit = newMenu(menuBar, "menuEdit");
    menuTools = newMenu(menuBar, "menuTools");
    menuWindows = newMenu(menuBar, "menuWindows");
    menuToolbars = newMenu(menuWindows, "menuToolbars");
    menuDocks = newMenu(menuWindows, "menuDocks");
    menuLanguages = newMenu(menuBar, "menuLanguages");
    menuConnect = newMenu(menuBar, "menuConnect");
    menuTournaments = newMenu(menuBar, "menuTournaments");
    menuActions = newMenu(menuTournaments, "menuActions");
    menuAnalysis = newMenu(menuBar, "menuAnalysis");
    window->setMenuBar(menuBar);

    inoutToolBar = newToolBar(window, "inoutToolBar");
    controlToolBar = newToolBar(window, "controlToolBar");
    toolToolBar = newToolBar(window, "toolToolBar");

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    for (QMenu* menu : {menuFile, menuEdit, menuTournaments, menuAnalysis, menuConnect, menuTools, menuWindows,
                        menuLanguages}) {
        menuBar->addAction(menu->menuAction());
    }

    menuFile->addAction(actionChess);
    menuFile->addAction(actionChess960);
    menuFile->addAction(actionNoCastling);
    menuFile->addAction(actionXiangqi);
    menuFile->addAction(actionJeiqi);
    menuFile->addSeparator();
    menuFile->addAction(actionReset);
    menuFile->addAction(actionSetupGame);
    menuFile->addAction(actionNewHumanVsHuman);
    menuFile->addSeparator();
    menuFile->addAction(actionOpen);
    menuFile->addAction(actionOpenURL);
    menuFile->addAction(menuRecentFiles->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionNewTab);
    menuFile->addAction(actionCloseTab);
    menuFile->addSeparator();
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSave2Database);
    menuFile->addAction(actionSaveAs);
    menuFile->addAction(actionSaveBoardImageAs);
    menuFile->addAction(actionSaveAnimatedGIF);
    menuFile->addSeparator();
    menuFile->addAction(actionSettings);
    menuFile->addSeparator();
    menuFile->addAction(menuTheme->menuAction());
    menuFile->addAction(menuCustom->menuAction());
    menuFile->addAction(colorMenu->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionExit);

    colorMenu->addAction(actionMenuThemeDefault);
    colorMenu->addAction(actionMenuThemeLight);
    colorMenu->addAction(actionMenuThemeDark);

    menuCustom->addAction(actionThemeLayoutSave);
    menuCustom->addSeparator();

    menuRecentFiles->addAction(actionDump);
    menuRecentFiles->addSeparator();
    menuRecentFiles->addAction(actionClearRecentFiles);

    for (QAction* a : {actionCopyPGN, actionCopyFEN, actionCopyImage, actionCopyUCIPosition, actionCopyEPD,
                       actionCopyEPDGame, actionPaste}) {
        menuEdit->addAction(a);
    }
    menuEdit->addSeparator();
    for (QAction* a : {actionEdit, actionEditPGNTags, actionAddNewVariation, actionStopEditingNewVaration}) {
        menuEdit->addAction(a);
    }
    menuEdit->addSeparator();
    menuEdit->addAction(actionPlay);
    menuEdit->addSeparator();
    for (QAction* a : {actionGoFirst, actionGoPrev, actionGoNext, actionGoLast, actionRotate, actionAutoNext,
                       actionRemoveMoveInfo}) {
        menuEdit->addAction(a);
    }

    menuTournaments->addAction(actionDemo);
    menuTournaments->addSeparator();
    menuTournaments->addAction(actionCreateTour);
    menuTournaments->addSeparator();
    menuTournaments->addAction(actionTourneyMng);
    menuTournaments->addAction(actionTournBkMng);
    menuTournaments->addSeparator();
    menuTournaments->addAction(actionViewTournamentDB);
    menuTournaments->addSeparator();
    menuTournaments->addAction(menuActions->menuAction());

    for (QAction* a : {actionTourResetAllGamesToReuse, actionTourDeleteAllGames, actionTourShuffleAllGames,
                       actionTourExportToPGN}) {
        menuActions->addAction(a);
    }
    menuActions->addSeparator();
    menuActions->addAction(actionEditTournament);
    menuActions->addAction(actionTourEditJSONFile);

    menuAnalysis->addAction(actionAnalysis);
    menuAnalysis->addAction(actionAnalysisStop);
    menuAnalysis->addSeparator();

    for (QAction* a : {actionDatabase, actionCreateDatabase, actionDemoDatabase, actionDemoDatabaseStop}) {
        menuTools->addAction(a);
    }
    menuTools->addSeparator();
    menuTools->addAction(actionEncryptMng);
    menuTools->addSeparator();
    menuTools->addAction(actionCreateOpening);
    menuTools->addAction(actionComputingBook);
    menuTools->addSeparator();
    menuTools->addAction(actionEBoard);
    menuTools->addAction(actionDownload);
    menuTools->addAction(actionGameDownload);
    menuTools->addSeparator();
    for (QAction* a : {actionTestSuite, actionTestJournal, actionBenchmark, actionSyzygyInfo, actionPuzzleGenerator}) {
        menuTools->addAction(a);
    }

    menuWindows->addAction(actionAbout);
    menuWindows->addAction(actionAlwaysOnTop);
    menuWindows->addSeparator();
    menuWindows->addAction(menuToolbars->menuAction());
    menuWindows->addAction(menuDocks->menuAction());
    menuWindows->addSeparator();
    menuWindows->addAction(actionShowTitleBar);
    menuWindows->addAction(actionFlipAllDocks);
    menuWindows->addSeparator();

    menuToolbars->addSeparator();
    menuDocks->addSeparator();

    for (QAction* a : {actionReset, actionSetupGame, actionOpen, actionSave, actionSettings, actionCreateTour,
                       actionAnalysisOnTheFly, actionAnalysisStop, actionNewTab, actionEdit}) {
        inoutToolBar->addAction(a);
    }
    for (QAction* a : {actionPlay, actionMoveNow, actionExclusiveMoves, actionDraw, actionResign, actionTakeback,
                       actionGoFirst, actionGoPrev, actionGoNext, actionGoLast, actionAutoNext, actionRotate}) {
        controlToolBar->addAction(a);
    }
    for (QAction* a : {actionDatabase, actionCreateDatabase, actionAddGame2Db, actionCreateOpening,
                       actionAddGame2Book, actionDownload}) {
        toolToolBar->addAction(a);
    }

    retranslateUi(window);
}

void MainWindow::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(tr("Tools"));
    for (const ActionRow& row : actionRows) {
        QAction* action = this->*row.member;
        action->setText(tr(row.text));
        if (row.toolTip) action->setToolTip(tr(row.toolTip));
        if (row.iconText) action->setIconText(tr(row.iconText));
        if (row.shortcut) action->setShortcut(QKeySequence(tr(row.shortcut)));
    }
    menuFile->setTitle(tr("File"));
    menuTheme->setTitle(tr("Theme"));
    colorMenu->setTitle(tr("Menu color"));
    menuCustom->setTitle(tr("Custom"));
    menuRecentFiles->setTitle(tr("Recent Files"));
    menuEdit->setTitle(tr("Edit"));
    menuTools->setTitle(tr("Tools"));
    menuWindows->setTitle(tr("Windows"));
    menuToolbars->setTitle(tr("Tool bars"));
    menuDocks->setTitle(tr("Docks"));
    menuLanguages->setTitle(tr("Languages"));
    menuConnect->setTitle(tr("Connect"));
    menuTournaments->setTitle(tr("Tournaments"));
    menuActions->setTitle(tr("Actions"));
    menuAnalysis->setTitle(tr("Analysis"));
    inoutToolBar->setWindowTitle(tr("Load Save"));
    controlToolBar->setWindowTitle(tr("Control"));
    toolToolBar->setWindowTitle(tr("Tools"));
}

}  // namespace Ui
