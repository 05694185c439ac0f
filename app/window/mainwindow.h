#pragma once
// The one top-level window: the tab window plus the start-up work of the
// application as a whole (engines and books found beside the program).
#include <QList>
#include <QUrl>

#include <functional>
#include <string>

#include "app/dialogs/windowservices.h"
#include "app/window/tourwindow.h"
#include "engine/detect/jsonmaker.h"

class MainWindow : public TourWindow, public WindowServices {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    static MainWindow* instance;

    // What the scenes and panels ask of the window.
    QWidget* mainWidget() override { return this; }
    quorvel::Game* mainGame() override { return TourWindow::mainGame(); }
    using TourWindow::mainGame;
    SceneBasic* mainScene() override { return TourWindow::mainScene(); }
    using TourWindow::mainScene;
    PvWidget* getPvBoard() override;
    PvWidget* showPvBoard() override;
    PvWidget* flipShowPvBoardDockWidget() override;

    // The engines folder beside the executable.
    static QString enginesFolder();
    void installDefaultEngines();
    // Drops the folder's configurations whose program is gone, detects its
    // new engines with the detector and gives its books to the book managers.
    static void installEnginesFolder(quorvel::JsonMaker& detector, const std::string& folder);
    // Every "*.bin", "*.BIN" and "*.zlv.db3" file of the folder and its
    // subfolders goes to the book managers of both game managers.
    static void installDefaultBooks(const std::string& folder);

    quorvel::JsonMaker engineDetector;

    // ---- new game (mainwindow_newgame.cpp) ----
public slots:
    // Runs the game setup dialog; lockMode allows only a new game in a new
    // tab (also forced when the main tab cannot take new players).
    void showSetupGameDialog(bool lockMode = false, const QString& text = QString());

private:
    // Connects "New game" and event 5 to the dialog.
    void setupNewGame();
    // Resumes the new game once it first waits paused for the user.
    void startWhenReady(int idNumber);

public:
    // ---- end of new game ----
    // Preferences (mainwindow_prefs.cpp): the Settings action and event 6.
    void setupPrefsDialog();
    void showSettingsDialog(int unused = 0);

signals:
    // The start-up work that follows construction has been done.
    void signalStartupDone();

    // ---- Files dropped on the window (mainwindow_drops.cpp) ----
public:
    // Where a dropped game file and a dropped database or EPD file go: the
    // game-file commands and the database window answer them.
    std::function<void(const QString& path)> dropOpenGame;
    std::function<void(const QString& path)> dropShowDb;
    // Dropped on a board.
    void dropUrls(const QList<QUrl>& urls) override;

signals:
    void signalDropUrl(const QList<QUrl>& urls);

public slots:
    void slot_dropUrls(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
