/*
 * Builds the main window's actions, menus, toolbars, tab area and status bar, and gives them their
 * texts. A static table holds one row per action; buildForm walks it to create the QAction
 * objects, stores each in its Form field and in a list, then places many of them in menus and
 * toolbars. Visible texts are not set there: languageChange walks the same table and fills in
 * texts, tooltips and shortcuts, so it has to run after buildForm and again whenever the language
 * changes. Both work on the Form held in ui, and formActions hands out its action list.
 */
#include "app/window/mainwindowform.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMetaObject>

#include "uikit/icons/iconlookup.h"

// One table row, describing an action before it exists. It holds only literals, a flag and a
// pointer to member, so the table needs no Qt object at start-up. ROW fills the fields by
// position, so a field added or moved here must be matched there.
struct BaseWindow::Form::ActionRow {
    // Says which Form field receives the action. Being a pointer to member and not an address, it
    // can sit in a static table and be applied to whichever Form exists at run time, as
    // f.*row.member.
    QAction* Form::*member;
    // Used as the QObject name. It is an identifier and is not translated, so lookups by name keep
    // working in each language.
    const char* name;
    // Source text, which also serves as the translation key. Qt reads a single & as a mnemonic
    // mark, so a visible ampersand is written twice: "Save Theme && Layout" shows as "Save Theme &
    // Layout".
    const char* text;
    const char* toolTip;    // null: none
    // Read once, in buildForm. A language change leaves the icon alone.
    const char* icon;       // resource name; null: none
    const char* shortcut;   // null: none
    const char* iconText;   // null: the text
    bool checkable;
};

// Takes the field name once and uses it twice, so field and object name cannot drift apart:
// ROW(actionOpen, ...) yields &Form::actionOpen and "actionOpen". A name that is not a Form field
// fails to compile. A new action needs a field in Form and a row here; a field with no row gets no
// action from buildForm, and a field listed twice would keep just the later action while both stay
// in the list.
#define ROW(m, text, tip, icon, key, itext, check)       \
    {                                                    \
        &Form::m, #m, text, tip, icon, key, itext, check \
    }

// Creation order is the order of the table.
const BaseWindow::Form::ActionRow BaseWindow::Form::actionRows[] = {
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
    ROW(actionCreateOpening, "Book tools", "Create Opening books, tools", ":/createbook@2x.png", nullptr, nullptr,
        false),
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
    ROW(actionCopyEPDGame, "Copy EPD game", "Copy all positions as a list of EPD from the current game to clipboard",
        nullptr, nullptr, nullptr, false),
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
    ROW(actionViewTournamentDB, "View Tournament Database", "View tournament database", ":/db@2x.png", nullptr, nullptr,
        false),
    ROW(actionGameDownload, "Game Download", "Download games from Lichess", nullptr, nullptr, nullptr, false),
    ROW(actionSyzygyInfo, "Syzygy Info", "Show info of Syzygy files", ":/syzygy.png", nullptr, nullptr, false),
    ROW(actionPuzzleGenerator, "Puzzle Generator", "Puzzle Generator", nullptr, nullptr, nullptr, false),
    ROW(actionEBoard, "Electronic board...", "Find and connect an electronic board over Bluetooth", nullptr, nullptr,
        nullptr, false),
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

namespace {

// Looks a string up in the "MainWindow" translation context, which is fixed here and does not
// follow the class name BaseWindow. Translation files must use that same context. With no
// translation found, Qt returns the source text, so "Open" stays "Open".
QString formText(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Makes a menu that its parent owns and deletes. The parent gives ownership only: the menu shows
// up nowhere until its menuAction() is added to a menu or menu bar. It has no title until
// languageChange sets one.
QMenu* newMenu(QWidget* parent, const char* name)
{
    auto menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Makes a toolbar and docks it at the top of the window, after those added before it, so the order
// of calls is the order on screen. The object name matters beyond lookup: QMainWindow uses it to
// recognise a toolbar when saving and restoring its state, so renaming one breaks the match with a
// saved layout.
CustomToolBar* newToolBar(QMainWindow* window, const char* name)
{
    auto bar = new CustomToolBar(window, true);
    bar->setObjectName(QString::fromLatin1(name));
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

}  // namespace

// Creates the whole form in dependency order: actions first, then the widgets, then the menu and
// toolbar contents that refer to both. Texts are left blank for languageChange. Each call
// allocates a new Form and a second set of widgets, so call it once per window.
void BaseWindow::buildForm()
{
    ui = new Form;
    Form& f = *ui;
    // Same object as this, seen as a QMainWindow. It becomes the parent of the actions and
    // top-level widgets, so Qt deletes them with the window; Form merely points to them.
    QMainWindow* window = this;
    // A name given before this call is kept; the default applies only to an unnamed window.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1410, 691);
    window->setAcceptDrops(true);
    // Lets docks be split and nested within one dock area, instead of being limited to a single
    // row or column of them.
    window->setDockNestingEnabled(true);

    // Must come before the menus and toolbars are filled, because the addAction calls below read
    // the Form fields that this loop sets.
    for (const Form::ActionRow& row : Form::actionRows) {
        // The window as parent settles ownership but does not make a shortcut work. For that the
        // action must also be added to a widget, and each row with a shortcut is placed in the
        // File or Edit menu below.
        auto action = new QAction(window);
        action->setObjectName(QString::fromLatin1(row.name));
        // Checkable actions toggle independently: no QActionGroup is set up here, so checking
        // actionXiangqi does not by itself uncheck actionChess.
        if (row.checkable) action->setCheckable(true);
        if (row.icon) action->setIcon(IconLookup::icon(QString::fromLatin1(row.icon)));
        // Parsed as f.*(row.member). For the actionOpen row this assigns f.actionOpen.
        f.*row.member = action;
        // Keeps table order and also covers actions that end up in no menu or toolbar. The list
        // does not own them.
        f.actions << action;
    }

    f.centralWidget = new QWidget(window);
    f.centralWidget->setObjectName(QStringLiteral("centralWidget"));
    f.verticalLayout_6 = new QVBoxLayout(f.centralWidget);
    f.verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    f.verticalLayout_6->setSpacing(4);
    f.verticalLayout_6->setContentsMargins(4, 4, 4, 4);
    f.tabWidget = new QTabWidget(f.centralWidget);
    f.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    f.tabWidget->setIconSize(QSize(12, 12));
    f.tabWidget->setUsesScrollButtons(true);
    f.tabWidget->setDocumentMode(true);
    // The close button only emits tabCloseRequested; QTabWidget does not remove the page by
    // itself, so a handler has to do it.
    f.tabWidget->setTabsClosable(true);
    f.tabWidget->setMovable(true);
    // Hides the tab bar while there are fewer than two tabs, so a single game takes the full
    // height.
    f.tabWidget->setTabBarAutoHide(true);
    f.verticalLayout_6->addWidget(f.tabWidget);
    window->setCentralWidget(f.centralWidget);

    f.menuBar = new QMenuBar(window);
    f.menuBar->setObjectName(QStringLiteral("menuBar"));
    f.menuFile = newMenu(f.menuBar, "menuFile");
    // Submenus have the menu that will hold them as parent, but they are attached further down,
    // where their place among the other entries is decided.
    f.menuTheme = newMenu(f.menuFile, "menuTheme");
    f.menuTheme->setIcon(IconLookup::icon(QStringLiteral(":/theme@2x.png")));
    f.colorMenu = newMenu(f.menuFile, "colorMenu");
    f.menuCustom = newMenu(f.menuFile, "menuCustom");
    f.menuRecentFiles = newMenu(f.menuFile, "menuRecentFiles");
    f.menuEdit = newMenu(f.menuBar, "menuEdit");
    f.menuTools = newMenu(f.menuBar, "menuTools");
    f.menuWindows = newMenu(f.menuBar, "menuWindows");
    f.menuToolbars = newMenu(f.menuWindows, "menuToolbars");
    f.menuDocks = newMenu(f.menuWindows, "menuDocks");
    f.menuLanguages = newMenu(f.menuBar, "menuLanguages");
    f.menuConnect = newMenu(f.menuBar, "menuConnect");
    f.menuTournaments = newMenu(f.menuBar, "menuTournaments");
    f.menuActions = newMenu(f.menuTournaments, "menuActions");
    f.menuAnalysis = newMenu(f.menuBar, "menuAnalysis");
    // The window takes ownership of the bar. The bar is still empty at this point; its entries
    // follow below.
    window->setMenuBar(f.menuBar);

    // Left to right in the top area: load and save, control, tools.
    f.inoutToolBar = newToolBar(window, "inoutToolBar");
    f.controlToolBar = newToolBar(window, "controlToolBar");
    f.toolToolBar = newToolBar(window, "toolToolBar");

    f.statusBar = new QStatusBar(window);
    f.statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(f.statusBar);

    // This list, not the order of creation above, sets the order in the menu bar. menuTournaments
    // is created after menuLanguages, for example, yet comes third. menuLanguages and menuConnect
    // are attached here but get no entries in this function.
    for (QMenu* menu : {f.menuFile, f.menuEdit, f.menuTournaments, f.menuAnalysis, f.menuConnect, f.menuTools,
                        f.menuWindows, f.menuLanguages}) {
        f.menuBar->addAction(menu->menuAction());
    }

    // The File menu opens with the checkable game variants, then runs through groups split by
    // separators. Calls append, so moving a line moves the entry on screen.
    f.menuFile->addAction(f.actionChess);
    f.menuFile->addAction(f.actionChess960);
    f.menuFile->addAction(f.actionNoCastling);
    f.menuFile->addAction(f.actionXiangqi);
    f.menuFile->addAction(f.actionJeiqi);
    f.menuFile->addSeparator();
    f.menuFile->addAction(f.actionReset);
    f.menuFile->addAction(f.actionSetupGame);
    f.menuFile->addAction(f.actionNewHumanVsHuman);
    f.menuFile->addSeparator();
    f.menuFile->addAction(f.actionOpen);
    f.menuFile->addAction(f.actionOpenURL);
    // A submenu is added through its menuAction(), which carries its title and opens it. The same
    // form is used for the other submenus.
    f.menuFile->addAction(f.menuRecentFiles->menuAction());
    f.menuFile->addSeparator();
    f.menuFile->addAction(f.actionNewTab);
    f.menuFile->addAction(f.actionCloseTab);
    f.menuFile->addSeparator();
    f.menuFile->addAction(f.actionSave);
    f.menuFile->addAction(f.actionSave2Database);
    f.menuFile->addAction(f.actionSaveAs);
    f.menuFile->addAction(f.actionSaveBoardImageAs);
    f.menuFile->addAction(f.actionSaveAnimatedGIF);
    f.menuFile->addSeparator();
    f.menuFile->addAction(f.actionSettings);
    f.menuFile->addSeparator();
    // menuTheme gets no entries in this function, unlike menuCustom and colorMenu, which are
    // filled just below.
    f.menuFile->addAction(f.menuTheme->menuAction());
    f.menuFile->addAction(f.menuCustom->menuAction());
    f.menuFile->addAction(f.colorMenu->menuAction());
    f.menuFile->addSeparator();
    f.menuFile->addAction(f.actionExit);

    f.colorMenu->addAction(f.actionMenuThemeDefault);
    f.colorMenu->addAction(f.actionMenuThemeLight);
    f.colorMenu->addAction(f.actionMenuThemeDark);

    f.menuCustom->addAction(f.actionThemeLayoutSave);
    // Ends the menu with a separator. QMenu hides leading and trailing separators by default, so
    // it becomes visible only once another entry is appended after it.
    f.menuCustom->addSeparator();

    f.menuRecentFiles->addAction(f.actionDump);
    f.menuRecentFiles->addSeparator();
    f.menuRecentFiles->addAction(f.actionClearRecentFiles);

    // The braced list fixes the order of the entries, and each loop fills one group between
    // separators. To add an entry, put its action in the list at the wanted position.
    for (QAction* a : {f.actionCopyPGN, f.actionCopyFEN, f.actionCopyImage, f.actionCopyUCIPosition, f.actionCopyEPD,
                       f.actionCopyEPDGame, f.actionPaste}) {
        f.menuEdit->addAction(a);
    }
    f.menuEdit->addSeparator();
    for (QAction* a : {f.actionEdit, f.actionEditPGNTags, f.actionAddNewVariation, f.actionStopEditingNewVaration}) {
        f.menuEdit->addAction(a);
    }
    f.menuEdit->addSeparator();
    f.menuEdit->addAction(f.actionPlay);
    f.menuEdit->addSeparator();
    for (QAction* a : {f.actionGoFirst, f.actionGoPrev, f.actionGoNext, f.actionGoLast, f.actionRotate,
                       f.actionAutoNext, f.actionRemoveMoveInfo}) {
        f.menuEdit->addAction(a);
    }

    f.menuTournaments->addAction(f.actionDemo);
    f.menuTournaments->addSeparator();
    f.menuTournaments->addAction(f.actionCreateTour);
    f.menuTournaments->addSeparator();
    f.menuTournaments->addAction(f.actionTourneyMng);
    f.menuTournaments->addAction(f.actionTournBkMng);
    f.menuTournaments->addSeparator();
    f.menuTournaments->addAction(f.actionViewTournamentDB);
    f.menuTournaments->addSeparator();
    // Attaches the nested Actions menu as the last entry; the lines below fill it. The order does
    // not matter, since the menu object already exists.
    f.menuTournaments->addAction(f.menuActions->menuAction());

    for (QAction* a : {f.actionTourResetAllGamesToReuse, f.actionTourDeleteAllGames, f.actionTourShuffleAllGames,
                       f.actionTourExportToPGN}) {
        f.menuActions->addAction(a);
    }
    f.menuActions->addSeparator();
    f.menuActions->addAction(f.actionEditTournament);
    f.menuActions->addAction(f.actionTourEditJSONFile);

    // The menu offers actionAnalysis, while the toolbar below carries actionAnalysisOnTheFly. They
    // are separate objects, so enabling or disabling one leaves the other unchanged.
    // actionAnalysisStop is shared by both places.
    f.menuAnalysis->addAction(f.actionAnalysis);
    f.menuAnalysis->addAction(f.actionAnalysisStop);
    // Trailing separator, not shown until an entry follows it. The one that ends menuWindows works
    // the same way.
    f.menuAnalysis->addSeparator();

    for (QAction* a : {f.actionDatabase, f.actionCreateDatabase, f.actionDemoDatabase, f.actionDemoDatabaseStop}) {
        f.menuTools->addAction(a);
    }
    f.menuTools->addSeparator();
    f.menuTools->addAction(f.actionEncryptMng);
    f.menuTools->addSeparator();
    f.menuTools->addAction(f.actionCreateOpening);
    f.menuTools->addAction(f.actionComputingBook);
    f.menuTools->addSeparator();
    f.menuTools->addAction(f.actionEBoard);
    f.menuTools->addAction(f.actionDownload);
    f.menuTools->addAction(f.actionGameDownload);
    f.menuTools->addSeparator();
    for (QAction* a :
         {f.actionTestSuite, f.actionTestJournal, f.actionBenchmark, f.actionSyzygyInfo, f.actionPuzzleGenerator}) {
        f.menuTools->addAction(a);
    }

    f.menuWindows->addAction(f.actionAbout);
    f.menuWindows->addAction(f.actionAlwaysOnTop);
    f.menuWindows->addSeparator();
    f.menuWindows->addAction(f.menuToolbars->menuAction());
    f.menuWindows->addAction(f.menuDocks->menuAction());
    f.menuWindows->addSeparator();
    f.menuWindows->addAction(f.actionShowTitleBar);
    f.menuWindows->addAction(f.actionFlipAllDocks);
    f.menuWindows->addSeparator();

    // These two menus start with nothing but a separator, so they open with no visible entries
    // until actions are added to them.
    f.menuToolbars->addSeparator();
    f.menuDocks->addSeparator();

    // The toolbars reuse the QAction objects already placed in menus instead of making copies.
    // Disabling actionSave therefore greys out the File entry and the toolbar button together, and
    // one triggered connection serves both.
    for (QAction* a :
         {f.actionReset, f.actionSetupGame, f.actionOpen, f.actionSave, f.actionSettings, f.actionCreateTour,
          f.actionAnalysisOnTheFly, f.actionAnalysisStop, f.actionNewTab, f.actionEdit}) {
        f.inoutToolBar->addAction(a);
    }
    // actionAutoNext is checkable and also sits in the Edit menu, so its button and its menu entry
    // show the same checked state.
    for (QAction* a :
         {f.actionPlay, f.actionMoveNow, f.actionExclusiveMoves, f.actionDraw, f.actionResign, f.actionTakeback,
          f.actionGoFirst, f.actionGoPrev, f.actionGoNext, f.actionGoLast, f.actionAutoNext, f.actionRotate}) {
        f.controlToolBar->addAction(a);
    }
    // actionAddGame2Db and actionAddGame2Book share the text "Add game"; only their icons and
    // tooltips tell the buttons apart.
    for (QAction* a : {f.actionDatabase, f.actionCreateDatabase, f.actionAddGame2Db, f.actionCreateOpening,
                       f.actionAddGame2Book, f.actionDownload}) {
        f.toolToolBar->addAction(a);
    }
}

// Returns the actions in table order, or an empty list while ui is null. The list is the caller's
// own copy, but the pointers in it refer to actions the window owns, so the caller must not delete
// them.
QList<QAction*> BaseWindow::formActions() const
{
    return ui ? ui->actions : QList<QAction*>();
}

// Applies the current translation to the form. It creates nothing and just overwrites texts, so it
// can be repeated for each language change. It uses ui without a null check, so buildForm must
// have run first. Object names, icons and checked states are left as they are.
void BaseWindow::languageChange()
{
    Form& f = *ui;
    setWindowTitle(formText("Tools"));
    for (const Form::ActionRow& row : Form::actionRows) {
        QAction* action = f.*row.member;
        action->setText(formText(row.text));
        // With no tooltip in the row, Qt derives one from the action's text, which was just
        // translated, so the skipped rows follow the language too.
        if (row.toolTip) action->setToolTip(formText(row.toolTip));
        // Tool buttons show the icon text where menus show the text. actionCreateTour reads "New
        // Tour" in the menu but "New Tournament" on a button that displays text. Without an icon
        // text, Qt falls back to the text.
        if (row.iconText) action->setIconText(formText(row.iconText));
        // The key goes through translation as well, so a language may assign another one. A
        // translated value must still be a key sequence Qt can parse, such as "Ctrl+S", and must
        // not match another action's key in that language.
        if (row.shortcut) action->setShortcut(QKeySequence(formText(row.shortcut)));
    }
    // Setting a title also updates the menu's menuAction(), so the menu bar or parent menu that
    // holds it shows the new text without being rebuilt. A menu added in buildForm needs a line
    // here, or it stays untitled.
    f.menuFile->setTitle(formText("File"));
    f.menuTheme->setTitle(formText("Theme"));
    f.colorMenu->setTitle(formText("Menu color"));
    f.menuCustom->setTitle(formText("Custom"));
    f.menuRecentFiles->setTitle(formText("Recent Files"));
    f.menuEdit->setTitle(formText("Edit"));
    f.menuTools->setTitle(formText("Tools"));
    f.menuWindows->setTitle(formText("Windows"));
    f.menuToolbars->setTitle(formText("Tool bars"));
    f.menuDocks->setTitle(formText("Docks"));
    f.menuLanguages->setTitle(formText("Languages"));
    f.menuConnect->setTitle(formText("Connect"));
    f.menuTournaments->setTitle(formText("Tournaments"));
    f.menuActions->setTitle(formText("Actions"));
    f.menuAnalysis->setTitle(formText("Analysis"));
    // Toolbar titles appear in the window's context menu for showing and hiding toolbars, and in
    // each bar's toggleViewAction(). Saved layouts go by object name, so translating the titles
    // does not affect them.
    f.inoutToolBar->setWindowTitle(formText("Load Save"));
    f.controlToolBar->setWindowTitle(formText("Control"));
    f.toolToolBar->setWindowTitle(formText("Tools"));
}
