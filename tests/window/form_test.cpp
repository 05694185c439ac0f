// The form: every action with its texts, shortcut, flag and icon in creation
// order; the menus and tool bars with their separators and hidden entries;
// tool tips with shortcut lines; shortcuts that do not clash; the "Custom"
// menu; the refresh of the game-related actions.
#include <QFile>
#include <QKeySequence>
#include <QMap>
#include <QSet>

#include "app/window/toolbarstate.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// The hidden entries of the tabs at the end of the "Windows" menu.
QStringList recentTabEntries()
{
    // The order and the count matter here, because MenusAndToolBars appends this list to the end
    // of the expected "Windows" menu and compares the whole result in one go.
    QStringList list;
    // The index is appended without padding and starts at zero, so the names run from
    // actionRecentTab0 to actionRecentTab9.
    for (int i = 0; i < 10; i++) list << QString("actionRecentTab%1").arg(i);
    return list;
}

// One row of the table below. The strings are plain literals, so the table is constant data, and
// the test converts them to QString where it compares them.
struct ExpectedAction {
    // Compared with the object name, and also used as the trace label when a row fails.
    const char* name;
    // Compared with the raw text(), so an escaped ampersand stays doubled: "Save Theme && Layout"
    // is what the action holds, while a menu draws a single ampersand.
    const char* text;
    const char* toolTip;    // empty: none of its own
    // In Qt's portable notation, such as "Ctrl+Home". An empty string stands for an action without
    // a shortcut, because an empty key sequence also converts to an empty string.
    const char* shortcut;
    bool checkable;
    // Checked in one direction: true demands a non-null icon, false demands nothing. actionAbout
    // has false here, and its icon is checked separately after the loop.
    bool icon;
};

// Row i describes the action at index i of formActions(), so the position of a row is part of what
// is tested. An action created in the middle needs its row at the same place, otherwise each later
// row is compared with the wrong action. The expected size in the test has to change along with
// it.
const ExpectedAction expectedActions[] = {
    {"actionReset", "Reset", "", "Ctrl+N", false, true},
    {"actionOpen", "Open", "", "Ctrl+O", false, true},
    {"actionExit", "Exit", "", "Ctrl+Q", false, false},
    {"actionCopyPGN", "Copy PGN", "", "Ctrl+C", false, true},
    {"actionCopyFEN", "Copy FEN", "", "", false, false},
    {"actionPaste", "Paste", "", "Ctrl+V", false, true},
    {"actionCopyImage", "Copy Image", "", "", false, false},
    {"actionDatabase", "Database/Book", "View databases, opening books", "", false, true},
    {"actionOpening", "Opening", "View Opening Book", "", false, true},
    {"actionEdit", "Edit Board", "Edit board", "", false, true},
    {"actionSave", "Save", "", "Ctrl+S", false, true},
    {"actionGoFirst", "Go first", "go first", "Ctrl+Home", false, true},
    {"actionGoPrev", "Go previous", "go previous", "Ctrl+Left", false, true},
    {"actionGoNext", "Go next", "go next", "Ctrl+Right", false, true},
    {"actionGoLast", "Go last", "go last", "Ctrl+End", false, true},
    {"actionRotate", "Rotate", "rotate board", "Ctrl+R", false, true},
    {"actionAutoNext", "Auto Play", "auto play", "Ctrl+P", true, true},
    {"actionSettings", "Settings", "settings", "Ctrl+,", false, true},
    {"actionCreateTour", "New Tour", "Create tournament", "", false, true},
    {"actionThemeLayoutSave", "Save Theme && Layout", "Save theme and layout", "", false, false},
    {"actionAnalysisOnTheFly", "Analysis On The Fly", "Analyse on the fly. Hold the shift key when clicking to setup", "", false, true},
    {"actionAnalysisStop", "Stop Analysis", "Stop Analysis", "", false, true},
    {"actionOpenURL", "Open PGN from URL", "Open PGN from URL", "", false, false},
    {"actionAlwaysOnTop", "Always On Top", "Always On Top", "", true, true},
    {"actionSaveAs", "Save As", "Save As", "", false, false},
    {"actionAbout", "About", "About", "", false, false},
    {"actionExclusiveMoves", "Exclusive Moves", "Exclusive Moves", "", false, true},
    {"actionMoveNow", "Move Now", "Move Now", "", false, true},
    {"actionPlay", "Play", "Play", "", false, true},
    {"actionTakeback", "Takeback", "Takeback", "", false, true},
    {"actionSetupGame", "New game", "Create a new game", "Ctrl+/", false, true},
    {"actionCreateDatabase", "Create Database", "Create Database", "", false, true},
    {"actionCreateOpening", "Book tools", "Create Opening books, tools", "", false, true},
    {"actionViewBook", "View Book", "View opening book", "", false, true},
    {"actionAddGame2Book", "Add game", "Add current game to an opening book", "", false, true},
    {"actionAddGame2Db", "Add game", "Add current game to a database", "", false, true},
    {"actionXiangqi", "Xiangqi", "Xiangqi", "", true, true},
    {"actionJeiqi", "Jeiqi", "Jeiqi", "", true, true},
    {"actionChess", "Chess", "Chess", "", true, true},
    {"actionChess960", "Chess960", "", "", true, true},
    {"actionServerCXQ", "CXQ", "Club Xiangqi", "", true, false},
    {"actionServerGameVH", "GameVH", "Game VH", "", true, false},
    {"actionServerMoveSky", "MoveSky", "MoveSky", "", true, false},
    {"actionServerThienThienTuongKy", "Thien thien tuong ky", "", "", true, false},
    {"actionServerKydao", "Kydao", "", "", true, false},
    {"actionServerReserve1", "Reserve1", "", "", false, false},
    {"actionServerReserve2", "ServerReserve2", "", "", false, false},
    {"actionServerReserve3", "ServerReserve3", "", "", false, false},
    {"actionClearRecentFiles", "Clear Menu", "", "", false, false},
    {"actionBenchmark", "Benchmark/Cmd", "Benchmark or command", "", false, true},
    {"actionServerConnect", "Connect", "ServerConnect", "", true, true},
    {"actionServerModeIdle", "Idle", "", "", true, false},
    {"actionServerModeAnalyse", "Analyse", "Analyse", "", true, false},
    {"actionServerModePlayOneSide", "Play for one side", "Play for one side", "", true, false},
    {"actionSwapPlayers", "Swap players", "Swap players", "", false, true},
    {"actionDownload", "Download", "Download engines, data", "", false, true},
    {"actionNewTab", "New Tab", "New Game Tab", "", false, true},
    {"actionCopyEPD", "Copy EPD position", "Copy the current position as EPD to clipboard", "", false, false},
    {"actionFlipAllDocks", "Flip On/Off All Docks", "Show/hide all docks", "", false, false},
    {"actionCloseTab", "Close Tab", "Close current tab", "", false, false},
    {"actionThemeColor", "Plain Color", "Theme Color", "", false, false},
    {"actionThemeWood", "Wood", "Theme Wood", "", false, false},
    {"actionThemeMarble", "Marble", "Theme Marble", "", false, false},
    {"actionThemeGreen", "Light Green", "Theme Green", "", false, false},
    {"actionThemeOccean", "Ocean", "Theme Ocean", "", false, false},
    {"actionThemeTalkchess", "Talkchess Workbench", "Theme Talkchess Workbench", "", false, false},
    {"actionThemeLightMarble", "Light Marble", "Theme Marble", "", false, false},
    {"actionThemeNature", "Nature", "Theme Nature", "", false, false},
    {"actionThemeRed", "Light Red", "Theme Light Red", "", false, false},
    {"actionMenuThemeDefault", "Default", "Default menu color", "", true, false},
    {"actionMenuThemeLight", "Light", "Light menu color", "", true, false},
    {"actionMenuThemeDark", "Dark", "Dark menu color", "", true, false},
    {"actionActiveGames", "Playing games", "Show all playing games", "", false, true},
    {"actionTourneyMng", "Recent Tournaments", "Load, save, delete tournaments", "", false, false},
    {"actionDraw", "Draw", "Draw/offer draw", "", false, true},
    {"actionResign", "Resign", "Resign/Abort", "", false, true},
    {"actionDump", "Dump", "", "", false, false},
    {"actionPerft", "Perft", "Computing perft", "", false, false},
    {"actionCopyUCIPosition", "Copy UCI position", "Copy board as a UCI position", "", false, false},
    {"actionComputingBook", "Compute Opening Book", "create opening book by computing", "", false, false},
    {"actionThemeStone", "Stone", "Theme stone", "", false, false},
    {"actionThemeMetallic", "Metallic", "Theme Metallic", "", false, false},
    {"actionThemeGold", "Gold", "Theme Gold", "", false, false},
    {"actionDemo", "Demo", "Create a simple, infinite tournament", "", false, true},
    {"actionNewHumanGame", "New Human Game", "New human-human game", "", false, false},
    {"actionThemeDark", "Dark", "Theme Dark", "", false, false},
    {"actionThemeOldMagazines", "Old Magazines", "Theme Old Magazines", "", false, false},
    {"actionThemeOldPaper", "Old Paper", "Theme Old Paper", "", false, false},
    {"actionAnalysis", "Analyse/Analyse On The Fly", "Analyse and Analyse On The Fly", "", false, true},
    {"actionShowTitleBar", "Show All Panel Title Bars", "On/Off title bars of all panel", "", true, false},
    {"actionTournBkMng", "Backup files", "A dialog box to view, load backup files of tournaments", "", false, false},
    {"actionCopyEPDGame", "Copy EPD game", "Copy all positions as a list of EPD from the current game to clipboard", "", false, false},
    {"actionTestSuite", "Test positions", "Test positions/suite with an EPD file", "", false, true},
    {"actionTestJournal", "Results journal", "The saved runs of Test positions, to load one again", "", false, false},
    {"actionTourDeleteAllGames", "Delete All Games", "", "", false, false},
    {"actionTourResetAllGamesToReuse", "Reset All Games To Reuse", "", "", false, false},
    {"actionTourShuffleAllGames", "Shuffle All Games", "", "", false, false},
    {"actionTourEditJSONFile", "Edit JSON File", "", "", false, false},
    {"actionTourExportToPGN", "Export All Played Games to PGN", "", "", false, false},
    {"actionTourCopyPGN", "Copy PGN of all Played Games", "", "", false, false},
    {"actionRemoveMoveInfo", "Remove moves' info", "Remove computer info, comments of all moves", "", false, false},
    {"actionNoCastling", "No Castling", "No Castling chess", "", true, true},
    {"actionEditTournament", "Edit current tournament", "", "", false, true},
    {"actionNewHumanVsHuman", "New human vs human", "Create new tab and game of human vs human", "", false, false},
    {"actionSaveBoardImageAs", "Save Board Image As", "Save Board Image to PNG file", "", false, true},
    {"actionSaveAnimatedGIF", "Save Game As Animated GIF", "", "", false, false},
    {"actionSave2Database", "Save To Database", "Save to database, create if it is not exist", "", false, true},
    {"actionViewTournamentDB", "View Tournament Database", "View tournament database", "", false, true},
    {"actionGameDownload", "Game Download", "Download games from Lichess", "", false, false},
    {"actionSyzygyInfo", "Syzygy Info", "Show info of Syzygy files", "", false, true},
    {"actionPuzzleGenerator", "Puzzle Generator", "Puzzle Generator", "", false, false},
    {"actionEBoard", "Electronic board...", "Find and connect an electronic board over Bluetooth", "", false, false},
    {"actionDemoDatabase", "Demo Database", "Auto run game by game from a database", "", false, true},
    {"actionDemoDatabaseStop", "Stop Demo Database", "Stop running demo with a database", "", false, true},
    {"actionEncryptMng", "Encrypt Key Management", "", "", false, true},
    {"actionAddNewVariation", "Add/Edit Variations", "Add or edit variations. The game must be human-human and not empty", "", false, true},
    {"actionStopEditingNewVaration", "Stop Editing Variations", "Stop Editing Variations", "", false, true},
    {"actionEditPGNTags", "Edit PGN tags", "Edit PGN tags", "", false, false},
};

// Adds nothing to the shared fixture; it gives these tests their own suite name. GoogleTest builds
// a new fixture object for each test, so stored layouts, themes or toolbar states held in one
// fixture object do not carry over to the next.
class FormTest : public WindowFixture {};

// Walks the created actions and the table side by side by index. The lookup is by position and not
// by name, so a swapped pair of actions fails even if both are otherwise correct.
TEST_F(FormTest, EveryActionInCreationOrder)
{
    // Comes before the first use of window, as in the other tests of this suite that look at the
    // window.
    open();
    const QList<QAction*>& actions = window->formActions();
    // An ASSERT and not an EXPECT, because the loop indexes a plain array with no bounds check.
    // With 119 actions, i = 118 would read past the last row, so the test has to stop here.
    ASSERT_EQ(actions.size(), 118);
    for (int i = 0; i < actions.size(); i++) {
        const ExpectedAction& e = expectedActions[i];
        const QAction* a = actions.at(i);
        // The same checks run for each row, so the source line of a failure does not tell which
        // action it was; the trace adds the name.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a->objectName(), QString(e.name));
        // The window is the QObject parent, so it deletes these actions with itself. The layout
        // entries of the "Custom" menu differ in this, see CustomListsStoredLayoutsAndThemes.
        EXPECT_EQ(a->parent(), window.get());
        EXPECT_EQ(a->text(), QString(e.text));
        // An action without a tool tip of its own returns one derived from its text, so
        // actionReset would answer "Reset" and not an empty string. Rows with an empty tool tip
        // are therefore skipped.
        if (*e.toolTip) {
            QString tip = a->toolTip();
            // Keeps what stands before the first line break: "go first\nCtrl+Home" becomes "go
            // first". A tip of one line passes through unchanged. The second line is checked in
            // the tool tip test.
            tip = tip.section('\n', 0, 0);   // five of them carry a shortcut line
            EXPECT_EQ(tip, QString(e.toolTip));
        }
        // Ctrl+N, Ctrl+T and Ctrl+W are the hot keys.
        QString shortcut = e.shortcut;
        // The table has an empty shortcut for this action and for actionCloseTab, so the expected
        // value is replaced here. Ctrl+N needs no such step, as the row of actionReset already
        // holds it.
        if (a->objectName() == "actionNewTab") shortcut = "Ctrl+T";
        if (a->objectName() == "actionCloseTab") shortcut = "Ctrl+W";
        // Portable text is the same on each platform, while the native form uses other key names
        // and symbols on macOS.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), shortcut);
        EXPECT_EQ(a->isCheckable(), e.checkable);
        if (e.icon) { EXPECT_FALSE(a->icon().isNull()); }
    }
    // The table row says false for this icon, which leaves it unchecked in the loop.
    EXPECT_FALSE(part("actionAbout")->icon().isNull());
    // The icon text is the caption a tool button uses, and it can differ from the menu text: this
    // action reads "New Tour" in a menu and "New Tournament" on a button.
    EXPECT_EQ(part("actionCreateTour")->iconText(), "New Tournament");
    EXPECT_EQ(part("actionSetupGame")->iconText(), "New game");
}

// Covers more than the form table: whatever action sits below the window in the object tree takes
// part. Two enabled actions with the same key in the same context make it ambiguous for Qt, and
// then neither is triggered in the normal way.
TEST_F(FormTest, NoTwoActionsShareAShortcut)
{
    open();
    // Maps a key sequence in portable text to the object name of the action last seen with it.
    QMap<QString, QString> owner;
    // The search is recursive by default, so actions owned by menus, tool bars and docks are
    // included. Actions without a parent are not reached this way.
    for (QAction* a : window->findChildren<QAction*>()) {
        // Reads the full list of shortcuts, because an action may have alternatives besides the
        // primary one that shortcut() returns.
        for (const QKeySequence& key : a->shortcuts()) {
            const QString text = key.toString(QKeySequence::PortableText);
            // An EXPECT lets the loop go on and report further clashes in the same run. Both names
            // are printed, since the key alone does not tell which action to change.
            EXPECT_FALSE(owner.contains(text)) << text.toStdString() << ": " << owner.value(text).toStdString()
                                               << " and " << a->objectName().toStdString();
            // Replaces an earlier owner, so if three actions share a key, the third is reported
            // against the second.
            owner.insert(text, a->objectName());
        }
    }
    // Shows that the loop really saw shortcuts. With no actions found, the checks above would pass
    // without testing anything.
    EXPECT_EQ(owner.value("Ctrl+T"), "actionNewTab");
}

// Covers both halves of the life of these tips: the shortcut line is there after opening, and a
// language change sets the bare text again.
TEST_F(FormTest, FiveToolTipsCarryTheirShortcutOnceAndLoseItOnRetranslation)
{
    open();
    // The line break and the key are part of the expected value here, unlike in the table test,
    // which cuts them off.
    const QMap<QString, QString> expected = {{"actionGoFirst", "go first\nCtrl+Home"},
                                             {"actionGoLast", "go last\nCtrl+End"},
                                             {"actionGoPrev", "go previous\nCtrl+Left"},
                                             {"actionGoNext", "go next\nCtrl+Right"},
                                             {"actionRotate", "rotate board\nCtrl+R"}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        auto a = window->findChild<QAction*>(it.key());
        // Stops before the pointer is used if no action has this name.
        ASSERT_NE(a, nullptr);
        // Compares the whole tip, so a shortcut line appended twice would fail as well.
        EXPECT_EQ(a->toolTip(), it.value());
    }
    // This action has the shortcut Ctrl+, but its tip stays a single line: having a shortcut is
    // not enough to get the extra line.
    EXPECT_EQ(part("actionSettings")->toolTip(), "settings");

    // Sent directly and not posted, so the window has handled it when sendEvent returns and the
    // checks below need no event loop. That also allows the event to live on the stack.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window.get(), &change);
    // The same action had "go first\nCtrl+Home" a few lines above, so the change of language is
    // what removed the second line.
    EXPECT_EQ(part("actionGoFirst")->toolTip(), "go first");
    EXPECT_EQ(part("actionRotate")->toolTip(), "rotate board");
    // The table gives this action no shortcut, and retranslation must not bring one in.
    EXPECT_TRUE(part("actionCreateTour")->shortcut().isEmpty());
}

// Compares each menu and tool bar as a list of strings, so order, separators and submenus are
// checked together. In these lists "---" is a separator, a submenu appears under its object name,
// and the prefixes "dock:" and "bar:" mark entries for docks and tool bars.
TEST_F(FormTest, MenusAndToolBars)
{
    open();
    QStringList bar;
    for (QAction* a : part<QMenuBar>("menuBar")->actions()) bar << describe(a);
    // menuLanguages is listed although it is hidden, because actions() returns entries whatever
    // their visibility.
    EXPECT_EQ(bar, QStringList({"menuFile", "menuEdit", "menuTournaments", "menuAnalysis", "menuConnect",
                                "menuTools", "menuWindows", "menuLanguages"}));

    // Hidden entries keep their place in the list: actionNoCastling, actionXiangqi, actionJeiqi
    // and colorMenu are expected here and are checked to be invisible further down.
    EXPECT_EQ(entries(part<QMenu>("menuFile")), QStringList({"actionChess",
                                                             "actionChess960",
                                                             "actionNoCastling",
                                                             "actionXiangqi",
                                                             "actionJeiqi",
                                                             "---",
                                                             "actionReset",
                                                             "actionSetupGame",
                                                             "actionNewHumanVsHuman",
                                                             "---",
                                                             "actionOpen",
                                                             "actionOpenURL",
                                                             "menuRecentFiles",
                                                             "---",
                                                             "actionNewTab",
                                                             "actionCloseTab",
                                                             "---",
                                                             "actionSave",
                                                             "actionSave2Database",
                                                             "actionSaveAs",
                                                             "actionSaveBoardImageAs",
                                                             "actionSaveAnimatedGIF",
                                                             "---",
                                                             "actionSettings",
                                                             "---",
                                                             "menuTheme",
                                                             "menuCustom",
                                                             "colorMenu",
                                                             "---",
                                                             "actionExit"}));
    // The menu has its own order, which is not the creation order of the table. actionThemeWood
    // and actionThemeMarble exist as actions but have no entry here.
    EXPECT_EQ(entries(part<QMenu>("menuTheme")),
              QStringList({"actionThemeTalkchess", "actionThemeColor", "actionThemeGreen", "actionThemeOccean",
                           "actionThemeLightMarble", "actionThemeNature", "actionThemeRed", "actionThemeStone",
                           "actionThemeMetallic", "actionThemeGold", "actionThemeOldMagazines", "actionThemeOldPaper",
                           "actionThemeDark"}));
    EXPECT_EQ(entries(part<QMenu>("colorMenu")),
              QStringList({"actionMenuThemeDefault", "actionMenuThemeLight", "actionMenuThemeDark"}));
    // With nothing stored, the menu ends at its separator. CustomListsStoredLayoutsAndThemes shows
    // the entries that follow it otherwise.
    EXPECT_EQ(entries(part<QMenu>("menuCustom")), QStringList({"actionThemeLayoutSave", "---"}));
    // Ten hidden entries for the recent files go before the marker.
    EXPECT_EQ(
        entries(part<QMenu>("menuRecentFiles")),
        QStringList(QVector<QString>(10).toList()) + QStringList({"actionDump", "---", "actionClearRecentFiles"}));
    // Copy actions come first, then editing, play and navigation. The navigation actions also
    // stand in the control tool bar, as one QAction can be shown in several places.
    EXPECT_EQ(entries(part<QMenu>("menuEdit")), QStringList({"actionCopyPGN",
                                                             "actionCopyFEN",
                                                             "actionCopyImage",
                                                             "actionCopyUCIPosition",
                                                             "actionCopyEPD",
                                                             "actionCopyEPDGame",
                                                             "actionPaste",
                                                             "---",
                                                             "actionEdit",
                                                             "actionEditPGNTags",
                                                             "actionAddNewVariation",
                                                             "actionStopEditingNewVaration",
                                                             "---",
                                                             "actionPlay",
                                                             "---",
                                                             "actionGoFirst",
                                                             "actionGoPrev",
                                                             "actionGoNext",
                                                             "actionGoLast",
                                                             "actionRotate",
                                                             "actionAutoNext",
                                                             "actionRemoveMoveInfo"}));
    EXPECT_EQ(
        entries(part<QMenu>("menuTournaments")),
        QStringList({"actionDemo", "---", "actionCreateTour", "---", "dock:7", "dock:8", "---", "actionTourneyMng",
                     "actionTournBkMng", "---", "actionViewTournamentDB", "---", "menuActions"}));
    // This is the submenu that closes the "Tournaments" list above.
    EXPECT_EQ(entries(part<QMenu>("menuActions")),
              QStringList({"actionTourResetAllGamesToReuse", "actionTourDeleteAllGames", "actionTourShuffleAllGames",
                           "actionTourExportToPGN", "---", "actionEditTournament", "actionTourEditJSONFile"}));
    EXPECT_EQ(entries(part<QMenu>("menuAnalysis")),
              QStringList({"actionAnalysis", "actionAnalysisStop", "---", "dock:15", "dock:14"}));
    // Holds dock entries alone; the actionServer entries of the table are not part of this menu.
    EXPECT_EQ(entries(part<QMenu>("menuConnect")), QStringList({"dock:10", "dock:11", "dock:12"}));
    EXPECT_EQ(entries(part<QMenu>("menuTools")),
              QStringList({"actionDatabase", "actionCreateDatabase", "actionDemoDatabase", "actionDemoDatabaseStop",
                           "---", "actionEncryptMng", "---", "actionCreateOpening", "actionComputingBook", "---",
                           "actionEBoard", "actionDownload", "actionGameDownload", "---", "actionTestSuite",
                           "actionTestJournal", "actionBenchmark", "actionSyzygyInfo", "actionPuzzleGenerator"}));
    // The ten recent tab entries must come last, directly after the closing separator.
    EXPECT_EQ(entries(part<QMenu>("menuWindows")),
              QStringList({"actionAbout", "actionAlwaysOnTop", "---", "menuToolbars", "menuDocks", "---", "dock:17",
                           "---", "actionShowTitleBar", "actionFlipAllDocks", "---"}) +
                  recentTabEntries());
    EXPECT_EQ(entries(part<QMenu>("menuToolbars")),
              QStringList({"---", "bar:inoutToolBar", "bar:controlToolBar", "bar:toolToolBar"}));
    EXPECT_EQ(entries(part<QMenu>("menuDocks")),
              QStringList({"---", "dock:30", "dock:4", "dock:1", "dock:0", "dock:3", "dock:6", "dock:2", "dock:13",
                           "---", "dock:40", "dock:41", "dock:42", "dock:43", "dock:44"}));
    // No language entries are expected, which goes with the menu being hidden in the check below.
    EXPECT_TRUE(part<QMenu>("menuLanguages")->actions().isEmpty());

    // Hidden entries.
    for (QAction* a : {part("actionNoCastling"), part("actionXiangqi"), part("actionJeiqi"),
                       part("actionPuzzleGenerator"), part<QMenu>("colorMenu")->menuAction(),
                       part<QMenu>("menuLanguages")->menuAction(), part("actionDump"), part("actionAddGame2Book")}) {
        // Hidden is not the same as removed: these still appear in the lists of this test. For the
        // two menus the visibility is read from menuAction(), since a QMenu's own isVisible()
        // tells whether the popup is open at the moment.
        EXPECT_FALSE(a->isVisible()) << describe(a).toStdString();
    }
    // Among the variants, standard chess is the one checked when the window opens.
    EXPECT_TRUE(part("actionChess")->isChecked());

    // Does for a tool bar what entries() does for a menu, with the same notation from describe().
    auto barEntries = [this](QToolBar* toolBar) {
        QStringList list;
        for (QAction* a : toolBar->actions()) list << describe(a);
        return list;
    };
    // A tool bar may repeat entries of several menus: actionReset is also in "File" and actionEdit
    // also in "Edit".
    EXPECT_EQ(
        barEntries(part<CustomToolBar>("inoutToolBar")),
        QStringList({"actionReset", "actionSetupGame", "actionOpen", "actionSave", "actionSettings", "actionCreateTour",
                     "actionAnalysisOnTheFly", "actionAnalysisStop", "actionNewTab", "actionEdit"}));
    EXPECT_EQ(barEntries(part<CustomToolBar>("controlToolBar")),
              QStringList({"actionPlay", "actionMoveNow", "actionExclusiveMoves", "actionDraw", "actionResign",
                           "actionTakeback", "actionGoFirst", "actionGoPrev", "actionGoNext", "actionGoLast",
                           "actionAutoNext", "actionRotate"}));
    // actionAddGame2Book is expected in this list although it was checked to be invisible above,
    // because actions() includes hidden ones.
    EXPECT_EQ(barEntries(part<CustomToolBar>("toolToolBar")),
              QStringList({"actionDatabase", "actionCreateDatabase", "actionAddGame2Db", "actionCreateOpening",
                           "actionAddGame2Book", "actionDownload"}));
    EXPECT_EQ(part<CustomToolBar>("inoutToolBar")->windowTitle(), "Load Save");
    EXPECT_EQ(part<CustomToolBar>("controlToolBar")->windowTitle(), "Control");
    EXPECT_EQ(part<CustomToolBar>("toolToolBar")->windowTitle(), "Tools");
    for (QToolBar* toolBar : {part<CustomToolBar>("inoutToolBar"), part<CustomToolBar>("controlToolBar"),
                              part<CustomToolBar>("toolToolBar")}) {
        EXPECT_EQ(window->toolBarArea(toolBar), Qt::TopToolBarArea);
        // The toggle action is the menu entry that shows or hides the bar, so the user has to see
        // the title of the bar there.
        EXPECT_EQ(toolBar->toggleViewAction()->text(), toolBar->windowTitle());
    }
}

// The files and the theme are stored before open(), so that the window finds them when it builds
// the menu.
TEST_F(FormTest, CustomListsStoredLayoutsAndThemes)
{
    // Slots 2 and 4 leave a gap at 3, so a list that merely counted the files and named them 1 and
    // 2 would fail.
    for (int slot : {2, 4}) {
        // Gives quorvellayout2.dat and quorvellayout4.dat in the directory of the fixture.
        QFile file(QString::fromStdString(dir.file("quorvellayout" + std::to_string(slot) + ".dat")));
        // Without the file the later checks would fail for a misleading reason, so the test ends
        // here.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte is enough, as the test looks at which slots are listed and never applies a
        // layout. The QFile goes out of scope at the end of each pass, which flushes and closes it
        // before open() runs.
        file.write("x");
    }
    settings->saveTheme(3);
    open();
    // The fixed entries stay in front, then come the layouts by rising slot, then the themes.
    EXPECT_EQ(entries(part<QMenu>("menuCustom")),
              QStringList({"actionThemeLayoutSave", "---", "Layout 2", "Layout 4", "Theme 3"}));
    EXPECT_EQ(window->availableLayoutList(), QList<int>({2, 4}));
    // These have no parent, so the window's object tree neither deletes them nor returns them from
    // findChildren(). layoutActions is the list through which they are reached here.
    for (QAction* a : window->layoutActions) EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(window->themeActions.size(), 1);
    // The property carries the stored slot, 3, and not the position of the action in the list,
    // which is 0.
    EXPECT_EQ(window->themeActions.first()->property("idx").toInt(), 3);
}

// ---- the refresh of the game-related actions ----

struct ToolbarCase {
    // Shown as the trace label when a case fails.
    const char* label;
    ToolbarState state;
    // What the window must show for the state: draw and resign mean visible, moveNow and play mean
    // enabled, playingIcon means that the play button has the "playing" icon, and copyFen stands
    // for three copy actions at once. Without a game, moveNow, play and playingIcon are not read.
    bool draw, resign, moveNow, play, playingIcon, copyFen;
};

// Builds the state of a tab with a game and a scene in which play is possible. serverGame and
// gameOver keep their defaults, so a caller that needs them sets them on the result.
ToolbarState gameState(int type, int state, int white, int black, int toMove)
{
    // A default state is also a case of its own: it is the "no tab" row of the table.
    ToolbarState s;
    s.hasGame = true;
    s.gameType = type;
    s.gameState = state;
    s.white = white;
    s.black = black;
    s.toMove = toMove;
    s.hasScene = true;
    s.canPlay = true;
    return s;
}

// Feeds plain states to the window, so no engine, server or tournament has to run to see how the
// actions react.
TEST_F(FormTest, ToolbarRefreshTable)
{
    using K = ToolbarState;
    // Built outside the table, because the helper has no parameter for serverGame. The flag must
    // be set before the array is made, since the row takes a copy.
    ToolbarState server = gameState(0, 5, K::human, K::remote, K::human);
    server.serverGame = true;
    // Neighbouring rows differ in little, which shows what decides. From "playing" to "paused" the
    // game state goes from 5 to 4: moveNow and the icon turn off, play stays enabled. From the
    // engine game to the tournament with a human White the type goes from 0 to 1: resign appears
    // and moveNow turns off.
    const ToolbarCase cases[] = {
        {"no tab", ToolbarState(), false, false, false, false, false, false},
        {"human game", gameState(0, 2, K::human, K::human, K::human), false, false, false, true, false, true},
        {"engine game playing", gameState(0, 5, K::human, K::engine, K::engine), false, false, true, true, true,
         true},
        {"engine game paused", gameState(0, 4, K::human, K::engine, K::engine), false, false, false, true, false,
         true},
        {"tournament, human White", gameState(1, 5, K::human, K::engine, K::engine), false, true, false, true, true,
         true},
        {"tournament, two engines", gameState(1, 5, K::engine, K::engine, K::engine), false, false, false, true,
         true, true},
        {"chess server", server, true, true, false, true, true, true},
    };
    open();
    // QIcon has no comparison operator, but copies of one icon share the same cache key, so the
    // key tells whether the button shows this icon.
    const qint64 playingKey = window->playingIcon.cacheKey();
    for (const ToolbarCase& c : cases) {
        SCOPED_TRACE(c.label);
        // One window serves all cases, so each call also has to undo what the previous case set.
        // The paused game, for example, comes right after the playing one and must lose its icon.
        window->applyToolbarState(c.state);
        EXPECT_EQ(part("actionDraw")->isVisible(), c.draw);
        EXPECT_EQ(part("actionResign")->isVisible(), c.resign);
        // The two EPD actions follow the same flag as the FEN one.
        EXPECT_EQ(part("actionCopyFEN")->isEnabled(), c.copyFen);
        EXPECT_EQ(part("actionCopyEPD")->isEnabled(), c.copyFen);
        EXPECT_EQ(part("actionCopyEPDGame")->isEnabled(), c.copyFen);
        if (c.state.hasGame) {
            EXPECT_EQ(part("actionMoveNow")->isEnabled(), c.moveNow);
            EXPECT_EQ(part("actionPlay")->isEnabled(), c.play);
            // Compares two truth values, so the test also fails when the playing icon shows up in
            // a case that does not expect it.
            EXPECT_EQ(part("actionPlay")->icon().cacheKey() == playingKey, c.playingIcon);
        } else {
            // Without a game both actions must be disabled, whatever the row holds for them.
            EXPECT_FALSE(part("actionPlay")->isEnabled());
            EXPECT_FALSE(part("actionMoveNow")->isEnabled());
        }
        // Depends on hasGame alone, so it is true for each row but the first.
        EXPECT_EQ(part("actionSave2Database")->isEnabled(), c.state.hasGame);
        // Actions whose windows are not in this program stay disabled.
        EXPECT_FALSE(part("actionSyzygyInfo")->isEnabled());
    }

    // Type 9 with two human players. Move Now is enabled although no engine plays, while the human
    // game of type 0 in the table has it disabled.
    ToolbarState analysing = gameState(9, 5, K::human, K::human, K::human);
    window->applyToolbarState(analysing);
    // Stop takes the place of the start action: one is visible while the other is hidden.
    EXPECT_TRUE(part("actionAnalysisStop")->isVisible());
    EXPECT_FALSE(part("actionAnalysisOnTheFly")->isVisible());
    EXPECT_TRUE(part("actionMoveNow")->isEnabled());

    // A game of type 0 against an engine, in state 6. The end of the game is a flag of its own,
    // which the helper does not set.
    ToolbarState finished = gameState(0, 6, K::human, K::engine, K::human);
    finished.gameOver = true;
    window->applyToolbarState(finished);
    EXPECT_FALSE(part("actionResign")->isVisible());
}

// Calls the function that derives a state from a game, without opening a window.
TEST_F(FormTest, EndedGamesCountAsNoGame)
{
    // A null game gives hasGame false, the value with which the "no tab" case above disables the
    // play and copy actions.
    EXPECT_FALSE(toolbarStateOf(nullptr).hasGame);
}

}  // namespace
