#pragma once
// The one top-level window: the tab window plus the start-up work of the
// application as a whole (engines and books found beside the program).
#include <string>

#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>

#include "app/dialogs/windowservices.h"
#include "app/windowdialogs/livegamemng.h"
#include "app/window/tourwindow.h"
#include "engine/detect/jsonmaker.h"

class OpenUrlGameDlg;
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

    // ---- version check and games from web addresses ----
    void checkLatestVersion(bool force);
    void downloadCompleted(const QString& url);
    bool openUrlGame_show(const QString& url, const QString& text);
    // The scene of a board tab by its number; null when it is gone.
    Scene* sceneWithSceneIdNumber(int idNumber) const;
    void openUrlGameWindow();
    void showAboutDialog();
    // Event 79; runs the dialog modally.
    virtual void showNewVersionDialog();
    // Until the database window lands: the last text handed to it.
    virtual void showDb(const QString& text, bool isPath);
    QString pendingDbText;

    LiveGameMng liveGameMng;
    int versionCheckHours = 24;
    QString versionUrl;
    QString sponsorUrl;
    int sponsorVersion = 0;
    // A transfer that has not ended by then is a failure.
    int transferTimeoutMs = 30000;
    QNetworkAccessManager networkManager;
    QPointer<OpenUrlGameDlg> openUrlGameDlg;

public slots:
    void downloadPgnUrlFinished(QNetworkReply* reply);
    void downloadPgnUrl(const QString& url);
    void onCustomEvent(CustomEvent event) override;

protected:
    void timerEvent_1_0() override;

signals:
    // The start-up work that follows construction has been done.
    void signalStartupDone();

private:
    void setupWebMembers();
    void readVersionReply(QNetworkReply* reply, bool ok);
    void downloadFailed(const QString& url, const QString& why);
    void reportToUrlWindow(const QString& text, bool error);

    // The running transfer of each game address.
    QHash<QString, QPointer<QNetworkReply>> runningDownloads;
};
