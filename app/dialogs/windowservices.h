#pragma once
// What the board scenes and the panels ask of the main window, which sets
// instance when it is built and clears it when it goes. Lower libraries
// reach the window only through this.
#include <QList>
#include <QUrl>

class QWidget;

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

    // Files dropped on a board: the window opens the games and databases
    // among them. Nothing by default.
    virtual void dropUrls(const QList<QUrl>& urls);

    // mainWidget() of the instance; null without one, so boxes get no parent.
    static QWidget* parentWidget();
};
