#pragma once
// What the board scenes and the panels ask of the main window, which sets
// instance when it is built and clears it when it goes. Lower libraries
// reach the window only through this.
#include <QList>
#include <QString>
#include <QUrl>

class PvWidget;
class QWidget;
class SceneBasic;

namespace quorvel {
class Game;
}

class WindowServices {
public:
    virtual ~WindowServices();

    // Null before the main window exists and after it is gone.
    static WindowServices* instance;

    // The window that parents message boxes and dialogs.
    virtual QWidget* mainWidget() = 0;

    // The game of the current main board tab; null when there is none.
    virtual quorvel::Game* mainGame() = 0;

    // The scene of the current main board tab; null when there is no tab.
    virtual SceneBasic* mainScene() { return nullptr; }

    // The PV-board panel when its dock exists and is shown; null otherwise.
    virtual PvWidget* getPvBoard() { return nullptr; }
    // Shows the PV-board dock and answers its panel.
    virtual PvWidget* showPvBoard() { return nullptr; }
    // Shows the hidden PV-board dock (answering its panel) or hides it (null).
    virtual PvWidget* flipShowPvBoardDockWidget() { return nullptr; }

    // Files dropped on a board: the window opens the games and databases
    // among them. Nothing by default.
    virtual void dropUrls(const QList<QUrl>& urls);

    // ---- tournament panels ----
    // The window's match-record commands (0 reset all ... 7 copy the PGN of
    // the played games). Nothing by default.
    virtual void tourAction(int action);
    // A new board tab for a game text (PGN, FEN or UCI position) of the
    // variant. Nothing by default.
    virtual void newGameWithContent(int variant, const QString& content);
    // ---- end of tournament panels ----

    // ---- tournament dialogs ----
    // Shows the tournament dock and reloads the tournament views; with play
    // the tournament starts a little later. Nothing by default.
    virtual void startTournament(bool play);
    // ---- end of tournament dialogs ----

    // ---- databases ----
    // Opens the database file in the database viewer. Nothing by default.
    virtual void openDatabase(const QString& path);
    // ---- end of databases ----

    // mainWidget() of the instance; null without one, so boxes get no parent.
    static QWidget* parentWidget();
};
