/*
 * Completes the main window and runs start-up in two stages. The constructor publishes the window,
 * then sets up dialogs, actions and drop handling; a timer later installs the engines and books
 * found beside the program, reads the data and announces that start-up is done. The destructor
 * first stops what could still call back into the window. The PV board methods look their dock up
 * each time, because docks can be deleted and rebuilt.
 */
#include "app/window/mainwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTimer>

#include <set>

#include "app/windowdialogs/crashdlg.h"
#include "app/windowdialogs/openurlgamedlg.h"
#include "core/base/enums.h"
#include "game/mng/analysisgamemng.h"
#include "gamedb/dbcore.h"
#include "game/tourmng/tourmng.h"
#include "panels/pvboards/pvwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"

MainWindow* MainWindow::instance = nullptr;

MainWindow::MainWindow(QWidget* parent)
    : TourWindow(parent)
{
    // Published before the setup calls below, so code they run can already find the window.
    instance = this;
    WindowServices::instance = this;
    CustomEventMng::doConnect(this);
    setupNewGame();
    installGameDialogHooks();
    setupPrefsDialog();
    setupConfigFilesAndSyzygyInfo();
    setupPuzzleGenerator();
    setupTournamentDialogs();
    installBenchPerftActions();
    installEBoardAction();
    // Queued: the dialogs a drop opens run after the drag has ended.
    connect(this, &MainWindow::signalDropUrl, this, &MainWindow::slot_dropUrls, Qt::QueuedConnection);
    dropOpenGame = [this](const QString& path) { openGameOrTell(path, true); };
    dropShowDb = [this](const QString& path) { showDb(path, true); };
    connect(this, &MainWindow::signalCrashMode, this, []() {
        CrashDlg dialog(nullptr);
        dialog.exec();
    });
    // Fires well after the 150 ms timer set below is due, so the crash dialog normally comes once
    // start-up has run.
    if (crashMode) QTimer::singleShot(1000, this, [this]() { emit signalCrashMode(); });
    setupWebMembers();

    // Runs from the event loop, after the constructor has returned. Being tied to this window, the
    // timer does nothing if the window is destroyed first.
    QTimer::singleShot(150, this, [this]() {
        installDefaultEngines();
        TourWindow::initData();
        tabChanged();
        // The settings, engines and layout have been read by now.
        showDamagedFileNotes();
        emit signalStartupDone();
    });
}

MainWindow::~MainWindow()
{
    // Stopped first, since the detector may still be at work on the engines folder while the
    // window is being taken down.
    engineDetector.shutdown();
    // The URL window and the transfers use members that go before the base.
    delete openUrlGameDlg;
    // From here no transfer signal reaches a window whose members are partly gone.
    disconnect(&networkManager, nullptr, this, nullptr);
    liveGameMng.removeAll();
    CustomEventMng::removeConnect(this);
    // Cleared only if it still names this window, so a newer window that has taken its place stays
    // registered.
    if (instance == this) instance = nullptr;
    if (WindowServices::instance == this) WindowServices::instance = nullptr;
}

// Gives the board only while its dock is not hidden, so callers can skip work for a closed board.
// Null also comes back when there is no dock or it holds another kind of widget.
PvWidget* MainWindow::getPvBoard()
{
    CustomDockWidget* dock = getDockWidget(DockWidgetType::pvBoard);
    return dock && !dock->isHidden() ? qobject_cast<PvWidget*>(dock->widget()) : nullptr;
}

PvWidget* MainWindow::showPvBoard()
{
    CustomDockWidget* dock = getDockWidget(DockWidgetType::pvBoard);
    if (!dock) return nullptr;
    dock->show();
    dock->raise();
    return qobject_cast<PvWidget*>(dock->widget());
}

// Null means either that the board was just hidden or that it has no dock; a pointer means it is
// now shown and in front.
PvWidget* MainWindow::flipShowPvBoardDockWidget()
{
    CustomDockWidget* dock = getDockWidget(DockWidgetType::pvBoard);
    if (!dock) return nullptr;
    if (!dock->isHidden()) {
        dock->hide();
        return nullptr;
    }
    return showPvBoard();
}

QString MainWindow::enginesFolder()
{
    return QCoreApplication::applicationDirPath() + "/" + QString::fromLatin1(quorvel::enginesFolderName);
}

void MainWindow::installDefaultEngines()
{
    // Views that listed the engines before the folder's were configured
    // list them again (the bus queues this to the GUI thread).
    engineDetector.finishedFunc = [] { CustomEventMng::doEmitCustomEvent(CustomEventType::engineListChanged, 0); };
    // Started after the callback is set, so even a quick finish is announced.
    installEnginesFolder(engineDetector, enginesFolder().toStdString());
}

void MainWindow::installEnginesFolder(quorvel::JsonMaker& detector, const std::string& folder)
{
    quorvel::installFolderEngines(detector, folder, 2);
    installDefaultBooks(folder);
}

// Collects book files from the folder and its subfolders and hands the set to both game managers.
// A missing folder gives an empty set, which is still passed on.
void MainWindow::installDefaultBooks(const std::string& folder)
{
    std::set<std::string> paths;
    const QString root = QString::fromStdString(folder);
    if (QDir(root).exists()) {
        QDirIterator it(root, {"*.bin", "*.BIN", "*.zlv.db3"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) paths.insert(it.next().toStdString());
    }

    // The ending is compared in lower case, so "Book.BIN" counts as a standard chess book. The
    // original spelling is kept for opening the file.
    auto variantOf = [](const std::string& path) {
        const QString file = QString::fromStdString(path);
        const QString lower = file.toLower();
        if (lower.endsWith(".bin")) return quorvel::ChessVariant::standard;
        if (lower.endsWith(".vntr")) return quorvel::ChessVariant::xiangqi;
        // A ".db3" book names its variant in its Info table (the current
        // variant when it does not).
        const QString key = Settings::instance ? Settings::instance->getEncryptKey(file) : QString();
        return kelbo::DbCore::detectVariant(file, key);
    };

    // The casts give both managers the common base type that the list needs. A manager is saved
    // only when updateBooks reports a change.
    for (quorvel::GameMng* mng : {static_cast<quorvel::GameMng*>(&gameMng), static_cast<quorvel::GameMng*>(&tourMng)}) {
        if (mng->bookMng.updateBooks(folder, paths, variantOf)) mng->save();
    }
}
