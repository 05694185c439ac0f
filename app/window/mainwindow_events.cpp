// The window's reactions to the application event bus and its desktop
// notifications.  Most reactions are deferred a little so that the emitter's
// own work is done before the window acts on it.
#include <QAction>
#include <QCoreApplication>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/dialogs/errordlg.h"
#include "app/window/mainwindowform.h"
#include "app/window/tourwindow.h"
#include "core/base/damagedfiles.h"
#include "engine/configs/configmng.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/docktypes.h"

// Turns application events into window updates, dialogs, tab changes and layout saves.
// TourWindow::onCustomEvent first runs the common reactions in _onCustomEvent and then its own, so
// one event can be handled twice: gameStateChanged refreshes the title at once and the tab titles
// 100 ms later. Deferred reactions go through later() and carry copies of the values they need.
// This flag is shared by all windows and is true while a layout save is waiting.
bool layoutSavePending = false;

namespace {

// Runs fn once from the event loop, after at least ms milliseconds; with 0 it still waits until
// the current handler has returned. Qt drops the call if context is destroyed first, so a lambda
// may use the window given as context. Anything else it uses must be captured by value.
template <typename Fn>
void later(int ms, QObject* context, Fn fn)
{
    QTimer::singleShot(ms, Qt::PreciseTimer, context, fn);
}

}  // namespace

void BaseWindow::_onCustomEvent(const CustomEvent& event)
{
    switch (event.type) {
    case CustomEventType::variantChanged:
        setupForNewChessType();
        break;
    case CustomEventType::gameStateChanged:
    case CustomEventType::playersChanged:
    case CustomEventType::variationEdited:
        updateWindowTitle();
        updateToolbarButtons();
        break;
    case CustomEventType::autoNextChanged:
        // setChecked does not emit triggered, so matching the menu mark to the scene does not
        // count as a click by the user.
        if (const SceneBasic* scene = mainScene()) ui->actionAutoNext->setChecked(scene->autoMode != 0);
        break;
    case CustomEventType::addGameToBook:
        ui->actionAddGame2Book->trigger();
        break;
    case CustomEventType::serverChanged:
        serverSelectedHook();
        break;
    case CustomEventType::serverModeChanged:
        serverModeChangedHook();
        break;
    case CustomEventType::chartSettingsChanged:
        createChartDockWidgets();
        break;
    case CustomEventType::showErrorDialog:
        // exec() runs its own event loop until the dialog is closed; started from the timer, it
        // does not hold up the code that sent the event.
        later(0, this, []() {
            ErrorDlg dlg;
            dlg.exec();
        });
        break;
    case CustomEventType::showCreateTourDialog:
        ui->actionCreateTour->trigger();
        break;
    case CustomEventType::graphicsBgChanged:
        update();
        break;
    case CustomEventType::clockLayoutChanged:
        updateShowingClock(true);
        break;
    case CustomEventType::windowResized:
        requestLayoutSave();
        break;
    case CustomEventType::quitApplication:
        later(100, this, []() { QCoreApplication::quit(); });
        break;
    case CustomEventType::shutdownComputer:
        shutdownComputer();
        break;
    case CustomEventType::showDownloadDialog:
        showDownloadDialog();
        break;
    case CustomEventType::checkDownloadedEvalFile: {
        // Copied because event is only a reference and may be gone when the lambda runs.
        const QString engine = event.text;
        later(0, this, [this, engine]() { checkDownloadEvalFile(engine); });
        break;
    }
    default:
        break;
    }
}

// Gathers a burst of resizes into one save: with requests at 0, 300 and 900 ms, the first starts
// the timer, the others return at once, and one save runs at about 1000 ms. A request at 1200 ms
// starts a new wait.
void BaseWindow::requestLayoutSave()
{
    if (layoutSavePending || crashMode || recoverMode || closingStarted) return;
    layoutSavePending = true;
    later(1000, this, [this]() {
        // A window that is ending has saved its layout already, or was told
        // to leave the file alone (its deletion).
        std::unique_lock<std::mutex> lock(layoutMutex, std::try_to_lock);
        // closingStarted is tested again because closing may begin during the wait. The lock is
        // only tried, so the window never blocks here; if it is held elsewhere, this save is
        // skipped.
        if (lock.owns_lock() && !closingStarted) _saveLayout(-1);
        // Cleared also when the save was skipped, or later requests would be refused.
        layoutSavePending = false;
    });
}

void BaseWindow::slot_demoDatabase(bool)
{
    QSettings* store = Settings::instance ? Settings::instance->settings : nullptr;
    const QString path = prompts::openFile(
        this, tr("Select Database"), fileDialogStart(store ? store->value("path/demodb").toString() : QString()),
        tr("All Known Files (*.pgn *.epd *.kelbo.db3 *.epd.db3);;Portable Game Notation (*.pgn);;EPD (*.epd);;"
           "KELBO (*.kelbo.db3);;KELBO-EPD (*.epd.db3);;All Files (*.*)"));
    // A cancelled dialog leaves the stored path and the running scene as they were.
    if (path.isEmpty()) return;
    if (store) store->setValue("path/demodb", path);
    rememberFileDialogChoice(path);
    if (SceneBasic* scene = mainScene()) scene->demoDatabase(path);
    updateToolbarButtons();
}

void BaseWindow::slot_demoDatabase_stop(bool)
{
    if (SceneBasic* scene = mainScene()) scene->demoDatabaseStop();
    updateToolbarButtons();
}

void BaseWindow::showDamagedFileNotes()
{
    // The window writes what it kept of a damaged engines file over it, so
    // the next start reads that; a console run leaves the file as it was.
    quorvel::configMng.rewriteDamagedFile();
    // All notes go into one box, parted by blank lines; without notes no box appears, though the
    // rewrite above has been asked for by then.
    QStringList texts;
    for (const std::string& note : quorvel::takeDamagedFileNotes()) texts << QString::fromStdString(note);
    if (texts.isEmpty()) return;
    prompts::notice(this, tr("Damaged files"), texts.join("\n\n"), prompts::Sign::warning,
                    QStringLiteral("damagedFilesBox"));
}

void BaseWindow::showDesktopNotification(const QString& text)
{
    // One icon for every notification, and none where there is no tray.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (!trayIcon) {
        trayIcon = new QSystemTrayIcon(this);
        trayIcon->setIcon(QIcon(QStringLiteral(":/iconquorvel/qv16@2x.png")));
    }
    // Qt shows no message for a hidden icon, so this has to come before showMessage.
    trayIcon->setVisible(true);
    trayIcon->showMessage(QStringLiteral("QuorvelGUI"), text, QSystemTrayIcon::Information, 99999);
}

void TourWindow::onCustomEvent(CustomEvent event)
{
    _onCustomEvent(event);

    // Taken out of the event so that the lambdas below can capture the number alone.
    const int value = event.value;
    switch (event.type) {
    case CustomEventType::gameStateChanged:
    case CustomEventType::playersChanged:
        later(100, this, [this]() { tabUpdateTitles(); });
        break;
    case CustomEventType::mainTabChanged:
        later(50, this, [this]() {
            updateWindowTitle();
            updateToolbarButtons();
            updateRecentTabActions();
        });
        break;
    case CustomEventType::closeSceneTab:
        later(10, this, [this, value]() { tabCloseWithScenceIdNumber(value); });
        break;
    case CustomEventType::onlineGameEnded:
        later(10, this, [this, value]() { tabCloseWithGameIdNumber(value); });
        break;
    case CustomEventType::showGameInTab: {
        if (value < 0) break;
        // The index is looked up among the tournament games first and in gameMng only when that
        // finds nothing; the deferred lookup keeps the same order.
        quorvel::Game* game = tourMng.getGameWithIdx(value);
        if (!game) game = gameMng.getGameWithIdx(value);
        if (!game) break;
        // An index can pass to another game during the wait. If index 3 held the game with id 41
        // and holds id 57 when the timer fires, the ids differ and no tab opens.
        const int idNumber = game->getIdNumber();
        // The game may have gone by the time the tab opens: look it up again.
        later(100, this, [this, value, idNumber]() {
            quorvel::Game* found = tourMng.getGameWithIdx(value);
            if (!found) found = gameMng.getGameWithIdx(value);
            if (found && found->getIdNumber() == idNumber) tab_openIfNotExisted(found, true);
        });
        break;
    }
    case CustomEventType::tourStarted:
        later(50, this, [this]() { showTourDockWidget(true); });
        break;
    case CustomEventType::tourStopped:
    case CustomEventType::tourMatchStarted:
    case CustomEventType::tourMatchCompleted:
        // Set before the signal, so a slot called directly by the emit already sees it. A
        // completed match passes 2000, the other two events 3000.
        closeCompletedPending = true;
        emit signalCloseCompletedGames(event.type == CustomEventType::tourMatchCompleted ? 2000 : 3000);
        break;
    case CustomEventType::demoTourNextGame:
        demoTour_createGame();
        break;
    case CustomEventType::closeDemoGameTabs:
        later(100, this, [this]() { closeDemoGameTabs(); });
        break;
    case CustomEventType::boardSizeChanged:
        later(500, this, [this]() {
            // Tabs are counted when the timer fires, so those opened or closed meanwhile are
            // accounted for; the cast passes over pages that are not a TabBoard.
            for (int i = 0; i < ui->tabWidget->count(); i++) {
                if (auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i))) page->changeBoardSize();
            }
        });
        break;
    default:
        break;
    }
}
