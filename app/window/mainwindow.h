#pragma once
// The one top-level window: the tab window plus the start-up work of the
// application as a whole (engines and books found beside the program).
#include <QList>
#include <QUrl>

#include <functional>
#include <string>

#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>

#include "app/dialogs/windowservices.h"
#include "app/windowdialogs/livegamemng.h"
#include "app/window/tourwindow.h"
#include "engine/detect/jsonmaker.h"

class BenchmarkWidget;
class OpenUrlGameDlg;
class PerftWidget;
class PuzzleGeneratorWidget;
class TheWidgetDialog;
class QNetworkReply;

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
    void setShutdownAfterTournament(bool shutdown) override { shutdownComputerAfterTournament = shutdown; }

    // ---- game dialogs (mainwindow_gamedialogs.cpp) ----
    // The analysis dialog, the move symbol editor and the computer-info
    // remover, for the scenes and the move list.
    bool runAnalysisDialog(SceneBasic* scene, bool onTheFly) override;
    bool editMoveSymbols(const QString& title, quorvel::Hist* hist) override;
    void removeComputerInfo() override;
    // "Edit Board": a game on the accepted FEN, as a pasted FEN gives.
    void editBoard();
    // "Add game": the database dialog, or the "Game is empty" box.
    void addGameToDatabase();
    // ---- end of game dialogs ----

    // ---- benchmark and perft windows (mainwindow_benchperft.cpp) ----
    // Each is built on first use, shown again while it lives.
    void installBenchPerftActions();
    QPointer<BenchmarkWidget> benchmarkWidget;
    QPointer<PerftWidget> perftWidget;
    // ---- end of benchmark and perft windows ----

    // The electronic-board panel in a window of its own (mainwindow_eboard.cpp).
    void installEBoardAction();
    QPointer<TheWidgetDialog> eboardWindow;

    // The key of an encrypted ".db3" book or database: the stored one, else
    // the key prompt's over the main window (store: its "Store this key").
    // False when the file needs no key or the prompt was cancelled.
    static bool getPathEncryptKey(const QString& path, QString& key, bool& store);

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
    // Connects the actions of the game dialogs and enables them.
    void installGameDialogHooks();
    // Resumes the new game once it first waits paused for the user.
    void startWhenReady(int idNumber);

public:
    // ---- end of new game ----
    // Preferences (mainwindow_prefs.cpp): the Settings action and event 6.
    void setupPrefsDialog();
    // Syzygy Info and the configuration files (mainwindow_configfiles.cpp).
    void setupConfigFilesAndSyzygyInfo();
    // Tools > Puzzle Generator: one window at a time.
    void setupPuzzleGenerator();
    void prepareExit(bool keepSettings) override;
    // New tournament and demo tournament (mainwindow_tournament.cpp).
    void setupTournamentDialogs();
    void showCreateTourDialog();
    void showDemoTourDialog();
    // What the tournament panels ask of the window.
    using BaseWindow::newGameWithContent;
    using BaseWindow::tourAction;
    void tourAction(int action) override { BaseWindow::tourAction(static_cast<TourAction>(action)); }
    void showAllTourGames() override { emit signalShowAllTourGames(); }
    void newGameWithContent(int variant, const QString& content) override
    {
        BaseWindow::newGameWithContent(static_cast<quorvel::ChessVariant>(variant), content, -1, true);
    }
    // Saved tournaments loaded from their dialog.
    void startTournament(bool play) override { emit signalStartTournament(play); }
    // The preferences' databases page opens the saving database.
    void openDatabase(const QString& path) override { emit signalShowDb(path, true); }
    using BaseWindow::showDb;
    void showDb(const QString& pathOrContent, bool listMode) override { BaseWindow::showDb(pathOrContent, listMode); }
    void showSettingsDialog(int unused = 0);
    // What the preferences pages ask of the window.
    void reloadTablebases() override;
    void applyDockingStyle() override { setupDockingStyle(); }
    SceneBasic* sceneWithGameIdNumber(int idNumber) override;
    void tabCloseWithGameIdNumber(int idNumber) override { TourWindow::tabCloseWithGameIdNumber(idNumber); }
    void updateAfterGameChanged() override { TourWindow::updateAfterGameChanged(); }
    SceneBasic* openAnalysisBoardTab(int variant, int idNumber) override;
    // ---- version check and games from web addresses ----
    void checkLatestVersion(bool force);
    void downloadCompleted(const QString& url);
    bool openUrlGame_show(const QString& url, const QString& text);
    void openUrlGameWindow();
    void showAboutDialog();
    // Event 79; runs the dialog modally.
    virtual void showNewVersionDialog();

    LiveGameMng liveGameMng;
    int versionCheckHours = 24;
    QString versionUrl;
    QString sponsorUrl;
    int sponsorVersion = 0;
    // A transfer that has not ended by then is a failure.
    int transferTimeoutMs = 30000;
    QNetworkAccessManager networkManager;
    QPointer<OpenUrlGameDlg> openUrlGameDlg;
    QPointer<PuzzleGeneratorWidget> puzzleGeneratorWidget;

public slots:
    void downloadPgnUrlFinished(QNetworkReply* reply);
    void downloadPgnUrl(const QString& url);
    void onCustomEvent(CustomEvent event) override;

protected:
    void timerEvent_1_0() override;

signals:
    // The start-up work that follows construction has been done.
    void signalStartupDone();
    // A start in crash mode: the crash dialog shows.
    void signalCrashMode();

    // ---- Files dropped on the window (mainwindow_drops.cpp) ----
public:
    // Where a dropped game file and a dropped database or EPD file go: the
    // game-file commands and the database window (tests put their own here).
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
private:
    void setupWebMembers();
    void readVersionReply(QNetworkReply* reply, bool ok);
    void downloadFailed(const QString& url, const QString& why);
    void reportToUrlWindow(const QString& text, bool error);

    // The running transfer of each game address.
    QHash<QString, QPointer<QNetworkReply>> runningDownloads;
};
