#pragma once
// What the board scenes, the panels and the window subsystems ask of the
// main window, which sets instance when it is built and clears it when it
// goes. Lower libraries reach the window only through this. Every function
// is pure, so the main window cannot leave one out; tests and the bench
// derive from NullWindowServices (nullwindowservices.h).
#include <QList>
#include <QString>
#include <QUrl>

class PvWidget;
class QWidget;
class SceneBasic;

namespace quorvel {
class Game;
struct Hist;
}  // namespace quorvel

class WindowServices {
public:
    virtual ~WindowServices();

    // Null before the main window exists and after it is gone.
    static WindowServices* instance;

    // The window that parents message boxes and dialogs.
    virtual QWidget* mainWidget() = 0;

    // The game of the current main board tab; null when there is none.
    virtual quorvel::Game* mainGame() = 0;

    // ---- board ----
    // The scene of the current main board tab; null when there is no tab.
    virtual SceneBasic* mainScene() = 0;
    // Files dropped on a board: the window opens the games and databases
    // among them.
    virtual void dropUrls(const QList<QUrl>& urls) = 0;
    // Runs the analysis dialog for the scene's game (onTheFly: the analysis
    // that follows the board); false when the user cancelled it or there is
    // no dialog.
    virtual bool runAnalysisDialog(SceneBasic* scene, bool onTheFly) = 0;
    // ---- end of board ----

    // ---- panels ----
    // The PV-board panel when its dock exists and is shown; null otherwise.
    virtual PvWidget* getPvBoard() = 0;
    // Shows the PV-board dock and answers its panel.
    virtual PvWidget* showPvBoard() = 0;
    // Shows the hidden PV-board dock (answering its panel) or hides it (null).
    virtual PvWidget* flipShowPvBoardDockWidget() = 0;
    // Edits the symbols and comment of a move of the move list in place;
    // false when nothing was changed.
    virtual bool editMoveSymbols(const QString& title, quorvel::Hist* hist) = 0;
    // Asks what computer information (scores, depths, times) to remove from
    // the main game's moves and removes it.
    virtual void removeComputerInfo() = 0;
    // ---- end of panels ----

    // ---- tournament panels ----
    // The window's match-record commands (0 reset all ... 7 copy the PGN of
    // the played games).
    virtual void tourAction(int action) = 0;
    // Every game of the tournament in play in a board tab of its own (the
    // panel's views other than the main game's).
    virtual void showAllTourGames() = 0;
    // A new board tab for a game text (PGN, FEN or UCI position) of the
    // variant.
    virtual void newGameWithContent(int variant, const QString& content) = 0;
    // ---- end of tournament panels ----

    // ---- tournament dialogs ----
    // Shows the tournament dock and reloads the tournament views; with play
    // the tournament starts a little later.
    virtual void startTournament(bool play) = 0;
    // Whether the computer shuts down when the tournament ends.
    virtual void setShutdownAfterTournament(bool shutdown) = 0;
    // ---- end of tournament dialogs ----

    // ---- configuration files ----
    // Stops everything that writes configuration files before they are
    // deleted: waits for the loader of books and tablebases, then stops the
    // analysers, both game managers and every engine. keepSettings: the
    // settings file stays, so the run is marked as ended cleanly and the
    // file is written out.
    virtual void prepareExit(bool keepSettings) = 0;
    // ---- end of configuration files ----

    // ---- databases ----
    // Opens the database file in the database viewer.
    virtual void openDatabase(const QString& path) = 0;
    // The database viewer for a file (listMode) or for PGN text with several
    // games; also what the viewer asks when it moves between dialog and dock.
    virtual void showDb(const QString& pathOrContent, bool listMode) = 0;
    // ---- end of databases ----

    // ---- preferences ----
    // Registers the Syzygy tables of the adjudication folders again on the
    // window's loader (after a load that is running); event 35 follows.
    virtual void reloadTablebases() = 0;
    // Gives the window's corners to the dock areas as "dockingStyle" says.
    virtual void applyDockingStyle() = 0;
    // ---- end of preferences ----

    // ---- analysis trees ----
    // The scene of the board tab whose game has that id number; null when
    // there is none.
    virtual SceneBasic* sceneWithGameIdNumber(int idNumber) = 0;
    // Closes the board tab of that game id number; nothing when there is none.
    virtual void tabCloseWithGameIdNumber(int idNumber) = 0;
    // Refreshes the tool bar buttons and the window title.
    virtual void updateAfterGameChanged() = 0;
    // Opens a new current board tab with an analysis-board game (game type
    // 4) of that id number and answers its scene (null when none could be
    // made); event 1 with the game's id number follows.
    virtual SceneBasic* openAnalysisBoardTab(int variant, int idNumber) = 0;
    // ---- end of analysis trees ----

    // mainWidget() of the instance; null without one, so boxes get no parent.
    static QWidget* parentWidget();
    // mainGame() and mainScene() of the instance; null without one.
    static quorvel::Game* currentMainGame();
    static SceneBasic* currentMainScene();
};
